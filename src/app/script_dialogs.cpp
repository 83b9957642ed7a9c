#include "app/script_dialogs.h"

#include "app/app_texts.h"
#include "base/utf.h"

namespace zelm {
namespace {

std::u16string Limited(std::u16string_view text) {
  if (text.size() <= kScriptDialogTextLimit) return std::u16string(text);
  std::size_t cut = kScriptDialogTextLimit;
  // Never half of a surrogate pair.
  if (IsHighSurrogate(text[cut - 1])) --cut;
  return std::u16string(text.substr(0, cut)) + u"\u2026";
}

}  // namespace

std::u16string SiteOfOrigin(std::u16string_view origin) {
  const std::size_t scheme = origin.find(u"://");
  if (scheme != std::u16string_view::npos) origin.remove_prefix(scheme + 3);
  while (!origin.empty() && origin.back() == u'/') origin.remove_suffix(1);
  return std::u16string(origin);
}

PageDialogRequest ScriptDialogRequest(const ScriptDialog& dialog) {
  PageDialogRequest request;
  const std::u16string site = SiteOfOrigin(dialog.origin);
  request.caption = site.empty() ? std::u16string(texts::kThisPageSays) : texts::SiteSays(site);
  request.text = Limited(dialog.message);
  request.acceptLabel = texts::kOk;
  switch (dialog.kind) {
    case ScriptDialogKind::Alert:
      break;
    case ScriptDialogKind::Confirm: request.rejectLabel = texts::kCancel; break;
    case ScriptDialogKind::Prompt:
      request.rejectLabel = texts::kCancel;
      request.input = dialog.defaultText;
      break;
    case ScriptDialogKind::LeavePage:
      // The page's own words are not shown: the engine no longer passes
      // them, and a page could use them to keep the user.
      request.caption = texts::kLeavePageCaption;
      request.text = texts::kLeavePageText;
      request.acceptLabel = texts::kLeave;
      request.rejectLabel = texts::kStay;
      break;
  }
  return request;
}

ScriptDialogAnswer AskScriptDialog(Dialogs& dialogs, const ScriptDialog& dialog) {
  PageDialogRequest request = ScriptDialogRequest(dialog);
  ScriptDialogAnswer answer;
  answer.accepted = dialogs.AskPage(request);
  if (answer.accepted && request.input) answer.text = std::move(*request.input);
  return answer;
}

}  // namespace zelm
