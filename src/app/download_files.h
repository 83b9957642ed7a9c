// The files a download becomes: the name it gets in the download folder,
// the partial file the engine streams into, and the rename that makes it
// the finished file. A name that came from a server never leaves the
// folder, never hides and never replaces a file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelm {

struct DownloadName {
  std::string stem;       // UTF-8, never empty
  std::string extension;  // ".pdf", or empty
  bool operator==(const DownloadName&) const = default;
};

// The name asked for by the response (Content-Disposition, the download
// attribute) when it has one, else the last part of the address's path,
// else its host, else "download"; cleaned like every file name the browser
// writes. The extension is the part after the last dot, kept only when
// short and plain.
inline constexpr std::size_t kMaxExtensionUnits = 12;
DownloadName NameDownload(std::u16string_view suggested, std::u16string_view url);

// What a download is written under until it is complete.
inline constexpr std::string_view kPartialSuffix = ".part";

// Creates the partial file for `name` in `folder`, exclusively, under the
// first name free both as a finished and as a partial file; its path, or
// nullopt when the folder cannot be written.
std::optional<std::string> ReservePartialFile(const std::string& folder, const DownloadName& name);

// Renames the complete partial file to the first free finished name of
// `name` (" (1)", " (2)"...), never over a file; the new path, or nullopt
// when it cannot be renamed (the partial file is then left as it is).
std::optional<std::string> CompletePartialFile(const std::string& partialPath, const std::string& folder,
                                               const DownloadName& name);

}  // namespace zelm
