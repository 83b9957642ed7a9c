#include "setup/setup_entries.h"

#include <algorithm>
#include <limits>

namespace zelm {

std::string EscapeEntryValue(std::string_view value) {
  std::string escaped;
  escaped.reserve(value.size());
  for (const char c : value) {
    switch (c) {
      case '\\': escaped += "\\\\"; break;
      case '\n': escaped += "\\n"; break;
      case '\t': escaped += "\\t"; break;
      case '\r': escaped += "\\r"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::string QuoteArgument(std::string_view argument) {
  std::string quoted = "\"";
  for (const char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

namespace {

// The characters a desktop entry reserves outside quotes.
bool NeedsQuotes(std::string_view argument) {
  return argument.empty() || argument.find_first_of(" \t\n\r\"'\\><~|&;$*?#`()") != std::string_view::npos;
}

}  // namespace

std::string ExecValue(std::string_view program) {
  // A plain path stays bare: xdg-open's generic launcher (xdg-utils 1.1)
  // takes the first word of Exec literally, quotes included.
  const std::string word = NeedsQuotes(program) ? QuoteArgument(program) : std::string(program);
  std::string command;
  for (const char c : word) {
    if (c == '%') command += '%';
    command += c;
  }
  return EscapeEntryValue(command);
}

std::string DesktopEntryText(const SetupPaths& paths) {
  std::string text = "[Desktop Entry]\n";
  text += "Type=Application\n";
  text += "Version=1.5\n";
  text += "Name=Zelm Browser\n";
  text += "Comment=Zelm Browser \xE2\x80\x94 Lightweight Linux Browser\n";  // em dash
  text += "Comment[pt_BR]=Zelm Browser \xE2\x80\x94 navegador leve para Linux\n";
  // %U: a link opened from another program arrives as the browser's
  // arguments, one URL each.
  text += "Exec=" + ExecValue(paths.browserPath) + " %U\n";
  text += "Path=" + EscapeEntryValue(paths.installFolder) + "\n";
  // The browser ships no icon file of its own; the theme's generic browser
  // icon stands in for it.
  text += "Icon=web-browser\n";
  text += "Terminal=false\n";
  text += "Categories=Network;WebBrowser;\n";
  // Declaring the web types lets the user choose the browser as their
  // default; making it the default is left to them.
  text += "MimeType=text/html;x-scheme-handler/http;x-scheme-handler/https;\n";
  return text;
}

std::uint32_t EstimatedSizeKiB(std::optional<std::uint64_t> browserSize) {
  if (!browserSize) return 63;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(std::min(*browserSize / 1024 + 64, kMax));
}

std::string RegistrationText(const SetupPaths& paths, std::uint32_t estimatedSizeKiB) {
  std::string text = "[ZelmBrowser]\n";
  auto add = [&text](std::string_view key, std::string_view value) {
    text += key;
    text += '=';
    text += EscapeEntryValue(value);
    text += '\n';
  };
  add("DisplayName", "Zelm Browser");
  add("DisplayVersion", "1.0.0");
  add("InstallLocation", paths.installFolder);
  add("DisplayIcon", paths.browserPath);
  add("UninstallString", QuoteArgument(paths.uninstallerPath) + " --uninstall");
  add("NoModify", "1");
  add("NoRepair", "1");
  add("EstimatedSize", std::to_string(estimatedSizeKiB));
  return text;
}

bool IsRegistrationOf(std::string_view content, const SetupPaths& paths) {
  constexpr std::string_view kSizeKey = "\nEstimatedSize=";
  const std::size_t key = content.rfind(kSizeKey);
  if (key == std::string_view::npos) return false;
  std::string_view digits = content.substr(key + kSizeKey.size());
  digits = digits.substr(0, digits.find('\n'));
  std::uint64_t size = 0;
  if (digits.empty() || digits.size() > 10) return false;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    size = size * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (size > std::numeric_limits<std::uint32_t>::max()) return false;
  return content == RegistrationText(paths, static_cast<std::uint32_t>(size));
}

}  // namespace zelm
