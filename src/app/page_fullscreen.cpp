#include "app/page_fullscreen.h"

namespace zelm {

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
}

void PageFullscreen::EndPage(bool tellPage) {
  if (!pageTab_) return;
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
