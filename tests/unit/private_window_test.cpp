#include "app/private_window.h"

#include "app/launch_options.h"

#include <gtest/gtest.h>

namespace zelm {
namespace {

using Args = std::vector<std::string>;

TEST(PrivateWindowTest, ArgumentsCarryOnlyTheEngineSwitches) {
  struct Row {
    const char* name;
    Args own;
    Args expected;
  } rows[] = {
      {"no arguments", {}, {"/opt/zelm dir/ZelmBrowser", "--private"}},
      {"scenario and other options stay behind",
       {"--verify-e003", "--private"},
       {"/opt/zelm dir/ZelmBrowser", "--private"}},
      {"engine switches follow the marker",
       {"--x", "--webEngineArgs", "--host-resolver-rules=MAP * 127.0.0.1:8443", "--ignore-certificate-errors"},
       {"/opt/zelm dir/ZelmBrowser", "--private", "--webEngineArgs", "--host-resolver-rules=MAP * 127.0.0.1:8443",
        "--ignore-certificate-errors"}},
      {"marker in other case",
       {"--WEBENGINEARGS", "--a"},
       {"/opt/zelm dir/ZelmBrowser", "--private", "--WEBENGINEARGS", "--a"}},
      {"a word merely containing the marker", {"x--webEngineArgs", "--a"}, {"/opt/zelm dir/ZelmBrowser", "--private"}},
      {"addresses among the switches stay behind",
       {"a.example", "--webEngineArgs", "--a", "b.example", "--b", "--", "--c.example"},
       {"/opt/zelm dir/ZelmBrowser", "--private", "--webEngineArgs", "--a", "--b"}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(PrivateWindowArguments("/opt/zelm dir/ZelmBrowser", row.own, Theme::Light), row.expected) << row.name;
  }
}

TEST(PrivateWindowTest, ADarkWindowOpensADarkPrivateWindow) {
  const Args argv = PrivateWindowArguments("/z/ZelmBrowser", {"--webEngineArgs", "--a"}, Theme::Dark);
  EXPECT_EQ(argv, (Args{"/z/ZelmBrowser", "--private", "--theme=dark", "--webEngineArgs", "--a"}));
  // What the new process makes of them.
  std::vector<std::string> tail(argv.begin() + 1, argv.end());
  const LaunchOptions options = ParseLaunchOptions(SplitCommandLine(tail).optionTail, "/z");
  EXPECT_TRUE(options.isPrivate);
  EXPECT_EQ(options.privateTheme, Theme::Dark);
  EXPECT_EQ(ParseLaunchOptions("--private", "/z").privateTheme, Theme::Light);
}

TEST(PrivateWindowTest, OwnArgumentsAreThisProcesssArgumentVector) {
  const Args own = ReadOwnArguments();
  const Args all = ::testing::internal::GetArgvs();  // as the process got them
  const Args expected(all.begin() + 1, all.end());
  EXPECT_EQ(own, expected);
}

}  // namespace
}  // namespace zelm
