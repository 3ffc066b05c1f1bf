// Whole runs in help mode on the default simulated machine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helptext_file.h"
#include "platform/sim/builder.h"
#include "platform/sim/harness.h"

namespace kestrix {

namespace {

const std::string kBar = std::string(8, '\xB0') +
                         "  Arrows:step  |  Esc:quit  |  Any other key:pause/cont.  " +
                         std::string(8, '\xB0');

std::vector<std::string> helpLines() {
  std::vector<std::string> lines;
  const std::string text = writtenHelpText();
  for (size_t start = 0, nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  return lines;
}

std::string firstLines(size_t n) {
  std::string s;
  const auto lines = helpLines();
  for (size_t i = 0; i < n; ++i) s += lines[i] + "\r\n";
  return s;
}

// The help as printed: a form feed before every 55th line and at the end.
std::string printed() {
  std::string s;
  const auto lines = helpLines();
  for (size_t i = 0; i < lines.size(); ++i) {
    if ((i + 1) % 55 == 0) s += '\f';
    s += lines[i] + "\r\n";
  }
  return s + '\f';
}

TEST(HelpRun, NoArgumentsShowsTheFirstPageAndWaitsWithTheStatusBar) {
  SimRun r = runOn(defaultMachine(), {});
  EXPECT_TRUE(r.keysExhausted);
  EXPECT_EQ(r.out, firstLines(23));
  EXPECT_EQ(r.screen, kBar);
}

TEST(HelpRun, NpFirstWritesTheWholeTextUnpaged) {
  const std::vector<std::vector<std::string>> argLists = {{"NP"}, {"np"}, {"nP", "VIDEO", "+SYS"}};
  for (const auto& args : argLists) {
    SimMachine m;
    buildMachine(m, defaultMachine());
    const auto envBefore = masterEnvironment(m);
    m.keys = parseKeys("x{ESC}");  // waiting keys must not be looked at
    SimRun r = runProgram(m, args);
    EXPECT_EQ(r.exitCode, 0) << args[0];
    EXPECT_EQ(r.out, printed()) << args[0];
    EXPECT_EQ(r.conLog, "") << "nothing on the screen";
    EXPECT_EQ(m.keys.size(), 2u);
    EXPECT_EQ(r.env, envBefore) << "help mode writes no variable";
  }
}

TEST(HelpRun, KeysAtAPause) {
  struct Case {
    const char* keys;
    int exitCode;
    const char* screenHas;
  };
  // A key waiting before the first line pauses there; the next key decides.
  const Case cases[] = {
      {"{ESC}{ESC}", 0, ""},    // Esc quits at once, the status bar removed
      {"x{BREAK}", 255, "^C"},  // Ctrl-Break while the pager waits
  };
  for (const Case& c : cases) {
    SimRun r = runOn(defaultMachine(), {}, parseKeys(c.keys));
    EXPECT_EQ(r.exitCode, c.exitCode) << c.keys;
    EXPECT_EQ(r.out, "") << c.keys;
    if (*c.screenHas)
      EXPECT_NE(r.screen.find(c.screenHas), std::string::npos) << r.screen;
    else
      EXPECT_EQ(r.screen, "") << c.keys;
  }
}

}  // namespace

}  // namespace kestrix
