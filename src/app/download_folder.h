// The user's download folder: XDG_DOWNLOAD_DIR from user-dirs.dirs (the
// file xdg-user-dirs keeps in the configuration folder), else ~/Downloads.
// PDFs, saved pages and downloads all go there.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelm {

// The folder XDG_DOWNLOAD_DIR names in the text of a user-dirs.dirs file,
// with "$HOME" expanded to `home`; the last assignment counts, as when a
// shell reads the file. nullopt when none is there, when the last one is
// not a quoted "$HOME/..." or absolute path (other variables, control
// characters, ".." parts, text after the closing quote), or when it names
// the home folder itself (xdg-user-dirs' way of switching it off).
std::optional<std::string> ParseUserDirsDownloadFolder(std::string_view text, std::string_view home);

// The folder for `home` with `configFolder` holding user-dirs.dirs.
std::string ResolveDownloadFolder(const std::string& home, const std::string& configFolder);

// The same for this process: HOME, and XDG_CONFIG_HOME or ~/.config.
std::string DownloadFolderOfUser();

}  // namespace zelm
