#include "console/givemsg9.h"

#include "console/helptext.h"
#include "console/miscutil.h"

namespace kestrix {

namespace {

// Light shade (code page 437) on both ends: 74 characters in all.
const char kStatusBar[] =
    "\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0"
    "  Arrows:step  |  Esc:quit  |  Any other key:pause/cont.  "
    "\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0";
static_assert(sizeof kStatusBar - 1 == 74, "status bar width");

const char kFormFeed = 12;
const int kEsc = 27;

// One GIVE_MESSAGE call: what its line writer reads and writes.
struct Pager {
  Runtime& rt;
  TextChannel& con;
  bool noPause;
  char key;

  void pauseWrite(const char* text, unsigned n, bool unconditional, int16_t& lineCount);
};

// Writes one help line, pausing first when a key is waiting or at a page
// mark. An arrow key gives 0 and leaves its scan code waiting, so it steps
// exactly one line: the next line pauses again and takes the scan code.
void Pager::pauseWrite(const char* text, unsigned n, bool unconditional, int16_t& lineCount) {
  if (!noPause && (unconditional || rt.keyboard.pressed())) {
    COLOR(rt.console, 15, 0);
    con.write(kStatusBar, sizeof kStatusBar - 1);
    COLOR(rt.console, 7, 0);
    if (!unconditional) rt.readKey();  // the key that stopped the scrolling
    key = static_cast<char>(rt.readKey());
    rt.console.moveTo(0, rt.console.row());
    rt.console.deleteRow();
    if (key == kEsc) rt.halt(0);
  } else if (noPause && lineCount % 55 == 0) {
    rt.output.write(kFormFeed);
  }
  ++lineCount;
  rt.output.write(text, n);
  rt.output.writeln();
}

}  // namespace

void GIVE_MESSAGE(Runtime& rt, TextChannel& con, bool noPause) {
  Pager pager{rt, con, noPause, 0};
  int16_t lineCount = 1;
  HelpReader help;
  char line[kHelpLineMax];
  for (int n; (n = help.next(line)) >= 0;)
    pager.pauseWrite(line, static_cast<unsigned>(n), lineCount % 24 == 0, lineCount);
  rt.output.write(kFormFeed);
}

}  // namespace kestrix
