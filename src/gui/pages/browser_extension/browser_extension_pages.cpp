/*
 * Puts the browser-extension dialogs and pages on the navigator that a callback supplies at the
 * moment of use. The create function builds the shared object first and then fills the ports left
 * empty with callbacks that hold it weakly, so each later call finds either a live navigator or
 * none. The statuses dialog receives a copy of these ports, and its presses come back through them
 * to the disconnect question or the manual set-up page. A flag spanning the dialog's await keeps a
 * second one from opening.
 */
#include "gui/pages/browser_extension/browser_extension_pages.h"

#include "gui/dialogs/common_dialogs.h"
#include "gui/frame/navigator.h"
#include "gui/pages/browser_extension/browser_extension_statuses.h"
#include "gui/pages/browser_extension/browser_manual_setup_screen.h"

#include <QPointer>

namespace kelvaro {

namespace {

// The question is the dialog's title; no text under it.
AlertDialog<bool>* disconnectionDialog(const QString& name) {
    auto* dialog = new AlertDialog<bool>();
    dialog->setDismissible(true);
    // Wide enough for the question to read as a title, not a column of words.
    dialog->setMinimumWidth(440);
    dialog->frame().setTitle([name] { return qtTrId("bx_disconnect_question").arg(name); });
    dialog->frame().addButton([] { return qtTrId("bx_disconnect_cancel"); }, "text",
                              [dialog] { dialog->finish(false); });
    dialog->frame().addButton([] { return qtTrId("bx_disconnect_confirm"); }, "text",
                              [dialog] { dialog->finish(true); });
    return dialog;
}

}  // namespace

// A dialog closed without a button gives no value, which counts as false, as does a missing
// navigator; the session is cut on an explicit confirmation alone.
QCoro::Task<bool> showDisconnectConfirmation(Navigator* navigator, QString name) {
    if (navigator == nullptr) co_return false;
    const auto answer = co_await navigator->dialogs().open(disconnectionDialog(name));
    co_return answer.value_or(false);
}

std::shared_ptr<BrowserExtensionPages> BrowserExtensionPages::create(BrowserExtensionPagePorts ports,
                                                                     std::function<Navigator*()> navigator) {
    auto pages = std::make_shared<BrowserExtensionPages>(Private{}, std::move(ports), std::move(navigator));
    // The callbacks below are stored inside this same object, so a shared pointer in them would
    // form a cycle and keep it alive for good. Copies of the ports may outlive the object: the
    // question then answers false and the manual set-up does nothing.
    const std::weak_ptr<BrowserExtensionPages> weak = pages;
    auto& own = pages->_ports;
    if (!own.confirmDisconnect)
        own.confirmDisconnect = [weak](QString name) {
            const auto self = weak.lock();
            return showDisconnectConfirmation(self ? self->_navigator() : nullptr, std::move(name));
        };
    if (!own.openManualSetup)
        own.openManualSetup = [weak](BrowserApp browser, bool quick) {
            auto self = weak.lock();
            Navigator* navigator = self ? self->_navigator() : nullptr;
            if (navigator == nullptr) return;
            // The statuses dialog gives way to the page.
            navigator->dialogs().cancelAll();
            navigator->push(new BrowserManualSetupScreen(self->_ports, browser, quick));
        };
    return pages;
}

BrowserExtensionPages::BrowserExtensionPages(Private, BrowserExtensionPagePorts ports,
                                             std::function<Navigator*()> navigator)
    : _ports(std::move(ports)), _navigator(std::move(navigator)) {
    // Checks the members, since the parameters have already been moved from.
    if (!_ports.stories || !_navigator)
        throw std::invalid_argument("the browser pages need their stories and navigator");
}

QCoro::Task<void> BrowserExtensionPages::showBrowserExtensionSetupsDialog() {
    // Keeps this object alive across the await, because the flag is written after the dialog
    // closes, when the caller may have dropped its own pointer.
    auto self = shared_from_this();
    Navigator* navigator = _navigator();
    if (navigator == nullptr) co_return;
    navigator->removePagesOfType<BrowserManualSetupScreen>();
    if (_isBrowserSetupsDialogOpen) {
        _ports.infoToast(qtTrId("bx_page_already_opened"));
        co_return;
    }
    // Set before the await, so a call made while the dialog is open takes the toast branch. The
    // returns above leave it untouched.
    _isBrowserSetupsDialogOpen = true;
    QPointer<Navigator> held(navigator);
    auto* dialog = new BrowserExtensionStatusesDialog(_ports);
    co_await navigator->dialogs().open<bool>(dialog);
    self->_isBrowserSetupsDialogOpen = false;
}

}  // namespace kelvaro
