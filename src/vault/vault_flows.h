// What the browser does with the vault on its own initiative: offering to
// save a login a page has just submitted, offering saved logins when a
// login field gets focus, and opening the vault manager. In a private
// window none of them does anything.
//
// The site a flow acts for must be the origin the web engine reports for
// the page that sent the message, never a text taken from the message: a
// page can write any origin into what it posts, and would otherwise be
// handed the logins of another site.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "model/browser_state.h"
#include "ui/dialogs.h"
#include "vault/password_vault.h"

namespace zelm {

// Runs `script` in the page of tab `tab`, without waiting for its result,
// provided the tab has a web view whose page still belongs to `site` (a
// normalised site; the page may have moved on since it asked). Otherwise
// does nothing.
using RunPageScript =
    std::function<void(TabId tab, std::u16string_view site, std::u16string_view script)>;

class VaultFlows {
 public:
  VaultFlows(PasswordVault& vault, Dialogs& dialogs, bool isPrivateWindow,
             RunPageScript runPageScript);

  // A page submitted a login form.
  void SaveLogin(std::u16string_view origin, std::u16string_view user,
                 std::u16string_view password);

  // A login field got focus in the page of `tab`. Suggestions appear only
  // once the vault has been unlocked; nothing is asked here.
  void ShowAutofillSuggestions(TabId tab, std::u16string_view origin);

  // The vault manager command: asks for the master password first, even
  // when the vault is already open.
  void OpenVaultManager();

 private:
  // Asks for the master password, creating the vault when there is no file
  // yet. False when the dialog was cancelled.
  bool PromptPassword(std::u16string_view promptWithFile, std::u16string_view promptWithoutFile,
                      std::u16string& password);
  void ShowWrongPassword();

  PasswordVault& vault_;
  Dialogs& dialogs_;
  bool isPrivateWindow_;
  RunPageScript runPageScript_;
};

// The script that hands saved logins to the page's autofill popup.
std::u16string BuildAutofillScript(const std::vector<VaultEntry>& logins);

}  // namespace zelm
