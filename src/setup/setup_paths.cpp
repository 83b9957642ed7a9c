#include "setup/setup_paths.h"

#include "base/paths.h"
#include "base/safe_file.h"

namespace zelm {
namespace {

// user-dirs.dirs is a dozen short lines.
constexpr std::uint64_t kMaxUserDirsBytes = 64 * 1024;

bool IsAbsolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

// An XDG variable counts only when it holds an absolute path; relative
// values are invalid and fall back to the default.
std::string XdgFolder(const Environment& environment, std::string_view variable, std::string_view home,
                      std::string_view fallbackUnderHome) {
  std::string value = GetVariable(environment, variable);
  return IsAbsolute(value) ? value : JoinPath(home, fallbackUnderHome);
}

void SkipBlanks(std::string_view& text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
}

bool Consume(std::string_view& text, std::string_view prefix) {
  if (text.substr(0, prefix.size()) != prefix) return false;
  text.remove_prefix(prefix.size());
  return true;
}

std::optional<std::string> ParseDesktopLine(std::string_view line, std::string_view home) {
  SkipBlanks(line);
  if (!Consume(line, "XDG_DESKTOP_DIR")) return std::nullopt;
  SkipBlanks(line);
  if (!Consume(line, "=")) return std::nullopt;
  SkipBlanks(line);
  if (!Consume(line, "\"")) return std::nullopt;

  std::string folder;
  if (Consume(line, "$HOME/")) {
    folder = std::string(home);
    if (!folder.empty() && folder.back() != '/') folder += '/';
  } else if (!IsAbsolute(line)) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < line.size() && line[i] != '"'; ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) ++i;
    folder += line[i];
  }
  // "$HOME/" alone names the home folder itself.
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace

std::optional<std::string> ParseDesktopDir(std::string_view text, std::string_view home) {
  std::optional<std::string> found;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (auto folder = ParseDesktopLine(line, home)) found = std::move(folder);
  }
  return found;
}

std::string DesktopFolder(const Environment& environment, std::string_view home) {
  const std::string configHome = XdgFolder(environment, "XDG_CONFIG_HOME", home, ".config");
  std::string text;
  if (ReadWholeFile(JoinPath(configHome, "user-dirs.dirs"), text, kMaxUserDirsBytes)) {
    if (auto folder = ParseDesktopDir(text, home)) return *folder;
  }
  return JoinPath(home, "Desktop");
}

std::optional<SetupPaths> DeriveSetupPaths(const Environment& environment) {
  const std::string home = GetVariable(environment, "HOME");
  if (!IsAbsolute(home)) return std::nullopt;
  const std::string dataHome = XdgFolder(environment, "XDG_DATA_HOME", home, ".local/share");

  SetupPaths paths;
  paths.installFolder = JoinPath(dataHome, "ZelmBrowser");
  paths.browserPath = JoinPath(paths.installFolder, "ZelmBrowser");
  paths.licencePath = JoinPath(paths.installFolder, "LICENSE.txt");
  paths.uninstallerPath = JoinPath(paths.installFolder, "Uninstall");
  paths.menuEntryPath = JoinPath(JoinPath(dataHome, "applications"), kDesktopEntryFileName);
  paths.desktopEntryPath = JoinPath(DesktopFolder(environment, home), kDesktopEntryFileName);
  paths.registrationPath = JoinPath(JoinPath(dataHome, "zelm-browser"), "uninstall-registration");
  paths.browserHashPath = JoinPath(JoinPath(dataHome, "zelm-browser"), "browser.sha256");
  paths.uninstallerHashPath = JoinPath(JoinPath(dataHome, "zelm-browser"), "uninstaller.sha256");
  paths.dataFolder = JoinPath(paths.installFolder, "zelm_userdata");
  return paths;
}

}  // namespace zelm
