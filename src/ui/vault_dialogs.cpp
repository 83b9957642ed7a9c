#include "ui/vault_dialogs.h"

#include "ui/chrome_texts.h"

namespace zelm {

Rect CenteredOver(const Rect& owner, int width, int height) {
  return Rect::Sized(owner.left + (owner.Width() - width) / 2, owner.top + (owner.Height() - height) / 2, width,
                     height);
}

namespace master_password_dialog {

std::u16string_view Title(bool createMode) {
  return createMode ? texts::kCreateMasterPasswordTitle : texts::kEnterMasterPasswordTitle;
}

std::u16string_view ConfirmLabel(bool createMode) {
  return createMode ? texts::kCreateAndSave : texts::kConfirmMasterPassword;
}

Verdict Judge(bool createMode, std::u16string_view typed, std::u16string_view repeated) {
  if (!Confirms(typed)) return Verdict::Cancel;
  return createMode && typed != repeated ? Verdict::Mismatch : Verdict::Accept;
}

}  // namespace master_password_dialog

}  // namespace zelm
