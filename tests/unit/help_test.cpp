// The help pager on the simulated machine, and the help text against its
// layout rules.
#include "help/help.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "help/helptext.h"
#include "helptext_file.h"
#include "platform/sim/machine.h"

namespace kestrix {

namespace {

constexpr int kEsc = 27;
const std::vector<int> kDown = {0, 0x50};  // an arrow key: 0, then its scan code
const std::string kBar = std::string(8, '\xB0') +
                         "  Arrows:step  |  Esc:quit  |  Any other key:pause/cont.  " +
                         std::string(8, '\xB0');

std::vector<std::string> helpLines() {
  std::vector<std::string> lines;
  std::string text = writtenHelpText();
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  EXPECT_EQ(start, text.size()) << "text must end with a line end";
  return lines;
}

size_t countLines(const std::string& out) {
  size_t n = 0;
  for (size_t p = 0; (p = out.find("\r\n", p)) != std::string::npos; p += 2) ++n;
  return n;
}

// What the pager saw each time it read a key.
struct KeyRead {
  size_t lines;         // help lines written so far
  std::string row;      // the cursor's screen row
  std::string rowAttr;  // its attributes, one byte per cell
  uint8_t attr;         // the console attribute at that moment
};

// The simulated platform with a keyboard that follows the run: a key of
// `timed` is pressed once `afterLines` help lines are out (pressed while the
// text scrolls); each press of `typed` answers the pager when it waits for
// a key with the buffer empty. A press may be several codes (arrow keys).
// Each BIOS key read is recorded.
struct TimedKey {
  size_t afterLines;
  int key;
};

class KeyboardPlatform final : public SimPlatform {
 public:
  KeyboardPlatform(SimMachine& m, std::vector<TimedKey> timed, std::deque<std::vector<int>> typed)
      : SimPlatform(m), m_(m), timed_(std::move(timed)), typed_(std::move(typed)) {}

  const Console* console = nullptr;  // whose attribute a key read records
  std::vector<KeyRead> reads;
  int keyChecks = 0;

  // INT 16h: 01h asks for a waiting key, 00h reads one.
  void intr(uint8_t vector, Regs& r) override {
    if (vector == 0x16 && r.ah == 0x01) {
      ++keyChecks;
      release();
    } else if (vector == 0x16 && r.ah == 0x00) {
      release();
      if (m_.keys.empty() && !typed_.empty()) {
        for (int k : typed_.front()) m_.keys.push_back(k);
        typed_.pop_front();
      }
      KeyRead k{countLines(m_.stdoutText), m_.rowText(m_.curRow), "", console->attr};
      for (int c = 0; c < m_.cols(); ++c)
        k.rowAttr += static_cast<char>(m_.screen[m_.curRow][c].attr);
      reads.push_back(k);
    }
    SimPlatform::intr(vector, r);
  }

 private:
  void release() {
    size_t lines = countLines(m_.stdoutText);
    while (!timed_.empty() && timed_.front().afterLines <= lines) {
      m_.keys.push_back(timed_.front().key);
      timed_.erase(timed_.begin());
    }
  }

