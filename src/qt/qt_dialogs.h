// The dialogs the vault flows ask through: message boxes, the master
// password dialog and the vault manager, modal over the main window. Each
// runs a nested event loop, so timers and web views go on meanwhile.
#pragma once

#include <QWidget>

#include <functional>

#include "app/dialogs.h"
#include "ui/theme_palette.h"
#include "ui/vault_dialogs.h"

namespace zelm {

class QtDialogs final : public Dialogs {
 public:
  // A password the manager copies is cleared from the clipboard after
  // `clipboardClearMs`.
  QtDialogs(QWidget& owner, std::function<const ThemePalette&()> palette,
            int clipboardClearMs = vault_manager_dialog::kClipboardClearMs);

  bool AskYesNo(std::u16string_view caption, std::u16string_view text) override;
  void ShowMessage(std::u16string_view caption, std::u16string_view text, MessageIcon icon) override;
  int AskChoice(std::u16string_view caption, std::u16string_view text, const std::vector<std::u16string>& buttons,
                int escapeButton) override;
  std::optional<std::string> ChooseFileToSave(std::u16string_view caption, const std::string& suggested) override;
  bool PromptMasterPassword(bool createMode, std::u16string_view prompt, std::u16string& password) override;
  bool PromptSignIn(std::u16string_view text, std::u16string& user, std::u16string& password) override;
  bool AskPage(PageDialogRequest& request) override;
  // Qt's own dialogs, not the desktop's: they speak Portuguese with Qt's
  // translations and look the same everywhere.
  std::optional<SavePageAnswer> AskSavePage(const std::string& suggested, SavePageFormat format) override;
  std::optional<PrintJob> AskPrint(const std::string& suggestedPdf, std::u16string_view documentName) override;
  void ShowVaultManager(PasswordVault& vault) override;

 private:
  QWidget& owner_;
  std::function<const ThemePalette&()> palette_;
  int clipboardClearMs_;
};

}  // namespace zelm
