// Where an installation lives, following the XDG base directories: the
// program files in a folder of the user's data home, the menu entry in its
// "applications" folder, and the uninstall registration in a small file of
// its own beside them. Nothing here needs root.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "setup/setup_environment.h"

namespace zelm {

// The file name of both launchers: the application-menu entry and the
// desktop shortcut.
inline constexpr std::string_view kDesktopEntryFileName = "zelm-browser.desktop";

struct SetupPaths {
  std::string installFolder;     // <data home>/ZelmBrowser
  std::string browserPath;       // <install folder>/ZelmBrowser
  std::string licencePath;       // <install folder>/LICENSE.txt
  std::string uninstallerPath;   // <install folder>/Uninstall
  std::string menuEntryPath;     // <data home>/applications/zelm-browser.desktop
  std::string desktopEntryPath;  // <desktop folder>/zelm-browser.desktop (only ever removed)
  std::string registrationPath;  // <data home>/zelm-browser/uninstall-registration
  // The SHA-256 of the installed browser and of the uninstaller, by which
  // the uninstaller recognises them: <data home>/zelm-browser/browser.sha256
  // and <data home>/zelm-browser/uninstaller.sha256
  std::string browserHashPath;
  std::string uninstallerHashPath;
  std::string dataFolder;  // <install folder>/zelm_userdata, the browser's own
};

// The data home is $XDG_DATA_HOME when that is an absolute path, else
// $HOME/.local/share. Empty when HOME is unset or not absolute: without a
// home there is no per-user place to install into.
std::optional<SetupPaths> DeriveSetupPaths(const Environment& environment);

// The user's desktop folder: XDG_DESKTOP_DIR from user-dirs.dirs in the
// config home ($XDG_CONFIG_HOME or $HOME/.config), else $HOME/Desktop.
std::string DesktopFolder(const Environment& environment, std::string_view home);

// The XDG_DESKTOP_DIR line of a user-dirs.dirs text, read the way
// xdg-user-dirs writes it: a double-quoted value that starts with "$HOME/"
// or "/", backslash escaping the next character. The last valid line wins.
std::optional<std::string> ParseDesktopDir(std::string_view userDirsText, std::string_view home);

}  // namespace zelm
