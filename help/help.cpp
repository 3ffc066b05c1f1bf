#include "help/help.h"

#include "help/helptext.h"

namespace kestrix {

namespace {

// Light shade (code page 437) on both ends: 74 characters in all.
const char kStatusBar[] =
    "\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0"
    "  Arrows:step  |  Esc:quit  |  Any other key:pause/cont.  "
    "\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0";
constexpr unsigned kBarWidth = sizeof kStatusBar - 1;
static_assert(kBarWidth == 74, "status bar width");

const char kFormFeed = 12;
const int kEsc = 27;

// Screen rows a page of help fills before it pauses, counted on a screen of
// 25 rows (taller screens page the same): what is left beside the status bar.
const unsigned kPageRows = 25;

// One paged GIVE_MESSAGE call: what its line writer reads and writes.
struct Pager {
  Runtime& rt;
  TextChannel& con;
  char key;
  uint8_t columns;    // the screen's width
  unsigned rows;      // screen rows filled since the last page pause
  unsigned pageRows;  // rows of text a page holds beside the status bar

  // Rows a help line of `n` characters takes on the screen with its line
  // end: a line as wide as the screen wraps, the line end adds a row.
  unsigned rowsOf(unsigned n) const { return n / columns + 1; }
  bool pageFull(unsigned n) const { return rows + rowsOf(n) > pageRows; }
  void pauseWrite(const char* text, unsigned n, bool unconditional);
};

// Writes one help line, pausing first when a key is waiting or at a page
// mark. An arrow key gives 0 and leaves its scan code waiting, so it steps
// exactly one line: the next line pauses again and takes the scan code.
void Pager::pauseWrite(const char* text, unsigned n, bool unconditional) {
  if (unconditional || rt.keyboard.pressed()) {
    COLOR(rt.console, 15, 0);
    con.write(kStatusBar, kBarWidth);
    COLOR(rt.console, 7, 0);
    if (!unconditional) rt.readKey();  // the key that stopped the scrolling
    key = static_cast<char>(rt.readKey());
    // The bar ends on the cursor's row; on a screen narrower than the bar it
    // began on an earlier one. Every row it covers goes.
    const uint8_t end = rt.console.row();
    const uint8_t wraps = static_cast<uint8_t>(kBarWidth / columns);
    rt.console.moveTo(0, static_cast<uint8_t>(end > wraps ? end - wraps : 0));
    for (unsigned i = 0; i <= wraps; ++i) rt.console.deleteRow();
    if (key == kEsc) rt.halt(0);
    // Each wrap of the bar scrolled the screen by a row.
    rows = unconditional ? 0 : rows + wraps;
  }
  rows += rowsOf(n);
  rt.output.write(text, n);
  rt.output.writeln();
}

}  // namespace

void GIVE_MESSAGE(Runtime& rt, TextChannel& con, bool noPause, char* text) {
  HelpReader help(text);
  const char* line;
  if (noPause) {
    // Unpaged: runs of lines as they stand in the text, with their line
    // ends, and a form feed before every 55th line.
    const char* run = nullptr;
    unsigned runLen = 0;
    int n;
    for (unsigned lineCount = 1; (n = help.next(line)) >= 0; ++lineCount) {
      if (lineCount % 55 == 0) {
        if (run != nullptr) rt.output.write(run, runLen);
        run = nullptr;
        rt.output.write(kFormFeed);
      }
      if (run == nullptr) run = line;
      runLen = static_cast<unsigned>(line + n + 2 - run);
    }
    if (run != nullptr) rt.output.write(run, runLen);
  } else {
    // The first page shares the screen with the command line that ran the
    // program. On 80 columns: 23 lines, then 24 at every pause.
    const uint8_t columns = rt.console.columns();
    const unsigned barRows = (kBarWidth + columns - 1) / columns;
    Pager pager{rt, con, 0, columns, 1, kPageRows - barRows};
    for (int n; (n = help.next(line)) >= 0;) {
      const unsigned len = static_cast<unsigned>(n);
      pager.pauseWrite(line, len, pager.pageFull(len));
    }
  }
  rt.output.write(kFormFeed);
}

}  // namespace kestrix
