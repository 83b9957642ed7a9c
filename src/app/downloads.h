// The browser's downloads: each file a page hands over is streamed by the
// engine into a partial file in the download folder and renamed when
// complete; a cancelled or failed one leaves nothing behind. The chrome
// shows them in a small indicator (with the progress while any runs) and a
// list with open, show in folder, cancel and retry. The front end draws
// both through DownloadsView; what they show and where is decided here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/download_files.h"
#include "app/shell_ports.h"
#include "ui/canvas.h"
#include "ui/hit_region.h"
#include "ui/theme_palette.h"
#include "web/page_events.h"

namespace zelm {

enum class DownloadState { Running, Finished, Cancelled, Failed };

struct DownloadEntry {
  std::uint64_t id = 0;
  std::u16string url;
  DownloadName name;
  std::string path;  // the partial file while running, then the finished one
  std::int64_t received = 0;
  std::int64_t total = -1;  // -1: unknown
  DownloadState state = DownloadState::Running;
  // A file the browser writes itself (a PDF, a saved page): no transfer to
  // cancel or start again. With an empty path, a page sent to the printer.
  bool pageFile = false;
};

class DownloadsView {
 public:
  virtual ~DownloadsView() = default;
  // Window coordinates; shown again with every change so it repaints.
  virtual void ShowIndicator(const Rect& rect) = 0;
  virtual void HideIndicator() = 0;
  virtual void ShowPanel(const Rect& rect) = 0;
  virtual void HidePanel() = 0;
  // Hands the file, or the folder holding it, to the desktop.
  virtual void OpenFile(const std::string& path) = 0;
  virtual void OpenFolderOf(const std::string& path) = 0;
};

struct DownloadsSetup {
  std::string folder;  // UTF-8; the download folder
  std::function<void(const std::u16string&)> status;
  std::function<Rect()> contentRect;
  // A retry is about to ask the page for the address again.
  std::function<void(const std::u16string& url)> restarting = {};
};

class Downloads {
 public:
  explicit Downloads(DownloadsSetup setup);
  // Running downloads end with the browser; their partial files go too.
  ~Downloads();

  void AttachView(DownloadsView& view);

  // A page started a download: it is accepted into its partial file at
  // once, or refused with a message when the folder cannot be written.
  void Start(std::unique_ptr<DownloadTransfer> transfer);

  // A PDF, a saved page or a print on its way: listed like a download while
  // it is written (the path it will have, UTF-8; empty for a printer), with
  // "Abrir" and "Mostrar na pasta" once a file is there. Returns its id.
  std::uint64_t StartPageFile(const std::u16string& name, const std::string& path);
  void FinishPageFile(std::uint64_t id, bool written);

  void Cancel(std::uint64_t id);
  // A cancelled or failed download starts again from its address, as a new
  // entry; false when it cannot.
  bool Retry(std::uint64_t id);
  void Open(std::uint64_t id);
  void ShowInFolder(std::uint64_t id);
  // Takes every download that no longer runs off the list.
  void ClearDone();
  void TogglePanel();
  bool PanelOpen() const { return panelOpen_; }

  // The content area moved, or something changed: the overlays follow.
  void Refresh();

  // Newest first.
  const std::vector<DownloadEntry>& Entries() const { return entries_; }

 private:
  DownloadEntry* Find(std::uint64_t id);
  void OnProgress(std::uint64_t id, const TransferProgress& progress);
  void Finish(DownloadEntry& entry);
  void Drop(DownloadEntry& entry, DownloadState state);

  DownloadsSetup setup_;
  DownloadsView* view_ = nullptr;
  std::vector<DownloadEntry> entries_;
  std::unordered_map<std::uint64_t, std::unique_ptr<DownloadTransfer>> transfers_;
  std::uint64_t nextId_ = 1;
  bool panelOpen_ = false;
};

// "512 B", "1,5 KB", "12,3 MB", "2,0 GB".
std::u16string ByteSizeText(std::int64_t bytes);
// What the list says under a download's name.
std::u16string DownloadDetailText(const DownloadEntry& entry);
// 0 to 100 over every running download of known size; -1 when none has one.
int RunningPercent(const std::vector<DownloadEntry>& entries);
std::u16string DownloadIndicatorText(const std::vector<DownloadEntry>& entries);

// The indicator: at the bottom right of the content.
inline constexpr int kDownloadIndicatorWidth = 230;
inline constexpr int kDownloadIndicatorHeight = 38;
Rect PlaceDownloadIndicator(const Rect& content);
void PaintDownloadIndicator(Canvas& canvas, const ThemePalette& palette, int width, int height,
                            const std::vector<DownloadEntry>& entries);
// The indicator's tooltip: what it says, and that a click shows the list.
HitRegions DownloadIndicatorTips(int width, int height, const std::vector<DownloadEntry>& entries);

enum class DownloadAction { None, Open, ShowInFolder, Cancel, Retry, Clear, Close };

struct DownloadButton {
  Rect rect;  // list coordinates
  DownloadAction action = DownloadAction::None;
  std::uint64_t id = 0;  // the download; 0 for the list's own buttons
  bool operator==(const DownloadButton&) const = default;
};

// The list, above the indicator: a title row, then one row per download,
// newest first, as many as fit.
inline constexpr int kDownloadPanelWidth = 460;
inline constexpr int kDownloadHeaderHeight = 44;
inline constexpr int kDownloadRowHeight = 64;
struct DownloadPanelLayout {
  Rect panel;  // window coordinates
  std::size_t rows = 0;
  std::vector<DownloadButton> buttons;
};
DownloadPanelLayout LayoutDownloadPanel(const Rect& content, const std::vector<DownloadEntry>& entries);
std::u16string DownloadActionText(DownloadAction action);
const DownloadButton* DownloadButtonAt(const DownloadPanelLayout& layout, int x, int y);
void PaintDownloadPanel(Canvas& canvas, const ThemePalette& palette, const DownloadPanelLayout& layout,
                        const std::vector<DownloadEntry>& entries, const DownloadButton* hovered);

// What each button does, and each row's whole name and where its file is
// (the row may cut them), in list coordinates.
HitRegions DownloadPanelTips(const DownloadPanelLayout& layout, const std::vector<DownloadEntry>& entries);

// Runs what a click on `button` asks.
void RunDownloadButton(Downloads& downloads, const DownloadButton& button);

}  // namespace zelm
