// The two small text files an installation writes besides the program: the
// desktop entry that puts the browser into the user's application menu, and
// the uninstall registration.
//
// The registration file (<data home>/zelm-browser/uninstall-registration)
// is what a list of installed programs reads. It is UTF-8, one "key=value"
// per line under a "[ZelmBrowser]" group, values escaped like desktop-entry
// strings ("\\" for a backslash, "\n" for a line break):
//
//   DisplayName      "Zelm Browser"
//   DisplayVersion   "1.0.0"
//   InstallLocation  the install folder
//   DisplayIcon      the installed browser
//   UninstallString  the uninstaller, double-quoted, then " --uninstall"
//   NoModify         1
//   NoRepair         1
//   EstimatedSize    the browser's size in KiB plus 64 (63 when unknown)
//
// The uninstaller deletes the file when it is exactly such a text and, when
// the folder is then empty, its folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "setup/setup_paths.h"

namespace zelm {

// Escapes a desktop-entry string value: backslash, line feed, tab and
// carriage return become "\\", "\n", "\t" and "\r".
std::string EscapeEntryValue(std::string_view value);

// Double-quotes one command argument: inside the quotes '"', '`', '$' and
// '\' are escaped with a backslash. A POSIX shell and the Exec key of a
// desktop entry both read this back as the original text.
std::string QuoteArgument(std::string_view argument);

// The Exec value that starts `program` with no arguments: quoted when it
// holds a character the format reserves, '%' doubled so it is not read as
// a field code, then escaped as a string value (so a backslash in the path
// ends up as four).
std::string ExecValue(std::string_view program);

// The menu entry: it starts the installed browser with the URLs it is
// given and declares the web types, so the desktop can offer it as a
// browser.
std::string DesktopEntryText(const SetupPaths& paths);

// `browserSize` is the size of the installed browser in bytes, empty when
// it could not be read.
std::uint32_t EstimatedSizeKiB(std::optional<std::uint64_t> browserSize);
std::string RegistrationText(const SetupPaths& paths, std::uint32_t estimatedSizeKiB);

// True only for a registration exactly as RegistrationText writes it for
// these paths, whatever size it records.
bool IsRegistrationOf(std::string_view content, const SetupPaths& paths);

}  // namespace zelm
