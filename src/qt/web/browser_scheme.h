// The browser's own scheme (kCosmeticScheme): the requests its scripts make
// from inside pages, answered in this process. The engine must know the
// scheme before anything of it starts.
#pragma once

#include <QWebEngineUrlSchemeHandler>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QWebEngineProfile;

namespace zelm {

// Call before the QApplication exists.
void RegisterBrowserSchemes();

using BrowserSchemeAnswer = std::function<std::optional<std::string>(std::u16string_view url)>;

class BrowserSchemeHandler final : public QWebEngineUrlSchemeHandler {
 public:
  explicit BrowserSchemeHandler(std::shared_ptr<BrowserSchemeAnswer> answer, QObject* parent)
      : QWebEngineUrlSchemeHandler(parent), answer_(std::move(answer)) {}
  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  std::shared_ptr<BrowserSchemeAnswer> answer_;
};

// Makes `profile` answer the scheme with `answer`, once.
void InstallBrowserScheme(QWebEngineProfile& profile, std::shared_ptr<BrowserSchemeAnswer> answer);

}  // namespace zelm
