// Building the model, finding and editing tabs, and the folder toggles.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "model/browser_state.h"
#include "model_test_support.h"

namespace zelm {
namespace {

using modeltest::kNoSuchId;
using modeltest::kSecond;
using modeltest::Snapshot;
using modeltest::TwoSpaces;

constexpr SteadyNanos t0 = 1000 * kSecond;

// ---- building the model ----

TEST(ModelBuilding, OneCounterServesAllKindsAndFailedAddsConsumeNothing) {
  BrowserState m;
  EXPECT_EQ(m.nextId, 1u);
  EXPECT_EQ(m.activeSpaceId, 0u);

  const auto space = m.AddSpace(u"S");
  EXPECT_EQ(space, 1u);
  EXPECT_EQ(m.AddFolder(kNoSuchId, u"F"), 0u);
  EXPECT_EQ(m.AddTab(kNoSuchId, u"T", u"u", false), 0u);
  const auto folder = m.AddFolder(space, u"F");
  EXPECT_EQ(folder, 2u);
  // A folder's id is not a space id: adding into it must fail and consume nothing.
  EXPECT_EQ(m.AddTab(folder, u"T", u"u", false), 0u);
  EXPECT_EQ(m.AddFolder(folder, u"F2"), 0u);
  const auto tab = m.AddTab(space, u"T", u"u", false);
  EXPECT_EQ(tab, 3u);
  EXPECT_EQ(m.AddTab(tab, u"T", u"u", false), 0u);
  EXPECT_EQ(m.AddSpace(u"S2"), 4u);
  EXPECT_EQ(m.nextId, 5u);
}

TEST(ModelBuilding, FirstSpaceBecomesActiveLaterOnesDoNot) {
  BrowserState m;
  const auto first = m.AddSpace(u"One");
  EXPECT_EQ(m.activeSpaceId, first);
  m.AddSpace(u"Two");
  m.AddSpace(u"Three");
  EXPECT_EQ(m.activeSpaceId, first);
  ASSERT_EQ(m.spaces.size(), 3u);
  EXPECT_EQ(m.spaces[1].name, u"Two");
  for (const Space& s : m.spaces) {
    EXPECT_FALSE(s.activeTabId.has_value());
    EXPECT_FALSE(s.split.has_value());
    EXPECT_TRUE(s.tabs.empty());
    EXPECT_TRUE(s.folders.empty());
  }
}

TEST(ModelBuilding, NewFolderIsClosedAndNotPinnedOpen) {
  BrowserState m;
  const auto s = m.AddSpace(u"S");
  const auto f = m.AddFolder(s, u"Reading");
  ASSERT_EQ(m.spaces[0].folders.size(), 1u);
  const Folder& folder = m.spaces[0].folders[0];
  EXPECT_EQ(folder.id, f);
  EXPECT_EQ(folder.name, u"Reading");
  EXPECT_FALSE(folder.expanded);
  EXPECT_FALSE(folder.expandedPinned);
}

TEST(ModelBuilding, NewTabsGoToTheEndUnloadedHiddenAndPinnedOnesNeverGetAFolder) {
  struct Row {
    const char* name;
    bool pinned;
    std::optional<std::uint64_t> folderArg;
    std::optional<std::uint64_t> expectedFolder;
  };
  BrowserState m;
  const auto s = m.AddSpace(u"S");
  const auto f = m.AddFolder(s, u"F");
  const Row rows[] = {
      {"loose", false, std::nullopt, std::nullopt},
      {"in folder", false, f, f},
      {"pinned with folder loses it", true, f, std::nullopt},
      {"pinned without folder", true, std::nullopt, std::nullopt},
      // The folder id is taken as given, even one no folder has.
      {"unknown folder kept", false, 777u, 777u},
  };
  std::vector<TabId> added;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TabId id = m.AddTab(s, u"title", u"https://u.example/", row.pinned, row.folderArg);
    ASSERT_NE(id, 0u);
    added.push_back(id);
    const Tab& t = m.spaces[0].tabs.back();
    EXPECT_EQ(t.id, id);
    EXPECT_EQ(t.title, u"title");
    EXPECT_EQ(t.url, u"https://u.example/");
    EXPECT_EQ(t.pinned, row.pinned);
    EXPECT_EQ(t.folderId, row.expectedFolder);
    EXPECT_EQ(t.state, TabState::Unloaded);
    EXPECT_FALSE(t.visible);
    EXPECT_EQ(t.lastActive, 0);
  }
  // Pinned or not, every tab is appended in call order.
  std::vector<TabId> order;
  for (const Tab& t : m.spaces[0].tabs) order.push_back(t.id);
  EXPECT_EQ(order, added);
}

// ---- finding and editing tabs ----

TEST(ModelFindTab, SearchesEverySpaceAndOnlyTabs) {
  TwoSpaces f;
  ASSERT_NE(f.m.FindTab(f.x), nullptr);
  EXPECT_EQ(f.m.FindTab(f.x)->title, u"X");
  EXPECT_EQ(f.m.FindTab(f.c)->title, u"C");
  EXPECT_EQ(f.m.FindTab(kNoSuchId), nullptr);
  EXPECT_EQ(f.m.FindTab(0), nullptr);
  EXPECT_EQ(f.m.FindTab(f.s2), nullptr);
  EXPECT_EQ(f.m.FindTab(f.folder), nullptr);
}

TEST(ModelFindTab, FirstMatchInSpaceOrderWinsForLookupsAndEdits) {
  TwoSpaces f;
  // A stray copy of tab a in the second space: every by-id operation must act on
  // the one met first.
  Tab copy = f.T('a');
  copy.title = u"copy";
  f.Second().tabs.push_back(copy);

  EXPECT_EQ(f.m.FindTab(f.a)->title, u"A");
  f.m.SetTabTitleAndUrl(f.a, u"New", u"");
  f.m.TogglePinned(f.a);
  EXPECT_EQ(f.First().tabs[0].title, u"New");
  EXPECT_TRUE(f.First().tabs[0].pinned);
  EXPECT_EQ(f.Second().tabs.back().title, u"copy");
  EXPECT_FALSE(f.Second().tabs.back().pinned);
}

TEST(ModelSetTabTitleAndUrl, EmptyTextLeavesItsFieldAlone) {
  struct Row {
    const char* name;
    std::u16string title, url;
    std::u16string expectTitle, expectUrl;
  };
  const Row rows[] = {
      {"both", u"Docs", u"https://docs.example/", u"Docs", u"https://docs.example/"},
      {"title only", u"Docs", u"", u"Docs", u"https://x.example/"},
      {"url only", u"", u"https://docs.example/", u"X", u"https://docs.example/"},
      {"neither", u"", u"", u"X", u"https://x.example/"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TwoSpaces f;  // a tab of the inactive space is found as well
    f.m.SetTabTitleAndUrl(f.x, row.title, row.url);
    EXPECT_EQ(f.T('x').title, row.expectTitle);
    EXPECT_EQ(f.T('x').url, row.expectUrl);
  }
  TwoSpaces f;
  const std::string before = Snapshot(f.m);
  f.m.SetTabTitleAndUrl(kNoSuchId, u"t", u"u");
  EXPECT_EQ(Snapshot(f.m), before);
}

TEST(ModelTogglePinned, PinningLeavesTheFolderAndUnpinningDoesNotReturnToIt) {
  BrowserState m;
  const auto s = m.AddSpace(u"S");
  const auto folder = m.AddFolder(s, u"F");
  const TabId id = m.AddTab(s, u"T", u"u", false, folder);
  m.ActivateTab(id, t0);

  m.TogglePinned(id);
  const Tab& t = *m.FindTab(id);
  EXPECT_TRUE(t.pinned);
  EXPECT_FALSE(t.folderId.has_value());
  // Nothing is shown or hidden by pinning.
  EXPECT_TRUE(t.visible);
  EXPECT_EQ(t.state, TabState::Loaded);
  EXPECT_EQ(t.lastActive, t0);

  m.TogglePinned(id);
  EXPECT_FALSE(t.pinned);
  EXPECT_FALSE(t.folderId.has_value());

  const std::string before = Snapshot(m);
  m.TogglePinned(kNoSuchId);
  EXPECT_EQ(Snapshot(m), before);
}

// ---- folder toggles ----

TEST(ModelFolderToggles, ExpandedAndPinnedOpenTransitions) {
  struct Flags {
    bool expanded, pinned;
  };
  struct Row {
    Flags start, afterToggleExpanded, afterToggleExpandedPinned;
  };
  const Row rows[] = {
      {{false, false}, {true, false}, {false, true}},
      {{true, false}, {false, false}, {false, true}},
      // A pinned-open folder is closed and unpinned in one step.
      {{false, true}, {false, false}, {false, false}},
      {{true, true}, {false, false}, {false, false}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "start expanded=" << row.start.expanded
                                    << " pinned=" << row.start.pinned);
    TwoSpaces f;
    // The folder of the inactive space is found too.
    Folder& folder = f.Second().folders[0];
    folder.expanded = row.start.expanded;
    folder.expandedPinned = row.start.pinned;
    EXPECT_TRUE(f.m.ToggleFolderExpanded(f.otherFolder));
    EXPECT_EQ(folder.expanded, row.afterToggleExpanded.expanded);
    EXPECT_EQ(folder.expandedPinned, row.afterToggleExpanded.pinned);

    folder.expanded = row.start.expanded;
    folder.expandedPinned = row.start.pinned;
    EXPECT_TRUE(f.m.ToggleFolderExpandedPinned(f.otherFolder));
    EXPECT_EQ(folder.expanded, row.afterToggleExpandedPinned.expanded);
    EXPECT_EQ(folder.expandedPinned, row.afterToggleExpandedPinned.pinned);
  }
}

TEST(ModelFolderToggles, UnknownIdsAreReportedAndChangeNothing) {
  TwoSpaces f;
  f.First().folders[0].expanded = true;
  const std::string before = Snapshot(f.m);
  for (std::uint64_t id : {kNoSuchId, std::uint64_t{0}, std::uint64_t(f.a), f.s1}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(f.m.ToggleFolderExpanded(id));
    EXPECT_FALSE(f.m.ToggleFolderExpandedPinned(id));
  }
  EXPECT_EQ(Snapshot(f.m), before);
}

}  // namespace
}  // namespace zelm
