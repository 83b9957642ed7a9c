// The commands the command bar offers: which exist when, how typing finds
// them among the tabs, and that each shortcut shown is the one that runs it.
#include "app/command_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zelm {
namespace {

std::vector<std::u16string> NamesOf(const std::vector<BarCommand>& commands) {
  std::vector<std::u16string> names;
  for (const BarCommand& c : commands) names.push_back(c.name);
  return names;
}

std::vector<std::u16string> TitlesOf(const CommandBarList& list) {
  std::vector<std::u16string> titles;
  for (const CommandBarRow& row : list.rows) titles.push_back(row.title);
  return titles;
}

bool Offers(const std::vector<BarCommand>& commands, ShellCommand command) {
  return std::any_of(commands.begin(), commands.end(), [command](const BarCommand& c) { return c.command == command; });
}

class CommandSearchTest : public ::testing::Test {
 protected:
  CommandSearchTest() {
    space = state.AddSpace(u"Trabalho");
    first = state.AddTab(space, u"Projeto do tema escuro", u"https://wiki.example/", false);
    second = state.AddTab(space, u"Caixa de entrada", u"https://mail.example/", false);
    state.AddTab(space, u"Temas salvos", u"https://temas.example/", false);
    state.ActivateTab(first, 10);
    state.ActivateTab(second, 20);
  }

  std::vector<BarCommand> Commands(bool isPrivate = false) const {
    return AvailableCommands(state, settings, isPrivate);
  }
  CommandBarList Search(std::u16string_view query, bool isPrivate = false) const {
    return MergeCommandBarRows(SearchCommands(Commands(isPrivate), query), SearchTabs(state, query, second), query);
  }

