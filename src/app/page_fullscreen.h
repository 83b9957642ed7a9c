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
#include <string>
#include <vector>

#include "app/shell.h"
#include "app/shell_ports.h"
#include "ui/canvas.h"
#include "ui/theme_palette.h"
#include "web/page_events.h"
#include "web/webview_host.h"

namespace zelm {

// A page that fills the screen could draw a browser of its own (an address
// bar, a padlock): for a few seconds after it takes the screen, and again
// whenever the pointer touches the top edge, the browser says over it
// which site took the screen and how to leave.
inline constexpr SteadyNanos kFullscreenNoticeNanos = 4'000'000'000;
inline constexpr int kFullscreenNoticeWidth = 440;
inline constexpr int kFullscreenNoticeHeight = 64;
inline constexpr int kFullscreenNoticeTop = 24;
// The pointer this close to the top of the window brings the notice back.
inline constexpr int kFullscreenNoticeEdge = 3;

struct FullscreenNotice {
  Rect rect;                          // window coordinates
  std::vector<std::u16string> lines;  // "<host> está em tela cheia", "Pressione Esc para sair"
  bool operator==(const FullscreenNotice&) const = default;
};

// Centred at the top of `client`.
FullscreenNotice MakeFullscreenNotice(const Rect& client, const std::u16string& host);
void PaintFullscreenNotice(Canvas& canvas, const ThemePalette& palette, const FullscreenNotice& notice);

class FullscreenNoticeView {
 public:
  virtual ~FullscreenNoticeView() = default;
  virtual void ShowFullscreenNotice(const FullscreenNotice& notice) = 0;
  virtual void HideFullscreenNotice() = 0;
};

class PageFullscreen {
 public:
  struct Setup {
    ShellWindow& window;
    Shell& shell;
    WebViewHost& host;
    // The page's fullscreen started or ended: overlays hide or come back.
    std::function<void(bool pageFullscreen)> changed;
    std::function<SteadyNanos()> clock;
    // The address the tab shows.
    std::function<std::u16string(TabId)> tabUrl;
  };

  explicit PageFullscreen(Setup setup) : setup_(std::move(setup)) {}

  void AttachNoticeView(FullscreenNoticeView& view) { noticeView_ = &view; }
  // The hover tick: the pointer (window coordinates) at the top edge brings
  // the notice back; its time up, it goes.
  void OnHover(std::optional<Point> pointer);
  const std::optional<FullscreenNotice>& Notice() const { return notice_; }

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
  void ShowNotice();
  void HideNotice();

  Setup setup_;
  FullscreenNoticeView* noticeView_ = nullptr;
  std::optional<FullscreenNotice> notice_;
  SteadyNanos noticeUntil_ = 0;
  std::optional<TabId> pageTab_;
  std::function<void()> leavePage_;
  WindowMode modeBeforePage_ = WindowMode::Normal;
  WindowMode modeBeforeBrowser_ = WindowMode::Normal;
};

}  // namespace zelm
