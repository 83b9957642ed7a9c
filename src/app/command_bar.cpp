#include "app/command_bar.h"

#include <algorithm>

#include "app/address_resolution.h"

namespace zelm {

CommandBarPlacement PlaceCommandBar(const IntRect& content) {
  const int contentWidth = content.Width();
  const int width = std::min(std::max(contentWidth - 48, 280), 540);
  CommandBarPlacement p;
  p.width = width;
  p.x = content.left + (contentWidth - width) / 2;
  p.y = content.top + std::max((content.Height() - kCommandBarHeight) / 3, 48);
  p.edit = {16, 12, 16 + width - 32, 12 + 22};
  return p;
}

CommandBar::CommandBar(CommandBarView& view, Callbacks callbacks)
    : view_(view), callbacks_(std::move(callbacks)) {}

void CommandBar::Open(bool newTab, const std::u16string& text, const IntRect& content) {
  if (!created_) {
    created_ = view_.Create();
    if (!created_) return;  // the next opening tries again
  }
  newTabMode_ = newTab;
  view_.ApplyPalette(palette_);
  view_.Place(PlaceCommandBar(content));
  view_.Show(text);
  visible_ = true;
}

void CommandBar::Place(const IntRect& content) {
  if (visible_) view_.Place(PlaceCommandBar(content));
}

void CommandBar::SetPalette(const ThemePalette& palette) {
  palette_ = palette;
  if (created_) view_.ApplyPalette(palette_);
}

bool CommandBar::Close() {
  if (!visible_) return false;
  visible_ = false;
  view_.Hide();
  if (callbacks_.focusOwner) callbacks_.focusOwner();
  return true;
}

void CommandBar::OnEnter(const std::u16string& text) {
  const bool newTab = newTabMode_;
  Close();
  // An empty box just closes; whitespace still goes on and resolves to nothing.
  if (!text.empty() && callbacks_.onSubmit) callbacks_.onSubmit(text, newTab);
}

void CommandBar::OnEscape() {
  if (Close() && callbacks_.onClosed) callbacks_.onClosed();
}

void CommandBar::OnDeactivated() {
  // Enter and Escape have already cleared `visible_`: the deactivation that
  // hiding the popup causes finds nothing left to do.
  if (Close() && callbacks_.onClosed) callbacks_.onClosed();
}

std::u16string CommandBarInitialText(const BrowserState& state, bool newTab) {
  if (newTab) return {};
  const Space* space = state.ActiveSpace();
  if (!space || !space->activeTabId) return {};
  const Tab* tab = state.FindTab(*space->activeTabId);
  return tab ? tab->url : std::u16string();
}

std::optional<AddressSubmission> SubmitAddress(BrowserState& state, const std::u16string& typed,
                                               bool newTab, SteadyNanos now) {
  std::u16string url = ResolveAddress(typed);
  if (url.empty()) return std::nullopt;
  Space* space = state.ActiveSpace();
  if (!space) return std::nullopt;
  AddressSubmission result;
  if (!newTab && space->activeTabId) {
    const TabId shown = *space->activeTabId;
    // The typed text stands in as the title until the page reports its own.
    state.SetTabTitleAndUrl(shown, typed, url);
    result.navigate = shown;
  } else {
    const TabId added = state.AddTab(space->id, typed, url, false);
    result.actions = state.ActivateTab(added, now);
  }
  result.url = std::move(url);
  return result;
}

}  // namespace zelm
