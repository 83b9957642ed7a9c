// The filter lists of a profile. They live in "filters/" of the data
// folder, one "<name>.txt" per list with its update state in
// "<name>.state"; "filters/lists.conf" names the lists and where each is
// updated from ("<name> <address>" per line). The user's own
// "adblock_custom.txt" beside the folder is loaded last.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/safe_file.h"
#include "web/filter_engine.h"

namespace zelm {

struct FilterListSource {
  std::string name;  // [a-z0-9_-], at most 40 characters: it becomes a file name
  std::string url;
};

// Where a list came from and when it last changed, kept beside the list.
struct FilterListState {
  std::string etag;
  std::string lastModified;
  std::int64_t updated = 0;  // Unix seconds of the last change; 0 never
  std::int64_t checked = 0;  // Unix seconds of the last answered request
};

struct FilterListStatus {
  std::string name;
  std::size_t rules = 0;
  std::int64_t updated = 0;
  std::string error;  // why the list is not in use; empty when it is
};

struct LoadedFilterLists {
  std::shared_ptr<const FilterEngine> engine;
  std::vector<FilterListStatus> lists;
};

std::string FilterFolder(const std::string& userDataFolder);
// "<filters folder>/<name><extension>"; the name must be a valid list name.
std::string ListPath(const std::string& userDataFolder, const std::string& name, const char* extension);
bool IsValidListName(std::string_view name);

// The configured lists; EasyList and EasyPrivacy when "lists.conf" is
// missing. Lines with a bad name or address are skipped.
std::vector<FilterListSource> ReadListSources(const std::string& userDataFolder);
FilterListState ReadListState(const std::string& userDataFolder, const std::string& name);
FileResult WriteListState(const std::string& userDataFolder, const std::string& name, const FilterListState& state);
// WriteListState for the program's own bookkeeping: a list whose state is
// not recorded still works (its next check only comes sooner or fetches
// the whole list), so a failure is logged and goes no further.
void RecordListState(const std::string& userDataFolder, const std::string& name, const FilterListState& state);

// Copies a missing list from the system's copy (the uBlock Origin package
// ships EasyList and EasyPrivacy); `systemFolders` are searched in order.
// A copy that cannot be read or written is logged and left to the
// regular update.
void SeedListsFromSystem(const std::string& userDataFolder, const std::vector<std::string>& systemFolders,
                         std::int64_t nowSeconds);
std::vector<std::string> SystemListFolders();

// Reads and parses every configured list and the user's list. Slow (tens
// of milliseconds for the big public lists): run it off the UI thread.
LoadedFilterLists LoadFilterLists(const std::string& userDataFolder);

}  // namespace zelm
