// A throw-away home folder and scripted stand-ins for the desktop, shared by
// the installer tests.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "setup/setup_ports.h"
#include "setup/setup_program.h"
#include "temp_folder_support.h"

namespace zelm::setuptest {

namespace fs = std::filesystem;

// A fresh folder that is removed again; `home` is its "home" subfolder, the
// rest of the folder is room for files that are not in the home.
class TempHome {
 public:
  TempHome() : folder_("zelm-setup"), root_(folder_.Path()) {
    home = root_ / "home";
    fs::create_directories(home);
  }
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  fs::path Outside(const std::string& name) const { return root_ / name; }
  fs::path DataHome() const { return home / ".local/share"; }
  fs::path InstallFolder() const { return DataHome() / "ZelmBrowser"; }
  fs::path Browser() const { return InstallFolder() / "ZelmBrowser"; }
  fs::path Licence() const { return InstallFolder() / "LICENSE.txt"; }
  fs::path Uninstaller() const { return InstallFolder() / "Uninstall"; }
  fs::path MenuEntry() const { return DataHome() / "applications/zelm-browser.desktop"; }
  fs::path DesktopShortcut() const { return home / "Desktop/zelm-browser.desktop"; }
  fs::path Registration() const { return DataHome() / "zelm-browser/uninstall-registration"; }

  Environment Env() const { return {{"HOME", home.string()}}; }

  fs::path home;

 private:
  test::TempFolder folder_;
  fs::path root_;
};

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const fs::path& path, const std::string& content, fs::perms perms = fs::perms(0644)) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
  fs::permissions(path, perms);
}

// Waits for a file that a started program moves into place once complete (so
// its existence is the event), then reads it. The minute is only a bound for
// a program that never writes it: a busy machine may take seconds to start one.
inline std::string AwaitFile(const fs::path& path) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!fs::exists(path) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return ReadFile(path);
}

inline ino_t Inode(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Records every box and answers Yes/No boxes with `answer`.
class ScriptedDialogs : public SetupDialogs {
 public:
  bool Show(const MessageBoxRequest& box) override {
    shown.push_back(box);
    return box.buttons == BoxButtons::YesNo && answer;
  }
  bool answer = false;
  std::vector<MessageBoxRequest> shown;
};

class RecordingLauncher : public ProgramLauncher {
 public:
  struct Call {
    std::string program;
    std::string workingFolder;
  };
  bool Start(const std::string& program, const std::string& workingFolder) override {
    calls.push_back({program, workingFolder});
    return true;
  }
  std::vector<Call> calls;
};

}  // namespace zelm::setuptest
