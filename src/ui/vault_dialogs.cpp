#include "ui/vault_dialogs.h"

namespace zelm {

Rect CenteredOver(const Rect& owner, int width, int height) {
  return Rect::Sized(owner.left + (owner.Width() - width) / 2, owner.top + (owner.Height() - height) / 2, width,
                     height);
}

namespace master_password_dialog {

std::u16string_view Title(bool createMode) {
  return createMode ? u"Criar Senha Mestra \u2014 Zelm Browser" : u"Senha Mestra \u2014 Zelm Browser";
}

std::u16string_view ConfirmLabel(bool createMode) { return createMode ? u"Criar e Salvar" : u"Confirmar"; }

Verdict Judge(bool createMode, std::u16string_view typed, std::u16string_view repeated) {
  if (!Confirms(typed)) return Verdict::Cancel;
  return createMode && typed != repeated ? Verdict::Mismatch : Verdict::Accept;
}

}  // namespace master_password_dialog

}  // namespace zelm
