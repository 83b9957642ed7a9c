// A writer killed at any moment must leave either the old or the new
// session file, never a mix, a truncated file or none at all.
//
// The kill delays are drawn from what one write costs in this very build
// (release, sanitizers, a loaded machine), and each delay starts only once
// the killed writer has told it began writing, so that the time fork() and
// a sanitizer's start-up take never eats the delay. Every other writer is
// killed only after it said it finished a first write, so however much
// slower a forked writer is than the measurement, every run sees writes
// that finished and writes that were cut off.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "model/first_run.h"
#include "model/session_file.h"
#include "session_test_support.h"

namespace zelm {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;

// The median time of one WriteSessionFile in this process.
microseconds MedianWriteTime(const std::string& path, const BrowserState& a, const BrowserState& b,
                             const AppSettings& settings) {
  std::vector<microseconds> times;
  for (int i = 0; i < 9; ++i) {
    const auto started = Clock::now();
    EXPECT_TRUE(WriteSessionFile(path, i % 2 ? a : b, settings));
    times.push_back(std::chrono::duration_cast<microseconds>(Clock::now() - started));
  }
  std::nth_element(times.begin(), times.begin() + 4, times.end());
  return std::max(times[4], microseconds(1));
}

// Waits until `fd` has a byte to read; false when the writer died first or
// said nothing for a minute (a writer whose writes all fail).
bool WaitForByte(int fd) {
  pollfd p{fd, POLLIN, 0};
  int ready = 0;
  while ((ready = ::poll(&p, 1, 60'000)) < 0) {
    if (errno != EINTR) return false;
  }
  if (ready == 0) return false;
  char byte = 0;
  return ::read(fd, &byte, 1) == 1;
}

// Reads what is left in the pipe: one byte per write the child finished.
int CountBytes(int fd) {
  int count = 0;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      count += static_cast<int>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return count;
    }
  }
}

// Removes whatever a cut-off write left beside the session file and says
// whether there was anything.
bool RemoveLeftovers(const std::string& folder, const std::string& keep) {
  bool found = false;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename() == keep) continue;
    found = true;
    std::filesystem::remove(entry.path());
  }
  return found;
}

TEST(SessionFileCrash, KilledWriterNeverLeavesADamagedFile) {
  test::TempFolder dir;
  const std::string folder = dir.File("zelm_userdata");
  const std::string path = folder + "/session.json";

  // Two contents of different length, so that a mix or a cut is visible.
  BrowserState small;
  small.AddTab(small.AddSpace(u"Small"), u"only tab", u"https://example.com/", false);
  BrowserState large;
  CreateFirstRunContent(large);
  const AppSettings settings;
  const std::string smallText = FormatSessionText(small, settings);
  const std::string largeText = FormatSessionText(large, settings);
  ASSERT_TRUE(WriteSessionFile(path, small, settings));

  const microseconds oneWrite = MedianWriteTime(path, small, large, settings);
  ASSERT_TRUE(WriteSessionFile(path, small, settings));

  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  // Up to about two writes: short delays cut the write under way, long ones
  // let one or two finish.
  std::uniform_int_distribution<long long> delayMicros(0, oneWrite.count() * 2);

  // A count of kills rather than a time budget, so a slow machine runs the
  // same test, only longer; the cap stops a writer that never gets going.
  constexpr int kKills = 300;
  const auto giveUp = Clock::now() + std::chrono::minutes(3);

  int kills = 0;
  int damaged = 0;
  int finishedWrites = 0;
  int interruptedWrites = 0;
  std::string current = smallText;
  while (kills < kKills && Clock::now() < giveUp) {
    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    // The child starts with the content that is not on the disk, so every
    // write it finishes changes the file.
    const bool largeFirst = current == smallText;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0) << "fork failed";
    if (child == 0) {
      ::close(pipeFds[0]);
      const char started = 's';
      if (::write(pipeFds[1], &started, 1) != 1) ::_exit(1);
      for (int i = 0; i < 1'000'000; ++i) {
        const bool writeLarge = (i % 2 == 0) == largeFirst;
        if (WriteSessionFile(path, writeLarge ? large : small, settings)) {
          const char done = 'w';
          if (::write(pipeFds[1], &done, 1) != 1) ::_exit(1);
        }
      }
      ::_exit(0);
    }
    ::close(pipeFds[1]);
    const bool afterAFinishedWrite = kills % 2 == 1;
    const bool began = WaitForByte(pipeFds[0]) && (!afterAFinishedWrite || WaitForByte(pipeFds[0]));
    if (began) ::usleep(static_cast<useconds_t>(delayMicros(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    finishedWrites += CountBytes(pipeFds[0]) + (began && afterAFinishedWrite ? 1 : 0);
    ::close(pipeFds[0]);
    ASSERT_TRUE(began) << "the writer died or never finished a write";
    ++kills;

    if (RemoveLeftovers(folder, "session.json")) ++interruptedWrites;
    std::string text;
    BrowserState loaded;
    AppSettings loadedSettings;
    const bool intact = ReadWholeFile(path, text) && (text == smallText || text == largeText) &&
                        LoadSession(path, loaded, loadedSettings, 0);
    if (!intact) {
      ++damaged;
      continue;
    }
    current = text;
  }

  std::printf(
      "[ session crash ] seed %u, one write %lld us: %d kills, %d finished writes, "
      "%d interrupted writes, %d damaged files\n",
      seed, static_cast<long long>(oneWrite.count()), kills, finishedWrites, interruptedWrites,
      damaged);
  RecordProperty("kills", kills);
  RecordProperty("finished", finishedWrites);
  RecordProperty("interrupted", interruptedWrites);
  RecordProperty("damaged", damaged);
  EXPECT_EQ(damaged, 0);
  EXPECT_EQ(kills, kKills) << "the writers were too slow to be killed in time";
  // Without both kinds of kill the test would show nothing.
  EXPECT_GT(finishedWrites, 0);
  EXPECT_GT(interruptedWrites, 0);
}

}  // namespace
}  // namespace zelm
