#include "app/private_window.h"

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
      {"scenario and other options stay behind", {"--verify-e003", "--private"},
       {"/opt/zelm dir/ZelmBrowser", "--private"}},
      {"engine switches follow the marker",
       {"--x", "--webEngineArgs", "--host-resolver-rules=MAP * 127.0.0.1:8443", "--ignore-certificate-errors"},
       {"/opt/zelm dir/ZelmBrowser", "--private", "--webEngineArgs", "--host-resolver-rules=MAP * 127.0.0.1:8443",
        "--ignore-certificate-errors"}},
      {"marker in other case", {"--WEBENGINEARGS", "--a"},
       {"/opt/zelm dir/ZelmBrowser", "--private", "--WEBENGINEARGS", "--a"}},
      {"a word merely containing the marker", {"x--webEngineArgs", "--a"},
       {"/opt/zelm dir/ZelmBrowser", "--private"}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(PrivateWindowArguments("/opt/zelm dir/ZelmBrowser", row.own), row.expected) << row.name;
  }
}

TEST(PrivateWindowTest, OwnArgumentsAreThisProcesssArgumentVector) {
  const Args own = ReadOwnArguments();
  const Args all = ::testing::internal::GetArgvs();  // as the process got them
  const Args expected(all.begin() + 1, all.end());
  EXPECT_EQ(own, expected);
}

}  // namespace
}  // namespace zelm
