#include "model/session_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/log.h"
#include "base/utf.h"
#include "model/json_reader.h"

namespace zelm {

namespace {

// The session holds the user's browsing history in its titles and
// addresses, so the file and the data folder are the user's alone.
constexpr mode_t kSessionFileMode = 0600;
constexpr mode_t kDataFolderMode = 0700;
constexpr mode_t kUserFolderMode = 0755;

const char* ThemeText(Theme theme) { return theme == Theme::Dark ? "dark" : "light"; }

const char* TabBarPositionText(TabBarPosition position) {
  switch (position) {
    case TabBarPosition::Right: return "right";
    case TabBarPosition::Top: return "top";
    case TabBarPosition::Bottom: return "bottom";
    default: return "left";
  }
}

const char* BoolText(bool value) { return value ? "true" : "false"; }

// How long the stored strings may be in one formatting of the file.
struct Cuts {
  std::size_t url = kMaxStoredUrlBytes;
  std::size_t text = kMaxStoredTextBytes;
};

// The UTF-8 text cut to at most `limit` bytes, never inside a sequence.
std::string CutUtf8(std::string text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

// One formatting pass; `lengths`, when given, learns the stored length of
// every string it wrote (what a shorter cut could take away).
class SessionFormatter {
 public:
  SessionFormatter(const Cuts& cuts, std::vector<std::size_t>* lengths) : cuts_(cuts), lengths_(lengths) {}

  // Strict: the file is always valid UTF-8, whatever a page set.
  std::string Quoted(const std::u16string& text, std::size_t limit) const {
    std::string utf8 = CutUtf8(Utf16ToUtf8(text, UtfRule::Strict), limit);
    if (lengths_) lengths_->push_back(utf8.size());
    return QuoteJsonString(utf8);
  }
  std::string Text(const std::u16string& text) const { return Quoted(text, cuts_.text); }
  // A page may set an address of megabytes; the file keeps a bounded cut
  // of it, the page its real address.
  std::string Url(const std::u16string& url) const { return Quoted(url, cuts_.url); }

 private:
  Cuts cuts_;
  std::vector<std::size_t>* lengths_;
};

void AppendSettings(std::string& out, const SessionFormatter& f, const AppSettings& s) {
  auto line = [&out](const char* key, const std::string& value, bool last) {
    out += "    \"";
    out += key;
    out += "\": ";
    out += value;
    out += last ? "\n" : ",\n";
  };
  out += "  \"settings\": {\n";
  line("ultraLightMode", BoolText(s.ultraLightMode), false);
  line("adblockEnabled", BoolText(s.adblockEnabled), false);
  line("persistTabsOutsideFolders", BoolText(s.persistTabsOutsideFolders), false);
  line("theme", QuoteJsonString(ThemeText(s.theme)), false);
  line("tabBarPosition", QuoteJsonString(TabBarPositionText(s.tabBarPosition)), false);
  line("sidebarVisible", BoolText(s.sidebarVisible), false);
  line("sidebarWidth", std::to_string(s.sidebarWidth), false);
  line("horizontalBarHeight", std::to_string(s.horizontalBarHeight), false);
  line("lightSleepSeconds", std::to_string(s.lightSleepSeconds), false);
  line("unloadSeconds", std::to_string(s.unloadSeconds), false);
  line("pinsAllowLightSleep", BoolText(s.pinsAllowLightSleep), false);
  // The settings beyond the documented twelve are written only when
  // changed, so a file with the shipped values stays the documented one
  // byte for byte.
  const AppSettings shipped;
  std::vector<std::pair<const char*, std::string>> changed;
  if (s.memoryPressurePercent != shipped.memoryPressurePercent) {
    changed.emplace_back("memoryPressurePercent", std::to_string(s.memoryPressurePercent));
  }
  if (s.hiddenPageBudgetEnabled != shipped.hiddenPageBudgetEnabled) {
    changed.emplace_back("hiddenPageBudgetEnabled", BoolText(s.hiddenPageBudgetEnabled));
  }
  if (s.hiddenPageBudget != shipped.hiddenPageBudget) {
    changed.emplace_back("hiddenPageBudget", std::to_string(s.hiddenPageBudget));
  }
  if (!s.saveFolder.empty()) changed.emplace_back("saveFolder", f.Text(s.saveFolder));
  line("pinsAllowUnload", BoolText(s.pinsAllowUnload), changed.empty());
  for (std::size_t i = 0; i < changed.size(); ++i) {
    line(changed[i].first, changed[i].second, i + 1 == changed.size());
  }
  out += "  },\n";
}

void AppendSpace(std::string& out, const SessionFormatter& f, const Space& space, bool persistLooseTabs, bool last) {
  out += "    {\n      \"name\": ";
  out += f.Text(space.name);
  // The tab the space shows, as its place among the tabs written below; a
  // later start shows it again. Only written when the space shows one.
  std::int64_t shownIndex = -1, written = 0;
  const auto inFolder = [&space](const Tab& tab) {
    return tab.folderId && std::any_of(space.folders.begin(), space.folders.end(),
                                       [&tab](const Folder& f) { return f.id == *tab.folderId; });
  };
  for (const Tab& tab : space.tabs) {
    if (!persistLooseTabs && !tab.pinned && !inFolder(tab)) continue;
    if (space.activeTabId == tab.id) shownIndex = written;
    ++written;
  }
  if (shownIndex >= 0) {
    out += ",\n      \"activeTabIndex\": ";
    out += std::to_string(shownIndex);
  }
  out += ",\n      \"folders\": [";
  std::unordered_map<std::uint64_t, std::int64_t> folderIndex;
  for (std::size_t i = 0; i < space.folders.size(); ++i) {
    const Folder& folder = space.folders[i];
    folderIndex.emplace(folder.id, static_cast<std::int64_t>(i));
    if (i > 0) out += ", ";
    out += "{\"name\": ";
    out += f.Text(folder.name);
    out += ", \"expandedPinned\": ";
    out += BoolText(folder.expandedPinned);
    out += '}';
  }
  out += "],\n      \"tabs\": [\n";
  bool first = true;
  for (const Tab& tab : space.tabs) {
    std::int64_t index = -1;
    if (tab.folderId) {
      const auto it = folderIndex.find(*tab.folderId);
      if (it != folderIndex.end()) index = it->second;
    }
    if (!persistLooseTabs && !tab.pinned && index < 0) continue;
    if (!first) out += ",\n";
    first = false;
    out += "        {\"title\": ";
    out += f.Text(tab.title);
    out += ", \"url\": ";
    out += f.Url(tab.url);
    out += ", \"pinned\": ";
    out += BoolText(tab.pinned);
    out += ", \"folderIndex\": ";
    out += std::to_string(index);
    // Only when set: a file without kept-active tabs stays the documented one.
    if (tab.keepActive) out += ", \"keepActive\": true";
    out += '}';
  }
  out += "\n      ]\n    }";
  out += last ? "\n" : ",\n";
}

// A view into the document: the text is converted once, straight from it.
std::string_view StringMember(const JsonValue& object, std::string_view key, std::string_view fallback) {
  const JsonValue* value = object.Find(key);
  return value && value->kind == JsonKind::String ? std::string_view(value->stringValue) : fallback;
}

// Settings keys that are present overwrite the value; absent ones keep it.
void ReadSettings(const JsonValue& json, AppSettings& s) {
  auto readBool = [&json](const char* key, bool& field, bool fallback) {
    if (const JsonValue* v = json.Find(key)) field = v->AsBool(fallback);
  };
  auto readInt = [&json](const char* key, std::int32_t& field, std::int32_t fallback,
                         std::int32_t low, std::int32_t high) {
    if (const JsonValue* v = json.Find(key)) field = std::clamp(v->AsInt(fallback), low, high);
  };
  readBool("ultraLightMode", s.ultraLightMode, s.ultraLightMode);
  readBool("adblockEnabled", s.adblockEnabled, s.adblockEnabled);
  readBool("persistTabsOutsideFolders", s.persistTabsOutsideFolders, s.persistTabsOutsideFolders);
  readBool("sidebarVisible", s.sidebarVisible, s.sidebarVisible);
  if (const JsonValue* v = json.Find("theme")) {
    s.theme = v->AsString("") == "dark" ? Theme::Dark : Theme::Light;
  }
  if (const JsonValue* v = json.Find("tabBarPosition")) {
    const std::string text = v->AsString("");
    s.tabBarPosition = text == "right"    ? TabBarPosition::Right
                       : text == "top"    ? TabBarPosition::Top
                       : text == "bottom" ? TabBarPosition::Bottom
                                          : TabBarPosition::Left;
  }
  readInt("sidebarWidth", s.sidebarWidth, s.sidebarWidth, kMinSidebarWidth, kMaxSidebarWidth);
  readInt("horizontalBarHeight", s.horizontalBarHeight, s.horizontalBarHeight, kMinBarHeight,
          kMaxBarHeight);
  // A wrong kind here falls back to the shipped default, not the current value.
  readInt("lightSleepSeconds", s.lightSleepSeconds, 180, 10, 7200);
  readInt("unloadSeconds", s.unloadSeconds, 600, 30, 86400);
  readBool("pinsAllowLightSleep", s.pinsAllowLightSleep, true);
  readBool("pinsAllowUnload", s.pinsAllowUnload, false);
  readInt("memoryPressurePercent", s.memoryPressurePercent, 15, 0, 100);
  readBool("hiddenPageBudgetEnabled", s.hiddenPageBudgetEnabled, true);
  readInt("hiddenPageBudget", s.hiddenPageBudget, 6, kMinHiddenPageBudget, kMaxHiddenPageBudget);
  // A folder is only ever a place to start the dialogs in; one that is gone
  // or not text is simply not used.
  if (const JsonValue* v = json.Find("saveFolder"); v && v->kind == JsonKind::String) {
    s.saveFolder = Utf8ToUtf16(v->stringValue, UtfRule::Lenient);
  }
}

// Builds the space directly rather than through the model's Add calls,
// which look the space up by id: that lookup made loading quadratic in the
// number of spaces.
Space ReadSpace(const JsonValue& json, std::uint64_t& nextId) {
  Space space;
  space.id = nextId++;
  space.name = Utf8ToUtf16(StringMember(json, "name", "Space"), UtfRule::Lenient);
  if (const JsonValue* folders = json.Find("folders");
      folders && folders->kind == JsonKind::Array) {
    for (const JsonValue& f : folders->items) {
      if (f.kind != JsonKind::Object) continue;
      Folder folder;
      folder.id = nextId++;
      folder.name = Utf8ToUtf16(StringMember(f, "name", "Folder"), UtfRule::Lenient);
      const JsonValue* pinned = f.Find("expandedPinned");
      folder.expandedPinned = pinned && pinned->AsBool(false);
      space.folders.push_back(std::move(folder));
    }
  }
  const JsonValue* tabs = json.Find("tabs");
  if (!tabs || tabs->kind != JsonKind::Array) return space;
  for (const JsonValue& t : tabs->items) {
    if (t.kind != JsonKind::Object) continue;
    const JsonValue* pinnedValue = t.Find("pinned");
    Tab tab;
    tab.id = nextId++;
    tab.pinned = pinnedValue && pinnedValue->kind == JsonKind::Bool && pinnedValue->boolValue;
    const JsonValue* indexValue = t.Find("folderIndex");
    const std::int32_t index = indexValue ? indexValue->AsInt(-1) : -1;
    if (!tab.pinned && index >= 0 && static_cast<std::size_t>(index) < space.folders.size()) {
      tab.folderId = space.folders[static_cast<std::size_t>(index)].id;
    }
    tab.title = Utf8ToUtf16(StringMember(t, "title", "Tab"), UtfRule::Lenient);
    tab.url = Utf8ToUtf16(StringMember(t, "url", ""), UtfRule::Lenient);
    const JsonValue* keepActive = t.Find("keepActive");
    tab.keepActive = keepActive && keepActive->kind == JsonKind::Bool && keepActive->boolValue;
    space.tabs.push_back(std::move(tab));
  }
  if (const JsonValue* shown = json.Find("activeTabIndex")) {
    const std::int32_t index = shown->AsInt(-1);
    if (index >= 0 && static_cast<std::size_t>(index) < space.tabs.size()) {
      space.activeTabId = space.tabs[static_cast<std::size_t>(index)].id;
    }
  }
  return space;
}

std::string TwoDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

// "20261213-225126": sorts by time, and is a valid file name everywhere.
std::string DateTimeText(std::time_t when) {
  std::tm local{};
  ::localtime_r(&when, &local);
  return std::to_string(local.tm_year + 1900) + TwoDigits(local.tm_mon + 1) + TwoDigits(local.tm_mday) +
         "-" + TwoDigits(local.tm_hour) + TwoDigits(local.tm_min) + TwoDigits(local.tm_sec);
}

// Deletes all but the newest `keep` kept copies of the session; the names
// sort by time.
void PruneUnreadableCopies(const std::string& sessionPath, std::size_t keep) {
  const std::string folder = ParentFolder(sessionPath);
  const std::string prefix = sessionPath.substr(folder.empty() ? 0 : folder.size() + 1) + std::string(kUnreadableInfix);
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (name.substr(0, prefix.size()) == prefix) names.emplace_back(name);
  }
  ::closedir(dir);
  if (names.size() <= keep) return;
  std::sort(names.begin(), names.end());
  for (std::size_t i = 0; i + keep < names.size(); ++i) {
    const std::string copy = (folder.empty() ? std::string(".") : folder) + "/" + names[i];
    if (::unlinkat(AT_FDCWD, copy.c_str(), 0) != 0) LogFailure("cannot delete the old session copy " + copy, errno);
  }
}

}  // namespace

std::string QuoteJsonString(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size() + 2);
  out += '"';
  std::size_t plain = 0;  // start of the bytes not yet copied
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b >= 32 && b != '"' && b != '\\') continue;
    out.append(utf8.substr(plain, i - plain));
    plain = i + 1;
    switch (b) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: {
        char escape[8];
        std::snprintf(escape, sizeof escape, "%cu%04x", '\\', b);
        out += escape;
      }
    }
  }
  out.append(utf8.substr(plain));
  out += '"';
  return out;
}

