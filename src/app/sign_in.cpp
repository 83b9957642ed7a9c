#include "app/sign_in.h"

#include <algorithm>
#include <optional>

#include "app/app_texts.h"
#include "web/page_message.h"

namespace zelm {
namespace {

void Wipe(std::u16string& secret) {
  std::fill_n(static_cast<volatile char16_t*>(secret.data()), secret.size(), u'\0');
  secret.clear();
}

}  // namespace

std::u16string SignInText(const SignInRequest& request) {
  std::u16string text;
  if (!request.proxyHost.empty()) {
    text = texts::ProxyAsksSignIn(request.proxyHost);
  } else {
    const std::u16string origin = WebOrigin(request.url).value_or(request.url);
    const std::optional<std::u16string> page = WebOrigin(request.pageUrl);
    text = page && *page != origin ? texts::FrameOfOtherSiteAsksSignIn(origin) : texts::SiteAsksSignIn(origin);
  }
  if (request.proxyHost.empty() && request.url.rfind(u"http:", 0) == 0) {
    text += texts::kSignInUnencrypted;
  }
  return text;
}

void AnswerSignIn(Dialogs& dialogs, const SignInRequest& request) {
  if (!request.answer) return;
  // Filled in place and wiped after: no stray copy of the password.
  std::optional<SignInCredentials> credentials(std::in_place);
  if (!dialogs.PromptSignIn(SignInText(request), credentials->user, credentials->password)) {
    Wipe(credentials->password);
    request.answer(std::nullopt);
    return;
  }
  request.answer(credentials);
  Wipe(credentials->password);
}

}  // namespace zelm