  SimMachine& m_;
  std::vector<TimedKey> timed_;
  std::deque<std::vector<int>> typed_;
};

struct HelpRun {
  enum class End { kReturned, kExited, kWaitedForKey } end = End::kReturned;
  int exitCode = -1;
  std::string out;
  std::string screen;
  std::string conLog;
  std::vector<KeyRead> reads;
  int keyChecks = 0;
  int curRow = 0, curCol = 0;  // the console cursor at the end
};

// GIVE_MESSAGE on a machine with standard output redirected, as the driver
// leaves it, and the console in attribute 4Eh; `prepare` may set up the
// screen first.
HelpRun runHelp(bool nopause, std::vector<TimedKey> timed = {},
                std::deque<std::vector<int>> typed = {},
                const std::function<void(SimMachine&)>& prepare = {}) {
  SimMachine m;
  m.onInt(0x10, 0x0F, [](Regs& r) {
    r.al = 3;
    r.ah = 80;
  });
  KeyboardPlatform pc(m, std::move(timed), std::move(typed));
  Runtime rt(pc);
  pc.console = &rt.console;
  rt.start();
  rt.output.assignHandle(1);
  rt.output.rewrite();
  TextChannel con(rt.console);
  con.assignConsole();
  con.rewrite();
  rt.console.attr = 0x4E;
  if (prepare) prepare(m);

  HelpRun run;
  try {
    std::vector<char> text(kHelpTextMax);
    GIVE_MESSAGE(rt, con, nopause, text.data());
    rt.output.close();  // as the driver does next: writes out what is buffered
  } catch (const SimExit& e) {
    run.end = HelpRun::End::kExited;
    run.exitCode = e.code;
  } catch (const SimKeysExhausted&) {
    run.end = HelpRun::End::kWaitedForKey;
  }
  run.out = m.stdoutText;
  run.screen = m.screenText();
  run.conLog = m.conLog;
  run.reads = pc.reads;
  run.keyChecks = pc.keyChecks;
  run.curRow = m.curRow;
  run.curCol = m.curCol;
  return run;
}

std::vector<size_t> linesAtReads(const HelpRun& r) {
  std::vector<size_t> v;
  for (const KeyRead& k : r.reads) v.push_back(k.lines);
  return v;
}

std::string joined(const std::vector<std::string>& lines, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += lines[i] + "\r\n";
  return s;
}

TEST(Pager, PausesAfter23LinesThenEvery24) {
  const auto lines = helpLines();
  std::deque<std::vector<int>> spaces(lines.size() / 24, std::vector<int>{' '});
  HelpRun r = runHelp(false, {}, spaces);

  ASSERT_EQ(r.end, HelpRun::End::kReturned);
  std::vector<size_t> expected;
  for (size_t l = 24; l <= lines.size(); l += 24) expected.push_back(l - 1);
  EXPECT_EQ(linesAtReads(r), expected);
  // Standard output gets the help lines and the final form feed only.
  EXPECT_EQ(r.out, joined(lines, lines.size()) + "\f");
  // Every status bar was removed again.
  EXPECT_EQ(r.screen, "");
}

// On a screen narrower than the text a page is counted in screen rows (a
// line of n characters takes n / columns + 1), beside a status bar of two
// rows at 40 columns; no row of the bar stays behind.
TEST(Pager, NarrowScreenPagesByRows) {
  const auto lines = helpLines();
  std::vector<size_t> expected;  // lines written at each pause
  unsigned rows = 1;             // the first page shares the screen with the command line
  for (size_t i = 0; i < lines.size(); ++i) {
    const unsigned need = unsigned(lines[i].size()) / 40 + 1;
    if (rows + need > 25 - 2) {
      expected.push_back(i);
      rows = 0;
    }
    rows += need;
  }
  ASSERT_GT(expected.size(), lines.size() / 24);  // more pages than on 80 columns
  std::deque<std::vector<int>> spaces(expected.size(), std::vector<int>{' '});
  HelpRun r = runHelp(false, {}, spaces, [](SimMachine& m) { m.setByte(0x40, 0x4A, 40); });
  ASSERT_EQ(r.end, HelpRun::End::kReturned);
  EXPECT_EQ(linesAtReads(r), expected);
  EXPECT_EQ(r.out, joined(lines, lines.size()) + "\f");
  EXPECT_EQ(r.screen, "");
}

TEST(Pager, StatusBarInBrightWhiteThenLightGrey) {
  HelpRun r = runHelp(false, {}, {{' '}});
  ASSERT_GE(r.reads.size(), 1u);
  const KeyRead& k = r.reads[0];
  EXPECT_EQ(k.row, kBar + std::string(80 - kBar.size(), ' '));
  EXPECT_EQ(k.rowAttr.substr(0, kBar.size()), std::string(kBar.size(), '\x0F'));
  EXPECT_EQ(k.attr, 0x07);
  EXPECT_EQ(r.conLog.substr(0, kBar.size()), kBar);
}

TEST(Pager, PauseDeletesTheStatusBarRow) {
  // The bar is written at the cursor (row 10, column 5, counted from 0);
  // when it goes, the rows below move up and the cursor is in column 0.
  auto prepare = [](SimMachine& m) {
    for (int r = 11; r <= 12; ++r) {
      const std::string t = "below " + std::to_string(r);
      for (size_t c = 0; c < t.size(); ++c) m.screen[r][c].ch = t[c];
    }
    m.curRow = 10;
    m.curCol = 5;
  };
  HelpRun r = runHelp(false, {}, {{kEsc}}, prepare);
  EXPECT_EQ(r.end, HelpRun::End::kExited);
  EXPECT_EQ(r.reads.at(0).row.substr(5, kBar.size()), kBar);
  EXPECT_EQ(r.screen, std::string(10, '\n') + "below 11\nbelow 12");
  EXPECT_EQ(r.curRow, 10);
  EXPECT_EQ(r.curCol, 0);
}

TEST(Pager, ArrowStepsOneLine) {
  HelpRun r = runHelp(false, {}, {kDown, kDown, {kEsc}});
  // Page pause at 23 lines takes the 0; one line later the scan code stops
  // the output, which waits there for the second arrow; that steps one line
  // more. Only the waits read the BIOS.
  EXPECT_EQ(linesAtReads(r), (std::vector<size_t>{23, 24, 25}));
  EXPECT_EQ(r.end, HelpRun::End::kExited);
  EXPECT_EQ(countLines(r.out), 25u);
}

TEST(Pager, KeyWhileScrollingPausesBeforeNextLineAndIsConsumed) {
  HelpRun r = runHelp(false, {{5, 'x'}}, {{' '}, {kEsc}});
  // Pause before line 6: 'x' discarded, then the wait answered by space.
  EXPECT_EQ(linesAtReads(r), (std::vector<size_t>{5, 5, 23}));
  EXPECT_EQ(r.reads[0].row.substr(0, kBar.size()), kBar);
  EXPECT_EQ(r.end, HelpRun::End::kExited);
}

TEST(Pager, EscWhileScrollingOnlyPauses) {
  HelpRun r = runHelp(false, {{5, kEsc}});
  EXPECT_EQ(r.end, HelpRun::End::kWaitedForKey);
  EXPECT_EQ(countLines(r.out), 5u);
  EXPECT_EQ(r.screen, kBar);
}

TEST(Pager, EscAtPauseQuitsAtOnceWithExitCodeZero) {
  const auto lines = helpLines();
  struct Case {
    std::vector<TimedKey> timed;
    std::deque<std::vector<int>> typed;
    size_t lines;
  };
  const Case cases[] = {
      {{{5, kEsc}}, {{kEsc}}, 5},  // second Esc after one pressed while scrolling
      {{}, {{kEsc}}, 23},          // Esc at the first page pause
  };
  for (const Case& c : cases) {
    HelpRun r = runHelp(false, c.timed, c.typed);
    EXPECT_EQ(r.end, HelpRun::End::kExited);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, joined(lines, c.lines)) << "no further output, no form feed";
    EXPECT_EQ(r.screen, "") << "the status bar is removed before the end";
  }
}

TEST(Pager, CtrlBreakAtPauseEndsWith255) {
  HelpRun r = runHelp(false, {}, {{SimMachine::kCtrlBreak}});
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_EQ(countLines(r.out), 23u);
  EXPECT_NE(r.screen.find("^C"), std::string::npos);
}

TEST(Pager, NoPauseNeverTouchesKeyboardAndFeedsEvery55Lines) {
  const auto lines = helpLines();
  HelpRun r = runHelp(true, {{0, 'x'}}, {{' '}});
  EXPECT_EQ(r.end, HelpRun::End::kReturned);
  EXPECT_EQ(r.keyChecks, 0);
  EXPECT_TRUE(r.reads.empty());
  EXPECT_EQ(r.conLog, "");

  std::string expected;
  for (size_t i = 0; i < lines.size(); ++i) {
    if ((i + 1) % 55 == 0) expected += '\f';  // before lines 55, 110, ...
    expected += lines[i] + "\r\n";
  }
  expected += '\f';
  EXPECT_EQ(r.out, expected);
  ASSERT_GT(lines.size(), 110u);
}

// --- The text itself ------------------------------------------------------

TEST(HelpText, LinesFitTheScreen) {
  for (const std::string& l : helpLines()) {
    // 80 characters would wrap on the screen and show an extra empty row.
    EXPECT_LE(l.size(), 79u) << l;
    EXPECT_TRUE(l.empty() || l.back() != ' ') << "trailing blank: " << l;
    for (char c : l) EXPECT_TRUE(c >= ' ' && c <= '~') << "character " << int(c) << ": " << l;
  }
}

// The packed text unpacks to the text as written, line by line.
TEST(HelpText, ReaderGivesTheTextAsWritten) {
  const auto lines = helpLines();
  std::vector<char> text(kHelpTextMax);
  HelpReader reader(text.data());
  const char* line;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int n = reader.next(line);
    ASSERT_GE(n, 0) << "ends early at line " << i + 1;
    EXPECT_EQ(std::string(line, n), lines[i]) << "line " << i + 1;
  }
  EXPECT_EQ(reader.next(line), -1);
  EXPECT_EQ(reader.next(line), -1) << "stays at the end";
}

