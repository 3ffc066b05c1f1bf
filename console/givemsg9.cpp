#include "console/givemsg9.h"

#include "console/helptext.h"
#include "console/miscutil.h"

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

// One GIVE_MESSAGE call: what its line writer reads and writes.
struct Pager {
  Runtime& rt;
  TextChannel& con;
  bool NOPAUSE;
  char GO;
  uint8_t columns;    // the screen's width
  unsigned rows;      // screen rows filled since the last page pause
  unsigned pageRows;  // rows of text a page holds beside the status bar

  // Rows a help line of `n` characters (cut to 80) takes on the screen with
  // its line end: a line as wide as the screen wraps, the line end adds a row.
  unsigned rowsOf(unsigned n) const { return (n < 80 ? n : 80) / columns + 1; }
  bool pageFull(unsigned n) const { return rows + rowsOf(n) > pageRows; }
  void PAUSE_WRITE(const char* text, unsigned n, bool UNCONDITIONAL, int16_t& LNCNT);
};

// Writes one help line, pausing first when a key is waiting or at a page
// mark. An arrow key gives 0 and leaves its scan code waiting, so it steps
// exactly one line: the next line pauses again and takes the scan code.
void Pager::PAUSE_WRITE(const char* text, unsigned n, bool UNCONDITIONAL, int16_t& LNCNT) {
  ST80 STRG;
  STRG.assign(text, n);
  Platform& pc = rt.pc;
  if (!NOPAUSE && (UNCONDITIONAL || pc.keyPressed())) {
    COLOR(pc, 15, 0);
    con.write(kStatusBar, kBarWidth);
    COLOR(pc, 7, 0);
    if (!UNCONDITIONAL) rt.readKey();  // the key that stopped the scrolling
    GO = static_cast<char>(rt.readKey());
    // The bar ends on the cursor's row; on a screen narrower than the bar it
    // began on an earlier one. Every row it covers goes.
    const uint8_t end = pc.conRow();
    const uint8_t wraps = static_cast<uint8_t>(kBarWidth / columns);
    pc.conGoto(0, static_cast<uint8_t>(end > wraps ? end - wraps : 0));
    for (unsigned i = 0; i <= wraps; ++i) pc.conDeleteRow();
    if (GO == kEsc) rt.halt(0);
    // Each wrap of the bar scrolled the screen by a row.
    rows = UNCONDITIONAL ? 0 : rows + wraps;
  } else if (NOPAUSE && LNCNT % 55 == 0) {
    rt.output.write(kFormFeed);
  }
  ++LNCNT;
  rows += rowsOf(n);
  rt.output.write(STRG);
  rt.output.writeln();
}

}  // namespace

void GIVE_MESSAGE(Runtime& rt, TextChannel& con, bool NOPAUSE) {
  uint8_t columns = rt.pc.peekb(0x40, 0x4A);
  if (columns == 0) columns = 80;
  const unsigned barRows = (kBarWidth + columns - 1) / columns;
  // The first page shares the screen with the command line that ran the
  // program. On 80 columns: 23 lines, then 24 at every pause.
  Pager pager{rt, con, NOPAUSE, 0, columns, 1, kPageRows - barRows};
  int16_t LNCNT = 1;
  const char* line = kHelpText;
  const char* const end = kHelpText + kHelpTextSize;
  for (const char* c = line; c != end; ++c) {
    if (*c != '\n') continue;
    const unsigned n = static_cast<unsigned>(c - line);
    pager.PAUSE_WRITE(line, n, pager.pageFull(n), LNCNT);
    line = c + 1;
  }
  rt.output.write(kFormFeed);
}
