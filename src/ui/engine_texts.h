// The texts the web engine shows in its own menus (the page's context menu
// and its actions), in the interface's language. The engine names each by
// its English text; the translations of the toolkit itself (message-box
// buttons, file dialogs) come from the system's translation files instead,
// which carry no Portuguese for the engine.
#pragma once

#include <optional>
#include <string_view>

namespace zelm {

// The Portuguese (UTF-8) for one of the engine's English menu texts;
// nullopt for a text the table does not know, which then stays as the
// engine wrote it.
std::optional<std::string_view> PortugueseEngineText(std::string_view english);

}  // namespace zelm
