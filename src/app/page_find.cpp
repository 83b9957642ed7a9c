#include "app/page_find.h"

#include <algorithm>

#include "app/app_texts.h"
#include "base/decimal_text.h"
#include "ui/text_formats.h"

namespace zelm {

std::u16string FindCountText(const FindBarState& state) {
  if (state.text.empty() || !state.answered) return {};
  if (state.result.matches <= 0) return std::u16string(texts::kFindNoMatches);
  const auto active = static_cast<std::uint64_t>(std::clamp(state.result.activeMatch, 0, state.result.matches));
  return DecimalText(active) + u" de " + DecimalText(static_cast<std::uint64_t>(state.result.matches));
}

PageFind::PageFind(FindPort find, std::function<void()> changed)
    : find_(std::move(find)), changed_(std::move(changed)) {}

const FindBarState& PageFind::StateOf(TabId tab) const {
  static const FindBarState closed;
  const auto it = states_.find(tab);
  return it == states_.end() ? closed : it->second;
}

void PageFind::Open(TabId tab) {
  FindBarState& state = states_[tab];
  const bool wasOpen = state.open;
  state.open = true;
  if (!wasOpen && !state.text.empty()) {
    state.answered = false;
    Search(tab, false);
  }
  if (changed_) changed_();
}

void PageFind::Close(TabId tab) {
  const auto it = states_.find(tab);
  if (it == states_.end() || !it->second.open) return;
  it->second.open = false;
  it->second.answered = false;
  latest_.erase(tab);  // an answer still on its way has nothing to show
  if (find_) find_(tab, u"", false, nullptr);
  if (changed_) changed_();
}

void PageFind::OnTextEdited(TabId tab, const std::u16string& text) {
  FindBarState& state = states_[tab];
  if (!state.open || state.text == text) return;
  state.text = text;
  state.answered = false;
  state.result = {};
  if (text.empty()) {
    latest_.erase(tab);
    if (find_) find_(tab, u"", false, nullptr);
  } else {
    Search(tab, false);
  }
  if (changed_) changed_();
}

void PageFind::Step(TabId tab, bool backward) {
  FindBarState& state = states_[tab];
  if (!state.open) {
    Open(tab);
    return;
  }
  if (!state.text.empty()) Search(tab, backward);
}

void PageFind::OnPageChanged(TabId tab) {
  const auto it = states_.find(tab);
  if (it == states_.end() || !it->second.answered) return;
  it->second.answered = false;
  latest_.erase(tab);
  if (changed_) changed_();
}

void PageFind::Search(TabId tab, bool backward) {
  const std::uint64_t number = ++searches_;
  latest_[tab] = number;
  const FindBarState& state = states_[tab];
  const bool asked = find_ && find_(tab, state.text, backward, [this, tab, number](const FindResult& result) {
    const auto latest = latest_.find(tab);
    const auto it = states_.find(tab);
    if (latest == latest_.end() || latest->second != number || it == states_.end()) return;
    it->second.result = result;
    it->second.answered = true;
    if (changed_) changed_();
  });
  // No page to search (still being made, or unloaded): the bar says so.
  if (!asked) {
    latest_.erase(tab);
    FindBarState& shown = states_[tab];
    shown.result = {};
    shown.answered = true;
  }
}

FindBarLayout PlaceFindBar(const Rect& content) {
  constexpr int kInset = 10, kButton = 28, kCount = 96, kPad = 6;
  FindBarLayout l;
  const int width = std::clamp(content.Width() - 2 * kInset, 0, kFindBarWidth);
  l.bar = {content.right - kInset - width, content.top + kInset, content.right - kInset,
           content.top + kInset + kFindBarHeight};
  const int top = (kFindBarHeight - kButton) / 2;
  l.close = {width - kPad - kButton, top, width - kPad, top + kButton};
  l.next = {l.close.left - 2 - kButton, top, l.close.left - 2, top + kButton};
  l.previous = {l.next.left - 2 - kButton, top, l.next.left - 2, top + kButton};
  const int countRight = l.previous.left - kPad;
  const int countLeft = std::max(kPad + 12, countRight - kCount);
  l.count = {countLeft, top, countRight, top + kButton};
  l.edit = {kPad + 6, top + 3, std::max(kPad + 6, countLeft - kPad), top + kButton - 3};
  return l;
}

HitRegions FindBarTips(const FindBarLayout& l) {
  return {{ToRectF(l.edit), HitKind::None, 0, std::u16string(texts::kTipFindEdit)},
          {ToRectF(l.previous), HitKind::None, 0, std::u16string(texts::kTipFindPrevious)},
          {ToRectF(l.next), HitKind::None, 0, std::u16string(texts::kTipFindNext)},
          {ToRectF(l.close), HitKind::None, 0, std::u16string(texts::kTipFindClose)}};
}

FindBarButton FindBarButtonAt(const FindBarLayout& l, int x, int y) {
  if (l.previous.Contains(x, y)) return FindBarButton::Previous;
  if (l.next.Contains(x, y)) return FindBarButton::Next;
  if (l.close.Contains(x, y)) return FindBarButton::Close;
  return FindBarButton::None;
}

void PaintFindBar(Canvas& canvas, const ThemePalette& p, const FindBarLayout& l, const FindBarState& state,
                  FindBarButton hovered) {
  const float w = static_cast<float>(l.bar.Width()), h = static_cast<float>(l.bar.Height());
  canvas.FillRect({0, 0, w, h}, p.panelBackground);
  canvas.FillRoundedRect({0.5f, 0.5f, w - 0.5f, h - 0.5f}, 9, p.raisedFill);
  canvas.OutlineRoundedRect({0.5f, 0.5f, w - 0.5f, h - 0.5f}, 9, p.border, 1.0f);
  const RectF edit = ToRectF(l.edit);
  canvas.FillRoundedRect({edit.left - 6, edit.top - 3, edit.right + 4, edit.bottom + 3}, 6, p.controlFill);
  const std::u16string count = FindCountText(state);
  const bool none = state.answered && !state.text.empty() && state.result.matches <= 0;
  const TextFormat countFormat{12.0f, 400, TextAlign::Center, true};
  canvas.DrawText(count, countFormat, ToRectF(l.count), none ? p.danger : p.mutedText);
  const bool canStep = state.answered && state.result.matches > 0;
  const auto button = [&](FindBarButton kind, const Rect& box) {
    const RectF r = ToRectF(box);
    if (hovered == kind) canvas.FillRoundedRect(r, 6, p.hoverFill);
    const Color c = kind == FindBarButton::Close || canStep ? p.text : p.mutedText;
    const float cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    switch (kind) {
      case FindBarButton::Previous:
        canvas.DrawLine({cx - 4.5f, cy + 2.5f}, {cx, cy - 2.5f}, c, 1.4f);
        canvas.DrawLine({cx, cy - 2.5f}, {cx + 4.5f, cy + 2.5f}, c, 1.4f);
        break;
      case FindBarButton::Next:
        canvas.DrawLine({cx - 4.5f, cy - 2.5f}, {cx, cy + 2.5f}, c, 1.4f);
        canvas.DrawLine({cx, cy + 2.5f}, {cx + 4.5f, cy - 2.5f}, c, 1.4f);
        break;
      case FindBarButton::Close:
        canvas.DrawLine({cx - 4, cy - 4}, {cx + 4, cy + 4}, c, 1.4f);
        canvas.DrawLine({cx - 4, cy + 4}, {cx + 4, cy - 4}, c, 1.4f);
        break;
      case FindBarButton::None: break;
    }
  };
  button(FindBarButton::Previous, l.previous);
  button(FindBarButton::Next, l.next);
  button(FindBarButton::Close, l.close);
}

}  // namespace zelm
