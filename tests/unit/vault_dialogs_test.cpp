/*
 * Checks the wording, decisions and geometry of the master password and vault manager dialogs
 * without opening a window, then the list behind the manager. The text tests call plain functions
 * and constants. The list tests share a fixture with a real vault file in a temporary folder: a
 * VaultManagerList is built on the unlocked vault, Fill loads its rows, and copying or removing
 * then goes by row index. Removal also reaches the disk, which a second vault opened on the same
 * file confirms.
 */
#include "ui/vault_dialogs.h"

#include <gtest/gtest.h>

#include "app/vault_manager_list.h"
#include "ui/chrome_texts.h"
#include "vault_test_support.h"

namespace zelm {
namespace {

using vaulttest::kFastIterations;
using test::TempFolder;

TEST(VaultDialogTextTest, TitlesAndButtonsPerMode) {
  namespace mp = master_password_dialog;
  EXPECT_EQ(mp::Title(true), u"Criar Senha Mestra \u2014 Zelm Browser");
  EXPECT_EQ(mp::ConfirmLabel(true), u"Criar e Salvar");
  EXPECT_EQ(mp::Title(false), u"Senha Mestra \u2014 Zelm Browser");
  EXPECT_EQ(mp::ConfirmLabel(false), u"Confirmar");
  EXPECT_EQ(texts::kCancelMasterPassword, u"Cancelar");
  EXPECT_FALSE(mp::Confirms(u"")) << "an empty confirmation is a cancel";
  EXPECT_TRUE(mp::Confirms(u" "));
}

// An empty first field means cancel, whatever the second holds. Only then does create mode compare
// the two, exactly and with case; enter mode ignores the second.
TEST(VaultDialogTextTest, CreateModeWantsTheSamePasswordTwice) {
  namespace mp = master_password_dialog;
  using V = mp::Verdict;
  const struct {
    bool createMode;
    std::u16string_view typed, repeated;
    V verdict;
  } rows[] = {
      {true, u"s3cret", u"s3cret", V::Accept},
      {true, u"s3cret", u"s3cre", V::Mismatch},
      {true, u"s3cret", u"", V::Mismatch},
      {true, u"s3cret", u"S3cret", V::Mismatch},
      {true, u"", u"", V::Cancel},
      {true, u"", u"s3cret", V::Cancel},
      {false, u"s3cret", u"", V::Accept},  // enter mode has one field
      {false, u"", u"", V::Cancel},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(mp::Judge(row.createMode, row.typed, row.repeated), row.verdict)
        << row.createMode << " " << std::string(row.typed.begin(), row.typed.end()) << " / "
        << std::string(row.repeated.begin(), row.repeated.end());
  }
  EXPECT_EQ(texts::kRepeatMasterPassword, u"Confirme a senha mestra:");
  EXPECT_EQ(texts::kMasterPasswordsDiffer, u"As senhas não coincidem.");
  // The second field sits between the first and the buttons, margins kept.
  EXPECT_LT(mp::kField.top + mp::kField.Height(), mp::kRepeatPrompt.top);
  EXPECT_LT(mp::kMismatch.top + mp::kMismatch.Height(), mp::kCreateConfirm.top);
  EXPECT_EQ(mp::kCreateCancel.top + mp::kCreateCancel.Height() + 16, mp::kCreateSize.clientHeight);
}

// Half the difference in size is added to the owner's corner: 100 + (1280 - 380) / 2 = 550. An odd
// pixel is dropped, 1 / 2 = 0, and a smaller owner gives a negative offset that is not clamped: 10
// + (300 - 540) / 2 = -110.
TEST(VaultDialogTextTest, DialogsAreCentredOverTheOwnerWithIntegerHalves) {
  EXPECT_EQ(CenteredOver(Rect::Sized(100, 50, 1280, 760), 380, 180), (Rect::Sized(550, 340, 380, 180)));
  EXPECT_EQ(CenteredOver({0, 0, 541, 361}, 540, 360), (Rect::Sized(0, 0, 540, 360)));
  EXPECT_EQ(CenteredOver(Rect::Sized(10, 10, 300, 200), 540, 360), (Rect::Sized(-110, -70, 540, 360)))
      << "may overhang";
  // The controls keep a 16-pixel margin inside the client area.
  namespace mp = master_password_dialog;
  EXPECT_EQ(mp::kField.left + mp::kField.Width() + 16, mp::kSize.clientWidth);
  EXPECT_EQ(mp::kCancel.top + mp::kCancel.Height() + 16, mp::kSize.clientHeight);
  namespace vm = vault_manager_dialog;
  EXPECT_EQ(vm::kList.left + vm::kList.Width() + 16, vm::kSize.clientWidth);
  EXPECT_EQ(vm::kClose.top + vm::kClose.Height() + 16, vm::kSize.clientHeight);
}

// The dots are a fixed eight, for a password of one character as for a long one. A missing user
// gets a placeholder, so the line keeps three parts.
TEST(VaultDialogTextTest, ListLinesNeverShowThePassword) {
  const std::u16string dots = u"\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022";
  EXPECT_EQ(VaultListLine({u"https://a.example", u"ana", u"s3cret"}), u"https://a.example   |   ana   |   " + dots);
  EXPECT_EQ(VaultListLine({u"https://a.example", u"", u"x"}), u"https://a.example   |   (sem usuario)   |   " + dots);
  EXPECT_EQ(VaultListLine({u"s", u"u", u"a much longer password than eight"}), u"s   |   u   |   " + dots)
      << "the length is not shown either";
}

// Holds four logins, two of them for the same site, so rows must be told apart by user as well.
class VaultManagerListTest : public ::testing::Test {
 protected:
  // Unlocking with no file present creates the vault. The checks are EXPECT because ASSERT returns
  // from the function, which a constructor does not allow.
  VaultManagerListTest() : vault(folder.File("vault.bin"), kFastIterations) {
    EXPECT_TRUE(vault.Unlock(u"master"));
    EXPECT_TRUE(vault.StoreLogin(u"https://a.example", u"ana", u"pw-a"));
    EXPECT_TRUE(vault.StoreLogin(u"https://a.example", u"bia", u"pw-b"));
    EXPECT_TRUE(vault.StoreLogin(u"https://b.example", u"", u""));
    EXPECT_TRUE(vault.StoreLogin(u"https://c.example", u"caio", u"pw-c"));
    EXPECT_TRUE(vault.WriteVaultFile());
  }
  // Declared before the vault, whose path comes from it; it is also destroyed after the vault.
  TempFolder folder;
  PasswordVault vault;
};

// Rows count from 0, so row 1 is bia. Rows with nothing to copy give an empty optional, not an
// empty string.
TEST_F(VaultManagerListTest, CopyGivesTheSelectedPasswordOnly) {
  VaultManagerList list(vault);
  list.Fill();
  ASSERT_EQ(list.Lines().size(), 4u);
  EXPECT_EQ(list.PasswordToCopy(1), u"pw-b");
  EXPECT_FALSE(list.PasswordToCopy(2)) << "an empty password leaves the clipboard alone";
  EXPECT_FALSE(list.PasswordToCopy(-1)) << "no selection";
  EXPECT_FALSE(list.PasswordToCopy(4)) << "beyond the list";
}

TEST_F(VaultManagerListTest, RemoveDropsThatSiteAndUserSavesAndKeepsTheOrder) {
  VaultManagerList list(vault);
  list.Fill();
  EXPECT_EQ(list.InitialSelection(), 0) << "the first row, so copying works at once";
  // The optional tells whether the row existed, and the outcome inside whether the save worked; a
  // default outcome means success.
  EXPECT_EQ(list.Remove(0), std::optional<VaultOutcome>(VaultOutcome{}));
  const auto lines = list.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0].starts_with(u"https://a.example   |   bia"));
  EXPECT_TRUE(lines[2].starts_with(u"https://c.example   |   caio"));

  PasswordVault reopened(folder.File("vault.bin"), kFastIterations);
  ASSERT_TRUE(reopened.Unlock(u"master"));
  EXPECT_EQ(reopened.SnapshotLogins().size(), 3u) << "the file was rewritten";
  EXPECT_FALSE(list.Remove(7));
  EXPECT_EQ(list.Lines().size(), 3u);
}

// Wiping locks the vault, so Fill finds no logins, and -1 stands for no selection.
TEST_F(VaultManagerListTest, ALockedVaultListsNothing) {
  vault.WipeVault();
  VaultManagerList list(vault);
  list.Fill();
  EXPECT_TRUE(list.Lines().empty());
  EXPECT_EQ(list.InitialSelection(), -1);
  EXPECT_FALSE(list.Remove(0));
}

}  // namespace
}  // namespace zelm
