#include "app/page_tools.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/app_texts.h"
#include "app/download_files.h"
#include "app/page_files.h"
#include "app/page_progress.h"
#include "base/utf.h"

namespace zelm {

PageTools::PageTools(PageToolsSetup setup)
    : setup_(std::move(setup)),
      find_([this](TabId tab, std::u16string_view text, bool backward,
                   FindCompletion done) { return setup_.host.FindInTab(tab, text, backward, std::move(done)); },
            [this] { Refresh(); }),
      zoom_(!setup_.isPrivate, [this](TabId tab, double factor) { setup_.host.SetTabZoom(tab, factor); }) {}

std::optional<TabId> PageTools::ShownTab() const {
  const Space* space = setup_.state.ActiveSpace();
  return space ? space->activeTabId : std::nullopt;
}

bool PageTools::HasPage(TabId tab) const { return setup_.host.HasPage(tab); }

bool PageTools::Run(ShellCommand command, TabId tab) {
  switch (command) {
    case ShellCommand::OpenFind:
      find_.Open(tab);
      ShowFind(true);
      return true;
    case ShellCommand::FindNext:
    case ShellCommand::FindPrevious: {
      const bool opening = !find_.IsOpen(tab);
      find_.Step(tab, command == ShellCommand::FindPrevious);
      if (opening) ShowFind(true);
      return true;
    }
    case ShellCommand::ZoomIn: ChangeZoom(tab, 1); return true;
    case ShellCommand::ZoomOut: ChangeZoom(tab, -1); return true;
    case ShellCommand::ZoomReset: ChangeZoom(tab, 0); return true;
    case ShellCommand::PrintToPdf: PrintPage(tab); return true;
    case ShellCommand::SavePage: SavePage(tab); return true;
    case ShellCommand::ViewSource: return OpenViewSource(tab);
    case ShellCommand::StopLoading: return setup_.host.StopLoading(tab);
    default: return false;
  }
}

void PageTools::OnFindTextEdited(const std::u16string& text) {
  if (const auto tab = ShownTab()) find_.OnTextEdited(*tab, text);
}

void PageTools::OnFindStep(bool backward) {
  if (const auto tab = ShownTab()) find_.Step(*tab, backward);
}

void PageTools::OnFindClose() {
  const auto tab = ShownTab();
  if (!tab) return;
  find_.Close(*tab);
  // The keyboard goes back to where the user was reading.
  setup_.host.FocusTab(*tab);
}

void PageTools::OnZoomWheel(int direction) {
  if (const auto tab = ShownTab()) ChangeZoom(*tab, direction > 0 ? 1 : -1);
}

void PageTools::OnSourceChanged(TabId tab, const std::u16string& url) {
  zoom_.OnSourceChanged(tab, url);
  find_.OnPageChanged(tab);
}

void PageTools::ShowFind(bool focus) {
  const auto tab = ShownTab();
  if (hidden_) return;
  if (!view_ || !tab || !find_.IsOpen(*tab)) return;
  view_->ShowFindBar(PlaceFindBar(setup_.contentRect()), find_.StateOf(*tab), focus);
  findShown_ = true;
}

void PageTools::SetHidden(bool hidden) {
  hidden_ = hidden;
  Refresh();
}

void PageTools::Refresh() {
  if (!view_) return;
  const auto tab = hidden_ ? std::nullopt : ShownTab();
  const Rect content = setup_.contentRect();
  if (tab && find_.IsOpen(*tab)) {
    ShowFind(false);
  } else if (findShown_) {
    view_->HideFindBar();
    findShown_ = false;
  }
  if (tab && setup_.host.IsLoading(*tab)) {
    view_->ShowProgressLine(PlaceProgressLine(content), setup_.host.LoadPercent(*tab));
  } else {
    view_->HideProgressLine();
  }
}

void PageTools::ChangeZoom(TabId tab, int direction) {
  const Tab* shown = setup_.state.FindTab(tab);
  if (!shown) return;
  const int level = zoom_.Change(tab, shown->url, direction);
  if (view_) view_->FlashZoomIndicator(PlaceZoomIndicator(setup_.contentRect(), find_.IsOpen(tab)), level);
}

std::string PageTools::StartFolder() const {
  std::string kept = setup_.saveFolder ? Utf16ToUtf8(setup_.saveFolder(), UtfRule::Lenient) : std::string();
  std::error_code error;
  if (!kept.empty() && std::filesystem::is_directory(kept, error)) return kept;
  // Made if missing, as a download would make it: a dialog cannot start in
  // a folder that is not there.
  std::filesystem::create_directories(setup_.downloadFolder, error);
  return setup_.downloadFolder;
}

void PageTools::Remember(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  if (!folder.empty() && setup_.rememberSaveFolder) setup_.rememberSaveFolder(Utf8ToUtf16(folder, UtfRule::Lenient));
}

namespace {

std::u16string FileNameOf(const std::string& path) {
  return Utf8ToUtf16(std::filesystem::path(path).filename().string(), UtfRule::Lenient);
}

std::string Joined(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : (std::filesystem::path(folder) / name).string();
}

}  // namespace

void PageTools::OnPagePrintRequested(TabId tab) {
  // A page behind another tab, or asking while a dialog is open, is not
  // heard: the dialog would stand over a page the user does not see.
  if (asking_ || hidden_ || ShownTab() != tab || !HasPage(tab)) return;
  if (setup_.clock() < pagePrints_[tab].quietUntil) return;
  const bool printed = PrintPage(tab);
  PagePrintBackoff& backoff = pagePrints_[tab];
  if (printed) {
    backoff = {};
    return;
  }
  // 2 s after the first cancel, doubling up to 32 s, counted from when the
  // dialog closed.
  constexpr SteadyNanos kFirstQuiet = 2'000'000'000, kLongestQuiet = 32'000'000'000;
  backoff.cancels = std::min(backoff.cancels + 1, 5);
  backoff.quietUntil = setup_.clock() + std::min(kFirstQuiet << (backoff.cancels - 1), kLongestQuiet);
}

bool PageTools::PrintPage(TabId tab) {
  const Tab* shown = setup_.state.FindTab(tab);
  if (asking_) return false;
  if (!shown || !HasPage(tab) || !setup_.dialogs) {
    setup_.status(std::u16string(texts::kNothingToSave));
    return false;
  }
  const std::string stem = PageFileStem(shown->title, shown->url);
  asking_ = true;
  std::optional<PrintJob> job = setup_.dialogs->AskPrint(Joined(StartFolder(), stem + ".pdf"), shown->title);
  asking_ = false;
  if (!job || !HasPage(tab)) return false;  // cancelled, or the page went meanwhile
  if (!job->pdfPath.empty()) {
    Remember(job->pdfPath);
    const PrintJob chosen = *job;
    WriteReplacing(job->pdfPath, true, [this, tab, chosen](const std::string& partial, FileCompletion done) {
      PrintJob toPartial = chosen;
      toPartial.pdfPath = partial;
      return setup_.host.PrintTab(tab, toPartial, std::move(done));
    });
    return true;
  }
  // On paper: listed while it goes to the printer, with nothing to open.
  const std::uint64_t id = setup_.downloads
                               ? setup_.downloads->StartPageFile(
                                     Utf8ToUtf16(stem, UtfRule::Lenient) + std::u16string(texts::kPrintJobSuffix), "")
                               : 0;
  const bool started = setup_.host.PrintTab(tab, *job, [this, id](bool sent) {
    if (setup_.downloads) setup_.downloads->FinishPageFile(id, sent);
  });
  if (!started && setup_.downloads) setup_.downloads->FinishPageFile(id, false);
  return true;
}

void PageTools::SavePage(TabId tab) {
  const Tab* shown = setup_.state.FindTab(tab);
  if (asking_) return;
  if (!shown || !HasPage(tab) || !setup_.dialogs) {
    setup_.status(std::u16string(texts::kNothingToSave));
    return;
  }
  const std::string stem = PageFileStem(shown->title, shown->url);
  asking_ = true;
  const std::optional<SavePageAnswer> answer =
      setup_.dialogs->AskSavePage(Joined(StartFolder(), stem + ".html"), SavePageFormat::Complete);
  asking_ = false;
  if (!answer || answer->path.empty() || !HasPage(tab)) return;
  Remember(answer->path);
  const SavePageFormat format = answer->format;
  const auto save = [this, tab, format](const std::string& path, FileCompletion done) {
    return setup_.host.SaveTabPage(tab, path, format, std::move(done));
  };
  if (format != SavePageFormat::Complete) {
    WriteReplacing(answer->path, false, save);
    return;
  }
  // A complete page names its resource folder after its own file, so it is
  // written in place: the user confirmed replacing what had that name.
  const std::string path = answer->path;
  const std::u16string shownPath = Utf8ToUtf16(path, UtfRule::Lenient);
  const std::uint64_t id = setup_.downloads ? setup_.downloads->StartPageFile(FileNameOf(path), path) : 0;
  setup_.status(texts::SavingPage(shownPath));
  const bool started = save(path, [this, id, shownPath](bool written) {
    if (setup_.downloads) setup_.downloads->FinishPageFile(id, written);
    setup_.status(written ? texts::PageSaved(shownPath) : std::u16string(texts::kPageNotSaved));
  });
  if (!started && setup_.downloads) setup_.downloads->FinishPageFile(id, false);
}

void PageTools::WriteReplacing(const std::string& path, bool pdf,
                               const std::function<bool(const std::string&, FileCompletion)>& write) {
  const std::filesystem::path target(path);
  const std::string folder = target.parent_path().string();
  const std::u16string shownPath = Utf8ToUtf16(path, UtfRule::Lenient);
  const std::optional<std::string> partial = ReservePartialFile(
      folder, {target.stem().string().empty() ? Utf16ToUtf8(texts::kPageFileFallbackStem, UtfRule::Lenient)
                                              : target.stem().string(),
               target.extension().string()});
  if (!partial) {
    setup_.status(texts::DownloadFolderUnusable(Utf8ToUtf16(folder, UtfRule::Lenient)));
    return;
  }
  const std::uint64_t id = setup_.downloads ? setup_.downloads->StartPageFile(FileNameOf(path), path) : 0;
  setup_.status(pdf ? texts::SavingPdf(shownPath) : texts::SavingPage(shownPath));
  FileCompletion done = [this, id, path, partial = *partial, shownPath, pdf](bool written) {
    // The partial file was made for this write alone; it becomes the file
    // asked for only once complete.
    const bool kept = written && std::rename(partial.c_str(), path.c_str()) == 0;
    if (!kept) std::remove(partial.c_str());
    if (setup_.downloads) setup_.downloads->FinishPageFile(id, kept);
    if (kept) {
      setup_.status(pdf ? texts::PdfSaved(shownPath) : texts::PageSaved(shownPath));
    } else {
      setup_.status(std::u16string(pdf ? texts::kPdfNotSaved : texts::kPageNotSaved));
    }
  };
  if (!write(*partial, std::move(done))) {
    std::remove(partial->c_str());
    if (setup_.downloads) setup_.downloads->FinishPageFile(id, false);
  }
}

bool PageTools::OpenViewSource(TabId tab) {
  const Tab* shown = setup_.state.FindTab(tab);
  Space* space = setup_.state.ActiveSpace();
  const std::optional<std::u16string> url = shown ? ViewSourceUrl(shown->url) : std::nullopt;
  if (!url || !space) return false;
  const TabId added = setup_.state.AddTab(space->id, *url, *url, false);
  setup_.host.ApplyLifecycle(setup_.state.ActivateTab(added, setup_.clock()));
  setup_.host.FocusTab(added);
  if (setup_.structureChanged) setup_.structureChanged();
  Refresh();
  return true;
}

}  // namespace zelm
