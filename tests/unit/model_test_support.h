// Small builders and probes shared by the browsing-model tests. Tabs of the
// fixture are named by letters so that tables read as "ab" instead of id lists.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "model/browser_state.h"

namespace zelm {
// Lets gtest print action records in failure messages.
inline void PrintTo(const LifecycleActions& a, std::ostream* os) {
  auto list = [os](const char* name, const std::vector<TabId>& ids) {
    *os << name << "[";
    for (std::size_t i = 0; i < ids.size(); ++i) *os << (i ? "," : "") << ids[i];
    *os << "] ";
  };
  list("lightSleep", a.lightSleep);
  list("unload", a.unload);
  list("wake", a.wake);
}
}  // namespace zelm

namespace zelm::modeltest {

inline constexpr SteadyNanos kSecond = 1'000'000'000;
inline constexpr TabId kNoSuchId = 9999;

// A model with two spaces. The first (active) holds a folder and four loose
// tabs a, b, c, d in that order; the second holds a folder and one tab x.
// Nothing is shown.
struct TwoSpaces {
  BrowserState m;
  std::uint64_t s1 = 0, s2 = 0, folder = 0, otherFolder = 0;
  TabId a = 0, b = 0, c = 0, d = 0, x = 0;

  TwoSpaces() {
    s1 = m.AddSpace(u"Work");
    s2 = m.AddSpace(u"Home");
    folder = m.AddFolder(s1, u"Docs");
    otherFolder = m.AddFolder(s2, u"Music");
    a = m.AddTab(s1, u"A", u"https://a.example/", false);
    b = m.AddTab(s1, u"B", u"https://b.example/", false);
    c = m.AddTab(s1, u"C", u"https://c.example/", false);
    d = m.AddTab(s1, u"D", u"https://d.example/", false);
    x = m.AddTab(s2, u"X", u"https://x.example/", false);
  }

  Space& Active() { return *m.ActiveSpace(); }
  Space& First() { return *m.FindSpace(s1); }
  Space& Second() { return *m.FindSpace(s2); }
  Tab& T(TabId id) { return *m.FindTab(id); }
  Tab& T(char letter) { return *m.FindTab(Id(letter)); }

  TabId Id(char letter) const {
    switch (letter) {
      case 'a': return a;
      case 'b': return b;
      case 'c': return c;
      case 'd': return d;
      case 'x': return x;
      default: return kNoSuchId;
    }
  }
  std::vector<TabId> Ids(std::string_view letters) const {
    std::vector<TabId> out;
    for (char l : letters) out.push_back(Id(l));
    return out;
  }
  char Letter(TabId id) const {
    for (char l : std::string_view("abcdx"))
      if (Id(l) == id) return l;
    return '?';
  }
  std::string L(const std::vector<TabId>& ids) const {
    std::string out;
    for (TabId id : ids) out += Letter(id);
    return out;
  }

  // Letters of the visible tabs of every space, in space and tab order.
  std::string VisibleL() const {
    std::string out;
    for (const Space& s : m.spaces)
      for (const Tab& t : s.tabs)
        if (t.visible) out += Letter(t.id);
    return out;
  }
  std::string OrderL(const Space& s) const {
    std::string out;
    for (const Tab& t : s.tabs) out += Letter(t.id);
    return out;
  }
  std::string SplitL(const Space& s) const { return s.split ? L(s.split->tabIds) : ""; }
  // '-' when the space has no active tab.
  char ActiveL(const Space& s) const { return s.activeTabId ? Letter(*s.activeTabId) : '-'; }

  // Shows the given tabs as a split of the active space.
  void ShowSplit(std::string_view letters, SteadyNanos now,
                 SplitOrientation o = SplitOrientation::Horizontal) {
    Active().split = SplitView{Ids(letters), o};
    m.ShowTabs(Ids(letters), now);
  }
};

// Everything the model holds, as text, to show that an operation changed nothing.
inline std::string Snapshot(const BrowserState& m) {
  std::ostringstream os;
  os << "next=" << m.nextId << " active=" << m.activeSpaceId << "\n";
  for (const Space& s : m.spaces) {
    os << "space " << s.id << " active=" << (s.activeTabId ? *s.activeTabId : 0);
    if (s.split) {
      os << " split(" << static_cast<int>(s.split->orientation) << ")";
      for (TabId id : s.split->tabIds) os << " " << id;
    }
    os << "\n";
    for (const Folder& f : s.folders)
      os << " folder " << f.id << " " << f.expanded << f.expandedPinned << "\n";
    for (const Tab& t : s.tabs)
      os << " tab " << t.id << " pin=" << t.pinned << " folder=" << (t.folderId ? *t.folderId : 0)
         << " state=" << static_cast<int>(t.state) << " last=" << t.lastActive
         << " visible=" << t.visible << "\n";
  }
  return os.str();
}

// Every tab an operation asks to wake must have been shown by it at `now`.
inline void ExpectWokenTabsShown(BrowserState& m, const LifecycleActions& actions,
                                 SteadyNanos now) {
  for (TabId id : actions.wake) {
    const Tab* t = m.FindTab(id);
    ASSERT_NE(t, nullptr) << "woken id " << id;
    EXPECT_EQ(t->state, TabState::Loaded) << "woken id " << id;
    EXPECT_TRUE(t->visible) << "woken id " << id;
    EXPECT_EQ(t->lastActive, now) << "woken id " << id;
  }
}

}  // namespace zelm::modeltest
