// The filter lists of a profile. They live in "filters/" of the data
// folder, one "<name>.txt" per list with its update state in
// "<name>.state"; "filters/lists.conf" names the lists and where each is
// updated from ("<name> <address>" per line, https only: a list fetched
// in the clear could be swapped on the way; http stays only for an address
// of this machine, 127.x.x.x or [::1]). The built-in list comes
// first, the user's own "adblock_custom.txt" beside the folder last.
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

// A line of "lists.conf" that names no list the browser uses, and why.
enum class ListSourceProblem {
  InsecureAddress,  // "http://" to another machine: refused
  BadAddress,       // not an https address the browser can ask
  BadName,          // not [a-z0-9_-], or longer than 40 characters
  Repeated,         // a name given before
};
struct RefusedListSource {
  std::string name;
  std::string url;
  ListSourceProblem problem = ListSourceProblem::BadAddress;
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
  FilterListCounts counts;  // network rules, element-hiding rules, what was skipped
  std::int64_t made = 0;    // Unix seconds: when the list's content was made (see ListMadeDate); 0 unknown
  std::string error;        // why the list is not in use ("missing", ...); empty when it is
  bool refused = false;     // its lists.conf line was refused (`error` says why)
};

struct LoadedFilterLists {
  std::shared_ptr<const FilterEngine> engine;
  std::vector<FilterListStatus> lists;
  std::vector<RefusedListSource> refused;  // lines of lists.conf not used
};

std::string FilterFolder(const std::string& userDataFolder);
// "<filters folder>/<name><extension>"; the name must be a valid list name.
std::string ListPath(const std::string& userDataFolder, const std::string& name, const char* extension);
bool IsValidListName(std::string_view name);

// The configured lists; EasyList and EasyPrivacy when "lists.conf" is
// missing. Lines with a bad name or address are left out, and listed in
// `refused` when given.
std::vector<FilterListSource> ReadListSources(const std::string& userDataFolder,
                                              std::vector<RefusedListSource>* refused = nullptr);
// English, for the log and the checker: "the address is not https", ...
std::string ListSourceProblemText(ListSourceProblem problem);

// When a list's content was made: the date of its own header line
// ("! Last modified: 04 Jan 2025 12:10 UTC"), else 0.
std::int64_t ListHeaderDate(std::string_view text);
// The same for a list on disk, from its first lines, else the file's
// modification time; 0 when neither can be read.
std::int64_t ListMadeDate(const std::string& path);
FilterListState ReadListState(const std::string& userDataFolder, const std::string& name);
FileResult WriteListState(const std::string& userDataFolder, const std::string& name, const FilterListState& state);
// WriteListState for the program's own bookkeeping: a list whose state is
// not recorded still works (its next check only comes sooner or fetches
// the whole list), so a failure is logged and goes no further.
void RecordListState(const std::string& userDataFolder, const std::string& name, const FilterListState& state);

// Copies a missing list from the system's copy (the uBlock Origin package
// ships EasyList and EasyPrivacy); `systemFolders` are searched in order.
// The copy keeps the date its content was made, so an old one is due for
// an update at once. A copy that cannot be read or written is logged and
// left to the regular update.
void SeedListsFromSystem(const std::string& userDataFolder, const std::vector<std::string>& systemFolders,
                         std::int64_t nowSeconds);
std::vector<std::string> SystemListFolders();

// Reads and parses the built-in list, every configured list and the
// user's list. Slow (tens of milliseconds for the big public lists): run
// it off the UI thread.
LoadedFilterLists LoadFilterLists(const std::string& userDataFolder);

}  // namespace zelm
