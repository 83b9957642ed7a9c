// The page keys of the shown tab, and the small pieces they show over its
// content: the find bar, the zoom indicator and the loading line. The
// front end draws them through PageOverlayView; what they say, where they
// go and what the keys do is decided here.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>

#include "app/dialogs.h"
#include "app/downloads.h"
#include "app/page_find.h"
#include "app/page_zoom.h"
#include "app/shell_commands.h"
#include "model/browser_state.h"
#include "web/webview_host.h"

namespace zelm {

class PageOverlayView {
 public:
  virtual ~PageOverlayView() = default;
  // Shows the find bar (window coordinates in `layout.bar`) or repaints it
  // with `state`; the edit box shows `state.text`. With `focus` the edit
  // box takes the keyboard with its text all selected.
  virtual void ShowFindBar(const FindBarLayout& layout, const FindBarState& state, bool focus) = 0;
  virtual void HideFindBar() = 0;
  // Shows the level over `rect` and hides it kZoomIndicatorMs after the
  // last call.
  virtual void FlashZoomIndicator(const Rect& rect, int percent) = 0;
  virtual void ShowProgressLine(const Rect& rect, int percent) = 0;
  virtual void HideProgressLine() = 0;
};

struct PageToolsSetup {
  BrowserState& state;
  WebViewHost& host;
  bool isPrivate = false;
  std::string downloadFolder;  // UTF-8; where the print and save dialogs start the first time
  std::function<void(const std::u16string&)> status;
  std::function<SteadyNanos()> clock;
  std::function<Rect()> contentRect;
  std::function<void()> structureChanged;  // a tab was added: save and redraw
  // The print and save dialogs, and the list their files are shown in.
  Dialogs* dialogs = nullptr;
  Downloads* downloads = nullptr;
  // The folder the dialogs start in next time (AppSettings::saveFolder),
  // kept with the session.
  std::function<std::u16string()> saveFolder = {};
  std::function<void(const std::u16string&)> rememberSaveFolder = {};
};

class PageTools {
 public:
  explicit PageTools(PageToolsSetup setup);

  void AttachView(PageOverlayView& view) { view_ = &view; }

  // One of the page keys on `tab`; false when it did nothing.
  bool Run(ShellCommand command, TabId tab);

  // Input of the find bar of the shown tab.
  void OnFindTextEdited(const std::u16string& text);
  void OnFindStep(bool backward);
  void OnFindClose();

  // Ctrl+wheel over the shown page: +1 zooms in, -1 out.
  void OnZoomWheel(int direction);

  // The tab shows a new address.
  void OnSourceChanged(TabId tab, const std::u16string& url);

  // The page of `tab` asked to be printed (window.print()): the same
  // dialog as Ctrl+P, for the shown tab only and one dialog at a time. A
  // page whose dialog the user cancelled is not heard again for a while,
  // longer after each cancel, so a page that keeps asking cannot hold the
  // window in its dialog.
  void OnPagePrintRequested(TabId tab);

  // The shown tab, the content area or a load changed: the overlays follow.
  void Refresh();
  // While a page fills the screen none of them is shown.
  void SetHidden(bool hidden);

  const PageFind& Find() const { return find_; }
  const PageZoom& Zoom() const { return zoom_; }

 private:
  std::optional<TabId> ShownTab() const;
  // The page of `tab` when it is shown and has a web view.
  bool HasPage(TabId tab) const;
  void ShowFind(bool focus);
  void ChangeZoom(TabId tab, int direction);
  // Ctrl+P and Ctrl+S: the dialog, then the file (or the printer), shown
  // in the downloads list while it is written. False when nothing was
  // chosen.
  bool PrintPage(TabId tab);
  void SavePage(TabId tab);
  // Where the dialogs start: the last folder used when it is still there,
  // else the download folder.
  std::string StartFolder() const;
  void Remember(const std::string& path);
  // Writes through a partial file beside `path` that replaces it only once
  // complete, so a failed write leaves what was there; `write` starts the
  // engine on the path it is given.
  void WriteReplacing(const std::string& path, bool pdf,
                      const std::function<bool(const std::string&, FileCompletion)>& write);
  bool OpenViewSource(TabId tab);

  PageToolsSetup setup_;
  PageOverlayView* view_ = nullptr;
  PageFind find_;
  PageZoom zoom_;
  bool findShown_ = false;
  bool hidden_ = false;
  // A print or save dialog is open: nothing opens another over it.
  bool asking_ = false;
  // Per tab: the print dialogs its page asked for that the user
  // cancelled in a row, and until when its next request is not heard.
  struct PagePrintBackoff {
    int cancels = 0;
    SteadyNanos quietUntil = 0;
  };
  std::unordered_map<TabId, PagePrintBackoff> pagePrints_;
};

}  // namespace zelm
