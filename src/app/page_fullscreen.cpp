#include "app/page_fullscreen.h"

#include <algorithm>

#include "app/app_texts.h"
#include "app/page_prompts.h"
#include "ui/text_formats.h"

namespace zelm {

FullscreenNotice MakeFullscreenNotice(const Rect& client, const std::u16string& host) {
  const int width = std::min(kFullscreenNoticeWidth, std::max(client.Width() - 20, 0));
  const int left = client.left + (client.Width() - width) / 2;
  const int top = client.top + kFullscreenNoticeTop;
  return {{left, top, left + width, top + kFullscreenNoticeHeight},
          {texts::InFullscreen(host), std::u16string(texts::kPressEscToLeave)}};
}

void PaintFullscreenNotice(Canvas& canvas, const ThemePalette& p, const FullscreenNotice& notice) {
  constexpr TextFormat kHostFormat{15.0f, 600, TextAlign::Center, true};
  constexpr TextFormat kHintFormat{13.0f, 400, TextAlign::Center, true};
  const float w = static_cast<float>(notice.rect.Width()), h = static_cast<float>(notice.rect.Height());
  canvas.FillRect({0, 0, w, h}, p.panelBackground);
  canvas.FillRoundedRect({0.5f, 0.5f, w - 0.5f, h - 0.5f}, 10, p.raisedFill);
  canvas.OutlineRoundedRect({0.5f, 0.5f, w - 0.5f, h - 0.5f}, 10, p.border, 1.0f);
  if (!notice.lines.empty()) canvas.DrawText(notice.lines[0], kHostFormat, {12, 10, w - 12, 34}, p.text);
  if (notice.lines.size() > 1) canvas.DrawText(notice.lines[1], kHintFormat, {12, 34, w - 12, 56}, p.mutedText);
}

void PageFullscreen::ShowNotice() {
  if (!pageTab_) return;
  noticeUntil_ = (setup_.clock ? setup_.clock() : 0) + kFullscreenNoticeNanos;
  FullscreenNotice notice =
      MakeFullscreenNotice(setup_.window.ClientRect(), HostOf(setup_.tabUrl ? setup_.tabUrl(*pageTab_) : u""));
  if (notice_ == notice) return;
  notice_ = std::move(notice);
  if (noticeView_) noticeView_->ShowFullscreenNotice(*notice_);
}

void PageFullscreen::HideNotice() {
  if (!notice_) return;
  notice_.reset();
  if (noticeView_) noticeView_->HideFullscreenNotice();
}

void PageFullscreen::OnHover(std::optional<Point> pointer) {
  if (!pageTab_) return;
  const Rect client = setup_.window.ClientRect();
  if (pointer && pointer->y >= client.top && pointer->y < client.top + kFullscreenNoticeEdge &&
      pointer->x >= client.left && pointer->x < client.right) {
    ShowNotice();
    return;
  }
  if (notice_ && setup_.clock && setup_.clock() >= noticeUntil_) HideNotice();
}

WindowMode PageFullscreen::CurrentMode() const {
  if (setup_.window.IsFullScreen()) return WindowMode::FullScreen;
  return setup_.window.IsMaximized() ? WindowMode::Maximized : WindowMode::Normal;
}

void PageFullscreen::OnPageRequest(TabId tab, FullscreenRequest request) {
  if (!request.on) {
    if (request.accept) request.accept(true);
    if (pageTab_ == tab) EndPage(false);
    return;
  }
  // A page out of sight (another space, a sleeping tab) does not take the
  // screen from the one the user looks at.
  if (!setup_.host.ShownBoundsOf(tab) || (pageTab_ && *pageTab_ != tab)) {
    if (request.accept) request.accept(false);
    return;
  }
  if (request.accept) request.accept(true);
  leavePage_ = std::move(request.leave);
  if (pageTab_) return;  // the same page again: already there
  pageTab_ = tab;
  modeBeforePage_ = CurrentMode();
  setup_.shell.State().contentFullscreen = true;
  setup_.host.SetFullscreenTab(tab);
  setup_.window.SetWindowMode(WindowMode::FullScreen);
  setup_.shell.UpdateLayout();
  setup_.window.Invalidate();
  if (setup_.changed) setup_.changed(true);
  ShowNotice();
}

void PageFullscreen::EndPage(bool tellPage) {
  if (!pageTab_) return;
  HideNotice();
  pageTab_.reset();
  std::function<void()> leave = std::move(leavePage_);
  leavePage_ = nullptr;
  setup_.shell.State().contentFullscreen = false;
  setup_.host.SetFullscreenTab(0);
  setup_.window.SetWindowMode(modeBeforePage_);
  setup_.shell.UpdateLayout();
  setup_.window.Invalidate();
  if (setup_.changed) setup_.changed(false);
  if (tellPage && leave) leave();
}

bool PageFullscreen::OnEscape() {
  if (!pageTab_) return false;
  EndPage(true);
  return true;
}

void PageFullscreen::ToggleBrowser() {
  if (pageTab_) {
    EndPage(true);
    return;
  }
  if (setup_.window.IsFullScreen()) {
    setup_.window.SetWindowMode(modeBeforeBrowser_);
  } else {
    modeBeforeBrowser_ = CurrentMode();
    setup_.window.SetWindowMode(WindowMode::FullScreen);
  }
  setup_.shell.UpdateLayout();
  setup_.window.Invalidate();
}

void PageFullscreen::OnTabsChanged() {
  if (pageTab_ && !setup_.host.ShownBoundsOf(*pageTab_)) EndPage(true);
}

}  // namespace zelm
