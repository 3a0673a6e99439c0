#pragma once
// What the program knows of each supported browser: its name for people, the command that
// starts it on Windows and its icon.

#include "business_logic/external_models/browser_extension/browser_app.h"

#include <QString>

#include <optional>
#include <vector>

namespace kelvaro {

// Every kind in its order, which is the order of detection and of the statuses page.
const std::vector<BrowserApp>& allBrowserApps();
// "Google Chrome", "Mozilla Firefox", ..., "Unknown".
QString browserDisplayName(BrowserApp browser);
// The name given to the Windows interpreter's "start"; none for Safari and the unlisted browser.
std::optional<QString> windowsStartCommand(BrowserApp browser);

}  // namespace kelvaro
