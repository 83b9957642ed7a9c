// Addresses handed to the browser from outside (its command line, or a
// later start on the same data folder) become tabs, as if each had been
// typed into the command bar with "new tab".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/browser_app.h"
#include "model/browser_state.h"

namespace zelm {

// Adds one tab to the active space for every address that resolves to a
// URL (UTF-8 bytes, read as leniently as the session file), titled with the
// address as given. The last one added becomes the shown tab; the others
// wait unloaded until chosen. Nothing when no address resolved or no space
// exists; otherwise what showing the last tab asks of the web views.
std::optional<LifecycleActions> AddAddressTabs(BrowserState& state, const std::vector<std::string>& addresses,
                                               SteadyNanos now);

// The same in a running browser, whose web views then show the last tab.
// False when nothing was opened (the window needs no repaint).
bool OpenAddressTabs(BrowserApp& app, const std::vector<std::string>& addresses, SteadyNanos now);

}  // namespace zelm
