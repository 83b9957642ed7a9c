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

#include <functional>
#include <string>

#include "../unit/temp_folder_support.h"
#include "qt/qt_chrome_style.h"
#include "app/input_protection.h"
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

// A page can raise the print dialog under a key meant for the page: a key
// in the dialog's first moment does nothing, a later one is taken.
TEST_F(VaultDialogsTest, ThePrintDialogTakesNoKeyInItsFirstMoment) {
  WhenOpen([](QWidget& dialog) {
    EXPECT_EQ(dialog.objectName(), QStringLiteral("ZelmPrintDialog"));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible()) << "a key pressed as it appeared answered it";
    QTest::qWait(static_cast<int>(kPromptInputDelayNanos / 1'000'000) + 200);
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  EXPECT_EQ(dialogs.AskPrint("/tmp/zelm-never-printed.pdf", u"Página"), std::nullopt);
}

// The two password fields of create mode, in order.
std::pair<QLineEdit*, QLineEdit*> CreateFields(QWidget& dialog) {
  const QList<QLineEdit*> fields = dialog.findChildren<QLineEdit*>();
  EXPECT_EQ(fields.size(), 2);
  return fields.size() == 2 ? std::pair{fields[0], fields[1]} : std::pair<QLineEdit*, QLineEdit*>{};
}

QLabel* LabelSaying(QWidget& dialog, const QString& text) {
  for (QLabel* label : dialog.findChildren<QLabel*>()) {
    if (label->text() == text) return label;
  }
  return nullptr;
}

TEST_F(VaultDialogsTest, CreateModeReturnsWhatWasTypedTwiceOnEnterWhereverTheFocusIs) {
  WhenOpen([](QWidget& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Criar Senha Mestra \u2014 Zelm Browser"));
    EXPECT_EQ(dialog.size(), QSize(368, 220));
    EXPECT_NE(ButtonLabelled(dialog, QStringLiteral("Criar e Salvar")), nullptr);
    QPushButton* cancel = ButtonLabelled(dialog, QStringLiteral("Cancelar"));
    ASSERT_NE(cancel, nullptr);
    auto [field, repeat] = CreateFields(dialog);
    ASSERT_NE(repeat, nullptr);
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    EXPECT_EQ(repeat->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.findChild<QLabel*>()->text(), QStringLiteral("Primeiro salvamento: defina"));
    EXPECT_NE(LabelSaying(dialog, QStringLiteral("Confirme a senha mestra:")), nullptr);
    QTest::keyClicks(field, QStringLiteral("s3cr"));
    field->insert(QString::fromUtf8("\u00e9t"));
    repeat->insert(QString::fromUtf8("s3cr\u00e9t"));
    cancel->setFocus();
    QTest::keyClick(cancel, Qt::Key_Return);
  });
  std::u16string password;
  ASSERT_TRUE(dialogs.PromptMasterPassword(true, u"Primeiro salvamento: defina", password));
  EXPECT_EQ(password, u"s3cr\u00e9t");
}

TEST_F(VaultDialogsTest, DifferentTextsKeepTheCreateDialogOpenAndCreateNothing) {
  WhenOpen([](QWidget& dialog) {
    auto [field, repeat] = CreateFields(dialog);
    ASSERT_NE(repeat, nullptr);
    QLabel* mismatch = LabelSaying(dialog, QString::fromUtf8("As senhas n\u00e3o coincidem."));
    ASSERT_NE(mismatch, nullptr);
    EXPECT_FALSE(mismatch->isVisible());
    QTest::keyClicks(field, QStringLiteral("master"));
    QTest::keyClicks(repeat, QStringLiteral("masterr"));
    ButtonLabelled(dialog, QStringLiteral("Criar e Salvar"))->click();
    EXPECT_TRUE(dialog.isVisible()) << "a typo is caught before anything is created";
    EXPECT_TRUE(mismatch->isVisible());
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(repeat->text().isEmpty());
    QTest::keyClicks(field, QStringLiteral("master"));
    QTest::keyClick(field, Qt::Key_Return);  // the second field left empty
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClicks(field, QStringLiteral("master"));
    QTest::keyClicks(repeat, QStringLiteral("master"));
    QTest::keyClick(repeat, Qt::Key_Enter);
  });
  std::u16string password;
  ASSERT_TRUE(dialogs.PromptMasterPassword(true, u"Defina:", password));
  EXPECT_EQ(password, u"master");

  // A mismatch and then Escape cancels the create: nothing is returned, so
  // the vault flow writes no file (its own test shows that part).
  WhenOpen([](QWidget& dialog) {
    auto [field, repeat] = CreateFields(dialog);
    ASSERT_NE(repeat, nullptr);
    QTest::keyClicks(field, QStringLiteral("one"));
    QTest::keyClicks(repeat, QStringLiteral("two"));
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClick(field, Qt::Key_Escape);
  });
  std::u16string typed;
  EXPECT_FALSE(dialogs.PromptMasterPassword(true, u"Defina:", typed));
  EXPECT_TRUE(typed.empty());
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
  VaultManagerDialogTest() : vault(folder.File("vault.bin"), kMinVaultIterations) {
    EXPECT_TRUE(vault.Unlock(u"master"));
    EXPECT_TRUE(vault.StoreLogin(u"https://a.example", u"ana", u"pw-ana"));
    EXPECT_TRUE(vault.StoreLogin(u"https://a.example", u"", u"pw-blank-user"));
    EXPECT_TRUE(vault.StoreLogin(u"https://b.example", u"bia", u""));
    EXPECT_TRUE(vault.WriteVaultFile());
  }
  static std::string Lines(QListWidget& list) {
    QStringList lines;
    for (int i = 0; i < list.count(); ++i) lines << list.item(i)->text();
    return lines.join(QLatin1Char('\n')).toStdString();
  }

  test::TempFolder folder{"zelm-qt-vault"};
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
    EXPECT_EQ(list->selectedItems(), QList<QListWidgetItem*>{list->item(0)}) << "the first row, at once";
    copy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("pw-ana"));
    list->clearSelection();
    copy->click();  // nothing selected
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("pw-ana"));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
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

