// Fullscreen, in two kinds. A page asking for it (a video player's button)
// gets it: its web view fills the whole window, the chrome and every
// overlay go, the window covers the screen; Escape, F11 or the page leaving
// fullscreen brings back exactly what was there (sidebar, split, the
// window maximised, normal or already fullscreen). F11 alone puts the
// whole browser, chrome included, in fullscreen and back.
//
// Nothing here touches the settings or the model: the sidebar and the
// split are only covered while the page fills the window, so a session
// saved meanwhile keeps them as the user left them.
#pragma once

#include <functional>
#include <optional>

#include "app/shell.h"
#include "app/shell_ports.h"
#include "web/page_events.h"
#include "web/webview_host.h"

namespace zelm {

class PageFullscreen {
 public:
  struct Setup {
    ShellWindow& window;
    Shell& shell;
    WebViewHost& host;
    // The page's fullscreen started or ended: overlays hide or come back.
    std::function<void(bool pageFullscreen)> changed;
  };

  explicit PageFullscreen(Setup setup) : setup_(std::move(setup)) {}

  // The page of `tab` entered or left fullscreen.
  void OnPageRequest(TabId tab, FullscreenRequest request);
  // Escape: ends a page's fullscreen; false when there was none (the key
  // does what it does otherwise).
  bool OnEscape();
  // F11.
  void ToggleBrowser();
  // The shown tabs changed (or one closed): a page no longer on screen
  // cannot keep the window.
  void OnTabsChanged();

  std::optional<TabId> PageTab() const { return pageTab_; }

 private:
  WindowMode CurrentMode() const;
  // Restores the layout; `tellPage` also makes the page leave fullscreen.
  void EndPage(bool tellPage);

  Setup setup_;
  std::optional<TabId> pageTab_;
  std::function<void()> leavePage_;
  WindowMode modeBeforePage_ = WindowMode::Normal;
  WindowMode modeBeforeBrowser_ = WindowMode::Normal;
};

}  // namespace zelm
