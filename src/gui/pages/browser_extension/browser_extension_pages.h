#pragma once
// Opens the browser-extension pages on the application's navigator: the statuses dialog (one
// at a time) and the manual set-up page.

#include "gui/pages/browser_extension/browser_extension_page_ports.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace kelvaro {

class Navigator;

class BrowserExtensionPages : public std::enable_shared_from_this<BrowserExtensionPages> {
    struct Private {};

public:
    // Ports left empty get the navigator's: the disconnect confirmation, the manual set-up page.
    static std::shared_ptr<BrowserExtensionPages> create(BrowserExtensionPagePorts ports,
                                                         std::function<Navigator*()> navigator);
    BrowserExtensionPages(Private, BrowserExtensionPagePorts ports, std::function<Navigator*()> navigator);

    // Closes an open manual set-up page, then shows the statuses dialog and completes when it
    // closes; when it is already open, says so in a toast instead.
    QCoro::Task<void> showBrowserExtensionSetupsDialog();
    bool isBrowserSetupsDialogOpen() const { return _isBrowserSetupsDialogOpen; }
    const BrowserExtensionPagePorts& ports() const { return _ports; }

private:
    BrowserExtensionPagePorts _ports;
    std::function<Navigator*()> _navigator;
    bool _isBrowserSetupsDialogOpen = false;
};

// "Do you wish to disconnect the browser extension for <name>?" with "Cancel" and "Disconnect".
QCoro::Task<bool> showDisconnectConfirmation(Navigator* navigator, QString name);

}  // namespace kelvaro
