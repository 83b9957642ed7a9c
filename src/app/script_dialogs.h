// What a page's script dialogs say and which buttons they have: alert,
// confirm and prompt name the site that asks; leaving a page that asked to
// be confirmed says so. The answer goes back to the page as the user gave
// it; closing a dialog is its reject button.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "app/dialogs.h"
#include "web/page_events.h"

namespace zelm {

// A page's text is shown up to this many characters, then cut with "…":
// a page cannot make a box taller than the screen.
inline constexpr std::size_t kScriptDialogTextLimit = 1024;

// The site as the caption names it: the origin without its scheme and
// trailing slash ("https://a.example:8443/" -> "a.example:8443").
std::u16string SiteOfOrigin(std::u16string_view origin);

PageDialogRequest ScriptDialogRequest(const ScriptDialog& dialog);

// Asks through `dialogs` and returns the page's answer.
ScriptDialogAnswer AskScriptDialog(Dialogs& dialogs, const ScriptDialog& dialog);

}  // namespace zelm
