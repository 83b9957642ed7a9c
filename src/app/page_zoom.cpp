#include "app/page_zoom.h"

#include <algorithm>

#include "app/page_find.h"
#include "base/decimal_text.h"
#include "ui/text_formats.h"
#include "web/page_message.h"

namespace zelm {

int ZoomStep(int percent, int direction) {
  if (direction == 0) return kDefaultZoom;
  if (direction > 0) {
    const auto next = std::upper_bound(kZoomSteps.begin(), kZoomSteps.end(), percent);
    return next == kZoomSteps.end() ? kZoomSteps.back() : *next;
  }
  const auto below = std::lower_bound(kZoomSteps.begin(), kZoomSteps.end(), percent);
  return below == kZoomSteps.begin() ? kZoomSteps.front() : *(below - 1);
}

std::u16string ZoomIndicatorText(int percent) {
  return DecimalText(static_cast<std::uint64_t>(std::max(percent, 0))) + u"%";
}

namespace {
// Pages without a web origin (files, internal pages) share one key.
std::u16string SiteOf(const std::u16string& url) { return WebOrigin(url).value_or(u""); }
}  // namespace

PageZoom::PageZoom(bool rememberSites, ApplyPort apply) : rememberSites_(rememberSites), apply_(std::move(apply)) {}

int PageZoom::LevelOf(TabId tab) const {
  const auto it = tabs_.find(tab);
  return it == tabs_.end() ? kDefaultZoom : it->second.percent;
}

void PageZoom::Set(TabId tab, int percent) {
  tabs_[tab].percent = percent;
  if (apply_) apply_(tab, percent / 100.0);
}

int PageZoom::Change(TabId tab, const std::u16string& url, int direction) {
  TabZoom& zoom = tabs_[tab];
  zoom.site = SiteOf(url);
  const int level = ZoomStep(zoom.percent, direction);
  if (!rememberSites_) {
    Set(tab, level);
    return level;
  }
  if (level == kDefaultZoom) {
    sites_.erase(zoom.site);
  } else {
    sites_[zoom.site] = level;
  }
  // The other open tabs of the site follow at once.
  const std::u16string site = zoom.site;
  for (auto& [other, otherZoom] : tabs_) {
    if (other == tab || (otherZoom.site == site && otherZoom.percent != level)) Set(other, level);
  }
  return level;
}

void PageZoom::OnSourceChanged(TabId tab, const std::u16string& url) {
  const std::u16string site = SiteOf(url);
  const auto known = tabs_.find(tab);
  const bool sameSite = known != tabs_.end() && known->second.site == site;
  int level = sameSite ? known->second.percent : kDefaultZoom;
  if (rememberSites_) {
    const auto remembered = sites_.find(site);
    level = remembered == sites_.end() ? kDefaultZoom : remembered->second;
  }
  tabs_[tab].site = site;
  // Every new document is told again: a new web view starts at 100 %.
  Set(tab, level);
}

Rect PlaceZoomIndicator(const Rect& content, bool findBarOpen) {
  const int top = content.top + 10 + (findBarOpen ? kFindBarHeight + 8 : 0);
  const int right = content.right - 10;
  return {std::max(content.left, right - kZoomIndicatorWidth), top, right, top + kZoomIndicatorHeight};
}

void PaintZoomIndicator(Canvas& canvas, const ThemePalette& p, int width, int height, int percent) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  canvas.FillRect({0, 0, w, h}, p.panelBackground);
  canvas.FillRoundedRect({0.5f, 0.5f, w - 0.5f, h - 0.5f}, 9, p.raisedFill);
  canvas.OutlineRoundedRect({0.5f, 0.5f, w - 0.5f, h - 0.5f}, 9, p.border, 1.0f);
  canvas.DrawText(ZoomIndicatorText(percent), bodyBoldCenteredFormat, {0, 0, w, h},
                  percent == kDefaultZoom ? p.text : p.accent);
}

}  // namespace zelm
