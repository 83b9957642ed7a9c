#include "app/downloads.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/app_texts.h"
#include "base/decimal_text.h"
#include "base/utf.h"
#include "ui/text_formats.h"

namespace zelm {
namespace {

std::u16string ShownName(const DownloadEntry& entry) {
  const std::string::size_type slash = entry.path.find_last_of('/');
  if (entry.state == DownloadState::Finished && slash != std::string::npos) {
    return Utf8ToUtf16(entry.path.substr(slash + 1), UtfRule::Lenient);
  }
  return Utf8ToUtf16(entry.name.stem + entry.name.extension, UtfRule::Lenient);
}

std::string Utf8FromName(const std::u16string& name) { return Utf16ToUtf8(name, UtfRule::Lenient); }

// How the engine's states map onto the list's: an interrupted transfer
// (network, disk) has failed.
DownloadState EndStateOf(TransferState state) {
  return state == TransferState::Cancelled ? DownloadState::Cancelled : DownloadState::Failed;
}

}  // namespace

Downloads::Downloads(DownloadsSetup setup) : setup_(std::move(setup)) {}

Downloads::~Downloads() {
  for (DownloadEntry& entry : entries_) {
    if (entry.state != DownloadState::Running || entry.pageFile) continue;
    transfers_[entry.id]->Cancel();
    std::remove(entry.path.c_str());
  }
}

void Downloads::AttachView(DownloadsView& view) {
  view_ = &view;
  Refresh();
}

DownloadEntry* Downloads::Find(std::uint64_t id) {
  const auto it = std::find_if(entries_.begin(), entries_.end(), [id](const DownloadEntry& e) { return e.id == id; });
  return it == entries_.end() ? nullptr : &*it;
}

void Downloads::Start(std::unique_ptr<DownloadTransfer> transfer) {
  if (!transfer) return;
  DownloadEntry entry;
  entry.id = nextId_++;
  entry.url = transfer->Url();
  entry.name = NameDownload(transfer->SuggestedName(), entry.url);
  const std::optional<std::string> partial = ReservePartialFile(setup_.folder, entry.name);
  if (!partial) {
    // Released unaccepted: the engine drops it and writes nothing.
    setup_.status(texts::CannotDownload(Utf8ToUtf16(entry.name.stem + entry.name.extension, UtfRule::Lenient),
                                        Utf8ToUtf16(setup_.folder, UtfRule::Lenient)));
    return;
  }
  entry.path = *partial;
  const std::uint64_t id = entry.id;
  transfer->Accept(entry.path, [this, id](const TransferProgress& progress) { OnProgress(id, progress); });
  setup_.status(texts::Downloading(ShownName(entry)));
  entries_.insert(entries_.begin(), std::move(entry));
  transfers_[id] = std::move(transfer);
  Refresh();
}

std::uint64_t Downloads::StartPageFile(const std::u16string& name, const std::string& path) {
  DownloadEntry entry;
  entry.id = nextId_++;
  entry.pageFile = true;
  entry.path = path;
  const std::string utf8 = Utf8FromName(name);
  const std::string::size_type dot = utf8.rfind('.');
  entry.name = dot == std::string::npos || dot == 0 ? DownloadName{utf8, ""}
                                                    : DownloadName{utf8.substr(0, dot), utf8.substr(dot)};
  const std::uint64_t id = entry.id;
  entries_.insert(entries_.begin(), std::move(entry));
  Refresh();
  return id;
}

void Downloads::FinishPageFile(std::uint64_t id, bool written) {
  DownloadEntry* entry = Find(id);
  if (!entry || !entry->pageFile || entry->state != DownloadState::Running) return;
  entry->state = written ? DownloadState::Finished : DownloadState::Failed;
  if (written && !entry->path.empty()) {
    std::error_code error;
    const auto size = std::filesystem::file_size(entry->path, error);
    entry->total = entry->received = error ? 0 : static_cast<std::int64_t>(size);
  }
  Refresh();
}

void Downloads::OnProgress(std::uint64_t id, const TransferProgress& progress) {
  DownloadEntry* entry = Find(id);
  if (!entry || entry->state != DownloadState::Running) return;
  entry->received = progress.received;
  entry->total = progress.total;
  switch (progress.state) {
    case TransferState::Running: break;
    case TransferState::Completed: Finish(*entry); break;
    case TransferState::Cancelled:
    case TransferState::Interrupted: Drop(*entry, EndStateOf(progress.state)); break;
  }
  Refresh();
}

void Downloads::Finish(DownloadEntry& entry) {
  const std::optional<std::string> done = CompletePartialFile(entry.path, setup_.folder, entry.name);
  if (!done) {
    Drop(entry, DownloadState::Failed);
    return;
  }
  entry.path = *done;
  entry.state = DownloadState::Finished;
  if (entry.total < 0) entry.total = entry.received;
  setup_.status(texts::DownloadFinished(ShownName(entry)));
}

void Downloads::Drop(DownloadEntry& entry, DownloadState state) {
  // The partial file was made for this download alone.
  std::remove(entry.path.c_str());
  entry.state = state;
  setup_.status(state == DownloadState::Cancelled ? texts::DownloadCancelled(ShownName(entry))
                                                  : texts::DownloadFailed(ShownName(entry)));
}

void Downloads::Cancel(std::uint64_t id) {
  const DownloadEntry* entry = Find(id);
  // The engine answers with the cancelled state, which removes the file.
  if (entry && entry->state == DownloadState::Running && !entry->pageFile) transfers_[id]->Cancel();
}

bool Downloads::Retry(std::uint64_t id) {
  DownloadEntry* entry = Find(id);
  if (!entry || entry->pageFile ||
      (entry->state != DownloadState::Cancelled && entry->state != DownloadState::Failed)) {
    return false;
  }
  if (setup_.restarting) setup_.restarting(entry->url);
  if (!transfers_[id]->Restart()) {
    setup_.status(std::u16string(texts::kRetryImpossible));
    return false;
  }
  // The new transfer arrives as a new entry at the top.
  transfers_.erase(id);
  entries_.erase(entries_.begin() + (entry - entries_.data()));
  Refresh();
  return true;
}

void Downloads::Open(std::uint64_t id) {
  const DownloadEntry* entry = Find(id);
  if (view_ && entry && entry->state == DownloadState::Finished && !entry->path.empty()) view_->OpenFile(entry->path);
}

void Downloads::ShowInFolder(std::uint64_t id) {
  const DownloadEntry* entry = Find(id);
  if (view_ && entry && entry->state == DownloadState::Finished && !entry->path.empty()) {
    view_->OpenFolderOf(entry->path);
  }
}

void Downloads::ClearDone() {
  std::erase_if(entries_, [this](const DownloadEntry& entry) {
    if (entry.state == DownloadState::Running) return false;
    transfers_.erase(entry.id);
    return true;
  });
  if (entries_.empty()) panelOpen_ = false;
  Refresh();
}

void Downloads::TogglePanel() {
  panelOpen_ = !panelOpen_ && !entries_.empty();
  Refresh();
}

void Downloads::Refresh() {
  if (!view_) return;
  const Rect content = setup_.contentRect();
  if (entries_.empty()) {
    view_->HideIndicator();
  } else {
    view_->ShowIndicator(PlaceDownloadIndicator(content));
  }
  if (panelOpen_ && !entries_.empty()) {
    view_->ShowPanel(LayoutDownloadPanel(content, entries_).panel);
  } else {
    view_->HidePanel();
  }
}

std::u16string ByteSizeText(std::int64_t bytes) {
  if (bytes < 1024) return DecimalText(std::max<std::int64_t>(bytes, 0)) + u" B";
  static constexpr const char16_t* kUnits[] = {u" KB", u" MB", u" GB", u" TB"};
  std::size_t unit = 0;
  // Tenths of the unit, rounded.
  std::int64_t scale = 1024;
  while (unit + 1 < std::size(kUnits) && bytes >= scale * 1024) {
    scale *= 1024;
    ++unit;
  }
  const std::int64_t tenths = (bytes * 10 + scale / 2) / scale;
  return DecimalText(tenths / 10) + u"," + DecimalText(tenths % 10) + kUnits[unit];
}

std::u16string DownloadDetailText(const DownloadEntry& entry) {
  if (entry.pageFile && entry.path.empty()) {
    return std::u16string(entry.state == DownloadState::Running    ? texts::kPrinting
                          : entry.state == DownloadState::Finished ? texts::kPrinted
                                                                   : texts::kNotPrinted);
  }
  if (entry.pageFile && entry.state == DownloadState::Running) return std::u16string(texts::kWritingPageFile);
  switch (entry.state) {
    case DownloadState::Running:
      if (entry.total <= 0) return ByteSizeText(entry.received);
      return texts::DownloadProgress(ByteSizeText(entry.received), ByteSizeText(entry.total),
                                     entry.received * 100 / entry.total);
    case DownloadState::Finished: return texts::DownloadDone(ByteSizeText(entry.total));
    case DownloadState::Cancelled: return std::u16string(texts::kDownloadCancelledState);
    case DownloadState::Failed: return std::u16string(texts::kDownloadFailedState);
  }
  return {};
}

int RunningPercent(const std::vector<DownloadEntry>& entries) {
  std::int64_t received = 0, total = 0;
  for (const DownloadEntry& entry : entries) {
    if (entry.state != DownloadState::Running || entry.total <= 0) continue;
    received += std::min(entry.received, entry.total);
    total += entry.total;
  }
  return total == 0 ? -1 : static_cast<int>(received * 100 / total);
}

std::u16string DownloadIndicatorText(const std::vector<DownloadEntry>& entries) {
  const auto running = std::count_if(entries.begin(), entries.end(),
                                     [](const DownloadEntry& e) { return e.state == DownloadState::Running; });
  if (running == 0) return texts::DownloadCount(entries.size());
  return texts::DownloadingFiles(static_cast<std::size_t>(running), RunningPercent(entries));
}

Rect PlaceDownloadIndicator(const Rect& content) {
  const int right = content.right - 10, bottom = content.bottom - 10;
  return {std::max(content.left, right - kDownloadIndicatorWidth), std::max(content.top, bottom - kDownloadIndicatorHeight),
          right, bottom};
}

namespace {

void PaintBar(Canvas& canvas, const ThemePalette& p, RectF track, int percent) {
  canvas.FillRoundedRect(track, 2, p.controlFill);
  if (percent <= 0) return;
  track.right = track.left + (track.right - track.left) * static_cast<float>(std::min(percent, 100)) / 100.0f;
  canvas.FillRoundedRect(track, 2, p.accent);
}

void PaintFrame(Canvas& canvas, const ThemePalette& p, float w, float h) {
  canvas.FillRect({0, 0, w, h}, p.panelBackground);
  canvas.FillRoundedRect({0.5f, 0.5f, w - 0.5f, h - 0.5f}, 9, p.raisedFill);
  canvas.OutlineRoundedRect({0.5f, 0.5f, w - 0.5f, h - 0.5f}, 9, p.border, 1.0f);
}

int ButtonWidth(DownloadAction action) {
  switch (action) {
    case DownloadAction::Open: return 58;
    case DownloadAction::ShowInFolder: return 120;
    case DownloadAction::Cancel: return 76;
    case DownloadAction::Retry: return 108;
    case DownloadAction::Clear: return 66;
    case DownloadAction::Close: return 28;
    case DownloadAction::None: break;
  }
  return 0;
}

std::vector<DownloadAction> RowActions(const DownloadEntry& entry) {
  // What the browser writes itself cannot be stopped or fetched again; a
  // print leaves no file to open.
  if (entry.pageFile && (entry.state != DownloadState::Finished || entry.path.empty())) return {};
  switch (entry.state) {
    case DownloadState::Running: return {DownloadAction::Cancel};
    case DownloadState::Finished: return {DownloadAction::Open, DownloadAction::ShowInFolder};
    case DownloadState::Cancelled:
    case DownloadState::Failed: return {DownloadAction::Retry};
  }
  return {};
}

constexpr int kPad = 14;
constexpr int kButtonHeight = 26;
constexpr int kButtonGap = 6;

// Right-aligned buttons ending at `right`, vertically centred on `middle`.
void AddButtons(std::vector<DownloadButton>& buttons, const std::vector<DownloadAction>& actions, int right,
                int middle, std::uint64_t id) {
  for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
    const int width = ButtonWidth(*it);
    buttons.push_back({{right - width, middle - kButtonHeight / 2, right, middle + kButtonHeight / 2}, *it, id});
    right -= width + kButtonGap;
  }
}

}  // namespace

