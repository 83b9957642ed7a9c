// The modal dialogs the browser asks the user with: message boxes, the
// master password dialog, web pages' own dialogs, the print and save
// dialogs and the vault manager window. (Saving a login is asked on a bar of the window instead, never
// modally.) All are owned by
// the main window and return only when the user has answered; the front
// end implements them, tests script the answers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "web/engine.h"

namespace zelm {

class PasswordVault;

enum class MessageIcon : std::int32_t { Information, Warning, Error };

// A dialog a web page asks for: the text with an accept button and, unless
// `rejectLabel` is empty, a reject button (the one Escape presses); with
// `input`, an edit box that starts with its text and holds what was typed.
struct PageDialogRequest {
  std::u16string caption;
  std::u16string text;
  std::u16string acceptLabel;
  std::u16string rejectLabel;
  std::optional<std::u16string> input;
};

// Where the user chose to save a page (UTF-8), and how.
struct SavePageAnswer {
  std::string path;
  SavePageFormat format = SavePageFormat::Complete;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // A message box with the question icon and Yes and No buttons; true only
  // when the user chose Yes. It guards destructive actions, so No is the
  // button Enter presses.
  virtual bool AskYesNo(std::u16string_view caption, std::u16string_view text) = 0;

  // A message box with one button.
  virtual void ShowMessage(std::u16string_view caption, std::u16string_view text,
                           MessageIcon icon) = 0;

  // A warning with the buttons given, left to right; the index of the one
  // chosen. Closing the box, or Escape, chooses `escapeButton`, which is
  // also the one Enter presses.
  virtual int AskChoice(std::u16string_view caption, std::u16string_view text,
                        const std::vector<std::u16string>& buttons, int escapeButton) = 0;

  // The file chooser for a file to write, starting at `suggested` (UTF-8);
  // the path chosen (UTF-8), or nothing when the user cancelled.
  virtual std::optional<std::string> ChooseFileToSave(std::u16string_view caption, const std::string& suggested) = 0;

  // The master password dialog, in create mode (a new master password is
  // being chosen, typed twice) or enter mode, showing `prompt`. True with
  // the typed text in `password` only when the user confirmed a non-empty
  // text (in create mode, the same text twice); the caller wipes it after
  // use.
  virtual bool PromptMasterPassword(bool createMode, std::u16string_view prompt,
                                    std::u16string& password) = 0;

  // The sign-in dialog a site or a proxy asks through: `text` says who
  // asks, then a user field and a masked password field with "Entrar" and
  // "Cancelar". True with what was typed only when the user chose
  // "Entrar"; the caller wipes the password after use.
  virtual bool PromptSignIn(std::u16string_view text, std::u16string& user, std::u16string& password) = 0;
  // A web page's dialog; true when the user accepted it (for a dialog with
  // one button, always once it is closed).
  virtual bool AskPage(PageDialogRequest& request) = 0;

  // The save dialog of a page: name, folder and format, starting at
  // `suggested` (a path, UTF-8) in `format`. Nothing when cancelled. A file
  // chosen that exists has been confirmed by the user to be replaced.
  virtual std::optional<SavePageAnswer> AskSavePage(const std::string& suggested, SavePageFormat format) = 0;
  // The print dialog: a printer, or a PDF file starting at `suggestedPdf`,
  // with its page setup. Nothing when cancelled.
  virtual std::optional<PrintJob> AskPrint(const std::string& suggestedPdf, std::u16string_view documentName) = 0;

  // The vault manager window over an unlocked vault; returns when closed.
  virtual void ShowVaultManager(PasswordVault& vault) = 0;
};

}  // namespace zelm
