// Puts the toolkit's own texts (message-box buttons, file dialogs) in the
// interface's language. The installer uses it too, so it needs nothing of
// the browser.
#pragma once

class QCoreApplication;

namespace zelm {

// Installs the system's Portuguese translations of Qt and has every dialog
// drawn by Qt itself, so file dialogs speak them too. A missing
// translation file leaves those texts in English and says so once on
// stderr; nothing else depends on it.
void InstallPortugueseTranslations(QCoreApplication& app);

}  // namespace zelm
