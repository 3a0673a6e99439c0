#pragma once
// What the browser-extension pages reach outside themselves: the set-up stories and the
// screens' reactions. Each one is required.

#include "business_logic/external_models/browser_extension/browser_app.h"

#include <QPixmap>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace kelvaro {

class BrowserExtensionConfigStories;
class TimerFactory;

struct BrowserExtensionPagePorts {
    std::shared_ptr<BrowserExtensionConfigStories> stories;
    // "Do you wish to disconnect the browser extension for <name>?": true on "Disconnect".
    std::function<QCoro::Task<bool>(QString name)> confirmDisconnect;
    // Pushes the manual set-up page for the browser.
    std::function<void(BrowserApp browser, bool quickModeAllowed)> openManualSetup;
    std::function<void(QString)> errorToast;
    std::function<void(QString)> infoToast;
    std::function<void(QString)> successToast;
    // The browser's icon, size points wide.
    std::function<QPixmap(BrowserApp, int size)> browserIcon;
    // Opens the address in the default browser.
    std::function<QCoro::Task<void>(QString address)> openUrl;
    // Puts the text on the clipboard (sensitive: cleared like a password); true when copied.
    std::function<QCoro::Task<bool>(QString text, bool sensitive)> copy;
    // The button's guard.
    TimerFactory* timers = nullptr;
};

// The display name of a browser as the pages show it.
QString browserPageName(BrowserApp browser);

}  // namespace kelvaro
