// The vault dialogs as real widgets on an offscreen display, driven through
// QtDialogs the way the vault flows call them: each runs its own modal loop,
// and the test acts on it from a timer inside that loop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <filesystem>
#include <functional>
#include <string>

#include "qt/qt_chrome_style.h"
#include "qt/qt_dialogs.h"
#include "vault/password_vault.h"
#include "vault/vault_file.h"

namespace zelm {
namespace {

QPushButton* ButtonLabelled(QWidget& dialog, const QString& text) {
  for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
    if (button->text() == text) return button;
  }
  return nullptr;
}

class VaultDialogsTest : public ::testing::Test {
 protected:
  VaultDialogsTest() : dialogs(owner, [this]() -> const ThemePalette& { return palette; }) {
    owner.setGeometry(100, 50, 1280, 760);
    owner.show();
  }

  // Runs `act` on the modal dialog once its loop is running.
  void WhenOpen(std::function<void(QWidget&)> act) {
    QTimer::singleShot(0, [act = std::move(act)] {
      QWidget* dialog = QApplication::activeModalWidget();
      ASSERT_NE(dialog, nullptr) << "no modal dialog is open";
      act(*dialog);
      if (dialog->isVisible()) {  // a failed step must not leave the loop running
        ADD_FAILURE() << "the dialog is still open";
        dialog->close();
      }
    });
  }

  QWidget owner;
  ThemePalette palette = MakePalette(Theme::Dark);
  QtDialogs dialogs;
};

TEST_F(VaultDialogsTest, CreateModeReturnsWhatWasTypedOnEnterWhereverTheFocusIs) {
  WhenOpen([](QWidget& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Criar Senha Mestra \u2014 Zelm Browser"));
    EXPECT_EQ(dialog.size(), QSize(368, 144));
    EXPECT_NE(ButtonLabelled(dialog, QStringLiteral("Criar e Salvar")), nullptr);
    QPushButton* cancel = ButtonLabelled(dialog, QStringLiteral("Cancelar"));
    ASSERT_NE(cancel, nullptr);
    auto* field = dialog.findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.findChild<QLabel*>()->text(), QStringLiteral("Primeiro salvamento: defina"));
    QTest::keyClicks(field, QStringLiteral("s3cr"));
    field->insert(QString::fromUtf8("\u00e9t"));
    cancel->setFocus();
    QTest::keyClick(cancel, Qt::Key_Return);
  });
  std::u16string password;
  ASSERT_TRUE(dialogs.PromptMasterPassword(true, u"Primeiro salvamento: defina", password));
  EXPECT_EQ(password, u"s3cr\u00e9t");
}

TEST_F(VaultDialogsTest, EnterModeIsCancelledByEscapeCancelAndAnEmptyConfirmation) {
  const std::function<void(QWidget&)> endings[] = {
      [](QWidget& dialog) {
        QTest::keyClicks(dialog.findChild<QLineEdit*>(), QStringLiteral("typed"));
        QTest::keyClick(dialog.findChild<QLineEdit*>(), Qt::Key_Escape);
      },
      [](QWidget& dialog) {
        QTest::keyClicks(dialog.findChild<QLineEdit*>(), QStringLiteral("typed"));
        ButtonLabelled(dialog, QStringLiteral("Cancelar"))->click();
      },
      [](QWidget& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Senha Mestra \u2014 Zelm Browser"));
        ButtonLabelled(dialog, QStringLiteral("Confirmar"))->click();
      },
      [](QWidget& dialog) { QTest::keyClick(dialog.findChild<QLineEdit*>(), Qt::Key_Enter); },
  };
  for (const auto& ending : endings) {
    WhenOpen(ending);
    std::u16string password = u"untouched";
    EXPECT_FALSE(dialogs.PromptMasterPassword(false, u"Digite:", password));
    EXPECT_EQ(password, u"untouched");
  }
}