// Index of the first line at or after `from` equal to `text`; fails if none.
size_t findLine(const std::vector<std::string>& lines, const std::string& text, size_t from) {
  for (size_t i = from; i < lines.size(); ++i)
    if (lines[i] == text) return i;
  ADD_FAILURE() << "missing, or out of order: \"" << text << "\"";
  return from;
}

TEST(HelpText, FixedLinesInOrder) {
  const auto lines = helpLines();
  ASSERT_GE(lines.size(), 10u);
  const std::vector<std::string> head = {"", std::string(21, ' ') + "KESTRIX Ver. 1.91", "", "", "",
                                         ""};
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6), head);

  std::vector<std::string> fixed = {
      "",
      "IF %VIDEO% == CGACOLOR ECHO THIS SYSTEM IS USING CGA GRAPHICS",
      "",
      "",
      "IF ERRORLEVEL 3 ECHO THIS SYSTEM IS USING CGA GRAPHICS",
      "",
      "Format:  (Using DOS variables)",
      "         KESTRIX [Variable name] [-V] [-RC] [+RC] [+S] [+P] [+SYS]",
      "                 [+CPU] [+VER] [+SV] [+KBD] [+ENV] [+TENV] [+DRVA]",
      "                 [+DRVB] [+DRVC] [+DRVD] [DEBUG]",
      "",
      "Format:  (Using errorlevels)",
      "         KESTRIX [+E] [-V] [-RC] [+RC] [+P] [DEBUG]",
  };
  for (const char* o :
       {"+SYS] [+CPU", "+VER", "+ENV", "+KBD", "+TENV", "+DRVA", "+DRVB", "+DRVC", "+DRVD"}) {
    fixed.push_back("");
    fixed.push_back(std::string("     OR  KESTRIX [+E] [") + o + "] [DEBUG]");
  }
  for (const char* l : {"",
                        "Format:  (For printout of this document)",
                        "         KESTRIX NP > PRN",
                        "         (Prints with no pause)",
                        "The different values that can be given to the DOS variables",
                        "or to DOS's errorlevel are as follows:",
                        "  Video-adapter variable   | ERRORLEVEL",
                        "   normal    |   with +S   |",
                        "",
                        "NOTE: This will also consider the PS/2 DCC function if applicable.",
                        "    Row&Col Variables      | ERRORLEVEL",
                        "     System Variable       | ERRORLEVEL",
                        "     CPU Variable          | ERRORLEVEL",
                        "   DOS-Version Variable     | ERRORLEVEL",
                        "  Keyboard Type Variable    | ERRORLEVEL",
                        "           Free",
                        "Environment-Space Variable | ERRORLEVEL",
                        "          Total",
                        "Environment-Space Variable | ERRORLEVEL",
                        "   Disk drive variables     | ERRORLEVEL",
                        "* NOTE: With errorlevels, no size is designated when hard drive",
                        "detected."})
    fixed.push_back(l);

  size_t at = 5;
  for (const std::string& l : fixed) at = findLine(lines, l, at + 1);
  // The format blocks are contiguous, each alternative after one blank line.
  size_t f = findLine(lines, "Format:  (Using errorlevels)", 0);
  EXPECT_EQ(lines[f + 2], "");
  EXPECT_EQ(lines[f + 3], "     OR  KESTRIX [+E] [+SYS] [+CPU] [DEBUG]");
  EXPECT_EQ(lines[f + 19], "     OR  KESTRIX [+E] [+DRVD] [DEBUG]");
  EXPECT_EQ(lines[f + 20], "");
  EXPECT_EQ(lines[f + 21], "Format:  (For printout of this document)");

  // Four blank lines, then the two-line disclaimer closes the text.
  const size_t n = lines.size();
  EXPECT_EQ(lines[n - 2].rfind("DISCLAIMER:", 0), 0u);
  EXPECT_FALSE(lines[n - 1].empty());
  EXPECT_EQ(std::vector<std::string>(lines.end() - 6, lines.end() - 2),
            std::vector<std::string>(4, ""));
  EXPECT_FALSE(lines[n - 7].empty());
}

