// The failure log: one line per failure with the system's reason, and the
// failures that used to pass in silence now reach it.
#include "base/log.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "base/safe_file.h"
#include "log_capture_support.h"

namespace zelm {
namespace {

using test::LogLines;

TEST(Log, OneLinePerFailureWithTheReasonWhenThereIsOne) {
  LogLines log;
  LogFailure("cannot delete /tmp/x", ENOENT);
  LogFailure("list refused");
  EXPECT_EQ(log.lines, (std::vector<std::string>{"zelm: cannot delete /tmp/x: " + std::string(std::strerror(ENOENT)),
                                                 "zelm: list refused"}));
}

TEST(Log, AFolderThatCannotBeSyncedIsLogged) {
  LogLines log;
  FileSystem::Real().SyncDirectory("/nonexistent-zelm-folder");
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0],
            "zelm: cannot sync the folder /nonexistent-zelm-folder: " + std::string(std::strerror(ENOENT)));
}

TEST(Log, NothingIsLoggedWhenNothingFailed) {
  LogLines log;
  FileSystem::Real().SyncDirectory(::testing::TempDir());
  EXPECT_TRUE(log.lines.empty());
}

}  // namespace
}  // namespace zelm
