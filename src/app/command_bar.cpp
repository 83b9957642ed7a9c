#include "app/command_bar.h"

#include <algorithm>

#include "app/address_resolution.h"
#include "ui/chrome_text.h"
#include "ui/text_formats.h"

namespace zelm {

CommandBarPlacement PlaceCommandBar(const Rect& content, std::size_t matchRows) {
  const int contentWidth = content.Width();
  const int width = std::min(std::max(contentWidth - 48, 280), 540);
  CommandBarPlacement p;
  p.width = width;
  p.x = content.left + (contentWidth - width) / 2;
  p.y = content.top + std::max((content.Height() - kCommandBarHeight) / 3, 48);
  p.edit = {16, 12, 16 + width - 32, 12 + 22};
  if (matchRows > 0) p.height += static_cast<int>(matchRows) * kTabMatchRowHeight + 8;
  return p;
}

void PaintTabMatches(Canvas& canvas, const ThemePalette& palette, float width,
                     const std::vector<TabMatch>& matches, int selected) {
  if (matches.empty()) return;
  const float top = kCommandBarHeight;
  canvas.DrawLine({8, top}, {width - 8, top}, palette.border, 1);
  for (std::size_t i = 0; i < matches.size(); ++i) {
    const TabMatch& m = matches[i];
    const float y = top + 4 + static_cast<float>(i) * kTabMatchRowHeight;
    if (static_cast<int>(i) == selected) {
      canvas.FillRoundedRect({6, y, width - 6, y + kTabMatchRowHeight}, 7, palette.accentSoft);
    }
    canvas.DrawText(m.title.empty() ? m.url : m.title, bodyFormat, {16, y + 3, width - 16, y + 22},
                    static_cast<int>(i) == selected ? palette.accent : palette.text);
    canvas.DrawText(m.spaceName + u"  \u00B7  " + DisplayHost(m.url), smallFormat,
                    {16, y + 21, width - 16, y + 37}, palette.mutedText);
  }
}

int TabMatchRowAt(int y, std::size_t rows) {
  const int from = kCommandBarHeight + 4;
  if (y < from) return -1;
  const int row = (y - from) / kTabMatchRowHeight;
  return row < static_cast<int>(rows) ? row : -1;
}

CommandBar::CommandBar(CommandBarView& view, Callbacks callbacks)
    : view_(view), callbacks_(std::move(callbacks)) {}

void CommandBar::Open(bool newTab, const std::u16string& text, const Rect& content) {
  if (!created_) {
    created_ = view_.Create();
    if (!created_) return;  // the next opening tries again
  }
  newTabMode_ = newTab;
  content_ = content;
  matches_.clear();
  selected_ = -1;
  view_.ApplyPalette(palette_);
  view_.ShowMatches(matches_, selected_);
  view_.Place(PlaceCommandBar(content));
  view_.Show(text);
  visible_ = true;
}

void CommandBar::Place(const Rect& content) {
  content_ = content;
  if (visible_) view_.Place(PlaceCommandBar(content, matches_.size()));
}

void CommandBar::ShowMatches(std::vector<TabMatch> matches, int selected) {
  const bool resized = matches.size() != matches_.size();
  matches_ = std::move(matches);
  selected_ = selected;
  view_.ShowMatches(matches_, selected_);
  if (resized) view_.Place(PlaceCommandBar(content_, matches_.size()));
}

void CommandBar::OnTextEdited(const std::u16string& text) {
  if (!visible_) return;
  ShowMatches(callbacks_.searchTabs ? callbacks_.searchTabs(text) : std::vector<TabMatch>{}, -1);
}

bool CommandBar::OnArrow(int step) {
  if (!visible_ || matches_.empty()) return false;
  const int last = static_cast<int>(matches_.size()) - 1;
  ShowMatches(matches_, std::clamp(selected_ + step, -1, last));
  return true;
}

void CommandBar::OnMatchClicked(int index) {
  if (!visible_ || index < 0 || index >= static_cast<int>(matches_.size())) return;
  selected_ = index;
  OnEnter({});
}

void CommandBar::SetPalette(const ThemePalette& palette) {
  palette_ = palette;
  if (created_) view_.ApplyPalette(palette_);
}

bool CommandBar::Close() {
  if (!visible_) return false;
  visible_ = false;
  matches_.clear();
  selected_ = -1;
  view_.Hide();
  if (callbacks_.focusOwner) callbacks_.focusOwner();
  return true;
}

void CommandBar::OnEnter(const std::u16string& text) {
  const bool newTab = newTabMode_;
  const TabId picked = selected_ >= 0 ? matches_[static_cast<std::size_t>(selected_)].id : 0;
  Close();
  if (picked != 0) {
    if (callbacks_.onPickTab) callbacks_.onPickTab(picked);
    return;
  }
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
