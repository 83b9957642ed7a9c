#include "web/filter_lists.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <chrono>

#include "base/log.h"
#include "base/safe_file.h"
#include "web/builtin_filters.h"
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

bool IsAddressText(std::string_view url) {
  return url.size() > 8 && url.size() < 2048 && url.find_first_of(" \t\r\n") == std::string_view::npos;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix);

// An address in the clear that never leaves the machine: nobody on the
// way can swap the list, and whoever can serve it there can as well write
// the list's file.
bool IsLoopbackHttp(std::string_view url) {
  if (!StartsWithIgnoringCase(url, "http://")) return false;
  url.remove_prefix(7);
  const std::string_view host = url.substr(0, url.find_first_of("/?#"));
  // "http://127.0.0.1:80@lists.example/" goes to lists.example.
  if (host.find('@') != std::string_view::npos) return false;
  if (host.starts_with("[::1]")) return host.size() == 5 || host[5] == ':';
  const std::string_view name = host.substr(0, host.find(':'));
  if (!name.starts_with("127.")) return false;
  return std::all_of(name.begin(), name.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char c = text[i];
    if (((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c) != prefix[i]) return false;
  }
  return true;
}

// "04 Jan 2025 12:10 UTC" (EasyList's form), seconds since the epoch; 0
// when it is not that form.
std::int64_t ParseHeaderDate(std::string_view text) {
  static constexpr std::array<std::string_view, 12> kMonths{"jan", "feb", "mar", "apr", "may", "jun",
                                                            "jul", "aug", "sep", "oct", "nov", "dec"};
  const auto number = [](std::string_view digits, int& value) {
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return result.ec == std::errc() && result.ptr == digits.data() + digits.size();
  };
  int day = 0, year = 0, hour = 0, minute = 0;
  const auto space1 = text.find(' ');
  if (space1 == std::string_view::npos || !number(text.substr(0, space1), day)) return 0;
  text.remove_prefix(space1 + 1);
  unsigned month = 0;
  while (month < kMonths.size() && !StartsWithIgnoringCase(text, kMonths[month])) ++month;
  if (month == kMonths.size() || text.size() < 4 || text[3] != ' ') return 0;
  text.remove_prefix(4);
  const auto space2 = text.find(' ');
  if (space2 == std::string_view::npos || !number(text.substr(0, space2), year)) return 0;
  text.remove_prefix(space2 + 1);
  if (text.size() < 5 || text[2] != ':' || !number(text.substr(0, 2), hour) || !number(text.substr(3, 2), minute)) {
    return 0;
  }
  using namespace std::chrono;
  const year_month_day date{std::chrono::year(year), std::chrono::month(month + 1),
                            std::chrono::day(static_cast<unsigned>(day))};
  if (!date.ok() || year < 2000 || hour > 23 || minute > 59) return 0;
  return duration_cast<seconds>(sys_days(date).time_since_epoch()).count() + hour * 3600 + minute * 60;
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

std::vector<FilterListSource> ReadListSources(const std::string& userDataFolder,
                                              std::vector<RefusedListSource>* refused) {
  std::string text;
  std::vector<FilterListSource> sources;
  if (!ReadFilterListFile(FilterFolder(userDataFolder) + "/lists.conf", FollowLinks::No, text)) {
    for (const auto& entry : kDefaultSources) sources.push_back({entry[0], entry[1]});
    return sources;
  }
  ForEachLine(text, [&](std::string_view line) {
    if (line.empty() || line.front() == '#') return;
    const auto space = line.find_first_of(" \t");
    const std::string_view name = line.substr(0, space);
    const std::string_view url =
        space == std::string_view::npos ? std::string_view() : TrimmedLine(line.substr(space + 1));
    const bool known = std::any_of(sources.begin(), sources.end(), [&](const auto& s) { return s.name == name; });
    std::optional<ListSourceProblem> problem;
    if (!IsValidListName(name)) {
      problem = ListSourceProblem::BadName;
    } else if (known) {
      problem = ListSourceProblem::Repeated;
    } else if (IsAddressText(url) && StartsWithIgnoringCase(url, "http://") && !IsLoopbackHttp(url)) {
      problem = ListSourceProblem::InsecureAddress;
    } else if (!IsAddressText(url) || !(StartsWithIgnoringCase(url, "https://") || IsLoopbackHttp(url))) {
      problem = ListSourceProblem::BadAddress;
    }
    if (!problem) {
      sources.push_back({std::string(name), std::string(url)});
    } else if (refused) {
      refused->push_back({std::string(name.substr(0, 80)), std::string(url.substr(0, 200)), *problem});
    }
  });
  return sources;
}

std::string ListSourceProblemText(ListSourceProblem problem) {
  switch (problem) {
    case ListSourceProblem::InsecureAddress: return "the address is not https";
    case ListSourceProblem::BadAddress: return "not an https address";
    case ListSourceProblem::BadName: return "not a list name (a-z, 0-9, _ and -, at most 40)";
    case ListSourceProblem::Repeated: return "the name is given twice";
  }
  return "refused";
}

std::int64_t ListHeaderDate(std::string_view text) {
  // The header is the first comment lines; a list with none has no date.
  for (int lines = 0; lines < 40 && !text.empty(); ++lines) {
    const auto end = text.find('\n');
    const std::string_view line = TrimmedLine(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.starts_with('[')) continue;
    if (!line.starts_with('!')) break;
    std::string_view rest = line.substr(1);
    while (rest.starts_with(' ')) rest.remove_prefix(1);
    if (StartsWithIgnoringCase(rest, "last modified:")) {
      rest.remove_prefix(14);
      while (rest.starts_with(' ')) rest.remove_prefix(1);
      return ParseHeaderDate(rest);
    }
  }
  return 0;
}

std::int64_t ListMadeDate(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) return 0;
  struct stat info {};
  std::int64_t made = 0;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    std::array<char, 4096> head;
    const ssize_t n = ::read(fd, head.data(), head.size());
    if (n > 0) made = ListHeaderDate(std::string_view(head.data(), static_cast<std::size_t>(n)));
    if (made == 0) made = static_cast<std::int64_t>(info.st_mtime);
  }
  ::close(fd);
  return made;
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
      // The copy is as old as its content, however recently it was copied:
      // the package may be years old, and a copy older than the update
      // interval is asked for again at the first check.
      std::int64_t made = ListHeaderDate(text);
      if (made == 0) made = ListMadeDate(systemCopy);
      if (made <= 0 || made > nowSeconds) made = nowSeconds;
      RecordListState(userDataFolder, source.name, FilterListState{"", "", made, made});
      break;
    }
  }
}