// The dialogs here clear the clipboard after 200 ms instead of 30 s.
TEST_F(VaultManagerDialogTest, ACopiedPasswordLeavesTheClipboardUnlessSomethingNewerIsThere) {
  QtDialogs quick(owner, [this]() -> const ThemePalette& { return palette; }, 200);
  for (const bool copiedOver : {false, true}) {
    SCOPED_TRACE(copiedOver ? "copied over" : "left alone");
    WhenOpen([](QWidget& dialog) {
      ButtonLabelled(dialog, QStringLiteral("Copiar senha"))->click();
      ButtonLabelled(dialog, QStringLiteral("Fechar"))->click();
    });
    quick.ShowVaultManager(vault);
    QClipboard* clipboard = QGuiApplication::clipboard();
    ASSERT_EQ(clipboard->text(), QStringLiteral("pw-ana"));
    if (copiedOver) clipboard->setText(QStringLiteral("newer"));
    const QString expected = copiedOver ? QStringLiteral("newer") : QString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return clipboard->text() == expected; }, 60000))
        << clipboard->text().toStdString();
    QTest::qWait(300);  // past the delay: a newer copy is still there
    EXPECT_EQ(clipboard->text(), expected);
  }
}

TEST_F(VaultManagerDialogTest, RemoveDropsTheSelectedLoginAndSavesTheVault) {
  WhenOpen([](QWidget& dialog) {
    auto* list = dialog.findChild<QListWidget*>();
    QPushButton* remove = ButtonLabelled(dialog, QStringLiteral("Remover"));
    list->clearSelection();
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
  PasswordVault reopened(folder.File("vault.bin"));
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
