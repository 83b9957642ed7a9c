// The questions a page asks of the browser, handed on with the tab that
// asked, and the page that fills the content area alone.
#include "web/webview_host.h"

namespace zelm {

void WebViewHost::AddPromptEvents(TabId id, PageEvents& events) {
  events.permissionRequested = [this, id](PermissionRequest request) {
    if (onPermissionRequested) return onPermissionRequested(id, std::move(request));
    if (request.answer) request.answer(false);
  };
  events.fullscreenRequested = [this, id](FullscreenRequest request) {
    if (onFullscreenRequested) return onFullscreenRequested(id, std::move(request));
    if (request.accept) request.accept(false);
  };
  events.certificateError = [this, id](CertificateProblem problem) {
    if (onCertificateError) return onCertificateError(id, std::move(problem));
    if (problem.proceed) problem.proceed(false);
  };
  events.userInput = [this, id] {
    if (onPageUserInput) onPageUserInput(id);
  };
  events.externalSchemeRequested = [this, id](ExternalSchemeRequest request) {
    if (onExternalSchemeRequested) onExternalSchemeRequested(id, std::move(request));
  };
  events.signInRequired = [this, id](SignInRequest request) {
    if (onSignInRequired) return onSignInRequired(id, std::move(request));
    if (request.answer) request.answer(std::nullopt);
  };
}

void WebViewHost::SetFullscreenTab(TabId id) {
  fullscreenTab_ = id;
  for (auto& [tab, entry] : entries_) {
    if (entry.visible) entry.page->SetVisible(id == 0 || tab == id);
  }
  LayoutWebViews();
}

}  // namespace zelm
