// Puts the web engine's page menu in the interface's language, from the
// core's table (ui/engine_texts.h).
#pragma once

class QCoreApplication;

namespace zelm {

// Installs a translator answering the engine's menu contexts; texts the
// table does not know stay as the engine wrote them.
void InstallEngineMenuTranslations(QCoreApplication& app);

}  // namespace zelm
