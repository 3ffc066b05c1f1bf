// Whole runs asking for drives: two drives in variable mode, one in
// errorlevel mode, and one drive of each class of result as drive C (the
// unit tests classify every row of the table).
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "drive_cases.h"
#include "platform/sim/builder.h"
#include "platform/sim/harness.h"

namespace kestrix {

namespace {

using nlohmann::json;

// Whole runs: variable mode with two drives, errorlevel mode with one.
TEST(DrivesRun, VariablesAndExitCode) {
  json desc = defaultMachine();
  desc["drives"] = {
      {"A", driveOf(1457664, "F0")}, {"B", driveOf(362496, "FD")}, {"C", driveOf(21309440, "F8")}};
  SimRun v = runOn(desc, {"+DRVA", "+DRVC"});
  EXPECT_EQ(v.exitCode, 0);
  auto has = [&](const std::string& s) {
    return std::find(v.env.begin(), v.env.end(), s) != v.env.end();
  };
  EXPECT_TRUE(has("A=35144"));
  EXPECT_TRUE(has("C=H20"));
  for (const std::string& s : v.env) {
    EXPECT_NE(s.rfind("B=", 0), 0u) << s;
    EXPECT_NE(s.rfind("D=", 0), 0u) << s;
  }

  const std::pair<const char*, int> exits[] = {
      {"+DRVA", 4}, {"+DRVB", 1}, {"+DRVC", 5}, {"+DRVD", 6}};
  for (auto [opt, code] : exits) EXPECT_EQ(runOn(desc, {"+E", opt}).exitCode, code) << opt;
}

std::vector<DriveCase> wholeRunRows() {
  std::vector<DriveCase> rows;
  std::copy_if(std::begin(kDriveCases), std::end(kDriveCases), std::back_inserter(rows),
               [](const DriveCase& c) { return c.runWhole; });
  return rows;
}

class DriveRun : public testing::TestWithParam<DriveCase> {};

TEST_P(DriveRun, VariableAndExitCode) {
  const DriveCase& c = GetParam();
  json desc = defaultMachine();
  desc["drives"] = {{"C", c.drive()}};
  const SimRun v = runOn(desc, {"+DRVC"});
  EXPECT_EQ(v.env.back(), std::string("C=") + c.desc);
  EXPECT_EQ(runOn(desc, {"+E", "+DRVC"}).exitCode, c.code);
}

INSTANTIATE_TEST_SUITE_P(Drives, DriveRun, testing::ValuesIn(wholeRunRows()));

}  // namespace

}  // namespace kestrix
