/*
 * Checks the starting content that CreateFirstRunContent puts into an empty BrowserState, first in
 * memory and then after it has been saved. The expected ids are literal numbers, so the order in
 * which spaces, folder and tabs are created is pinned as well as the result. The folder positions
 * in a saved session are read with the plain JSON reader, not the session loader, so an error that
 * writer and loader share cannot hide there. The loader is covered by formatting what it loaded
 * and comparing the texts.
 */
#include "model/first_run.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "model/json_reader.h"
#include "model/session_file.h"
#include "session_test_support.h"

namespace zelm {
namespace {

TEST(FirstRun, IdsStartAtZero) {
  const FirstRunIds ids;
  EXPECT_EQ(ids.personalSpaceId, 0u);
  EXPECT_EQ(ids.workSpaceId, 0u);
  EXPECT_EQ(ids.mediaSpaceId, 0u);
  EXPECT_EQ(ids.readingFolderId, 0u);
  EXPECT_EQ(ids.youTubeTabId, 0u);
  EXPECT_EQ(ids.exampleTabId, 0u);
  EXPECT_EQ(ids.docsTabId, 0u);
}

TEST(FirstRun, ContentInCreationOrder) {
  BrowserState m;
  const FirstRunIds ids = CreateFirstRunContent(m);

  ASSERT_EQ(m.spaces.size(), 3u);
  EXPECT_EQ(m.spaces[0].name, u"Personal");
  EXPECT_EQ(m.spaces[1].name, u"Work");
  EXPECT_EQ(m.spaces[2].name, u"Media");
  ASSERT_EQ(m.spaces[0].folders.size(), 1u);
  EXPECT_EQ(m.spaces[0].folders[0].name, u"Reading");
  EXPECT_TRUE(m.spaces[1].folders.empty());
  EXPECT_TRUE(m.spaces[2].folders.empty());
  // Spaces, folders and tabs draw from one counter: 1 to 3 for the spaces, 4 for the folder and 5
  // to 14 for the ten tabs leave 15 as the next id.
  EXPECT_EQ(m.nextId, 15u);

  EXPECT_EQ(ids.personalSpaceId, 1u);
  EXPECT_EQ(ids.workSpaceId, 2u);
  EXPECT_EQ(ids.mediaSpaceId, 3u);
  EXPECT_EQ(ids.readingFolderId, 4u);
  EXPECT_EQ(ids.youTubeTabId, 10u);
  EXPECT_EQ(ids.exampleTabId, 11u);
  EXPECT_EQ(ids.docsTabId, 12u);

  const struct {
    TabId id;
    std::size_t space;
    std::u16string title;
    bool pinned;
    bool inReading;
  } expected[] = {
      {5, 0, u"GitHub", true, false},        {6, 0, u"Wiki", true, false},
      {7, 0, u"Mail", true, false},          {8, 0, u"HN", false, true},
      {9, 0, u"Lobsters", false, true},      {10, 0, u"YouTube #1", false, false},
      {11, 0, u"Example.com", false, false}, {12, 1, u"Docs", false, false},
      {13, 1, u"MDN", false, false},         {14, 2, u"YouTube Home", false, false},
  };
  // Flattens the tabs space by space so they line up with `expected`. The pointers lead into `m`,
  // which must not gain or lose tabs while they are in use.
  std::vector<std::pair<std::size_t, const Tab*>> tabs;  // space position, tab
  for (std::size_t s = 0; s < m.spaces.size(); ++s)
    for (const Tab& t : m.spaces[s].tabs) tabs.emplace_back(s, &t);
  ASSERT_EQ(tabs.size(), std::size(expected));
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    const auto& e = expected[i];
    const Tab& t = *tabs[i].second;
    EXPECT_EQ(t.id, e.id) << i;
    EXPECT_EQ(tabs[i].first, e.space) << i;
    EXPECT_EQ(t.title, e.title) << i;
    EXPECT_EQ(t.pinned, e.pinned) << i;
    EXPECT_EQ(t.folderId.has_value(), e.inReading) << i;
    if (e.inReading) {
      EXPECT_EQ(*t.folderId, ids.readingFolderId) << i;
    }
    // A search from the back that starts at position 0 can only match there, so this tests the
    // prefix.
    EXPECT_EQ(t.url.rfind(u"https://", 0), 0u) << i;
    EXPECT_EQ(t.state, TabState::Unloaded) << i;
    EXPECT_FALSE(t.visible) << i;
  }

  const std::u16string& watch = m.FindTab(ids.youTubeTabId)->url;
  EXPECT_NE(watch.find(u"youtube.com/watch?v="), std::u16string::npos);
  EXPECT_EQ(m.FindTab(ids.exampleTabId)->url, u"https://example.com/");
  EXPECT_EQ(m.FindTab(ids.docsTabId)->url, m.FindTab(ids.exampleTabId)->url);
  EXPECT_EQ(m.FindTab(14)->url, u"https://www.youtube.com/");

  // Nothing is shown until the user activates a tab.
  EXPECT_EQ(m.activeSpaceId, ids.personalSpaceId);
  for (const Space& s : m.spaces) {
    EXPECT_FALSE(s.activeTabId);
    EXPECT_FALSE(s.split);
    for (const Folder& f : s.folders) EXPECT_FALSE(f.expanded || f.expandedPinned);
  }
}

// folderIndex of every saved tab, space by space, read back from the file.
std::vector<std::vector<std::int64_t>> SavedFolderIndexes(const BrowserState& m,
                                                          const AppSettings& s) {
  test::TempFolder dir;
  const std::string path = dir.File("session.json");
  EXPECT_TRUE(WriteSessionFile(path, m, s));
  JsonValue root;
  EXPECT_TRUE(ParseJsonDocument(sessiontest::ReadText(path), root));
  std::vector<std::vector<std::int64_t>> out;
  const JsonValue* spaces = root.Find("spaces");
  if (spaces == nullptr) return out;
  for (const JsonValue& space : spaces->items) {
    // Added before the tabs are read, so a space without saved tabs still yields an empty list.
    out.emplace_back();
    for (const JsonValue& tab : space.Find("tabs")->items) {
      out.back().push_back(tab.Find("folderIndex")->numberValue);
    }
  }
  return out;
}

TEST(FirstRun, SavedSessionKeepsTheStructure) {
  BrowserState m;
  CreateFirstRunContent(m);
  AppSettings s;
  using Indexes = std::vector<std::vector<std::int64_t>>;
  // An index is the folder's position within its space, not its id: Reading has id 4 but is saved
  // as 0, and -1 means no folder.
  EXPECT_EQ(SavedFolderIndexes(m, s), (Indexes{{-1, -1, -1, 0, 0, -1, -1}, {-1, -1}, {-1}}));

  s.persistTabsOutsideFolders = false;
  // Pinned tabs stay although they are in no folder. Only loose unpinned ones go, which empties
  // the second and third spaces but keeps the spaces themselves.
  EXPECT_EQ(SavedFolderIndexes(m, s), (Indexes{{-1, -1, -1, 0, 0}, {}, {}}));

  BrowserState loaded;
  AppSettings loadedSettings;
  // Uses default settings rather than `s`, which would drop the loose tabs from the text.
  ASSERT_TRUE(LoadSessionFromText(FormatSessionText(m, AppSettings{}), loaded, loadedSettings, 1));
  EXPECT_EQ(FormatSessionText(loaded, loadedSettings), FormatSessionText(m, AppSettings{}));
}

}  // namespace
}  // namespace zelm
