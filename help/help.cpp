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

// Unpaged: runs of lines as they stand in the text, with their line ends,
// and a form feed before every 55th line.
void writeUnpaged(TextChannel& out, HelpReader& help, const char* text) {
  const char* line;
  const char* run = text;
  for (uint16_t count = 0; help.next(line) >= 0;) {
    if (++count == 55) {
      out.write(run, static_cast<unsigned>(line - run));
      out.write(kFormFeed);
      run = line;
      count = 0;
    }
  }
  out.write(run, static_cast<unsigned>(text + kHelpTextSize - run));
}

// Paged, with the status bar written to `con`. The first page shares the
// screen with the command line that ran the program. On 80 columns: 23
// lines, then 24 at every pause. Out of line, so that its own words lie
// near its frame's base, not beyond the reader's tables.
[[gnu::noinline]] void writePaged(Runtime& rt, TextChannel& con, HelpReader& help) {
  const uint8_t columns = rt.console.columns();
  // Rows the bar wraps onto past its first; a bar exactly as wide as the
  // screen also moves the cursor to the next row.
  const uint8_t wraps = static_cast<uint8_t>(kBarWidth / columns);
  const unsigned pageRows = kPageRows - (kBarWidth + columns - 1) / columns;
  unsigned rows = 1;  // screen rows filled since the last page pause
  const char* line;
  for (int n; (n = help.next(line)) >= 0;) {
    // A line as wide as the screen wraps, the line end adds a row.
    const unsigned lineRows = static_cast<unsigned>(n) / columns + 1;
    // A pause before a line that would overfill the page, or when a key is
    // waiting. An arrow key gives 0 and leaves its scan code waiting, so it
    // steps exactly one line: the next line pauses again and takes the
    // scan code.
    const bool full = rows + lineRows > pageRows;
    if (full || rt.keyboard.pressed()) {
      // The bar in white on black, then light grey on black again.
      rt.console.attr = 0x0F;
      con.write(kStatusBar, kBarWidth);
      rt.console.attr = 0x07;
      // A key that stopped the scrolling is read first and goes.
      int key;
      for (unsigned reads = full ? 1 : 2; reads > 0; --reads) key = rt.readKey();
      // The bar ends on the cursor's row; on a screen narrower than the bar
      // it began on an earlier one. Every row it covers goes.
      const int16_t top = static_cast<int16_t>(rt.console.row() - wraps);
      rt.console.moveTo(0, static_cast<uint8_t>(top > 0 ? top : 0));
      for (unsigned i = 0; i <= wraps; ++i) rt.console.deleteRow();
      if (static_cast<char>(key) == kEsc) rt.halt(0);
      // Each wrap of the bar scrolled the screen by a row.
      rows = full ? 0 : rows + wraps;
    }
    rows += lineRows;
    rt.output.write(line, static_cast<unsigned>(n) + 2);  // with its CR LF
  }
}

}  // namespace

void GIVE_MESSAGE(Runtime& rt, TextChannel& con, bool noPause, char* text) {
  HelpReader help(text);
  if (noPause)
    writeUnpaged(rt.output, help, text);
  else
    writePaged(rt, con, help);
  rt.output.write(kFormFeed);
}

}  // namespace kestrix
