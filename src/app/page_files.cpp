/*
 * Makes a file name out of a page's title or address and claims it on disk. PageFileStem cleans
 * the candidates and yields a UTF-8 stem; ReserveDownloadFile tries that stem with rising numbers
 * until one can be created, and leaves the empty file there to hold the name for the writer.
 * ViewSourceUrl is independent of both.
 */
#include "app/page_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "app/app_texts.h"
#include "base/utf.h"
#include "web/page_message.h"

namespace zelm {
namespace {

// Besides separators and control characters this catches the direction marks, which can make a
// name display in a different order from its real characters.
bool RefusedInName(char16_t c) {
  return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == u'/' || c == u'\\' || c == u':' ||
         c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>' || c == u'|' || c == 0x2028 ||
         c == 0x2029 || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E ||
         c == 0x200F;
}

}  // namespace

std::u16string CleanFileName(std::u16string_view text, std::size_t maxUnits) {
  std::u16string name;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // A lone half of a surrogate pair has no character to name.
    if (IsHighSurrogate(c)) {
      if (i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
        name += c;
        name += text[++i];
      }
      continue;
    }
    if (IsLowSurrogate(c)) continue;
    name += RefusedInName(c) ? u'_' : c;
  }
  const auto trimmed = [](char16_t c) { return c == u' ' || c == u'.' || c == u'_' || c == u'\t'; };
  std::size_t begin = 0, end = name.size();
  while (begin < end && trimmed(name[begin])) ++begin;
  while (end > begin && trimmed(name[end - 1])) --end;
  name = name.substr(begin, end - begin);
  if (name.size() > maxUnits) {
    std::size_t cut = maxUnits;
    // If the first unit dropped is a low surrogate, its high half is the last one kept, so that
    // goes as well. The trim after the cut is needed because cutting can expose a new trailing dot
    // or space.
    if (IsLowSurrogate(name[cut])) --cut;  // keep the pair whole
    name.resize(cut);
    while (!name.empty() && trimmed(name.back())) name.pop_back();
  }
  return name;
}

std::string NumberedFileName(const std::string& stem, std::string_view extension, int n) {
  return (n == 0 ? stem : stem + " (" + std::to_string(n) + ")") + std::string(extension);
}

std::string PageFileStem(std::u16string_view title, std::u16string_view url) {
  std::u16string name = CleanFileName(title);
  if (name.empty()) name = CleanFileName(WebHost(url).value_or(u""));
  if (name.empty()) name = texts::kPageFileFallbackStem;
  // 80 units are at most 240 bytes in UTF-8, leaving room for a number and a short extension
  // within the 255 bytes Linux file systems usually allow.
  return Utf16ToUtf8(name, UtfRule::Lenient);
}

std::optional<std::string> ReserveDownloadFile(const std::string& folder, const std::string& stem,
                                               std::string_view extension, std::string_view companionSuffix) {
  // The stem is made by PageFileStem; a stem with a separator or a dot
  // name would leave the folder, so it is refused here too.
  if (folder.empty() || stem.empty() || stem == "." || stem == ".." || stem.find('/') != std::string::npos ||
      extension.find('/') != std::string_view::npos || companionSuffix.find('/') != std::string_view::npos) {
    return std::nullopt;
  }
  std::error_code error;
  // The error is not examined: if the folder is missing, the open below fails and the result is
  // nullopt.
  std::filesystem::create_directories(folder, error);
  const std::string base = folder.back() == '/' ? folder : folder + "/";
  for (int n = 0; n <= kMaxFileNumber; ++n) {
    if (!companionSuffix.empty()) {
      std::error_code ignored;
      // symlink_status does not follow links, so a dangling link counts as taken. So does a name
      // whose status cannot be read.
      if (std::filesystem::symlink_status(base + NumberedFileName(stem, companionSuffix, n), ignored).type() !=
          std::filesystem::file_type::not_found) {
        continue;
      }
    }
    const std::string path = base + NumberedFileName(stem, extension, n);
    // O_EXCL makes the check and the creation one step, so two callers can never be given the same
    // name.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    // Only a taken name is worth another number; other errors end the search at once.
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::u16string> ViewSourceUrl(std::u16string_view url) {
  if (url.empty() || url.starts_with(u"view-source:")) return std::nullopt;
  return u"view-source:" + std::u16string(url);
}

}  // namespace zelm
