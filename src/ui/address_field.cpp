#include "ui/address_field.h"

#include <algorithm>

#include "base/joined_text.h"
#include "ui/chrome_parts.h"
#include "ui/chrome_text.h"
#include "ui/chrome_texts.h"
#include "ui/text_formats.h"

namespace zelm {
namespace {

constexpr TextFormat kHostFormat{11.5f, 600, TextAlign::Leading, true};
constexpr TextFormat kMarkFormat{11.0f, 600, TextAlign::Leading, true};
constexpr float kMarkGap = 7;

const Tab* ShownTab(const ChromeFrame& f) {
  const Space* space = f.state.ActiveSpace();
  return space && space->activeTabId ? f.state.FindTab(*space->activeTabId) : nullptr;
}

// Draws the runs from `left` on, each in its own colour, until the box is
// full; the run that does not fit ends with an ellipsis.
void DrawRuns(const ChromeFrame& f, const AddressParts& parts, float left, const RectF& box) {
  const ThemePalette& p = f.palette;
  const struct {
    std::u16string_view text;
    const TextFormat& format;
    Color color;
  } runs[] = {{parts.before, smallFormat, p.mutedText},
              {parts.host, kHostFormat, p.text},
              {parts.after, smallFormat, p.mutedText}};
  float x = left;
  for (const auto& run : runs) {
    if (run.text.empty()) continue;
    if (x >= box.right - 4) return;
    f.canvas.DrawText(run.text, run.format, {x, box.top, box.right, box.bottom}, run.color);
    x += f.canvas.MeasureText(run.text, run.format);
  }
}

}  // namespace

AddressParts SplitAddress(std::u16string_view url) {
  const std::size_t scheme = url.find(u"://");
  if (scheme == std::u16string_view::npos) return {{}, url, {}};
  const std::size_t authority = scheme + 3;
  const std::size_t end = std::min(url.find_first_of(u"/?#", authority), url.size());
  // "https://bank.example@evil.example/": the page comes from after the "@".
  const std::size_t at = url.substr(authority, end - authority).rfind(u'@');
  const std::size_t host = at == std::u16string_view::npos ? authority : authority + at + 1;
  return {url.substr(0, host), url.substr(host, end - host), url.substr(end)};
}

std::u16string AddressTooltip(const ChromeFrame& f) {
  const Tab* shown = ShownTab(f);
  if (!shown || shown->url.empty()) return std::u16string(texts::kTipAddress);
  std::u16string tip = shown->url + u"\n";
  switch (f.input.addressWarning) {
    case AddressWarning::PlainHttp: tip += JoinText({texts::kNotSecureHttp, u"\n"}); break;
    case AddressWarning::Certificate: tip += JoinText({texts::kNotSecureCertificate, u"\n"}); break;
    case AddressWarning::None: break;
  }
  return tip + std::u16string(texts::kTipAddress);
}

void DrawAddressField(const ChromeFrame& f, const RectF& box, float radius, float inset, AddressStyle style) {
  const ThemePalette& p = f.palette;
  Register(f.regions, box, HitKind::HitAddress, 0, AddressTooltip(f));
  const bool hovered = f.input.hoverKind == HitKind::HitAddress;
  f.canvas.FillRoundedRect(box, radius, hovered ? p.hoverFill : p.controlFill);
  const RectF text{box.left + inset, box.top, box.right - inset, box.bottom};
  const Tab* shown = ShownTab(f);
  if (!shown || shown->url.empty()) {
    const TextFormat& format = style == AddressStyle::Centred ? smallCenteredFormat : smallFormat;
    const std::u16string_view placeholder =
        style == AddressStyle::Centred ? texts::kTabBarAddress : texts::kAddressPlaceholder;
    f.canvas.DrawText(placeholder, format, text, p.mutedText);
    return;
  }
  float left = text.left;
  if (f.input.addressWarning != AddressWarning::None) {
    f.canvas.DrawText(texts::kNotSecure, kMarkFormat, text, p.danger);
    left += f.canvas.MeasureText(texts::kNotSecure, kMarkFormat) + kMarkGap;
    f.canvas.DrawLine({left - kMarkGap / 2, box.top + 7}, {left - kMarkGap / 2, box.bottom - 7}, p.border, 1);
  }
  // At rest the sidebar shows the host alone; while the field is pointed
  // at or being edited, the whole address.
  if (style == AddressStyle::Host && !hovered && !f.input.addressEditing) {
    f.canvas.DrawText(DisplayHost(shown->url), smallFormat, {left, text.top, text.right, text.bottom}, p.mutedText);
    return;
  }
  DrawRuns(f, SplitAddress(shown->url), left, text);
}

}  // namespace zelm
