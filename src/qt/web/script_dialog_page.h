// A page whose script dialogs (alert, confirm, prompt, and the question
// before leaving a page with a beforeunload handler) go to the browser
// instead of the engine's own English boxes.
#pragma once

#include <QWebEnginePage>

#include <functional>

#include "web/page_events.h"

namespace zelm {

class ScriptDialogPage final : public QWebEnginePage {
 public:
  using Sink = std::function<ScriptDialogAnswer(const ScriptDialog& dialog)>;
  explicit ScriptDialogPage(QWebEngineProfile* profile) : QWebEnginePage(profile) {}

  // Without a sink every dialog is refused.
  void SetSink(Sink sink) { sink_ = std::move(sink); }

 protected:
  void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
  bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
  bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                        QString* result) override;

 private:
  ScriptDialogAnswer Ask(ScriptDialogKind kind, const QUrl& origin, const QString& message,
                         const QString& defaultText = QString());

  Sink sink_;
};

}  // namespace zelm
