// Sample browsing models for looking at and timing the chrome without
// running the browser: a small realistic window and a 100-tab space.
#pragma once

#include <string>

#include "model/browser_state.h"

namespace zelm::sample {

struct SampleWindow {
  BrowserState state;
  TabId shown = 0;       // the loose tab the space shows
  TabId hovered = 0;     // a tab to hover in renders
  TabId selectedA = 0, selectedB = 0;
  TabId splitA = 0, splitB = 0;
};

inline void SetState(BrowserState& s, TabId id, TabState state, bool visible = false) {
  Tab* tab = s.FindTab(id);
  tab->state = state;
  tab->visible = visible;
}

// Three spaces; the first has pinned tabs, an open, a pinned-open and a
// closed folder, and loose tabs in every load state.
inline SampleWindow MakeSampleWindow() {
  SampleWindow w;
  BrowserState& s = w.state;
  const auto work = s.AddSpace(u"Trabalho");
  s.AddSpace(u"Casa");
  s.AddSpace(u"Estudos");
  const auto projects = s.AddFolder(work, u"Projetos");
  const auto reading = s.AddFolder(work, u"Leitura");
  const auto archive = s.AddFolder(work, u"Arquivo");
  s.ToggleFolderExpanded(projects);
  s.ToggleFolderExpandedPinned(reading);
  const TabId mail = s.AddTab(work, u"Gmail", u"https://mail.google.com/", true);
  s.AddTab(work, u"Calendar", u"https://calendar.google.com/", true);
  const TabId github = s.AddTab(work, u"GitHub", u"https://github.com/", true);
  s.AddTab(work, u"Notion", u"https://www.notion.so/", true);
  s.AddTab(work, u"Zelm design notes", u"https://docs.example.com/zelm", false, projects);
  w.splitA = s.AddTab(work, u"Issue #42: crash on start", u"https://github.com/zelm/issues/42", false, projects);
  s.AddTab(work, u"The Rust Programming Language", u"https://doc.rust-lang.org/book/", false, reading);
  w.splitB = s.AddTab(work, u"QPainter Class | Qt GUI 6.4", u"https://doc.qt.io/qt-6/qpainter.html", false, reading);
  s.AddTab(work, u"Old plans", u"https://example.com/old", false, archive);
  w.shown = s.AddTab(work, u"Hacker News", u"https://news.ycombinator.com/", false);
  w.selectedA = s.AddTab(work, u"Lisboa \u2013 Wikip\u00E9dia, a enciclop\u00E9dia livre", u"https://pt.wikipedia.org/wiki/Lisboa", false);
  w.hovered = s.AddTab(work, u"YouTube Music", u"https://music.youtube.com/", false);
  w.selectedB = s.AddTab(work, u"An extraordinarily long page title that will never fit in a row", u"https://example.com/long", false);
  s.AddTab(work, u"Stack Overflow", u"https://stackoverflow.com/", false);
  SetState(s, mail, TabState::Loaded);
  SetState(s, github, TabState::LightSleep);
  SetState(s, w.selectedA, TabState::LightSleep);
  SetState(s, w.selectedB, TabState::Loaded);
  SetState(s, w.shown, TabState::Loaded, true);
  s.FindSpace(work)->activeTabId = w.shown;
  return w;
}

// One space of 100 tabs: 6 pinned, an open folder of 10, and 84 loose tabs
// in mixed load states, one of them shown.
inline BrowserState MakeHundredTabSpace() {
  BrowserState s;
  const auto space = s.AddSpace(u"Trabalho");
  s.AddSpace(u"Casa");
  const auto folder = s.AddFolder(space, u"Pesquisa");
  s.ToggleFolderExpanded(folder);
  for (int i = 0; i < 100; ++i) {
    std::u16string title = u"Page title number ";
    for (char c : std::to_string(i)) title.push_back(static_cast<char16_t>(c));
    const bool pinned = i < 6;
    const TabId id = s.AddTab(space, title, u"https://example.com/page", pinned,
                              i >= 6 && i < 16 ? std::optional<std::uint64_t>(folder) : std::nullopt);
    SetState(s, id, static_cast<TabState>(i % 3), i == 20);
    if (i == 20) s.FindSpace(space)->activeTabId = id;
  }
  return s;
}

}  // namespace zelm::sample
