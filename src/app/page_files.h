// Where Ctrl+P (PDF) and Ctrl+S (the complete page) write: a file in the
// download folder named after the page, never outside that folder and
// never over a file that is already there.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelm {

// A file name stem (UTF-8) from the page's title, else from its address's
// host, else "pagina": no path separators, control characters or the
// characters other systems refuse, no leading or trailing dots or spaces,
// at most kMaxStemUnits UTF-16 units.
inline constexpr std::size_t kMaxStemUnits = 80;
std::string PageFileStem(std::u16string_view title, std::u16string_view url);

// `text` made safe as (part of) a file name the same way: separators,
// control, direction and refused characters become "_", lone surrogate
// halves go, leading and trailing dots, spaces and "_" go; at most
// `maxUnits` UTF-16 units, a surrogate pair kept whole.
std::u16string CleanFileName(std::u16string_view text, std::size_t maxUnits = kMaxStemUnits);

// The name `stem` + `extension` takes when it is already used: the stem
// alone for n == 0, else "stem (n)" + `extension`.
std::string NumberedFileName(const std::string& stem, std::string_view extension, int n);
inline constexpr int kMaxFileNumber = 1000;

// Creates an empty file `stem` + `extension` in `folder` (made if missing),
// or "stem (1)" + `extension`, ... when the name is taken, and returns its
// path. A name also counts as taken when `companionSuffix` is given and
// stem + companionSuffix exists (the folder a complete page keeps its
// resources in). The file is created exclusively, so nothing in the folder
// is ever replaced. nullopt when the folder cannot be made or written, or
// no free name is found up to " (kMaxFileNumber)".
std::optional<std::string> ReserveDownloadFile(const std::string& folder, const std::string& stem,
                                               std::string_view extension,
                                               std::string_view companionSuffix = {});

// "view-source:" + the page's address; nullopt for no address or a page
// that is already a source view.
std::optional<std::u16string> ViewSourceUrl(std::u16string_view url);

}  // namespace zelm
