// A writer killed at any moment must leave either the old or the new
// session file, never a mix, a truncated file or none at all.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "model/first_run.h"
#include "model/session_file.h"
#include "session_test_support.h"

namespace zelm {
namespace {

TEST(SessionFileCrash, KilledWriterNeverLeavesADamagedFile) {
  sessiontest::TempFolder dir;
  const std::string path = dir.File("zelm_userdata/session.json");

  // Two contents of different length, so that a mix or a cut is visible.
  BrowserState small;
  small.AddTab(small.AddSpace(u"Small"), u"only tab", u"https://example.com/", false);
  BrowserState large;
  CreateFirstRunContent(large);
  const AppSettings settings;
  const std::string smallText = FormatSessionText(small, settings);
  const std::string largeText = FormatSessionText(large, settings);
  ASSERT_TRUE(WriteSessionFile(path, small, settings));

  // Kill within about three writes, however fast or slow the disk is, so
  // that kills land both inside writes and between them.
  const auto started = std::chrono::steady_clock::now();
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(WriteSessionFile(path, i % 2 ? small : large, settings));
  const auto fourWrites = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - started);
  const int maxDelay =
      static_cast<int>(std::clamp<long long>(3 * fourWrites.count() / 4, 1000, 100000));

  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayMicros(0, maxDelay);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);

  int kills = 0;
  int damaged = 0;
  int changes = 0;  // kills after which the file held the other content
  std::string current = smallText;
  while (kills < 400 && std::chrono::steady_clock::now() < deadline) {
    // The child starts with the content that is not on the disk, so every
    // write it finishes changes the file.
    const bool largeFirst = current == smallText;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0) << "fork failed";
    if (child == 0) {
      for (int i = 0; i < 1'000'000; ++i) {
        const bool writeLarge = (i % 2 == 0) == largeFirst;
        WriteSessionFile(path, writeLarge ? large : small, settings);
      }
      ::_exit(0);
    }
    ::usleep(static_cast<useconds_t>(delayMicros(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ++kills;

    std::string text;
    BrowserState loaded;
    AppSettings loadedSettings;
    const bool intact = ReadWholeFile(path, text) && (text == smallText || text == largeText) &&
                        LoadSession(path, loaded, loadedSettings, 0);
    if (!intact) {
      ++damaged;
      continue;
    }
    if (text != current) ++changes;
    current = text;
  }

  std::printf(
      "[ session crash ] seed %u, kills within %d us: %d kills, %d changed the file, "
      "%d damaged files\n",
      seed, maxDelay, kills, changes, damaged);
  RecordProperty("kills", kills);
  RecordProperty("changes", changes);
  RecordProperty("damaged", damaged);
  EXPECT_EQ(damaged, 0);
  EXPECT_GE(kills, 100);
  // Without finished writes the test would show nothing.
  EXPECT_GT(changes, 0);
}

}  // namespace
}  // namespace zelm
