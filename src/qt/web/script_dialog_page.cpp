#include "qt/web/script_dialog_page.h"

#include <QCoreApplication>
#include <QUrl>

namespace zelm {

ScriptDialogAnswer ScriptDialogPage::Ask(ScriptDialogKind kind, const QUrl& origin, const QString& message,
                                         const QString& defaultText) {
  if (!sink_) return {};
  // By copy: the answer may come after the sink was replaced (the dialog
  // runs its own event loop).
  const Sink sink = sink_;
  return sink(ScriptDialog{kind, origin.toString(QUrl::FullyEncoded).toStdU16String(), message.toStdU16String(),
                           defaultText.toStdU16String()});
}

void ScriptDialogPage::javaScriptAlert(const QUrl& securityOrigin, const QString& msg) {
  Ask(ScriptDialogKind::Alert, securityOrigin, msg);
}

bool ScriptDialogPage::javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) {
  // The engine asks before leaving a page with a beforeunload handler as a
  // confirm with this text of its own (translated like the engine's texts).
  const QString leaving = QCoreApplication::translate(
      "QWebEnginePage", "Are you sure you want to leave this page? Changes that you made may not be saved.");
  return Ask(msg == leaving ? ScriptDialogKind::LeavePage : ScriptDialogKind::Confirm, securityOrigin, msg).accepted;
}

bool ScriptDialogPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                                        QString* result) {
  const ScriptDialogAnswer answer = Ask(ScriptDialogKind::Prompt, securityOrigin, msg, defaultValue);
  if (answer.accepted && result) *result = QString::fromStdU16String(answer.text);
  return answer.accepted;
}

}  // namespace zelm
