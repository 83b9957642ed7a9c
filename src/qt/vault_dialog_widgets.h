// The master password dialog and the vault manager window, laid out from
// the core's boxes and texts.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <string>

#include "app/vault_manager_list.h"
#include "ui/theme_palette.h"
#include "ui/vault_dialogs.h"

namespace zelm {

class MasterPasswordDialog final : public QDialog {
  Q_OBJECT

 public:
  MasterPasswordDialog(QWidget& owner, bool createMode, std::u16string_view prompt, const ThemePalette& palette);
  ~MasterPasswordDialog() override;

  // The confirmed password, moved out (the dialog keeps no copy).
  std::u16string TakePassword() { return std::move(password_); }

 protected:
  // Enter confirms and Escape cancels wherever the focus is.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Confirm();

  bool createMode_;
  QLineEdit* field_;
  QLineEdit* repeat_ = nullptr;  // create mode only
  QLabel* mismatch_ = nullptr;   // create mode only
  std::u16string password_;
};

class VaultManagerDialog final : public QDialog {
  Q_OBJECT

 public:
  VaultManagerDialog(QWidget& owner, PasswordVault& vault, const ThemePalette& palette,
                     int clipboardClearMs = vault_manager_dialog::kClipboardClearMs);

 private:
  int SelectedRow() const;  // -1 for none
  void ShowLines();  // the list as last listed
  void CopyPassword();
  void RemoveSelected();

  VaultManagerList logins_;
  QListWidget* list_;
  int clipboardClearMs_;
};

}  // namespace zelm
