// A small real disk for tests: a tmpfs that a child process mounts in
// mounts of its own, so that nothing outside the child ever sees it and it
// goes away with the child, however the test ends. Root gets a mount
// namespace; any user gets one inside a user namespace of its own where
// the system allows that.
//
// The child runs the assertions; its failures are printed as they happen
// and make its exit status non-zero, which the calling test checks.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "session_test_support.h"

namespace zelm::smalldisk {

// How the child gets mounts of its own.
enum class Isolation {
  MountNamespace,  // root: a mount namespace alone
  UserNamespace,   // anyone, where the system allows it: root of a user namespace of one's own
};

inline constexpr Isolation kIsolations[] = {Isolation::MountNamespace, Isolation::UserNamespace};

inline const char* IsolationName(Isolation isolation) {
  return isolation == Isolation::MountNamespace ? "mount namespace" : "user and mount namespace";
}

// The child's exit status when it could not have its disk.
inline constexpr int kDiskUnavailable = 77;

inline std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

inline bool WriteProcFile(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return written;
}

// "" once the process has mounts that no other process sees, else why not.
inline std::string EnterOwnMounts(Isolation isolation) {
  if (isolation == Isolation::MountNamespace) {
    if (::geteuid() != 0) return "needs root";
    if (::unshare(CLONE_NEWNS) != 0) return SystemError("unshare(CLONE_NEWNS)");
  } else {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    // Needs a process of one thread, which a child just forked is.
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return SystemError("unshare(CLONE_NEWUSER | CLONE_NEWNS)");
    // Older kernels have no setgroups file and need none.
    WriteProcFile("/proc/self/setgroups", "deny");
    if (!WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
      return SystemError("writing the user namespace's id maps");
    }
  }
  // Shared propagation would carry the mount below into everyone's view.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return SystemError("making the mounts private");
  return {};
}

inline int FailedParts() {
  const ::testing::TestResult& result = *::testing::UnitTest::GetInstance()->current_test_info()->result();
  int failed = 0;
  for (int i = 0; i < result.total_part_count(); ++i) failed += result.GetTestPartResult(i).failed() ? 1 : 0;
  return failed;
}

// Runs `body` in a child process that has mounted a fresh tmpfs of `size`
// ("512k") at `folder` in mounts of its own; the mount ends with the
// child. "" when the body ran (its failures are the test's), else why the
// disk could not be had.
inline std::string RunOnSmallDisk(Isolation isolation, const std::string& folder, const std::function<void()>& body,
                                  const std::string& size = "512k") {
  int channel[2];
  if (::pipe2(channel, O_CLOEXEC) != 0) return SystemError("pipe2");
  std::fflush(nullptr);  // or the child would print the parent's buffered output again
  const pid_t pid = ::fork();
  if (pid < 0) return SystemError("fork");
  if (pid == 0) {
    ::close(channel[0]);
    ::alarm(300);  // a child stuck somewhere ends, and the test with it
    std::string why = EnterOwnMounts(isolation);
    const std::string options = "size=" + size + ",mode=0700";
    if (why.empty() && ::mount("zelm-test", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
      why = SystemError("mounting a tmpfs");
    }
    if (!why.empty()) {
      [[maybe_unused]] const ssize_t sent = ::write(channel[1], why.data(), why.size());
      ::_exit(kDiskUnavailable);
    }
    const int failedBefore = FailedParts();
    body();
    std::fflush(nullptr);
    ::_exit(FailedParts() > failedBefore ? 1 : 0);
  }
  ::close(channel[1]);
  std::string why;
  char buffer[256];
  for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
    if (n > 0) why.append(buffer, static_cast<std::size_t>(n));
    if (n < 0 && errno != EINTR) break;
  }
  ::close(channel[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == kDiskUnavailable) return why;
  if (WIFSIGNALED(status)) {
    ADD_FAILURE() << "the child ended by signal " << WTERMSIG(status);
  } else {
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's failures are printed above";
  }
  return {};
}

// Runs `body(base)` once for each isolation this process can have, each
// time with a fresh temporary `base` holding a fresh small disk mounted at
// `base`/`mountName`. "" when at least one ran, else why none could; an
// isolation that could not run while another did is printed as a note.
inline std::string RunOnEachSmallDisk(const std::string& mountName, const std::function<void(const std::string& base)>& body,
                                      const std::string& size = "512k") {
  std::string unavailable;
  int ran = 0;
  for (const Isolation isolation : kIsolations) {
    SCOPED_TRACE(IsolationName(isolation));
    test::TempFolder base;
    const std::string mountPoint = base.File(mountName);
    std::filesystem::create_directory(mountPoint);
    const std::string why = RunOnSmallDisk(isolation, mountPoint, [&] { body(base.Path()); }, size);
    if (why.empty()) {
      ++ran;
    } else {
      unavailable += std::string(unavailable.empty() ? "" : "; ") + IsolationName(isolation) + ": " + why;
    }
  }
  if (ran == 0) return "no small disk could be mounted (" + unavailable + ")";
  if (!unavailable.empty()) std::printf("[   NOTE   ] not run with a %s\n", unavailable.c_str());
  return {};
}

// Fills the disk with one file until a write fails for want of space.
inline void FillDisk(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  const std::string block(4096, 'f');
  int error = 0;
  for (std::size_t written = 0; written < (64u << 20);) {  // far beyond the disk
    const ssize_t n = ::write(fd, block.data(), block.size());
    if (n < 0) {
      error = errno;
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  ::close(fd);
  ASSERT_EQ(error, ENOSPC) << std::strerror(error);
}

inline void Remount(const std::string& folder, bool readOnly) {
  const unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0);
  ASSERT_EQ(::mount(nullptr, folder.c_str(), nullptr, flags, nullptr), 0) << std::strerror(errno);
}

}  // namespace zelm::smalldisk
