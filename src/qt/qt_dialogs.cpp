#include "qt/qt_dialogs.h"

#include <QAbstractButton>
#include <QMessageBox>

#include "qt/qt_chrome_style.h"
#include "qt/vault_dialog_widgets.h"

namespace zelm {

QtDialogs::QtDialogs(QWidget& owner, std::function<const ThemePalette&()> palette, int clipboardClearMs)
    : owner_(owner), palette_(std::move(palette)), clipboardClearMs_(clipboardClearMs) {}

bool QtDialogs::AskYesNo(std::u16string_view caption, std::u16string_view text) {
  QMessageBox box(QMessageBox::Question, ToQString(caption), ToQString(text), QMessageBox::Yes | QMessageBox::No,
                  &owner_);
  box.button(QMessageBox::Yes)->setText(QStringLiteral("Sim"));
  box.button(QMessageBox::No)->setText(QString::fromUtf8("N\u00e3o"));
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

void QtDialogs::ShowMessage(std::u16string_view caption, std::u16string_view text, MessageIcon icon) {
  const QMessageBox::Icon qtIcon = icon == MessageIcon::Warning ? QMessageBox::Warning
                                   : icon == MessageIcon::Error ? QMessageBox::Critical
                                                                : QMessageBox::Information;
  QMessageBox box(qtIcon, ToQString(caption), ToQString(text), QMessageBox::Ok, &owner_);
  box.exec();
}

bool QtDialogs::PromptMasterPassword(bool createMode, std::u16string_view prompt, std::u16string& password) {
  MasterPasswordDialog dialog(owner_, createMode, prompt, palette_());
  if (dialog.exec() != QDialog::Accepted) return false;
  password = dialog.TakePassword();
  return true;
}

void QtDialogs::ShowVaultManager(PasswordVault& vault) {
  VaultManagerDialog dialog(owner_, vault, palette_(), clipboardClearMs_);
  dialog.exec();
}

}  // namespace zelm
