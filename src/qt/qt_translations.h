// Puts the toolkit's own texts (message-box buttons, file dialogs, the
// engine's page menu) in the interface's language.
#pragma once

class QCoreApplication;

namespace zelm {

// Installs the system's Portuguese translations of Qt and the engine's menu
// texts. A missing translation file leaves those texts in English and says
// so once on stderr; nothing else depends on it.
void InstallPortugueseTranslations(QCoreApplication& app);

}  // namespace zelm