TEST(HelpText, OptionLabelsAligned) {
  const auto lines = helpLines();
  size_t i = findLine(lines, "", findLine(lines, "         (Prints with no pause)", 0));
  while (i < lines.size() && lines[i].empty()) ++i;
  ASSERT_LT(i, lines.size());

  // A paragraph: its first line begins with `lead`, the rest with `indent`
  // blanks and then text.
  auto paragraph = [&](const std::string& lead, size_t indent) {
    ASSERT_LT(i, lines.size());
    EXPECT_EQ(lines[i].substr(0, lead.size()), lead) << lines[i];
    EXPECT_GT(lines[i].size(), lead.size());
    EXPECT_NE(lines[i][lead.size()], ' ') << lines[i];
    for (++i; i < lines.size() && !lines[i].empty(); ++i)
      EXPECT_EQ(lines[i].find_first_not_of(' '), indent) << lines[i];
    EXPECT_EQ(lines[i], "");
    ++i;
  };
  paragraph("  Variable name :  ", 19);
  for (const char* label : {"-V", "-RC", "+RC", "+E", "+S", "+P", "+SYS", "+CPU", "+VER", "+SV",
                            "+KBD", "+ENV", "+TENV"}) {
    std::string lead = std::string(5 - std::string(label).size(), ' ') + label + " :  ";
    paragraph(lead, 9);
  }
  for (const char* d : {"+DRVA,", "+DRVB,", "+DRVC,"}) EXPECT_EQ(lines[i++], d);
  paragraph("+DRVD :  ", 9);
}

