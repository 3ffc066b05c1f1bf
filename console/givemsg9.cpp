#include "console/givemsg9.h"

#include "console/helptext.h"
#include "console/miscutil.h"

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
  bool NOPAUSE;
  char GO;

  void PAUSE_WRITE(const char* text, unsigned n, bool UNCONDITIONAL, int16_t& LNCNT);
};

// Writes one help line, pausing first when a key is waiting or at a page
// mark. An arrow key gives 0 and leaves its scan code waiting, so it steps
// exactly one line: the next line pauses again and takes the scan code.
void Pager::PAUSE_WRITE(const char* text, unsigned n, bool UNCONDITIONAL, int16_t& LNCNT) {
  Platform& pc = rt.pc;
  if (!NOPAUSE && (UNCONDITIONAL || pc.keyPressed())) {
    COLOR(pc, 15, 0);
    con.write(kStatusBar, sizeof kStatusBar - 1);
    COLOR(pc, 7, 0);
    if (!UNCONDITIONAL) rt.readKey();  // the key that stopped the scrolling
    GO = static_cast<char>(rt.readKey());
    pc.conGoto(0, pc.conRow());
    pc.conDeleteRow();
    if (GO == kEsc) rt.halt(0);
  } else if (NOPAUSE && LNCNT % 55 == 0) {
    rt.output.write(kFormFeed);
  }
  ++LNCNT;
  rt.output.write(text, n);
  rt.output.writeln();
}

}  // namespace

void GIVE_MESSAGE(Runtime& rt, TextChannel& con, bool NOPAUSE) {
  Pager pager{rt, con, NOPAUSE, 0};
  int16_t LNCNT = 1;
  HelpReader help;
  char line[kHelpLineMax];
  for (int n; (n = help.next(line)) >= 0;)
    pager.PAUSE_WRITE(line, static_cast<unsigned>(n), LNCNT % 24 == 0, LNCNT);
  rt.output.write(kFormFeed);
}
