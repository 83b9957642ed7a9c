// Sites' notifications as the desktop shows its own: through the
// freedesktop notification service on the session bus, when one runs.
#pragma once

#include "web/page_events.h"

namespace zelm {

// False when no notification service runs (or there is no session bus):
// the browser shows the notification in its window instead.
bool ShowDesktopNotification(const PageNotification& notification);

}  // namespace zelm
