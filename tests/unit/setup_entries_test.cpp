#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

#include "base/spawn_process.h"
#include "setup/setup_entries.h"
#include "setup/setup_paths.h"
#include "setup_test_support.h"

extern char** environ;

namespace zelm {
namespace {

struct QuoteCase {
  const char* name;
  const char* path;
  const char* execValue;  // as it stands in the file after "Exec="
};

TEST(SetupEntries, ExecValueQuotesEveryReservedCharacter) {
  const QuoteCase cases[] = {
      // A plain path stays bare, as simple launchers need it.
      {"plain", "/home/ana/ZelmBrowser", "/home/ana/ZelmBrowser"},
      {"dots, dashes and underscores", "/tmp/zelm-e2e.x_1/Z", "/tmp/zelm-e2e.x_1/Z"},
      {"tilde", "/h/~ana/Z", R"("/h/~ana/Z")"},
      {"blank", "/home/ana maria/Z", R"("/home/ana maria/Z")"},
      // Quoting escapes with a backslash, and the string level doubles it.
      {"double quote", R"(/h/a"b/Z)", R"("/h/a\\"b/Z")"},
      {"dollar and backtick", "/h/$x`y`/Z", R"("/h/\\$x\\`y\\`/Z")"},
      {"backslash becomes four", R"(/h/a\b/Z)", R"("/h/a\\\\b/Z")"},
      {"percent is not a field code", "/h/100%/Z", "/h/100%%/Z"},
      {"percent inside quotes", "/h/100% sure/Z", R"("/h/100%% sure/Z")"},
      {"single quote and shell operators", "/h/it's;|&<>*?#()~/Z", R"("/h/it's;|&<>*?#()~/Z")"},
      {"line break", "/h/a\nb/Z", R"("/h/a\nb/Z")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExecValue(c.path), c.execValue);
  }
}

// The registration's uninstall command is meant to be run by a shell: it
// must come back as exactly the path it was made from.
TEST(SetupEntries, QuotedArgumentSurvivesAShell) {
  for (const std::string path : {"/h/plain", "/h/a b", "/h/a\"b", "/h/$HOME", "/h/`id`", "/h/a\\b", "/h/it's",
                                 "/h/100%", "/h/a\nb"}) {
    SCOPED_TRACE(path);
    const std::string command = "printf '%s' " + QuoteArgument(path);
    FILE* shell = ::popen(command.c_str(), "r");
    ASSERT_NE(shell, nullptr);
    std::string output;
    std::array<char, 256> buffer{};
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), shell)) > 0;) output.append(buffer.data(), n);
    EXPECT_EQ(::pclose(shell), 0);
    EXPECT_EQ(output, path);
  }
}

SetupPaths PathsUnder(const std::string& dataHome) {
  Environment env{{"HOME", "/nonexistent"}, {"XDG_DATA_HOME", dataHome}};
  return *DeriveSetupPaths(env);
}

TEST(SetupEntries, DesktopEntryStartsTheInstalledBrowser) {
  EXPECT_EQ(DesktopEntryText(PathsUnder("/home/ana/.local/share")),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Version=1.5\n"
            "Name=Zelm Browser\n"
            "Comment=Zelm Browser \xE2\x80\x94 Lightweight Linux Browser\n"
            "Comment[pt_BR]=Zelm Browser \xE2\x80\x94 navegador leve para Linux\n"
            "Exec=/home/ana/.local/share/ZelmBrowser/ZelmBrowser %U\n"
            "Path=/home/ana/.local/share/ZelmBrowser\n"
            "Icon=web-browser\n"
            "Terminal=false\n"
            "Categories=Network;WebBrowser;\n"
            "MimeType=text/html;x-scheme-handler/http;x-scheme-handler/https;\n");
}

TEST(SetupEntries, DesktopEntryEscapesAnOddInstallFolder) {
  const std::string text = DesktopEntryText(PathsUnder("/data/a\\b\nc"));
  EXPECT_NE(text.find("Exec=\"/data/a\\\\\\\\b\\nc/ZelmBrowser/ZelmBrowser\" %U\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Path=/data/a\\\\b\\nc/ZelmBrowser\n"), std::string::npos) << text;
}

// GLib's reader is what most desktops use to start menu entries: the entry
// of an installation in an awkward folder must start the installed program
// in the install folder. ('%' is left out: GLib checks the program's
// existence before it undoes the "%%" that the format asks for.)
TEST(SetupEntries, GlibStartsTheInstalledProgramFromTheMenuEntry) {
  if (!std::filesystem::exists("/usr/bin/gio")) GTEST_SKIP() << "gio (libglib2.0-bin) is not installed";
  setuptest::TempHome t;
  const auto dataHome = t.Outside("it's a \"data\" $HOME \\ `home`");
  const SetupPaths paths = *DeriveSetupPaths({{"HOME", t.home.string()}, {"XDG_DATA_HOME", dataHome.string()}});
  const auto marker = t.Outside("started-in");
  setuptest::WriteFile(paths.browserPath, "#!/bin/sh\n{ pwd; printf '%s\\n' \"$@\"; } > '" + marker.string() + ".part' && mv '" +
                           marker.string() + ".part' '" + marker.string() + "'\n",
                       std::filesystem::perms(0755));
  setuptest::WriteFile(paths.menuEntryPath, DesktopEntryText(paths));

  // A link handed to the entry arrives as the browser's one argument.
  const std::string link = "https://example.org/a?b=1&c=2";
  const auto pid = SpawnProcess({"/usr/bin/gio", "launch", paths.menuEntryPath, link}, t.home.string(), environ);
  ASSERT_TRUE(pid.has_value());
  int status = 0;
  ASSERT_EQ(::waitpid(*pid, &status, 0), *pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "gio could not launch the entry";
  EXPECT_EQ(setuptest::AwaitFile(marker), paths.installFolder + "\n" + link + "\n");
}

TEST(SetupEntries, RegistrationHoldsTheEightValuesInOrder) {
  EXPECT_EQ(RegistrationText(PathsUnder("/home/ana/.local/share"), 1088),
            "[ZelmBrowser]\n"
            "DisplayName=Zelm Browser\n"
            "DisplayVersion=1.0.0\n"
            "InstallLocation=/home/ana/.local/share/ZelmBrowser\n"
            "DisplayIcon=/home/ana/.local/share/ZelmBrowser/ZelmBrowser\n"
            "UninstallString=\"/home/ana/.local/share/ZelmBrowser/Uninstall\" --uninstall\n"
            "NoModify=1\n"
            "NoRepair=1\n"
            "EstimatedSize=1088\n");
}

TEST(SetupEntries, EstimatedSizeIsKibibytesPlus64) {
  struct Case {
    std::optional<std::uint64_t> bytes;
    std::uint32_t kib;
  };
  const Case cases[] = {
      {std::nullopt, 63}, {0, 64}, {1023, 64}, {1024, 65}, {1024 * 1024 + 1023, 1088},
      {std::uint64_t{1} << 45, 0xFFFFFFFFu},  // beyond 32 bits: capped, not wrapped
  };
  for (const auto& c : cases) EXPECT_EQ(EstimatedSizeKiB(c.bytes), c.kib) << c.bytes.value_or(-1);
}

}  // namespace
}  // namespace zelm