LoadedFilterLists LoadFilterLists(const std::string& userDataFolder) {
  LoadedFilterLists loaded;
  FilterEngineBuilder builder;
  AddBuiltInLists(builder);
  const auto add = [&](const std::string& name, const std::string& path, std::int64_t updated) {
    FilterListStatus status;
    status.name = name;
    LargeText text;
    if (const ListFileResult read = ReadFilterListFile(path, FollowLinks::No, text)) {
      status.counts = builder.AddList(text);
      // A downloaded list says when it was made; one without the line is
      // as old as its last change.
      status.made = ListHeaderDate(text);
      if (status.made == 0) status.made = updated;
    } else {
      status.error = ListFailureText(read);
    }
    loaded.lists.push_back(std::move(status));
  };
  const std::vector<FilterListSource> sources = ReadListSources(userDataFolder, &loaded.refused);
  for (const FilterListSource& source : sources) {
    add(source.name, ListPath(userDataFolder, source.name, ".txt"), ReadListState(userDataFolder, source.name).updated);
  }
  // A refused list is not used at all: what is on disk under its name may
  // have come over the same address. A name a later line gives again with
  // a good address is in use, and refused it is not.
  const auto used = [&](const std::string& name) {
    return std::any_of(sources.begin(), sources.end(), [&](const FilterListSource& s) { return s.name == name; });
  };
  for (const RefusedListSource& refused : loaded.refused) {
    if (!IsValidListName(refused.name) || refused.problem == ListSourceProblem::Repeated || used(refused.name)) {
      continue;
    }
    FilterListStatus status;
    status.name = refused.name;
    status.error = ListSourceProblemText(refused.problem);
    status.refused = true;
    loaded.lists.push_back(std::move(status));
  }
  std::string custom = userDataFolder;
  if (!custom.empty() && custom.back() != '/') custom += '/';
  add("adblock_custom.txt", custom + "adblock_custom.txt", 0);
  loaded.engine = builder.Build();
  return loaded;
}

}  // namespace zelm
