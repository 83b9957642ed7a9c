// What the browser does with the vault on its own initiative: offering to
// save a login a page has just submitted, offering saved logins when a
// login field gets focus, opening the vault manager, and locking the vault
// again. In a private window none of them does anything.
//
// The site a flow acts for must be the origin the web engine reports for
// the page that sent the message, never a text taken from the message: a
// page can write any origin into what it posts, and would otherwise be
// handed the logins of another site.
//
// A page learns nothing from the vault until the user picks a login in the
// browser's own list: the list is drawn by the browser, and only the login
// picked is ever sent into the page.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "app/dialogs.h"
#include "app/input_protection.h"
#include "model/browser_state.h"
#include "ui/autofill_popup.h"
#include "ui/save_login_bar.h"
#include "vault/password_vault.h"

namespace zelm {

// Runs `script` in the page of tab `tab`, without waiting for its result,
// provided the tab has a web view whose page still belongs to `site` (a
// normalised site; the page may have moved on since it asked). Otherwise
// does nothing.
using RunPageScript =
    std::function<void(TabId tab, std::u16string_view site, std::u16string_view script)>;

// The vault's non-modal pieces of the window, drawn by the front end from
// the state the flows keep (VaultFlows::Suggestions, VaultFlows::SaveBar).
class VaultViews {
 public:
  virtual ~VaultViews() = default;
  // Shows the suggestion list at `box` (window pixels), or repaints it.
  virtual void ShowSuggestions(const Rect& box) = 0;
  virtual void HideSuggestions() = 0;
  virtual void ShowSaveBar(const SaveBarLayout& layout) = 0;
  virtual void HideSaveBar() = 0;
};

// Without use for this long, the vault locks itself.
inline constexpr SteadyNanos kVaultIdleLockNanos = 15ll * 60 * 1'000'000'000;

struct VaultFlowPorts {
  Dialogs& dialogs;
  RunPageScript runPageScript;
  VaultViews& views;
  std::function<SteadyNanos()> clock;
  // The box of a tab's web view in the window; nullopt when it is not shown.
  std::function<std::optional<Rect>(TabId tab)> viewBox;
  // The content area the save bar spans.
  std::function<Rect()> contentBox;
  // Where the pointer is in the window; nullopt when it is elsewhere.
  std::function<std::optional<Point>()> pointer = {};
  // What the window keeps saying about the vault while it holds: why the
  // file was refused or a save failed (logins then live in memory only);
  // nothing once a save succeeded.
  std::function<void(std::optional<std::u16string>)> keptNotice = {};
};

class VaultFlows {
 public:
  VaultFlows(PasswordVault& vault, bool isPrivateWindow, VaultFlowPorts ports);

  // A page submitted a login form (a trusted submit, checked by the page
  // script). Asks through the save bar; while a question is open every
  // further submit is dropped, and a login stored exactly like this asks
  // nothing (it is written again when only memory holds it).
  void OfferToSave(TabId tab, std::u16string_view origin, std::u16string_view user,
                   std::u16string_view password);
  // The answer on the save bar. "Sim" may still ask for the master password.
  void AnswerSave(bool save);
  // A press on the bar's "Sim" (`save`) or "Não": an answer only when the
  // input protection takes it.
  void OnSaveBarPress(bool save, const UserInput& input);
  bool SaveQuestionOpen() const { return question_.has_value(); }
  // Shows the list and the bar again where they are open: the theme or the
  // content area changed.
  void ShowAgain();
  const std::u16string& SaveQuestion() const { return questionText_; }

  // A login field got focus by a real user action in the top frame of the
  // page of `tab`; `field` is its box in the web view. Shows the site's
  // user names, or "Desbloquear cofre…" when a vault exists but is locked.
  void OnLoginFieldFocused(TabId tab, std::u16string_view origin, const Rect& field);
  // The field lost focus, the page moved on, or the layout changed.
  void CloseSuggestions();
  bool SuggestionsOpen() const { return suggestions_.has_value(); }
  const SuggestionList& Suggestions() const { return list_; }
  // A key while the list is shown; true when the list took it.
  bool OnSuggestionKey(SuggestionKey key);
  // The same for a key the user pressed: one the input protection refuses
  // is taken and does nothing. Escape always closes.
  bool OnSuggestionKey(SuggestionKey key, const UserInput& input);
  // The pointer at `at` over the list `width` wide; true when the list
  // must repaint.
  bool HoverSuggestion(Point at, int width) { return list_.Hover(at, width); }
  // A real click on row `row`, or Enter on it.
  void ChooseSuggestion(int row);
  // A press on row `row` (-1: beside the rows): chooses it only when the
  // input protection takes the press.
  void OnSuggestionPress(int row, const UserInput& input);

  // The vault manager command: asks for the master password first, even
  // when the vault is already open.
  void OpenVaultManager();

  // Periodic: locks the vault after kVaultIdleLockNanos without use.
  void OnTimer();
  // The screen was locked or the system is going to sleep.
  void LockNow();
  // The window is closing: one more try to write what is unsaved, saying
  // so when it fails.
  void SaveBeforeExit();
  // The same try when nobody is there to be told (a signal, the display
  // gone): a failure is logged.
  void SaveUnattended();

 private:
  struct PendingSave {
    TabId tab = 0;
    std::u16string site;
    std::u16string user;
    std::u16string password;
  };
  struct OpenSuggestions {
    TabId tab = 0;
    std::u16string site;
    Rect field;
    bool unlockRow = false;  // the one row is "Desbloquear cofre…"
    std::vector<std::u16string> users;  // of the rows, as listed
    Rect box;                           // where the list is, in the window
  };

  // Asks for the master password and unlocks (creating the vault when
  // there is none yet); says why when it fails. False when the vault is
  // still locked.
  bool PromptAndUnlock(std::u16string_view promptWithFile, std::u16string_view promptWithoutFile);
  void ShowFailure(const VaultOutcome& outcome);
  // Writes the vault and keeps the window's notice in step with the result.
  VaultOutcome Write();
  void Notify(const VaultOutcome& outcome);
  void ShowSuggestionsFor(TabId tab, std::u16string site, const Rect& field);
  void StoreAndSave(const PendingSave& login);
  void DropQuestion();
  void Used() { lastUse_ = ports_.clock ? ports_.clock() : 0; }

  PasswordVault& vault_;
  bool isPrivateWindow_;
  VaultFlowPorts ports_;
  std::optional<PendingSave> question_;
  std::u16string questionText_;
  // Site and user of logins the user chose not to save: a page that keeps
  // submitting the same login is not asked about again while the browser runs.
  std::set<std::pair<std::u16string, std::u16string>> declined_;
  std::optional<OpenSuggestions> suggestions_;
  SuggestionList list_;
  PromptInputGuard listGuard_;
  PromptInputGuard barGuard_;
  SteadyNanos lastUse_ = 0;
  bool managerOpen_ = false;  // no idle lock under the user's eyes
};

// The script that hands the one login the user picked to the page script.
std::u16string BuildFillScript(const VaultEntry& login);

}  // namespace zelm