void PaintDownloadIndicator(Canvas& canvas, const ThemePalette& p, int width, int height,
                            const std::vector<DownloadEntry>& entries) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  PaintFrame(canvas, p, w, h);
  const bool running = std::any_of(entries.begin(), entries.end(),
                                   [](const DownloadEntry& e) { return e.state == DownloadState::Running; });
  canvas.DrawText(DownloadIndicatorText(entries), bodyBoldCenteredFormat, {8, 0, w - 8, running ? h - 8 : h},
                  running ? p.accent : p.text);
  if (running) PaintBar(canvas, p, {12, h - 10, w - 12, h - 6}, std::max(RunningPercent(entries), 0));
}

DownloadPanelLayout LayoutDownloadPanel(const Rect& content, const std::vector<DownloadEntry>& entries) {
  DownloadPanelLayout layout;
  const Rect indicator = PlaceDownloadIndicator(content);
  const int bottom = indicator.top - 8;
  const int room = bottom - (content.top + 10) - kDownloadHeaderHeight - 8;
  layout.rows = std::min(entries.size(), static_cast<std::size_t>(std::max(room, 0) / kDownloadRowHeight));
  const int height = kDownloadHeaderHeight + static_cast<int>(layout.rows) * kDownloadRowHeight + 8;
  const int right = content.right - 10;
  layout.panel = {std::max(content.left, right - kDownloadPanelWidth), bottom - height, right, bottom};
  const int width = layout.panel.Width();
  AddButtons(layout.buttons, {DownloadAction::Clear, DownloadAction::Close}, width - 10, kDownloadHeaderHeight / 2, 0);
  for (std::size_t i = 0; i < layout.rows; ++i) {
    const int top = kDownloadHeaderHeight + static_cast<int>(i) * kDownloadRowHeight;
    AddButtons(layout.buttons, RowActions(entries[i]), width - kPad, top + 21, entries[i].id);
  }
  return layout;
}

