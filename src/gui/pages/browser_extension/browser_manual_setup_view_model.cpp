/*
 * Turns the progress of a browser set-up into one state value that a page can draw. The start
 * method launches a detached coroutine that calls the set-up stories; their callbacks store a code
 * or an address, while the step and pause notifiers report the rest. Each of these inputs ends in
 * _recompute, which builds a fresh state and emits changed if it differs. Coroutines and callbacks
 * work with copies or with a guarded pointer to the view model, because the page may close while
 * they still wait.
 */
#include "gui/pages/browser_extension/browser_manual_setup_view_model.h"

#include "foundation/async.h"
#include "gui/l10n/exception_translations.h"

#include <QPointer>

namespace kelvaro {

namespace {

using namespace std::chrono_literals;

// Has no default branch, so that a compiler's switch warning can point out a step added later.
QString stepDescription(BrowserSetupSteps step) {
    switch (step) {
        case BrowserSetupSteps::generatingSecrets:
            return qtTrId("bx_step_generating_secrets");
        case BrowserSetupSteps::waitingForExtensionToOpenSocket:
            return qtTrId("bx_step_waiting_for_socket");
        case BrowserSetupSteps::encryptingSecret:
            return qtTrId("bx_step_encrypting_secret");
        case BrowserSetupSteps::waitingForAuthCodeOnExtension:
            return qtTrId("bx_step_waiting_for_code");
        case BrowserSetupSteps::verifyingExtension:
            return qtTrId("bx_step_verifying");
        case BrowserSetupSteps::timerExpired:
            return qtTrId("bx_step_timer_expired");
        case BrowserSetupSteps::errored:
            return qtTrId("bx_step_errored");
        case BrowserSetupSteps::hackDetected:
            return qtTrId("bx_step_hack_detected");
        // These steps have no text of their own; the empty result makes the page hide its step
        // line.
        case BrowserSetupSteps::notStarted:
        case BrowserSetupSteps::waitingForUserReadiness:
        case BrowserSetupSteps::done:
            break;
    }
    return QString();
}

// Decides both the error style of the step text and whether a restart is offered.
bool isFailure(BrowserSetupSteps step) {
    return step == BrowserSetupSteps::timerExpired || step == BrowserSetupSteps::errored ||
           step == BrowserSetupSteps::hackDetected;
}

}  // namespace

BrowserManualSetupViewModel::BrowserManualSetupViewModel(BrowserExtensionPagePorts ports, BrowserApp browser,
                                                         bool quickModeAllowed, std::function<void()> close,
                                                         QObject* parent)
    : QObject(parent), _ports(std::move(ports)), _browser(browser), _quick(quickModeAllowed), _close(std::move(close)) {
    // Checked before the first use, as the subscriptions, _recompute and the destructor all
    // dereference stories. When a constructor throws, the destructor is not run, so the reset
    // there is not reached with a null pointer.
    if (!_ports.stories) throw std::invalid_argument("the set-up page needs the set-up stories");
    _followsStep = _ports.stories->setupCurrentStepNotifier.subscribe([this] { _recompute(); });
    _followsPause = _ports.stories->setupPauseSecondsNotifier.subscribe([this] { _recompute(); });
    // Fills the state from the notifiers' present values, since they may have moved before this
    // view model subscribed.
    _recompute();
}

BrowserManualSetupViewModel::~BrowserManualSetupViewModel() {
    _ports.stories->browserSetupResetOnPageQuit();
}

// Formats for display; _rawCode keeps the code as received. Shorter input is accepted: for "12",
// mid(3) is empty and the result is "12" followed by two blanks.
QString BrowserManualSetupViewModel::spacedCode(const QString& code) {
    return code.left(3) + QStringLiteral("  ") + code.mid(3);
}

// Starts from a default state each time, so a flag set for an earlier step cannot survive into a
// later one.
void BrowserManualSetupViewModel::_recompute() {
    BrowserManualSetupState next;
    next.browser = _browser;
    next.step = _ports.stories->setupCurrentStepNotifier.value();
    next.address = _address;
    // Without a code, as in a quick set-up or before onCode has come, the page gets just the step
    // and the address: no button, no text, no restart.
    if (_rawCode) {
        // The code is withdrawn after hackDetected or timerExpired; after errored it stays in
        // view. The restart is offered for all three.
        const bool spent = next.step == BrowserSetupSteps::hackDetected || next.step == BrowserSetupSteps::timerExpired;
        if (!spent) next.code = spacedCode(*_rawCode);
        next.offerRestart = isFailure(next.step);
        if (next.offerRestart) next.address.reset();
        // The button opens a listed browser, so it is not shown for unknown, and for the others it
        // appears in these two waiting steps.
        next.showButton =
            _browser != BrowserApp::unknown && (next.step == BrowserSetupSteps::waitingForUserReadiness ||
                                                next.step == BrowserSetupSteps::waitingForExtensionToOpenSocket);
        next.stepText = stepDescription(next.step);
        next.stepIsFailure = isFailure(next.step);
        // The bridge refuses the extension's attempts for now: waiting on would be in vain.
        const int paused = _ports.stories->setupPauseSecondsNotifier.value();
        // A failed or finished set-up keeps its own text. With a pause of 30 in
        // waitingForUserReadiness, the text becomes the paused message with 30, in the failure
        // style and without the button, but offerRestart stays false because the step itself is no
        // failure.
        if (paused > 0 && !next.stepIsFailure && next.step != BrowserSetupSteps::done) {
            next.stepText = qtTrId("bx_step_setups_paused", paused);
            next.stepIsFailure = true;
            // The browser it would open would be refused as well.
            next.showButton = false;
        }
    }
    // An equal state ends here without a signal. Otherwise it is stored first, since listeners
    // read state() while handling changed.
    if (next == _state) return;
    _state = std::move(next);
    emit changed();
}

void BrowserManualSetupViewModel::_setCode(QString code) {
    _rawCode = std::move(code);
    _recompute();
}

void BrowserManualSetupViewModel::_setAddress(QString address) {
    _address = std::move(address);
    _recompute();
}

void BrowserManualSetupViewModel::start() {
    if (_started) return;
    _started = true;
    detach(_start(this, _ports, _browser, _quick), QStringLiteral("BrowserManualSetupScreen.start"));
}

// The toasts work without the view model, so an error is still told after the page has closed.
// Closing the page and storing the address need it and are skipped when it is gone.
BrowserExtensionConfigStories::QuickSetupCallbacks BrowserManualSetupViewModel::_quickCallbacks(
    QPointer<BrowserManualSetupViewModel> self, std::function<void(QString)> toast) {
    return {
        .onError = [toast] { toast(qtTrId("bx_setup_failed")); },
        .onUnknownBrowserConnected =
            [self] {
                if (self && self->_close) self->_close();
            },
        .onSocketError = [toast] { toast(qtTrId("bx_socket_error")); },
        .onUrl =
            [self](QString url) {
                if (self) self->_setAddress(std::move(url));
            },
    };
}

BrowserExtensionConfigStories::SafeSetupCallbacks BrowserManualSetupViewModel::_safeCallbacks(
    QPointer<BrowserManualSetupViewModel> self, BrowserExtensionPagePorts ports, BrowserApp browser) {
    return {
        .onCode =
            [self](QString code) {
                if (self) self->_setCode(std::move(code));
            },
        .onError = [toast = ports.errorToast] { toast(qtTrId("bx_setup_failed")); },
        .onSuccess =
            [self, toast = ports.successToast, browser] {
                // The toast comes outside the check on self: success is announced even if the user
                // has already left the page.
                toast(qtTrId("bx_setup_success").arg(browserPageName(browser)));
                if (self && self->_close) self->_close();
            },
    };
}

std::optional<QString> BrowserManualSetupViewModel::_addressToCopy(BrowserExtensionPagePorts ports) {
    return ports.stories->getBrowserRedirectUrlToCopy([toast = ports.errorToast] { toast(qtTrId("bx_socket_error")); });
}

QCoro::Task<void> BrowserManualSetupViewModel::_start(QPointer<BrowserManualSetupViewModel> self,
                                                      BrowserExtensionPagePorts ports, BrowserApp browser, bool quick) {
    // The callbacks are made outside this coroutine: this compiler destroys some lambdas made
    // inside a coroutine body twice.
    if (quick) {
        // A quick set-up delivers its address through onUrl, so nothing remains to be done after
        // the wait.
        auto quickSetup = ports.stories->getBrowserQuickSetupUrl(browser, _quickCallbacks(self, ports.errorToast));
        co_await std::move(quickSetup);
        co_return;
    }
    auto init = ports.stories->browserSetupInit(browser, _safeCallbacks(self, ports, browser));
    co_await std::move(init);
    // The view model may have gone during the wait, so self is tested before _rawCode is read
    // through it. An address is fetched just for an unlisted browser that has received its code; a
    // listed one is opened by the button.
    if (!self || browser != BrowserApp::unknown || !self->_rawCode) co_return;
    const auto address = _addressToCopy(ports);
    if (address && self) self->_setAddress(*address);
}

void BrowserManualSetupViewModel::activatePressed() {
    // The timer started below has an empty action; its handle merely tells whether the last press
    // is under 5 seconds old. Without a timers port _guard stays null and each press goes through.
    if (_guard && _guard->isActive()) return;
    auto errorToast = _ports.errorToast;
    detach(_ports.stories->browserSetupOpenBrowser(
               [errorToast](StoryFailure failure) {
                   errorToast(failure ? errorText(failure.get()) : qtTrId("bx_setup_failed"));
               },
               [errorToast] { errorToast(qtTrId("bx_socket_error")); }),
           QStringLiteral("BrowserExtensionConfigStories.browserSetupOpenBrowser"));
    if (_ports.timers) _guard = _ports.timers->singleShot(5s, [] {});
}

void BrowserManualSetupViewModel::restartPressed() {
    if (!_state.offerRestart) return;
    // Dropping the code makes _recompute clear offerRestart, so a second quick press returns at
    // the check above instead of starting another set-up. Dropping _guard lets the new code be
    // activated at once, even within 5 seconds of the last press.
    _rawCode.reset();
    _address.reset();
    _guard.reset();
    _recompute();
    // Only a safe set-up has a code, hence something to start again.
    detach(_start(this, _ports, _browser, false), QStringLiteral("BrowserManualSetupScreen.start"));
}

void BrowserManualSetupViewModel::openAddressPressed() {
    if (_address) detach(_ports.openUrl(*_address), QStringLiteral("storyOpenUrl"));
}

void BrowserManualSetupViewModel::copyAddressPressed() {
    if (_address) detach(_copy(_ports, *_address), QStringLiteral("storyCopyToClipboard"));
}

// After the wait it touches its own parameters alone, so the result is still told when the page
// has closed.
QCoro::Task<void> BrowserManualSetupViewModel::_copy(BrowserExtensionPagePorts ports, QString address) {
    // A quick set-up's address carries the session key: it is cleared from the clipboard like a
    // password.
    const bool sensitive = address.contains(QStringLiteral("&key="));
    auto copy = ports.copy(address, sensitive);
    const bool copied = co_await std::move(copy);
    if (copied)
        ports.infoToast(qtTrId("bx_url_copied"));
    else
        ports.errorToast(qtTrId("bx_copy_failed"));
}

}  // namespace kelvaro
