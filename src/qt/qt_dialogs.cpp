#include "qt/qt_dialogs.h"

#include <QMessageBox>

#include "qt/qt_chrome_style.h"
#include "qt/vault_dialog_widgets.h"

namespace zelm {

QtDialogs::QtDialogs(QWidget& owner, std::function<const ThemePalette&()> palette, int clipboardClearMs)
    : owner_(owner), palette_(std::move(palette)), clipboardClearMs_(clipboardClearMs) {}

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
