// HTTP and proxy authentication: the page's load waits while the user types
// a user and a password into the sign-in dialog; cancelling lets the
// server's own page ("401 Unauthorized") show. The password goes to the
// engine and nowhere else: it is never logged, shown or kept.
#pragma once

#include <string>

#include "app/dialogs.h"
#include "web/page_events.h"

namespace zelm {

// What the dialog says: who asks (the site's origin, naming it a frame of
// another site when it is not the page's own, or the proxy), and a warning
// when the password would cross the network in the clear. The server's
// realm is left out: it is the server's own words, and could pose as the
// browser asking ("digite a senha do cofre").
std::u16string SignInText(const SignInRequest& request);

// Asks through the dialog and answers the engine.
void AnswerSignIn(Dialogs& dialogs, const SignInRequest& request);

}  // namespace zelm
