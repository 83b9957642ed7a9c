#include "app/page_tools.h"

#include <cstdio>

#include "app/app_texts.h"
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
    case ShellCommand::PrintToPdf: WriteFile(tab, true); return true;
    case ShellCommand::SavePage: WriteFile(tab, false); return true;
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

void PageTools::WriteFile(TabId tab, bool pdf) {
  const Tab* shown = setup_.state.FindTab(tab);
  if (!shown || !HasPage(tab)) {
    setup_.status(std::u16string(texts::kNothingToSave));
    return;
  }
  const std::string stem = PageFileStem(shown->title, shown->url);
  const std::optional<std::string> path =
      ReserveDownloadFile(setup_.downloadFolder, stem, pdf ? ".pdf" : ".html", pdf ? "" : "_files");
  if (!path) {
    setup_.status(texts::DownloadFolderUnusable(Utf8ToUtf16(setup_.downloadFolder, UtfRule::Lenient)));
    return;
  }
  const std::u16string shownPath = Utf8ToUtf16(*path, UtfRule::Lenient);
  setup_.status(pdf ? texts::SavingPdf(shownPath) : texts::SavingPage(shownPath));
  FileCompletion done = [this, path = *path, shownPath, pdf](bool written) {
    if (written) {
      setup_.status(pdf ? texts::PdfSaved(shownPath) : texts::PageSaved(shownPath));
      return;
    }
    // Only the empty file made for it goes; nothing else had that name.
    std::remove(path.c_str());
    setup_.status(std::u16string(pdf ? texts::kPdfNotSaved : texts::kPageNotSaved));
  };
  const bool started = pdf ? setup_.host.PrintTabToPdf(tab, *path, std::move(done))
                           : setup_.host.SaveTabPage(tab, *path, std::move(done));
  if (!started) std::remove(path->c_str());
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
