#include "app/address_tabs.h"

#include "app/address_resolution.h"
#include "base/utf.h"

namespace zelm {

std::optional<LifecycleActions> AddAddressTabs(BrowserState& state, const std::vector<std::string>& addresses,
                                               SteadyNanos now) {
  const Space* space = state.ActiveSpace();
  if (!space) return std::nullopt;
  const std::uint64_t spaceId = space->id;
  std::optional<TabId> last;
  for (const std::string& address : addresses) {
    std::u16string typed = Utf8ToUtf16(address, UtfRule::Lenient);
    std::u16string url = ResolveAddress(typed);
    if (url.empty()) continue;
    last = state.AddTab(spaceId, std::move(typed), std::move(url), false);
  }
  if (!last) return std::nullopt;
  return state.ActivateTab(*last, now);
}

bool OpenAddressTabs(BrowserApp& app, const std::vector<std::string>& addresses, SteadyNanos now) {
  const std::optional<LifecycleActions> actions = AddAddressTabs(app.Model(), addresses, now);
  if (!actions) return false;
  // Saved before the page is made: making the first one starts the engine,
  // which holds this thread for a while.
  app.SaveSession();
  app.Host().ApplyLifecycle(*actions);
  return true;
}

}  // namespace zelm