namespace {

std::string Format(const BrowserState& state, const AppSettings& settings, const SessionFormatter& f) {
  std::size_t activeIndex = 0;
  for (std::size_t i = 0; i < state.spaces.size(); ++i) {
    if (state.spaces[i].id == state.activeSpaceId) {
      activeIndex = i;
      break;
    }
  }
  std::string out = "{\n  \"version\": 1,\n  \"activeSpaceIndex\": ";
  out += std::to_string(activeIndex);
  out += ",\n";
  AppendSettings(out, f, settings);
  out += "  \"spaces\": [\n";
  for (std::size_t i = 0; i < state.spaces.size(); ++i) {
    AppendSpace(out, f, state.spaces[i], settings.persistTabsOutsideFolders, i + 1 == state.spaces.size());
  }
  out += "  ]\n}\n";
  return out;
}

// The longest cut, not below kMinStoredBytes, that takes at least `excess`
// bytes off strings of these stored lengths. Every byte cut off takes at
// least one byte off the file (an escaped byte more), so the text then fits.
std::size_t CutThatFits(const std::vector<std::size_t>& lengths, std::size_t excess) {
  const auto removed = [&lengths](std::size_t cut) {
    std::size_t total = 0;
    for (const std::size_t length : lengths) total += length > cut ? length - cut : 0;
    return total;
  };
  std::size_t low = kMinStoredBytes, high = kMaxStoredUrlBytes;
  if (removed(low) < excess) return low;
  while (low < high) {  // removed() falls as the cut grows
    const std::size_t middle = low + (high - low + 1) / 2;
    if (removed(middle) >= excess) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return low;
}

}  // namespace

std::string FormatSessionText(const BrowserState& state, const AppSettings& settings) {
  std::vector<std::size_t> lengths;
  std::string text = Format(state, settings, SessionFormatter(Cuts{}, &lengths));
  if (text.size() <= kMaxSessionBytes) return text;
  const std::size_t cut = CutThatFits(lengths, text.size() - kMaxSessionBytes);
  return Format(state, settings,
                SessionFormatter(Cuts{std::min(cut, kMaxStoredUrlBytes), std::min(cut, kMaxStoredTextBytes)}, nullptr));
}

FileResult WriteSessionFile(const std::string& path, const BrowserState& state,
                            const AppSettings& settings, FileSystem& fs) {
  return WriteSessionText(path, FormatSessionText(state, settings), fs);
}

namespace {

FileResult WriteSessionTextIn(const std::string& path, std::string_view text, mode_t folderMode, FileSystem& fs) {
  if (text.size() > kMaxSessionBytes) return {EFBIG};
  return ReplaceFileSafely(path, text, kSessionFileMode, folderMode, fs);
}

}  // namespace

FileResult WriteSessionText(const std::string& path, std::string_view text, FileSystem& fs) {
  return WriteSessionTextIn(path, text, kDataFolderMode, fs);
}

FileResult WriteSessionCopy(const std::string& path, std::string_view text, FileSystem& fs) {
  return WriteSessionTextIn(path, text, kUserFolderMode, fs);
}

bool LoadSessionFromText(std::string_view text, BrowserState& state, AppSettings& settings,
                         SteadyNanos /*now: a load shows nothing yet*/) {
  JsonValue root;
  if (!ParseJsonDocument(text, root) || root.kind != JsonKind::Object) return false;
  const JsonValue* spaces = root.Find("spaces");
  if (!spaces || spaces->kind != JsonKind::Array || spaces->items.empty()) return false;

  AppSettings loadedSettings = settings;
  if (const JsonValue* s = root.Find("settings"); s && s->kind == JsonKind::Object) {
    ReadSettings(*s, loadedSettings);
  }

  BrowserState loaded;
  for (const JsonValue& s : spaces->items) {
    if (s.kind == JsonKind::Object) loaded.spaces.push_back(ReadSpace(s, loaded.nextId));
  }
  if (loaded.spaces.empty()) return false;
  loaded.activeSpaceId = loaded.spaces.front().id;

  const JsonValue* active = root.Find("activeSpaceIndex");
  const std::int32_t wanted = active ? active->AsInt(0) : 0;
  const auto index =
      std::clamp<std::int64_t>(wanted, 0, static_cast<std::int64_t>(loaded.spaces.size()) - 1);
  // Nothing of a freshly loaded model is shown yet: the start shows the
  // active space's tab once the web views can be made.
  loaded.activeSpaceId = loaded.spaces[static_cast<std::size_t>(index)].id;

  state = std::move(loaded);
  settings = loadedSettings;
  return true;
}

SessionLoad LoadSessionFile(const std::string& path, BrowserState& state, AppSettings& settings,
                            SteadyNanos now) {
  // Another user's file is not ours to go on from, and no save could ever
  // replace it: it goes aside like a damaged one.
  if (const FileResult replaceable = CheckReplaceable(path); !replaceable && replaceable.error == EPERM) {
    return {SessionLoad::Unreadable, EPERM};
  }
  std::string text;
  if (const FileResult read = ReadWholeFile(path, text, kMaxSessionBytes); !read) {
    return {read.error == ENOENT ? SessionLoad::Missing : SessionLoad::Unreadable, read.error};
  }
  if (LoadSessionFromText(text, state, settings, now)) return {SessionLoad::Loaded, 0};
  // An empty file is kept too: it may be all a full disk left of what the
  // user had, and the copy tells where it went.
  return {SessionLoad::Unreadable, 0, text.empty()};
}

bool LoadSession(const std::string& path, BrowserState& state, AppSettings& settings,
                 SteadyNanos now) {
  return LoadSessionFile(path, state, settings, now).outcome == SessionLoad::Loaded;
}

std::optional<std::string> KeepUnreadableSession(const std::string& path, std::time_t when) {
  const std::string base = path + std::string(kUnreadableInfix) + DateTimeText(when);
  for (int n = 0; n < 100; ++n) {
    const std::string kept = n == 0 ? base : base + "-" + std::to_string(n);
    // Never over an earlier copy kept in the same second.
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, kept.c_str(), RENAME_NOREPLACE) == 0) {
      PruneUnreadableCopies(path, kKeptUnreadableSessions);
      return kept;
    }
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace zelm
