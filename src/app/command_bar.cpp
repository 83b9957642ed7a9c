#include "app/command_bar.h"

#include <algorithm>

#include "app/address_resolution.h"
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
  if (matchRows > 0) p.height += static_cast<int>(matchRows) * kMatchRowHeight + 8;
  return p;
}

void PaintMatchRows(Canvas& canvas, const ThemePalette& palette, float width, const std::vector<CommandBarRow>& rows,
                    int selected) {
  if (rows.empty()) return;
  const float top = kCommandBarHeight;
  canvas.DrawLine({8, top}, {width - 8, top}, palette.border, 1);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const CommandBarRow& row = rows[i];
    const float y = top + 4 + static_cast<float>(i) * kMatchRowHeight;
    const bool isSelected = static_cast<int>(i) == selected;
    if (isSelected) canvas.FillRoundedRect({6, y, width - 6, y + kMatchRowHeight}, 7, palette.accentSoft);
    const Color titleColour = isSelected ? palette.accent : palette.text;
    if (row.command == ShellCommand::None) {
      canvas.DrawText(row.title, bodyFormat, {16, y + 3, width - 16, y + 22}, titleColour);
      canvas.DrawText(row.detail, smallFormat, {16, y + 21, width - 16, y + 37}, palette.mutedText);
      continue;
    }
    // A command is one line: its name, and its shortcut against the right.
    const float shortcutLeft = width - 16 - canvas.MeasureText(row.detail, smallFormat);
    canvas.DrawText(row.title, bodyFormat, {16, y, shortcutLeft - 12, y + kMatchRowHeight}, titleColour);
    canvas.DrawText(row.detail, smallFormat, {shortcutLeft, y, width - 16, y + kMatchRowHeight}, palette.mutedText);
  }
}

int MatchRowAt(int y, std::size_t rows) {
  const int from = kCommandBarHeight + 4;
  if (y < from) return -1;
  const int row = (y - from) / kMatchRowHeight;
  return row < static_cast<int>(rows) ? row : -1;
}

HitRegions MatchRowTips(float width, const std::vector<CommandBarRow>& rows) {
  HitRegions tips;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const float y = static_cast<float>(kCommandBarHeight + 4) + static_cast<float>(i) * kMatchRowHeight;
    const CommandBarRow& row = rows[i];
    tips.push_back({{6, y, width - 6, y + kMatchRowHeight - 1},
                    HitKind::None,
                    row.tab,
                    row.detail.empty() ? row.title : row.title + u"\n" + row.detail});
  }
  return tips;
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

void CommandBar::ShowMatches(std::vector<CommandBarRow> matches, int selected) {
  const bool resized = matches.size() != matches_.size();
  matches_ = std::move(matches);
  selected_ = selected;
  view_.ShowMatches(matches_, selected_);
  if (resized) view_.Place(PlaceCommandBar(content_, matches_.size()));
}

void CommandBar::OnTextEdited(const std::u16string& text) {
  if (!visible_) return;
  CommandBarList found = callbacks_.search ? callbacks_.search(text) : CommandBarList{};
  ShowMatches(std::move(found.rows), found.selected);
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
  const std::optional<CommandBarRow> picked =
      selected_ >= 0 ? std::optional(matches_[static_cast<std::size_t>(selected_)]) : std::nullopt;
  Close();
  if (picked && picked->command != ShellCommand::None) {
    if (callbacks_.onRunCommand) callbacks_.onRunCommand(picked->command);
    return;
  }
  if (picked) {
    if (callbacks_.onPickTab) callbacks_.onPickTab(picked->tab);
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
