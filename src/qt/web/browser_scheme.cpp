#include "qt/web/browser_scheme.h"

#include <QBuffer>
#include <QByteArray>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "web/cosmetic_query.h"

namespace zelm {
namespace {

QByteArray SchemeName() { return QString::fromStdU16String(std::u16string(kCosmeticScheme)).toLatin1(); }

}  // namespace

void RegisterBrowserSchemes() {
  QWebEngineUrlScheme scheme(SchemeName());
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
  // Asked from every page, https ones and those whose policy allows no
  // requests at all: secure (no mixed content), fetchable across origins,
  // outside the pages' content security policy.
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled |
                  QWebEngineUrlScheme::ContentSecurityPolicyIgnored);
  QWebEngineUrlScheme::registerScheme(scheme);
}

void BrowserSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const std::optional<std::string> answer =
      *answer_ ? (*answer_)(job->requestUrl().toString(QUrl::FullyEncoded).toStdU16String()) : std::nullopt;
  if (!answer) {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  auto* body = new QBuffer(job);
  body->setData(QByteArray(answer->data(), static_cast<qsizetype>(answer->size())));
  job->reply(QByteArrayLiteral("text/plain"), body);
}

void InstallBrowserScheme(QWebEngineProfile& profile, std::shared_ptr<BrowserSchemeAnswer> answer) {
  if (profile.urlSchemeHandler(SchemeName()) != nullptr) return;
  profile.installUrlSchemeHandler(SchemeName(), new BrowserSchemeHandler(std::move(answer), &profile));
}

}  // namespace zelm
