#include "web/ad_blocker.h"

#include <array>

#include "web/builtin_filters.h"

namespace zelm {
namespace {

// The copy every decision works on: anything beyond ASCII turned into "?",
// which occurs in no host name and no rule of the lists (URLs from the
// engine are percent-encoded anyway).
std::string_view Narrow(std::u16string_view uri, std::array<char, 1024>& onStack, std::string& onHeap) {
  char* out = onStack.data();
  if (uri.size() > onStack.size()) {
    onHeap.resize(uri.size());
    out = onHeap.data();
  }
  for (std::size_t i = 0; i < uri.size(); ++i) out[i] = uri[i] < 128 ? static_cast<char>(uri[i]) : '?';
  return std::string_view(out, uri.size());
}

std::shared_ptr<const FilterEngine> BuiltInOnly() {
  FilterEngineBuilder builder;
  AddBuiltInLists(builder);
  return builder.Build();
}

}  // namespace

AdBlocker::AdBlocker() : lists_(BuiltInOnly()) {}

void AdBlocker::LoadInBackground(std::string userDataFolder, std::vector<std::string> systemFolders,
                                 std::int64_t nowSeconds) {
  std::jthread previous = std::move(loader_);
  loader_ = std::jthread([this, folder = std::move(userDataFolder), systemFolders = std::move(systemFolders),
                          nowSeconds, previous = std::move(previous)](const std::stop_token& stop) mutable {
    if (previous.joinable()) previous.join();
    // A browser closing during start-up does not wait for the lists.
    if (stop.stop_requested()) return;
    SeedListsFromSystem(folder, systemFolders, nowSeconds);
    if (stop.stop_requested()) return;
    LoadedFilterLists loaded = LoadFilterLists(folder);
    SetLists(std::move(loaded.engine));
    const std::lock_guard lock(statusMutex_);
    status_ = std::move(loaded.lists);
  });
}

void AdBlocker::WaitForLists() {
  if (loader_.joinable()) loader_.join();
}

std::vector<FilterListStatus> AdBlocker::ListStatus() const {
  const std::lock_guard lock(statusMutex_);
  return status_;
}

std::size_t AdBlocker::LoadCustomListText(std::string_view text) {
  FilterEngineBuilder builder;
  AddBuiltInLists(builder);
  const std::size_t rules = builder.AddList(text).rules;
  SetLists(builder.Build());
  return rules;
}

BlockDecision AdBlocker::Decide(const WebRequestView& request, bool ultraLightMode) const {
  if ((!enabled && !ultraLightMode) || request.url.empty()) return {};
  const std::shared_ptr<const FilterEngine> engine = Lists();
  // Both copies stay on the stack for all but unusually long URLs; the
  // engine lowercases what it compares itself, and "$match-case" rules see
  // the URL as written.
  std::array<char, 1024> urlOnStack, frameOnStack;
  std::string urlOnHeap, frameOnHeap;
  BlockRequest blockRequest;
  blockRequest.url = Narrow(request.url, urlOnStack, urlOnHeap);
  blockRequest.frameUrl = Narrow(request.frameUrl, frameOnStack, frameOnHeap);
  blockRequest.type = request.type;
  // While the blocker is off, ultra-light mode's rules apply alone: no
  // list's exception has anything to override then.
  blockRequest.groups = static_cast<std::uint8_t>((enabled ? kListRules : 0) | (ultraLightMode ? kUltraLightRules : 0));
  return engine->Decide(blockRequest);
}

std::string AdBlocker::CosmeticSelectors(std::string_view frameUrl, bool hostRules,
                                         std::span<const std::string_view> classes,
                                         std::span<const std::string_view> ids,
                                         std::span<const std::string_view> hrefTokens) const {
  if (!enabled) return "generic 0\n";
  const std::shared_ptr<const FilterEngine> engine = Lists();
  const CosmeticAnswer answer = engine->Cosmetics({frameUrl, hostRules, classes, ids, hrefTokens});
  std::string text = answer.genericRules ? "generic 1\n" : "generic 0\n";
  for (std::string_view selector : answer.selectors) {
    text += selector;
    text += '\n';
  }
  return text;
}

}  // namespace zelm
