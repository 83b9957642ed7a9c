// The two vault dialogs as the front end builds them: the master password
// dialog (a prompt, a masked field, a confirming button and "Cancelar")
// and the vault manager (the saved logins with "Copiar senha", "Remover"
// and "Fechar"). Texts, sizes and what the buttons do live here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/geometry.h"
#include <vector>

#include "vault/vault_entry.h"
#include "vault/vault_outcome.h"

namespace zelm {

class PasswordVault;

// The window size a dialog is centred with, and the client area its
// controls fill (the controls plus a 16-pixel margin; the frame takes the
// rest of the window).
struct DialogSize {
  int windowWidth, windowHeight, clientWidth, clientHeight;
};

// A window of the given size centred over the owner's window rectangle
// (integer halves).
Rect CenteredOver(const Rect& owner, int width, int height);

namespace master_password_dialog {
inline constexpr DialogSize kSize{380, 180, 368, 144};
inline constexpr Rect kPrompt = Rect::Sized(16, 14, 336, 34);
inline constexpr Rect kField = Rect::Sized(16, 54, 336, 28);
inline constexpr Rect kConfirm = Rect::Sized(152, 98, 110, 30);
inline constexpr Rect kCancel = Rect::Sized(270, 98, 82, 30);
inline constexpr std::u16string_view kCancelLabel = u"Cancelar";
inline constexpr int kFontPixels = 14;
// Create mode asks twice, so one typo cannot lock every later login away.
inline constexpr DialogSize kCreateSize{380, 256, 368, 220};
inline constexpr Rect kRepeatPrompt = Rect::Sized(16, 90, 336, 20);
inline constexpr Rect kRepeatField = Rect::Sized(16, 112, 336, 28);
inline constexpr Rect kMismatch = Rect::Sized(16, 146, 336, 20);
inline constexpr Rect kCreateConfirm = Rect::Sized(152, 174, 110, 30);
inline constexpr Rect kCreateCancel = Rect::Sized(270, 174, 82, 30);
inline constexpr std::u16string_view kRepeatPromptText = u"Confirme a senha mestra:";
inline constexpr std::u16string_view kMismatchText = u"As senhas n\u00e3o coincidem.";

std::u16string_view Title(bool createMode);
std::u16string_view ConfirmLabel(bool createMode);
// Confirming counts only with something typed; an empty field is a cancel.
inline bool Confirms(std::u16string_view typed) { return !typed.empty(); }

enum class Verdict { Accept, Cancel, Mismatch };
// What confirming does: an empty first field cancels; in create mode a
// different second field keeps the dialog open with kMismatchText.
Verdict Judge(bool createMode, std::u16string_view typed, std::u16string_view repeated);
}  // namespace master_password_dialog

namespace vault_manager_dialog {
inline constexpr DialogSize kSize{540, 360, 528, 322};
inline constexpr Rect kHeader = Rect::Sized(16, 12, 496, 22);
inline constexpr Rect kList = Rect::Sized(16, 38, 496, 226);
inline constexpr Rect kCopy = Rect::Sized(16, 276, 116, 30);
inline constexpr Rect kRemove = Rect::Sized(140, 276, 96, 30);
inline constexpr Rect kClose = Rect::Sized(424, 276, 88, 30);
inline constexpr std::u16string_view kTitle = u"Cofre de Senhas \u2014 Zelm Browser";
inline constexpr std::u16string_view kHeaderText = u"Site   |   Usuario   |   Senha (AES-256-GCM local)";
inline constexpr std::u16string_view kCopyLabel = u"Copiar senha";
inline constexpr std::u16string_view kRemoveLabel = u"Remover";
inline constexpr std::u16string_view kCloseLabel = u"Fechar";
inline constexpr int kFontPixels = 14;
// A copied password leaves the clipboard after this long, unless something
// else was copied meanwhile.
inline constexpr int kClipboardClearMs = 30000;
}  // namespace vault_manager_dialog

// One line of the manager's list: site, user (or "(sem usuario)") and the
// password masked with a fixed number of dots, so neither the password
// nor its length is on the screen; "Copiar senha" is the way to use it.
std::u16string VaultListLine(const VaultEntry& entry);

// The manager's list: the logins as last listed, line i being login i.
class VaultManagerList {
 public:
  explicit VaultManagerList(PasswordVault& vault);
  ~VaultManagerList();  // wipes the copies
  VaultManagerList(const VaultManagerList&) = delete;
  VaultManagerList& operator=(const VaultManagerList&) = delete;

  // Reloads the logins from the vault (none while it is locked).
  void Fill();
  std::vector<std::u16string> Lines() const;

  // The password "Copiar senha" puts on the clipboard for the selected
  // line; none for no or a stale selection and for an empty password.
  std::optional<std::u16string> PasswordToCopy(int selected) const;

  // The row selected when the manager opens: the first, so "Copiar senha"
  // works at once; -1 for an empty list.
  int InitialSelection() const { return listed_.empty() ? -1 : 0; }

  // "Remover": drops every login with that line's site and user (the vault
  // saves itself) and lists again. nullopt when the selection was not
  // valid, otherwise how the save went.
  std::optional<VaultOutcome> Remove(int selected);

 private:
  const VaultEntry* At(int selected) const;

  PasswordVault& vault_;
  std::vector<VaultEntry> listed_;
};

}  // namespace zelm
