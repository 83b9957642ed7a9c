#include "web/filter_lists.h"

#include <algorithm>
#include <charconv>

#include "base/log.h"
#include "base/safe_file.h"
#include "web/filter_list_file.h"

namespace zelm {
namespace {

constexpr const char* kDefaultSources[][2] = {
    {"easylist", "https://easylist.to/easylist/easylist.txt"},
    {"easyprivacy", "https://easylist.to/easylist/easyprivacy.txt"},
};

std::string_view TrimmedLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  return line;
}

// Calls `each` with every line of `text`.
template <typename F>
void ForEachLine(std::string_view text, F each) {
  while (!text.empty()) {
    const auto end = text.find('\n');
    each(TrimmedLine(text.substr(0, end)));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
}

std::int64_t ParseSeconds(std::string_view text) {
  std::int64_t value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return (result.ec == std::errc() && result.ptr == text.data() + text.size() && value >= 0) ? value : 0;
}

bool IsHttpAddress(std::string_view url) {
  return (url.starts_with("https://") || url.starts_with("http://")) &&
         url.find_first_of(" \t\r\n") == std::string_view::npos && url.size() < 2048;
}

}  // namespace

std::string ListPath(const std::string& userDataFolder, const std::string& name, const char* extension) {
  return FilterFolder(userDataFolder) + "/" + name + extension;
}

std::string FilterFolder(const std::string& userDataFolder) {
  std::string folder = userDataFolder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + "filters";
}

bool IsValidListName(std::string_view name) {
  return !name.empty() && name.size() <= 40 && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

std::vector<FilterListSource> ReadListSources(const std::string& userDataFolder) {
  std::string text;
  std::vector<FilterListSource> sources;
  if (!ReadFilterListFile(FilterFolder(userDataFolder) + "/lists.conf", FollowLinks::No, text)) {
    for (const auto& entry : kDefaultSources) sources.push_back({entry[0], entry[1]});
    return sources;
  }
  ForEachLine(text, [&](std::string_view line) {
    if (line.empty() || line.front() == '#') return;
    const auto space = line.find_first_of(" \t");
    if (space == std::string_view::npos) return;
    const std::string_view name = line.substr(0, space);
    const std::string_view url = TrimmedLine(line.substr(space + 1));
    const bool known = std::any_of(sources.begin(), sources.end(), [&](const auto& s) { return s.name == name; });
    if (IsValidListName(name) && IsHttpAddress(url) && !known) sources.push_back({std::string(name), std::string(url)});
  });
  return sources;
}

FilterListState ReadListState(const std::string& userDataFolder, const std::string& name) {
  FilterListState state;
  std::string text;
  if (!ReadFilterListFile(ListPath(userDataFolder, name, ".state"), FollowLinks::No, text)) return state;
  ForEachLine(text, [&](std::string_view line) {
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) return;
    const std::string_view key = line.substr(0, equals);
    const std::string_view value = line.substr(equals + 1);
    if (key == "etag") state.etag = value;
    if (key == "last-modified") state.lastModified = value;
    if (key == "updated") state.updated = ParseSeconds(value);
    if (key == "checked") state.checked = ParseSeconds(value);
  });
  return state;
}

FileResult WriteListState(const std::string& userDataFolder, const std::string& name, const FilterListState& state) {
  // Header values from a server: one line each, or not kept.
  const auto oneLine = [](const std::string& value) {
    return value.find_first_of("\r\n") == std::string::npos && value.size() < 1024 ? value : std::string();
  };
  const std::string text = "etag=" + oneLine(state.etag) + "\nlast-modified=" + oneLine(state.lastModified) +
                           "\nupdated=" + std::to_string(state.updated) + "\nchecked=" + std::to_string(state.checked) +
                           "\n";
  return ReplaceFileSafely(ListPath(userDataFolder, name, ".state"), text, 0600, 0700);
}

void RecordListState(const std::string& userDataFolder, const std::string& name, const FilterListState& state) {
  if (const FileResult written = WriteListState(userDataFolder, name, state); !written) {
    LogFailure("cannot record the state of the filter list " + name + " in " + FilterFolder(userDataFolder),
               written.error);
  }
}

std::vector<std::string> SystemListFolders() {
  return {"/usr/share/chromium/extensions/ublock-origin/assets/thirdparties/easylist",
          "/usr/share/webext/ublock-origin-chromium/assets/thirdparties/easylist"};
}

void SeedListsFromSystem(const std::string& userDataFolder, const std::vector<std::string>& systemFolders,
                         std::int64_t nowSeconds) {
  for (const FilterListSource& source : ReadListSources(userDataFolder)) {
    std::string text;
    const ListFileResult own = ReadFilterListFile(ListPath(userDataFolder, source.name, ".txt"), FollowLinks::No, text);
    if (own.failure != ListFailure::Missing) {
      continue;  // present, or there but unreadable: never overwritten here
    }
    for (const std::string& folder : systemFolders) {
      const std::string systemCopy = folder + "/" + source.name + ".txt";
      if (const ListFileResult read = ReadFilterListFile(systemCopy, FollowLinks::Yes, text); !read) {
        if (read.failure != ListFailure::Missing) {
          LogFailure("cannot read the system's filter list " + systemCopy + ": " + ListFailureText(read));
        }
        continue;
      }
      const std::string ownCopy = ListPath(userDataFolder, source.name, ".txt");
      if (const FileResult copied = ReplaceFileSafely(ownCopy, text, 0600, 0700); !copied) {
        std::string what = "cannot copy the system's filter list " + systemCopy;
        what += " to " + ownCopy;
        LogFailure(what, copied.error);
        break;
      }
      // The system copy counts as fresh: the package is updated with the
      // system, and the regular update follows from here.
      RecordListState(userDataFolder, source.name, FilterListState{"", "", nowSeconds, nowSeconds});
      break;
    }
  }
}

LoadedFilterLists LoadFilterLists(const std::string& userDataFolder) {
  LoadedFilterLists loaded;
  FilterEngineBuilder builder;
  const auto add = [&](const std::string& name, const std::string& path, std::int64_t updated) {
    FilterListStatus status{name, 0, updated, {}};
    LargeText text;
    if (const ListFileResult read = ReadFilterListFile(path, FollowLinks::No, text)) {
      status.rules = builder.AddList(text).rules;
    } else {
      status.error = ListFailureText(read);
    }
    loaded.lists.push_back(std::move(status));
  };
  for (const FilterListSource& source : ReadListSources(userDataFolder)) {
    add(source.name, ListPath(userDataFolder, source.name, ".txt"), ReadListState(userDataFolder, source.name).updated);
  }
  std::string custom = userDataFolder;
  if (!custom.empty() && custom.back() != '/') custom += '/';
  add("adblock_custom.txt", custom + "adblock_custom.txt", 0);
  loaded.engine = builder.Build();
  return loaded;
}

}  // namespace zelm