std::u16string DownloadActionText(DownloadAction action) {
  switch (action) {
    case DownloadAction::Open: return std::u16string(texts::kOpenDownload);
    case DownloadAction::ShowInFolder: return std::u16string(texts::kShowInFolder);
    case DownloadAction::Cancel: return std::u16string(texts::kCancelDownload);
    case DownloadAction::Retry: return std::u16string(texts::kRetryDownload);
    case DownloadAction::Clear: return std::u16string(texts::kClearDownload);
    case DownloadAction::Close: return std::u16string(texts::kCloseList);
    case DownloadAction::None: break;
  }
  return {};
}

const DownloadButton* DownloadButtonAt(const DownloadPanelLayout& layout, int x, int y) {
  for (const DownloadButton& button : layout.buttons) {
    if (button.rect.Contains(x, y)) return &button;
  }
  return nullptr;
}

void PaintDownloadPanel(Canvas& canvas, const ThemePalette& p, const DownloadPanelLayout& layout,
                        const std::vector<DownloadEntry>& entries, const DownloadButton* hovered) {
  const float w = static_cast<float>(layout.panel.Width()), h = static_cast<float>(layout.panel.Height());
  PaintFrame(canvas, p, w, h);
  canvas.DrawText(texts::kDownloadsTitle, popupTitleFormat, {kPad, 0, w - 120, kDownloadHeaderHeight}, p.text);
  for (std::size_t i = 0; i < layout.rows && i < entries.size(); ++i) {
    const DownloadEntry& entry = entries[i];
    const float top = static_cast<float>(kDownloadHeaderHeight) + static_cast<float>(i * kDownloadRowHeight);
    canvas.DrawLine({kPad, top}, {w - kPad, top}, p.border, 1.0f);
    float textRight = w - kPad;
    for (const DownloadButton& button : layout.buttons) {
      if (button.id == entry.id) textRight = std::min(textRight, static_cast<float>(button.rect.left) - 8);
    }
    const TextFormat nameFormat{13.0f, 600, TextAlign::Leading, true};
    canvas.DrawText(ShownName(entry), nameFormat, {kPad, top + 8, textRight, top + 28}, p.text);
    canvas.DrawText(DownloadDetailText(entry), smallFormat, {kPad, top + 30, textRight, top + 46},
                    entry.state == DownloadState::Failed ? p.danger : p.mutedText);
    if (entry.state == DownloadState::Running) {
      const int percent = entry.total > 0 ? static_cast<int>(entry.received * 100 / entry.total) : 0;
      PaintBar(canvas, p, {kPad, top + 52, w - kPad, top + 56}, percent);
    }
  }
  for (const DownloadButton& button : layout.buttons) {
    const RectF r = ToRectF(button.rect);
    canvas.FillRoundedRect(r, 6, &button == hovered ? p.hoverFill : p.controlFill);
    canvas.DrawText(DownloadActionText(button.action), smallCenteredFormat, r,
                    button.action == DownloadAction::Cancel ? p.danger : p.text);
  }
}

