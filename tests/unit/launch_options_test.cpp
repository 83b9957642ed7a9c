// Command-line options, the executable's folder and the data paths beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

#include "app/launch_options.h"
#include "base/paths.h"

namespace zelm {
namespace {

const std::string kExeDir = "/opt/zelm";

struct OptionRow {
  const char* name;
  std::string_view tail;
  bool isPrivate;
  ScenarioKind scenario;
  const char* reportFile;  // appended to the executable's folder; "" for none
};

void PrintTo(const OptionRow& row, std::ostream* os) { *os << row.name; }

class LaunchOptionsParse : public testing::TestWithParam<OptionRow> {};

TEST_P(LaunchOptionsParse, Matches) {
  const OptionRow& row = GetParam();
  const LaunchOptions o = ParseLaunchOptions(row.tail, kExeDir);
  EXPECT_EQ(o.isPrivate, row.isPrivate);
  EXPECT_EQ(o.scenario, row.scenario);
  EXPECT_EQ(o.reportPath, *row.reportFile ? kExeDir + row.reportFile : std::string());
}

constexpr auto None = ScenarioKind::None;

const OptionRow kOptionRows[] = {
    {"EmptyTail", "", false, None, ""},
    {"NullTail", std::string_view(), false, None, ""},
    {"UnrelatedWords", "--new-window https://example.org", false, None, ""},
    {"Private", "--private", true, None, ""},
    {"PrivateInsideALongerWord", "x--privately", true, None, ""},
    {"PrivateInCapitals", "--PRIVATE --Private", false, None, ""},
    {"PrivateWithoutDashes", "private -private", false, None, ""},
    {"E003", "--verify-e003", false, ScenarioKind::E003, "/verify_e003_report.txt"},
    {"E004", "--verify-e004", false, ScenarioKind::E004, "/verify_e004_report.txt"},
    {"E005", "--verify-e005", false, ScenarioKind::E005, "/verify_e005_report.txt"},
    {"E006ImpliesPrivate", "--verify-e006", true, ScenarioKind::E006, "/verify_e006_report.txt"},
    {"Benchmark", "--benchmark-v1", false, ScenarioKind::Benchmark, "/benchmark_v1_report.txt"},
    {"PrivateAndBenchmark", "--private --benchmark-v1", true, ScenarioKind::Benchmark,
     "/benchmark_v1_report.txt"},
    // Priority, not position on the line, decides.
    {"E003BeatsAnEarlierE004", "--verify-e004 --verify-e003", false, ScenarioKind::E003,
     "/verify_e003_report.txt"},
    {"E005BeatsBenchmark", "--benchmark-v1 --verify-e005", false, ScenarioKind::E005,
     "/verify_e005_report.txt"},
    // e006 loses to e005 and is then not looked at, so it does not make the process private.
    {"E006NotLookedAtAfterE005", "--verify-e006 --verify-e005", false, ScenarioKind::E005,
     "/verify_e005_report.txt"},
    {"OptionsRunTogether", "--verify-e005--verify-e004", false, ScenarioKind::E004,
     "/verify_e004_report.txt"},
    {"OptionInsideALongerWord", "--verify-e0031", false, ScenarioKind::E003,
     "/verify_e003_report.txt"},
    {"ScenarioInCapitals", "--VERIFY-E003 --Benchmark-v1", false, None, ""},
    {"TruncatedOption", "--verify-e00 --benchmark-v", false, None, ""},
};

INSTANTIATE_TEST_SUITE_P(Rows, LaunchOptionsParse, testing::ValuesIn(kOptionRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LaunchOptionsReport, ReportPathIsPlainConcatenationWithTheFolder) {
  EXPECT_EQ(ParseLaunchOptions("--verify-e003", ".").reportPath, "./verify_e003_report.txt");
  EXPECT_EQ(ParseLaunchOptions("--benchmark-v1", "/srv/a b").reportPath,
            "/srv/a b/benchmark_v1_report.txt");
}

TEST(LaunchOptionsExeDirectory, CutsBeforeTheLastSeparator) {
  struct Row {
    const char* path;
    const char* expected;
  };
  const Row rows[] = {
      {"/opt/zelm/ZelmBrowser", "/opt/zelm"},
      {"/usr/local/share/ZelmBrowser/bin/ZelmBrowser", "/usr/local/share/ZelmBrowser/bin"},
      {"relative/ZelmBrowser", "relative"},
      {"ZelmBrowser", "."},
      {"", "."},
      // On Linux a backslash is an ordinary character of a file name.
      {"/opt/a\\b/ZelmBrowser", "/opt/a\\b"},
      {"/opt/zelm/a\\ZelmBrowser", "/opt/zelm"},
      {"Zelm\\ZelmBrowser", "."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(DirectoryOfExecutable(row.path), row.expected);
  }
}

TEST(LaunchOptionsExeDirectory, IsTheFolderOfTheRunningProgram) {
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(ExeDirectory(), self.parent_path().string());
  // The one-argument forms read the same folder.
  EXPECT_EQ(ParseLaunchOptions("--verify-e004").reportPath,
            self.parent_path().string() + "/verify_e004_report.txt");
  EXPECT_EQ(DeriveDataPaths().sessionPath, DeriveDataPaths(ExeDirectory()).sessionPath);
  EXPECT_EQ(DeriveDataPaths().userDataFolder,
            self.parent_path().string() + "/zelm_userdata");
}

TEST(LaunchOptionsDataPaths, AllDataLivesInOneFolderBesideTheExecutable) {
  struct Row {
    const char* exeDir;
    const char* userData;
    const char* session;
    const char* vault;
  };
  const Row rows[] = {
      {"/opt/zelm", "/opt/zelm/zelm_userdata", "/opt/zelm/zelm_userdata/session.json",
       "/opt/zelm/zelm_userdata/vault.bin"},
      {".", "./zelm_userdata", "./zelm_userdata/session.json", "./zelm_userdata/vault.bin"},
      // The data folder is plain concatenation; the file paths are joined, which
      // does not double a separator.
      {"/opt/zelm/", "/opt/zelm//zelm_userdata", "/opt/zelm/zelm_userdata/session.json",
       "/opt/zelm/zelm_userdata/vault.bin"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.exeDir);
    const DataPaths p = DeriveDataPaths(row.exeDir);
    EXPECT_EQ(p.userDataFolder, row.userData);
    EXPECT_EQ(p.sessionPath, row.session);
    EXPECT_EQ(p.vaultPath, row.vault);
  }
}

TEST(LaunchOptionsDataPaths, JoinInsertsASeparatorOnlyWhenMissing) {
  EXPECT_EQ(JoinPath("a", "b"), "a/b");
  EXPECT_EQ(JoinPath("a/", "b"), "a/b");
  EXPECT_EQ(JoinPath("/", "b"), "/b");
}

}  // namespace
}  // namespace zelm
