#include "app/prompt_card.h"

#include <algorithm>

#include "app/app_texts.h"
#include "ui/text_formats.h"

namespace zelm {
namespace {

constexpr int kButtonHeight = 32;
constexpr int kButtonGap = 8;
constexpr int kMargin = 16;
constexpr int kLineHeight = 22;
constexpr TextFormat kTitleFormat{15.0f, 600, TextAlign::Leading, true};
constexpr TextFormat kWarningTitleFormat{20.0f, 600, TextAlign::Leading, true};

}  // namespace

PromptCard MakePermissionCard(const Rect& content, std::u16string title, std::vector<std::u16string> lines) {
  PromptCard card;
  const int width = std::clamp(content.Width() - 2 * 10, 0, kPermissionCardWidth);
  const int left = content.left + (content.Width() - width) / 2;
  const int top = content.top + 10;
  card.rect = {left, top, left + width, top + kPermissionCardHeight};
  card.title = std::move(title);
  card.lines = std::move(lines);
  card.refuseLabel = texts::kBlock;
  card.acceptLabel = texts::kAllow;
  const int buttonTop = kPermissionCardHeight - kMargin - kButtonHeight;
  const int acceptRight = width - kMargin;
  card.accept = {std::max(acceptRight - 110, 0), buttonTop, acceptRight, buttonTop + kButtonHeight};
  card.refuse = {std::max(card.accept.left - kButtonGap - 110, 0), buttonTop, card.accept.left - kButtonGap,
                 buttonTop + kButtonHeight};
  return card;
}

PromptCard MakeNoticeCard(const Rect& content, std::u16string title, std::vector<std::u16string> lines) {
  PromptCard card = MakePermissionCard(content, std::move(title), std::move(lines));
  card.refuseLabel = texts::kCloseNotice;
  card.acceptLabel.clear();
  card.refuse = card.accept;
  card.accept = {};
  return card;
}

PromptCard MakeWarningCard(const Rect& content, std::u16string title, std::vector<std::u16string> lines,
                           bool canProceed) {
  PromptCard card;
  card.warning = true;
  card.rect = content;
  card.title = std::move(title);
  card.lines = std::move(lines);
  card.refuseLabel = texts::kGoBack;
  if (canProceed) card.acceptLabel = texts::kProceedUnsafe;
  // The text block: centred, a fixed width, a little above the middle.
  const int width = std::min(kWarningTextWidth, std::max(content.Width() - 2 * kMargin, 0));
  const int blockHeight = 40 + static_cast<int>(card.lines.size()) * kLineHeight + 24 + kButtonHeight;
  const int left = (content.Width() - width) / 2;
  const int top = std::max((content.Height() - blockHeight) / 3, kMargin);
  const int buttonTop = top + blockHeight - kButtonHeight;
  card.refuse = {left, buttonTop, left + 120, buttonTop + kButtonHeight};
  if (canProceed) {
    card.accept = {card.refuse.right + kButtonGap * 2, buttonTop,
                   std::min(card.refuse.right + kButtonGap * 2 + 280, left + width), buttonTop + kButtonHeight};
  }
  return card;
}

HitRegions PromptCardTips(const PromptCard& card) {
  HitRegions tips;
  if (card.refuse.Width() > 0) {
    tips.push_back({ToRectF(card.refuse), HitKind::None, 0, texts::RefuseTip(card.refuseLabel)});
  }
  if (card.accept.Width() > 0 && !card.acceptLabel.empty()) {
    tips.push_back({ToRectF(card.accept), HitKind::None, 0, card.acceptLabel});
  }
  std::u16string question = card.title;
  for (const std::u16string& line : card.lines) question += u"\n" + line;
  // The text above the buttons: the whole card's top, or the warning's
  // block as PaintPromptCard lays it out.
  RectF text{0, 0, static_cast<float>(card.rect.Width()), static_cast<float>(card.refuse.top)};
  if (card.warning) {
    text.left = static_cast<float>(card.refuse.left);
    text.right = std::min(text.right - kMargin, text.left + kWarningTextWidth);
    text.bottom -= 24;
    text.top = text.bottom - static_cast<float>(kLineHeight * static_cast<int>(card.lines.size()) + 40);
  }
  tips.push_back({text, HitKind::None, 0, std::move(question)});
  return tips;
}

PromptButton PromptButtonAt(const PromptCard& card, int x, int y) {
  if (card.accept.Contains(x, y) && !card.acceptLabel.empty()) return PromptButton::Accept;
  if (card.refuse.Contains(x, y)) return PromptButton::Refuse;
  return PromptButton::None;
}

void PaintPromptCard(Canvas& canvas, const ThemePalette& p, const PromptCard& card, PromptButton hovered) {
  const float w = static_cast<float>(card.rect.Width()), h = static_cast<float>(card.rect.Height());
  const auto button = [&](const Rect& r, std::u16string_view label, bool primary, PromptButton which) {
    if (r.Width() <= 0 || label.empty()) return;
    const RectF box = ToRectF(r);
    const bool hover = hovered == which;
    if (primary) {
      canvas.FillRoundedRect(box, 7, p.accent);
      canvas.DrawText(label, bodyBoldCenteredFormat, box, 0xFFFFFF);
    } else {
      canvas.FillRoundedRect(box, 7, hover ? p.hoverFill : p.controlFill);
      canvas.OutlineRoundedRect(box, 7, p.border, 1.0f);
      canvas.DrawText(label, bodyBoldCenteredFormat, box, which == PromptButton::Accept && card.warning ? p.danger : p.text);
    }
    if (primary && hover) canvas.OutlineRoundedRect(box, 7, p.text, 1.0f);
  };
  if (card.warning) {
    canvas.FillRect({0, 0, w, h}, p.windowBackground);
    const float left = static_cast<float>(card.refuse.left);
    const float right = std::min(w - kMargin, left + kWarningTextWidth);
    float top = static_cast<float>(card.refuse.top - 24 - kLineHeight * static_cast<int>(card.lines.size()) - 40);
    // A warning mark beside the title: a red bar down the text block.
    canvas.FillRect({left - 14, top + 4, left - 10, static_cast<float>(card.refuse.top) - 20}, p.danger);
    canvas.DrawText(card.title, kWarningTitleFormat, {left, top, right, top + 32}, p.danger);
    top += 40;
    for (const std::u16string& line : card.lines) {
      canvas.DrawText(line, bodyFormat, {left, top, right, top + kLineHeight}, p.text);
      top += kLineHeight;
    }
    button(card.refuse, card.refuseLabel, true, PromptButton::Refuse);
    button(card.accept, card.acceptLabel, false, PromptButton::Accept);
    return;
  }
  canvas.FillRect({0, 0, w, h}, p.panelBackground);
  canvas.FillRoundedRect({0.5f, 0.5f, w - 0.5f, h - 0.5f}, 10, p.raisedFill);
  canvas.OutlineRoundedRect({0.5f, 0.5f, w - 0.5f, h - 0.5f}, 10, p.border, 1.0f);
  const float right = w - kMargin;
  canvas.DrawText(card.title, kTitleFormat, {kMargin, 10, right, 34}, p.text);
  float top = 36;
  for (const std::u16string& line : card.lines) {
    canvas.DrawText(line, bodyFormat, {kMargin, top, right, top + 20}, p.mutedText);
    top += 20;
  }
  button(card.refuse, card.refuseLabel, false, PromptButton::Refuse);
  button(card.accept, card.acceptLabel, true, PromptButton::Accept);
}

}  // namespace zelm
