#include "app/download_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include "app/app_texts.h"
#include "app/page_files.h"
#include "base/utf.h"
#include "web/page_message.h"

namespace zelm {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string PercentDecoded(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int high = text[i] == '%' && i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
    const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
    if (low < 0) {
      bytes += text[i];
      continue;
    }
    bytes += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return bytes;
}

// The last segment of the address's path, decoded: "a%20b.pdf" from
// "https://h/x/a%20b.pdf?q".
std::u16string LastPathSegment(std::u16string_view url) {
  const std::size_t scheme = url.find(u"://");
  if (scheme == std::u16string_view::npos) return {};
  std::u16string_view rest = url.substr(scheme + 3);
  rest = rest.substr(0, rest.find_first_of(u"?#"));
  const std::size_t slash = rest.find(u'/');
  if (slash == std::u16string_view::npos) return {};
  rest = rest.substr(slash);
  const std::size_t last = rest.find_last_of(u'/');
  return Utf8ToUtf16(PercentDecoded(Utf16ToUtf8(rest.substr(last + 1), UtfRule::Lenient)), UtfRule::Lenient);
}

bool PlainExtension(std::u16string_view extension) {
  if (extension.empty() || extension.size() > kMaxExtensionUnits) return false;
  for (const char16_t c : extension) {
    const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                       c == u'-' || c == u'_';
    if (!plain) return false;
  }
  return true;
}

bool RenameWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace rename: a hard link fails as well
  // when the name is taken.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

}  // namespace

DownloadName NameDownload(std::u16string_view suggested, std::u16string_view url) {
  // Cleaned whole first: "a/../b.pdf" splits only after its separators are gone.
  std::u16string whole = CleanFileName(suggested, std::u16string::npos);
  if (whole.empty()) whole = CleanFileName(LastPathSegment(url), std::u16string::npos);
  std::u16string extension;
  const std::size_t dot = whole.find_last_of(u'.');
  if (dot != std::u16string::npos && PlainExtension(std::u16string_view(whole).substr(dot + 1))) {
    extension = whole.substr(dot);
    whole.resize(dot);
  }
  std::u16string stem = CleanFileName(whole);
  if (stem.empty()) stem = CleanFileName(WebHost(url).value_or(u""));
  if (stem.empty()) stem = texts::kDownloadFallbackStem;
  return {Utf16ToUtf8(stem, UtfRule::Lenient), Utf16ToUtf8(extension, UtfRule::Lenient)};
}

std::optional<std::string> ReservePartialFile(const std::string& folder, const DownloadName& name) {
  return ReserveDownloadFile(folder, name.stem, name.extension + std::string(kPartialSuffix), name.extension);
}

std::optional<std::string> CompletePartialFile(const std::string& partialPath, const std::string& folder,
                                               const DownloadName& name) {
  if (folder.empty() || name.stem.empty() || name.stem.find('/') != std::string::npos ||
      name.extension.find('/') != std::string::npos) {
    return std::nullopt;
  }
  const std::string base = folder.back() == '/' ? folder : folder + "/";
  for (int n = 0; n <= kMaxFileNumber; ++n) {
    const std::string path = base + NumberedFileName(name.stem, name.extension, n);
    if (RenameWithoutReplacing(partialPath, path)) return path;
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace zelm
