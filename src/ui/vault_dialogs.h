// The two vault dialogs as the front end builds them: the master password
// dialog (a prompt, a masked field, a confirming button and "Cancelar")
// and the vault manager (the saved logins with "Copiar senha", "Remover"
// and "Fechar"). Sizes and the master password's rules live here, their
// texts in ui/chrome_texts.h; the manager's list of logins is
// app/vault_manager_list.h.
#pragma once

#include <string>
#include <string_view>

#include "base/geometry.h"

namespace zelm {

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
inline constexpr int kFontPixels = 14;
// Create mode asks twice, so one typo cannot lock every later login away.
inline constexpr DialogSize kCreateSize{380, 256, 368, 220};
inline constexpr Rect kRepeatPrompt = Rect::Sized(16, 90, 336, 20);
inline constexpr Rect kRepeatField = Rect::Sized(16, 112, 336, 28);
inline constexpr Rect kMismatch = Rect::Sized(16, 146, 336, 20);
inline constexpr Rect kCreateConfirm = Rect::Sized(152, 174, 110, 30);
inline constexpr Rect kCreateCancel = Rect::Sized(270, 174, 82, 30);

std::u16string_view Title(bool createMode);
std::u16string_view ConfirmLabel(bool createMode);
// Confirming counts only with something typed; an empty field is a cancel.
inline bool Confirms(std::u16string_view typed) { return !typed.empty(); }

enum class Verdict { Accept, Cancel, Mismatch };
// What confirming does: an empty first field cancels; in create mode a
// different second field keeps the dialog open with
// texts::kMasterPasswordsDiffer.
Verdict Judge(bool createMode, std::u16string_view typed, std::u16string_view repeated);
}  // namespace master_password_dialog

namespace vault_manager_dialog {
inline constexpr DialogSize kSize{540, 360, 528, 322};
inline constexpr Rect kHeader = Rect::Sized(16, 12, 496, 22);
inline constexpr Rect kList = Rect::Sized(16, 38, 496, 226);
inline constexpr Rect kCopy = Rect::Sized(16, 276, 116, 30);
inline constexpr Rect kRemove = Rect::Sized(140, 276, 96, 30);
inline constexpr Rect kClose = Rect::Sized(424, 276, 88, 30);
inline constexpr int kFontPixels = 14;
// A copied password leaves the clipboard after this long, unless something
// else was copied meanwhile.
inline constexpr int kClipboardClearMs = 30000;
}  // namespace vault_manager_dialog

}  // namespace zelm
