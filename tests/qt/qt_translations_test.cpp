// Qt's own dialogs as the browser and the installer show them: with the
// translations installed their buttons and labels are Portuguese, and a file
// dialog is Qt's own, which speaks them, rather than the desktop's, which
// would speak the system's language.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "qt/qt_translations.h"

namespace zelm {
namespace {

QStringList TextsOf(const QList<QLabel*>& labels) {
  QStringList texts;
  for (const QLabel* label : labels) texts << label->text();
  return texts;
}

QStringList TextsOf(const QList<QPushButton*>& buttons) {
  QStringList texts;
  for (const QPushButton* button : buttons) texts << button->text();
  return texts;
}

TEST(QtTranslationsTest, MessageBoxButtonsArePortuguese) {
  QMessageBox box(QMessageBox::Question, QStringLiteral("Zelm Browser Setup"), QStringLiteral("Remover?"),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
  EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Sim"));
  EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral("&N\u00E3o"));
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Cancelar"));
}

TEST(QtTranslationsTest, FileDialogsAreQtsOwnAndPortuguese) {
  // Only the application's attribute reaches the dialogs the web engine
  // makes for a page's file field; a GTK desktop would show its own,
  // English on an English system, with Qt's buttons in Portuguese.
  EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs));
  QFileDialog dialog(nullptr, QStringLiteral("Escolher arquivo"));
  const QStringList labels = TextsOf(dialog.findChildren<QLabel*>());
  EXPECT_TRUE(labels.contains(QStringLiteral("Procurar em:"))) << labels.join(u'|').toStdString();
  EXPECT_TRUE(labels.contains(QStringLiteral("&Nome do arquivo:"))) << labels.join(u'|').toStdString();
  EXPECT_TRUE(TextsOf(dialog.findChildren<QPushButton*>()).contains(QStringLiteral("&Abrir")));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  const QStringList buttons = TextsOf(dialog.findChildren<QPushButton*>());
  EXPECT_TRUE(buttons.contains(QStringLiteral("&Salvar"))) << buttons.join(u'|').toStdString();
  EXPECT_TRUE(buttons.contains(QStringLiteral("Cancelar"))) << buttons.join(u'|').toStdString();
}

}  // namespace
}  // namespace zelm

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  zelm::InstallPortugueseTranslations(app);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
