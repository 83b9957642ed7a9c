// What the browser injects into pages, how ultra-light mode changes
// addresses, and the engine's start-up switches of each mode.
#pragma once

#include <string>
#include <string_view>

namespace zelm {

// Engine switches used when ultra-light mode is on as the shared
// environment is created.
extern const std::u16string_view kUltraLightBrowserArguments;

// Engine switches used in normal mode: every site in renderer processes of
// its own, frames of other sites included (without this the engine puts
// every site a tab reaches, and with a process per site every tab, into one
// shared process), and all pages of one site in one renderer, which saves
// most of what a renderer per tab cost. No spare renderer is kept waiting
// for the next site (about 12 MiB).
extern const std::u16string_view kNormalBrowserArguments;

// Runs in every document of a normal window, in the isolated world: reports
// login fields the user focused (with their box) and logins the user
// submitted, and fills the login the user picked through
// window.__zelmFill(user, password).
extern const std::u16string_view kVaultScript;

// Runs in every frame's document, in the isolated world: element hiding.
// At document start the frame adopts a style sheet of its own (a
// constructed one, which puts no element in the page), asks the browser
// (cosmetic_query.h, with `token`) for the selectors of its host (the top
// page waits for the answer, other frames do not), and then for those of
// each class, id and link token as elements bring them; each
// selector becomes one rule hiding what it matches, so a selector the
// engine rejects costs only itself. A page that replaces the document's
// adopted style sheets gets the frame's sheet back at the next change of
// the document.
std::u16string CosmeticFrameScript(std::u16string_view token);
// Runs in every document of every window, in the isolated world: when the
// page is hidden, says whether the focus is still in a field the user typed
// into (a form being filled in), so that the memory rules leave it alone.
extern const std::u16string_view kTypingScript;

// Runs in every document of a web view made in ultra-light mode: hides
// distracting elements on the video site.
extern const std::u16string_view kCleanupScript;

// The embed player's address form ("youtube-nocookie.com/embed/"), which a
// web view never reports back as its tab's URL.
extern const std::u16string_view kEmbedPlayerMarker;

// A JavaScript string literal in double quotes. Quotes and backslashes are
// escaped; control characters and the two JavaScript line terminators
// U+2028 and U+2029 become \u escapes, so the text arrives unchanged.
std::u16string JsStringLiteral(std::u16string_view text);
// The same, appended to `out`; lets a caller holding a secret reserve the
// buffer once and wipe it afterwards.
void AppendJsStringLiteral(std::u16string_view text, std::u16string& out);

// The video id of a watch-page URL, or empty.
std::u16string ExtractVideoId(std::u16string_view url);

// A watch page becomes the privacy-enhanced embed player when `on`; any
// other URL is returned unchanged.
std::u16string RewriteForUltraLight(std::u16string_view url, bool on);

}  // namespace zelm