TEST_F(VaultDialogsTest, DialogsAreCentredOverTheOwner) {
  WhenOpen([this](QWidget& dialog) {
    const QRect frame = owner.frameGeometry();
    EXPECT_EQ(dialog.pos(), QPoint(frame.x() + (frame.width() - 380) / 2, frame.y() + (frame.height() - 180) / 2));
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  std::u16string password;
  dialogs.PromptMasterPassword(false, u"x", password);
}

class VaultManagerDialogTest : public VaultDialogsTest {
 protected:
  VaultManagerDialogTest() : folder(MakeFolder()), vault(folder + "/vault.bin", kMinVaultIterations) {
    EXPECT_TRUE(vault.Unlock(u"master"));
    vault.StoreLogin(u"https://a.example", u"ana", u"pw-ana");
    vault.StoreLogin(u"https://a.example", u"", u"pw-blank-user");
    vault.StoreLogin(u"https://b.example", u"bia", u"");
    EXPECT_TRUE(vault.WriteVaultFile());
  }
  ~VaultManagerDialogTest() override { std::filesystem::remove_all(folder); }

  static std::string MakeFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zelm-qt-vault-XXXXXX").string();
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
  }
  static std::string Lines(QListWidget& list) {
    QStringList lines;
    for (int i = 0; i < list.count(); ++i) lines << list.item(i)->text();
    return lines.join(QLatin1Char('\n')).toStdString();
  }

  std::string folder;
  PasswordVault vault;
};

TEST_F(VaultManagerDialogTest, ListsLoginsWithoutTheirPasswordsAndCopiesTheSelectedOne) {
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  WhenOpen([](QWidget& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Cofre de Senhas \u2014 Zelm Browser"));
    EXPECT_EQ(dialog.findChild<QLabel*>()->text(),
              QStringLiteral("Site   |   Usuario   |   Senha (AES-256-GCM local)"));
    auto* list = dialog.findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    const QString dots = QString::fromUtf8("\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022");
    EXPECT_EQ(Lines(*list), (QStringList{"https://a.example   |   ana   |   " + dots,
                                         "https://a.example   |   (sem usuario)   |   " + dots,
                                         "https://b.example   |   bia   |   " + dots})
                                .join(QLatin1Char('\n'))
                                .toStdString());
    QPushButton* copy = ButtonLabelled(dialog, QStringLiteral("Copiar senha"));
    copy->click();  // nothing selected
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    list->item(2)->setSelected(true);
    copy->click();  // an empty password
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    list->clearSelection();
    list->item(1)->setSelected(true);
    copy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("pw-blank-user"));
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("x-kde-passwordManagerHint")));
    // Enter goes to the list and closes nothing; Escape closes.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(list, Qt::Key_Escape);
  });
  dialogs.ShowVaultManager(vault);
}

TEST_F(VaultManagerDialogTest, RemoveDropsTheSelectedLoginAndSavesTheVault) {
  WhenOpen([](QWidget& dialog) {
    auto* list = dialog.findChild<QListWidget*>();
    QPushButton* remove = ButtonLabelled(dialog, QStringLiteral("Remover"));
    remove->click();  // nothing selected
    EXPECT_EQ(list->count(), 3);
    list->item(0)->setSelected(true);
    remove->click();
    EXPECT_EQ(list->count(), 2);
    EXPECT_TRUE(list->item(0)->text().startsWith(QStringLiteral("https://a.example   |   (sem usuario)")));
    EXPECT_TRUE(list->selectedItems().isEmpty()) << "the list is rebuilt";
    ButtonLabelled(dialog, QStringLiteral("Fechar"))->click();
  });
  dialogs.ShowVaultManager(vault);
  PasswordVault reopened(folder + "/vault.bin");
  ASSERT_TRUE(reopened.Unlock(u"master"));
  EXPECT_EQ(reopened.SnapshotLogins().size(), 2u);
}

}  // namespace
}  // namespace zelm

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