TEST(HelpText, EveryNoteIsAParagraphOfItsOwn) {
  const auto lines = helpLines();
  for (size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].rfind("NOTE:", 0) == 0 || lines[i].rfind("* NOTE:", 0) == 0) {
      EXPECT_EQ(lines[i - 1], "") << "no blank line before: " << lines[i];
    }
  }
}

// The row and column add and the DOS-version errorlevel, as the detection
// computes them: 0 for 80 columns or for 25 rows other than 25 x 40; 60 only
// with neither 25 rows nor 80 columns; major x 10 + minor div 10.
TEST(HelpText, ErrorlevelRulesAsTheProgramAppliesThem) {
  const auto lines = helpLines();
  size_t i = findLine(lines, "    Row&Col Variables      | ERRORLEVEL", 0);
  const std::vector<std::string> rowCol = {
      "        \"25\" & \"80\"        |  add 0    - 80 columns, or 25 rows of other than",
      "                                         40 columns",
      "        \"25\" & \"40\"        |  add 30   - 25 rows of 40 columns",
      "   Any other combination   |  add 60   - Neither 25 rows nor 80 columns",
  };
  ASSERT_LT(i + 2 + rowCol.size(), lines.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin() + i + 2, lines.begin() + i + 2 + rowCol.size()),
            rowCol);

  std::string dosNote;
  for (i = findLine(lines, "           \"4.x\"            |    4x     - DOS version 4", 0) + 2;
       i < lines.size() && !lines[i].empty(); ++i)
    dosNote += lines[i] + " ";
  for (const char* claim : {"minor version divided by 10", "3.30 gives 33", "4.0 gives 40"})
    EXPECT_NE(dosNote.find(claim), std::string::npos) << claim << " in: " << dosNote;
}

// A table row: the fields before the last bar, trimmed, then the
// errorlevel; its description follows " - ".
using Row = std::vector<std::string>;

std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

std::vector<Row> tableRows(const std::vector<std::string>& lines) {
  std::vector<Row> rows;
  for (const std::string& l : lines) {
    size_t bar = l.rfind('|');
    if (bar == std::string::npos) continue;
    size_t dash = l.find(" - ", bar);
    if (dash == std::string::npos) continue;  // a header
    EXPECT_GT(l.size(), dash + 3) << "row without a description: " << l;
    Row r;
    size_t start = 0;
    for (size_t b; (b = l.find('|', start)) != std::string::npos && b <= bar; start = b + 1)
      r.push_back(trim(l.substr(start, b - start)));
    r.push_back(trim(l.substr(bar + 1, dash - bar - 1)));
    rows.push_back(r);
  }
  return rows;
}

