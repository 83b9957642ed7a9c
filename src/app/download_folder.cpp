#include "app/download_folder.h"

#include <cstdlib>
#include <fstream>

namespace zelm {
namespace {

constexpr std::string_view kKey = "XDG_DOWNLOAD_DIR";
constexpr std::string_view kHomeVariable = "$HOME";
// A real file is a few hundred bytes; more is not read.
constexpr std::size_t kMaxFileBytes = 64 * 1024;

std::string_view TrimBlanks(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool HasParentPart(std::string_view path) {
  std::size_t begin = 0;
  while (begin <= path.size()) {
    std::size_t end = path.find('/', begin);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(begin, end - begin) == "..") return true;
    begin = end + 1;
  }
  return false;
}

// The value of one `XDG_DOWNLOAD_DIR="..."` line, unquoted; nullopt when
// it is malformed.
std::optional<std::string> QuotedValue(std::string_view value) {
  if (value.size() < 2 || value.front() != '"') return std::nullopt;
  std::string out;
  std::size_t i = 1;
  for (; i < value.size() && value[i] != '"'; ++i) {
    char c = value[i];
    if (c == '\\') {
      if (++i == value.size()) return std::nullopt;
      c = value[i];
    }
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::nullopt;
    out += c;
  }
  if (i == value.size() || !TrimBlanks(value.substr(i + 1)).empty()) return std::nullopt;
  return out;
}

std::optional<std::string> Expand(const std::string& value, std::string_view home) {
  std::string path;
  if (value.starts_with(kHomeVariable)) {
    const std::string_view rest = std::string_view(value).substr(kHomeVariable.size());
    if (!rest.empty() && rest.front() != '/') return std::nullopt;  // "$HOMEX" is another variable
    if (home.empty() || home.front() != '/') return std::nullopt;
    path = std::string(home) + std::string(rest);
  } else if (value.starts_with('/')) {
    path = value;
  } else {
    return std::nullopt;
  }
  if (path.find('$') != std::string::npos || HasParentPart(path)) return std::nullopt;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  std::string ownHome(home);
  while (ownHome.size() > 1 && ownHome.back() == '/') ownHome.pop_back();
  if (path == ownHome) return std::nullopt;
  return path;
}

}  // namespace

std::optional<std::string> ParseUserDirsDownloadFolder(std::string_view text, std::string_view home) {
  std::optional<std::string> found;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = TrimBlanks(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.starts_with(kKey)) continue;
    const std::string_view rest = TrimBlanks(line.substr(kKey.size()));
    if (rest.empty() || rest.front() != '=') continue;  // another key that starts the same
    const std::optional<std::string> value = QuotedValue(TrimBlanks(rest.substr(1)));
    found = value ? Expand(*value, home) : std::nullopt;
  }
  return found;
}

std::string ResolveDownloadFolder(const std::string& home, const std::string& configFolder) {
  std::ifstream file(configFolder + "/user-dirs.dirs", std::ios::binary);
  if (file) {
    std::string text(kMaxFileBytes, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(file.gcount()));
    if (const std::optional<std::string> folder = ParseUserDirsDownloadFolder(text, home)) return *folder;
  }
  return home.empty() ? std::string() : home + "/Downloads";
}

std::string DownloadFolderOfUser() {
  const char* home = std::getenv("HOME");
  const std::string ownHome = home ? home : "";
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // The base directory rules ignore a relative XDG_CONFIG_HOME.
  const std::string configFolder = config && config[0] == '/' ? config : ownHome + "/.config";
  return ResolveDownloadFolder(ownHome, configFolder);
}

}  // namespace zelm