HitRegions DownloadIndicatorTips(int width, int height, const std::vector<DownloadEntry>& entries) {
  return {{{0, 0, static_cast<float>(width), static_cast<float>(height)},
           HitKind::None,
           0,
           DownloadIndicatorText(entries) + u"\n" + std::u16string(texts::kTipDownloadIndicator)}};
}

namespace {

std::u16string_view ButtonTip(DownloadAction action) {
  switch (action) {
    case DownloadAction::Open: return texts::kTipOpenDownload;
    case DownloadAction::ShowInFolder: return texts::kTipShowInFolder;
    case DownloadAction::Cancel: return texts::kTipCancelDownload;
    case DownloadAction::Retry: return texts::kTipRetryDownload;
    case DownloadAction::Clear: return texts::kTipClearDownloads;
    case DownloadAction::Close: return texts::kTipCloseList;
    case DownloadAction::None: break;
  }
  return {};
}

}  // namespace

HitRegions DownloadPanelTips(const DownloadPanelLayout& layout, const std::vector<DownloadEntry>& entries) {
  HitRegions tips;
  for (const DownloadButton& button : layout.buttons) {
    tips.push_back({ToRectF(button.rect), HitKind::None, button.id, std::u16string(ButtonTip(button.action))});
  }
  const float w = static_cast<float>(layout.panel.Width());
  for (std::size_t i = 0; i < layout.rows && i < entries.size(); ++i) {
    const DownloadEntry& entry = entries[i];
    const float top = static_cast<float>(kDownloadHeaderHeight) + static_cast<float>(i * kDownloadRowHeight);
    // Where the file is; a page sent to a printer has no file, only its page.
    const std::u16string where = entry.path.empty() ? entry.url : Utf8ToUtf16(entry.path, UtfRule::Lenient);
    tips.push_back({{kPad, top, w - kPad, top + kDownloadRowHeight},
                    HitKind::None,
                    entry.id,
                    where.empty() ? ShownName(entry) : ShownName(entry) + u"\n" + where});
  }
  return tips;
}

void RunDownloadButton(Downloads& downloads, const DownloadButton& button) {
  switch (button.action) {
    case DownloadAction::Open: downloads.Open(button.id); break;
    case DownloadAction::ShowInFolder: downloads.ShowInFolder(button.id); break;
    case DownloadAction::Cancel: downloads.Cancel(button.id); break;
    case DownloadAction::Retry: downloads.Retry(button.id); break;
    case DownloadAction::Clear: downloads.ClearDone(); break;
    case DownloadAction::Close: downloads.TogglePanel(); break;
    case DownloadAction::None: break;
  }
}

}  // namespace zelm