TEST(HelpText, EveryTableRowInOrder) {
  const std::vector<Row> expected = {
      // video adapter: normal, with +S, errorlevel
      {"\"NODISPLAY\"", "\"NONE\"", "1"},
      {"\"MDAMONO\"", "\"MDA\"", "2"},
      {"\"CGACOLOR\"", "\"CGA\"", "3"},
      {"\"CGABW\"", "\"CGAB\"", "26"},
      {"\"DCC3\"", "\"3\"", "4"},
      {"\"EGACOLOR\"", "\"EGAC\"", "5"},
      {"\"EGAMONO\"", "\"EGAM\"", "6"},
      {"\"PGCCOLOR\"", "\"PGCC\"", "7"},
      {"\"VGAMONO\"", "\"VGAM\"", "8"},
      {"\"VGACOLOR\"", "\"VGAC\"", "9"},
      {"\"DCC9-DCC10\"", "\"9-10\"", "10"},
      {"\"MCGAMONO\"", "\"MCGM\"", "11"},
      {"\"MCGACOLOR\"", "\"MCGC\"", "12"},
      {"\"NA\"", "\"NA\"", "13"},
      {"\"5151-5272\"", "\"5151\"", "14"},
      {"\"3295\"", "\"3295\"", "15"},
      {"\"5279\"", "\"5279\"", "16"},
      {"\"5379-C01\"", "\"379C\"", "17"},
      {"\"5379-M01\"", "\"379M\"", "18"},
      {"\"LCD\"", "\"LCD\"", "19"},
      {"\"CGA-LCD\"", "\"CGAL\"", "20"},
      {"\"MONO-LCD\"", "\"MONL\"", "21"},
      {"\"HGCMONO\"", "\"HGCM\"", "22"},
      {"\"HGCPLUS\"", "\"HGCP\"", "23"},
      {"\"HERCINCOLOR\"", "\"HGCC\"", "24"},
      {"\"UNKNOWN\"", "\"UNKN\"", "25"},
      // rows and columns
      {"\"25\" & \"80\"", "add 0"},
      {"\"25\" & \"40\"", "add 30"},
      {"Any other combination", "add 60"},
      // system
      {"\"PC\"", "1"},
      {"\"XT\"", "2"},
      {"\"PC-JR\"", "3"},
      {"\"AT-6M-84\"", "4"},
      {"\"AT-6M-85\"", "5"},
      {"\"AT-8M+\"", "6"},
      {"\"XT-286\"", "7"},
      {"\"PS2-M50\"", "8"},
      {"\"PS2-M60\"", "9"},
      {"\"XT-256-640\"", "10"},
      {"\"PS2-M30\"", "11"},
      {"\"PS2-M25\"", "12"},
      {"\"PC-CONV\"", "13"},
      {"\"PS2-M70-16M\"", "14"},
      {"\"PS2-M80-16M\"", "15"},
      {"\"PS2-M80-20M\"", "16"},
      {"<number>[-<number>]", "17"},
      // CPU
      {"\"8088_86\"", "add 0"},
      {"\"80186\"", "add 30"},
      {"\"80286\"", "add 60"},
      {"\"80386\"", "add 90"},
      {"<number>", "add 120"},
      // DOS version
      {"\"1.x\"", "1x"},
      {"\"2.x\"", "2x"},
      {"\"3.x\"", "3x"},
      {"\"4.x\"", "4x"},
      // keyboard
      {"\"83\"", "1"},
      {"\"AT\"", "2"},
      {"\"ENH\"", "3"},
      // free and total environment space
      {"<number>", "<number>"},
      {"<number>", "<number>"},
      // disk drives
      {"\"525360\"", "1"},
      {"\"35720\"", "2"},
      {"\"52512\"", "3"},
      {"\"35144\"", "4"},
      {"\"Hxxx\"", "5 *"},
      {"\"N/A\"", "6"},
  };
  EXPECT_EQ(tableRows(helpLines()), expected);
}

TEST(HelpText, RowsAlignWithTheirHeader) {
  // Under each header, every line holding a bar has it in the header's
  // column, and the rule of dashes follows the header.
  const auto lines = helpLines();
  size_t barCol = std::string::npos;
  int tables = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (l.find("| ERRORLEVEL") != std::string::npos) {
      barCol = l.find('|');
      ++tables;
      size_t next = i + 1;
      if (lines[next].find("with +S") != std::string::npos) ++next;
      EXPECT_EQ(lines[next].find_first_not_of('-'), std::string::npos) << lines[next];
      EXPECT_GE(lines[next].size(), 40u);
    } else if (l.find('|') != std::string::npos && barCol != std::string::npos) {
      EXPECT_EQ(l.rfind('|'), barCol) << l;
    }
  }
  EXPECT_EQ(tables, 9);
}

}  // namespace

}  // namespace kestrix