  BrowserState state;
  AppSettings settings;
  std::uint64_t space = 0;
  TabId first = 0, second = 0;
};

TEST_F(CommandSearchTest, TypedWordsFindCommandsWhateverTheirCaseAndAccents) {
  struct Row {
    const char* name;
    std::u16string query;
    std::vector<std::u16string> firstRows;
    int selected;
  } rows[] = {
      {"the start of a word", u"privad", {u"Nova janela privada"}, 0},
      {"the start of the name", u"bloquear", {u"Bloquear cofre"}, 0},
      {"the whole name in capitals", u"BLOQUEAR COFRE", {u"Bloquear cofre"}, 0},
      {"no accent typed for one", u"anuncios", {u"Desativar bloqueio de an\u00FAncios"}, 0},
      {"an accent typed for none", u"m\u00F3do ultraleve", {u"Desativar modo ultraleve"}, 0},
      {"a command ahead of a tab that matches as well",
       u"escuro",
       {u"Mudar para o tema escuro", u"Projeto do tema escuro"},
       0},
      {"a tab that starts with it goes ahead, and Enter runs nothing",
       u"tema",
       {u"Temas salvos", u"Mudar para o tema escuro", u"Projeto do tema escuro"},
       -1},
      {"letters in order only: listed, not run", u"imprpag", {u"Imprimir p\u00E1gina"}, -1},
      {"inside a word only: listed, not run", u"ocaliz", {u"Localizar na p\u00E1gina"}, -1},
      {"two letters are not enough to run one", u"sa", {u"Salvar p\u00E1gina", u"Sair do Zelm Browser"}, -1},
      {"nothing matches", u"xyzzy", {}, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const CommandBarList list = Search(row.query);
    std::vector<std::u16string> titles = TitlesOf(list);
    titles.resize(std::min(titles.size(), row.firstRows.size()));
    EXPECT_EQ(titles, row.firstRows);
    if (row.firstRows.empty()) {
      EXPECT_TRUE(list.rows.empty());
    }
    EXPECT_EQ(list.selected, row.selected);
  }
}

TEST_F(CommandSearchTest, RowsCarryWhatTheyRunAndTheirShortcutAndStayWithinEight) {
  const CommandBarList list = Search(u"privada");
  ASSERT_FALSE(list.rows.empty());
  EXPECT_EQ(list.rows[0], (CommandBarRow{0, ShellCommand::OpenPrivateWindow, u"Nova janela privada", u"Ctrl+Shift+N"}));

  state.ActivateTab(first, 30);
  const CommandBarList tabs = MergeCommandBarRows({}, SearchTabs(state, u"caixa", first), u"caixa");
  ASSERT_EQ(tabs.rows.size(), 1u);
  EXPECT_EQ(tabs.rows[0],
            (CommandBarRow{second, ShellCommand::None, u"Caixa de entrada", u"Trabalho  \u00B7  mail.example"}));

  EXPECT_EQ(Search(u"ar").rows.size(), kMaxCommandBarRows) << "in most names";
  // One letter would list nearly every command: it lists the tabs.
  const CommandBarList oneLetter = Search(u"a");
  ASSERT_EQ(oneLetter.rows.size(), 2u);
  EXPECT_TRUE(std::none_of(oneLetter.rows.begin(), oneLetter.rows.end(),
                           [](const CommandBarRow& row) { return row.command != ShellCommand::None; }));
}

TEST_F(CommandSearchTest, WhatIsOfferedFollowsTheWindowAndTheModel) {
  const auto all = Commands();
  for (ShellCommand c : {ShellCommand::OpenPrivateWindow, ShellCommand::LockVault, ShellCommand::OpenVaultManager,
                         ShellCommand::ToggleAdblock, ShellCommand::ToggleUltraLight, ShellCommand::ToggleTheme,
                         ShellCommand::PrintToPdf, ShellCommand::SavePage, ShellCommand::OpenFind,
                         ShellCommand::ZoomReset, ShellCommand::SplitWithPreviousTab, ShellCommand::Quit}) {
    EXPECT_TRUE(Offers(all, c)) << static_cast<int>(c);
  }
  EXPECT_FALSE(Offers(all, ShellCommand::ReopenClosedTab)) << "nothing was closed";
  EXPECT_FALSE(Offers(all, ShellCommand::UndoSplit)) << "no split";
  EXPECT_FALSE(Offers(all, ShellCommand::TabBarLeft)) << "the bar is already at the left";
  EXPECT_TRUE(Offers(all, ShellCommand::TabBarBottom));

  const auto inPrivate = Commands(true);
  EXPECT_FALSE(Offers(inPrivate, ShellCommand::LockVault));
  EXPECT_FALSE(Offers(inPrivate, ShellCommand::OpenVaultManager));
  EXPECT_TRUE(Offers(inPrivate, ShellCommand::OpenPrivateWindow));

  state.JoinTabsAsSplit({first, second}, 40);
  EXPECT_TRUE(Offers(Commands(), ShellCommand::UndoSplit));
  EXPECT_FALSE(Offers(Commands(), ShellCommand::SplitWithPreviousTab));
  state.UndoSplit(41);
  while (state.ActiveSpace()->tabs.size() > 1) state.CloseTab(state.ActiveSpace()->tabs.back().id, 42);
  const auto alone = Commands();
  EXPECT_TRUE(Offers(alone, ShellCommand::ReopenClosedTab));
  EXPECT_FALSE(Offers(alone, ShellCommand::SplitWithPreviousTab)) << "no other tab to split with";
  state.CloseTab(state.ActiveSpace()->tabs.back().id, 43);
  for (ShellCommand c :
       {ShellCommand::PrintToPdf, ShellCommand::SavePage, ShellCommand::OpenFind, ShellCommand::ZoomReset}) {
    EXPECT_FALSE(Offers(Commands(), c)) << "no page shown: " << static_cast<int>(c);
  }
}

TEST_F(CommandSearchTest, SwitchesAreNamedForWhatTheyWouldDo) {
  const auto has = [this](std::u16string_view name) {
    const auto names = NamesOf(Commands());
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  EXPECT_TRUE(has(u"Desativar bloqueio de an\u00FAncios"));
  EXPECT_TRUE(has(u"Desativar modo ultraleve"));
  EXPECT_TRUE(has(u"Mudar para o tema escuro"));
  settings.adblockEnabled = false;
  settings.ultraLightMode = false;
  settings.theme = Theme::Dark;
  settings.tabBarPosition = TabBarPosition::Top;
  EXPECT_TRUE(has(u"Ativar bloqueio de an\u00FAncios"));
  EXPECT_TRUE(has(u"Ativar modo ultraleve"));
  EXPECT_TRUE(has(u"Mudar para o tema claro"));
  EXPECT_TRUE(has(u"Barra de abas \u00E0 esquerda"));
  EXPECT_FALSE(has(u"Barra de abas no topo"));
}

// The shortcut a row shows is a key that runs the same command, and a
// command that some key runs shows one.
TEST_F(CommandSearchTest, EveryCommandShowsAShortcutThatRunsIt) {
  state.CloseTab(state.AddTab(space, u"Fechada", u"https://closed.example/", false), 30);
  const auto hasKey = [](ShellCommand command) {
    for (int key = 0; key <= static_cast<int>(ShortcutKey::Q); ++key) {
      for (int mods = 0; mods < 8; ++mods) {
        const KeyModifiers m{(mods & 1) != 0, (mods & 2) != 0, (mods & 4) != 0};
        if (ShortcutCommand(static_cast<ShortcutKey>(key), m) == command) return true;
      }
    }
    return false;
  };
  const auto commands = Commands();
  ASSERT_TRUE(Offers(commands, ShellCommand::ReopenClosedTab));
  for (const BarCommand& c : commands) {
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    EXPECT_EQ(c.shortcut.has_value(), hasKey(c.command));
    if (c.shortcut) {
      EXPECT_EQ(ShortcutCommand(c.shortcut->key, c.shortcut->modifiers), c.command);
    }
  }
  EXPECT_EQ(ShortcutText({ShortcutKey::Q, {true, false, false}}), u"Ctrl+Q");
  EXPECT_EQ(ShortcutText({ShortcutKey::Digit0, {true, false, false}}), u"Ctrl+0");
  EXPECT_EQ(ShortcutText({ShortcutKey::T, {true, true, false}}), u"Ctrl+Shift+T");
}

}  // namespace
}  // namespace zelm
