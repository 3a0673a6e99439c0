/*
 * Turns the set-up stories' notifiers into one state for the statuses page, and the page's presses
 * into stories. Any change in the browsers, the sessions or the preferences recomputes the whole
 * state, and a signal goes out only when the result differs. Presses start detached coroutines
 * that take their own copy of the ports and do not write the state: their effect comes back
 * through the notifiers. A set-up goes either to the quick address or to the manual page,
 * depending on the preferences and on whether the browser is known.
 */
#include "gui/pages/browser_extension/browser_extension_statuses_view_model.h"

#include "business_logic/platform_and_web_services/browser_detection/browser_catalog.h"
#include "business_logic/stories/browser_extension/browser_extension_config_stories.h"
#include "business_logic/stories/browser_extension/browser_setup_preference_stories.h"
#include "foundation/async.h"

namespace kelvaro {

namespace {

// Made outside the coroutines that use them: this compiler destroys some lambdas made inside a
// coroutine body twice.
BrowserSetupPreferenceStories::UpdateCallbacks switchCallbacks(std::function<void(QString)> toast) {
    // Both values are filled in a single pass, so a bank name that itself contains %2 is displayed
    // as it is and not replaced by the e-mail.
    return {
        .onError = [toast] { toast(qtTrId("bx_unknown_error")); },
        .onNoUnlockedProVault = [toast] { toast(qtTrId("bx_first_open_pro_vault")); },
        .onOtherVaultInSafeMode = [toast](QString bank,
                                          QString email) { toast(qtTrId("bx_first_open_vault").arg(bank, email)); },
    };
}

// The address opens in the browser as soon as it is known, while the set-up's loader still shows.
BrowserExtensionConfigStories::QuickSetupCallbacks quickSetupCallbacks(
    std::function<void(QString)> toast, std::shared_ptr<BrowserExtensionConfigStories> stories, BrowserApp browser) {
    return {
        .onError = [toast] { toast(qtTrId("bx_unknown_error")); },
        .onUnknownBrowserConnected = [] {},
        .onSocketError = [toast] { toast(qtTrId("bx_socket_error")); },
        .onUrl =
            [stories, browser](QString url) {
                // The callback is not a coroutine and cannot await, so the opening runs detached.
                // The captured shared pointer keeps the stories alive until the address arrives.
                detach(stories->storyOpenQuickSetupUrl(browser, std::move(url)),
                       QStringLiteral("storyOpenQuickSetupUrl"));
            },
    };
}

}  // namespace

QString browserPageName(BrowserApp browser) {
    return browserDisplayName(browser);
}

BrowserExtensionStatusesViewModel::BrowserExtensionStatusesViewModel(BrowserExtensionPagePorts ports, QObject* parent)
    : QObject(parent), _ports(std::move(ports)) {
    // Checked before the stories are dereferenced for the subscriptions below.
    if (!_ports.stories) throw std::invalid_argument("the statuses page needs the set-up stories");
    auto& stories = *_ports.stories;
    _subscriptions.push_back(stories.availableBrowserListNotifier.subscribe([this] { _recompute(); }));
    _subscriptions.push_back(stories.browserChannelSessionsNotifier.subscribe([this] { _recompute(); }));
    _subscriptions.push_back(stories.unidentifiedChannelSessionsNotifier.subscribe([this] { _recompute(); }));
    _subscriptions.push_back(stories.preferences()->listenToBrowserSetupPreferenceUpdates([this] { _recompute(); }));
    // The subscriptions report later changes; this call takes in what the notifiers already hold,
    // so the state is usable as soon as the object is built.
    _recompute();
}

// Builds a complete new state from the current values instead of patching the old one, so the
// order in which the notifiers fire does not matter.
void BrowserExtensionStatusesViewModel::_recompute() {
    const auto& stories = *_ports.stories;
    BrowserExtensionStatusesState next;
    const auto& sessions = stories.browserChannelSessionsNotifier.value();
    for (const BrowserApp browser : stories.availableBrowserListNotifier.value()) {
        BrowserTileState tile{browser, browserPageName(browser), BrowserTileStatus::disconnected, true};
        // The session is tested first, so Tor with a session is shown as connected and can be
        // pressed to disconnect. Without one it is not supported and does not react, while another
        // browser without a session stays disconnected and can be set up.
        if (sessions.contains(browser)) {
            tile.status = BrowserTileStatus::connected;
        } else if (browser == BrowserApp::tor) {
            tile.status = BrowserTileStatus::notSupported;
            tile.reacts = false;
        }
        next.browsers.push_back(std::move(tile));
    }
    // True whenever the list of available browsers is empty, which includes the time before a load
    // has filled it. Unidentified sessions do not count: the text can show above their tiles.
    next.detectionFailed = next.browsers.empty();
    next.unidentifiedSessions = stories.unidentifiedChannelSessionsNotifier.value();
    const auto status = stories.preferences()->status();
    next.adminForcesSafeMode = status.anyAdminForceSafeBrowserSetup;
    next.safeModeChosen = status.anyUserUseSafeBrowserSetup;
    // An unchanged result stops here, which spares the page a rebuild of all its tiles.
    if (next == _state) return;
    _state = std::move(next);
    emit changed();
}

void BrowserExtensionStatusesViewModel::shown() {
    detach(_ports.stories->storyLoadAvailableBrowsers(), QStringLiteral("storyLoadBrowsers"));
}

// Reads the sessions again instead of relying on the tile: a browser with a session is offered
// disconnection, one without goes to the set-up.
void BrowserExtensionStatusesViewModel::browserPressed(BrowserApp browser) {
    const auto& sessions = _ports.stories->browserChannelSessionsNotifier.value();
    if (const auto found = sessions.find(browser); found != sessions.end()) {
        detach(_disconnect(_ports, browserPageName(browser), browser, QString()),
               QStringLiteral("storyDisconnectBrowser"));
        return;
    }
    if (browser == BrowserApp::tor) return;
    detach(startSetup(_ports, browser), QStringLiteral("BrowserExtensionStatuses.startSetup"));
}

void BrowserExtensionStatusesViewModel::unidentifiedPressed(const QString& sessionId) {
    // The session identifier selects the session to cut; the unknown browser passed beside it is
    // not used as long as that identifier is not empty.
    detach(_disconnect(_ports, qtTrId("bx_unidentified_browser"), BrowserApp::unknown, sessionId),
           QStringLiteral("storyDisconnectUnknownBrowser"));
}

void BrowserExtensionStatusesViewModel::connectUnlistedPressed() {
    detach(startSetup(_ports, BrowserApp::unknown), QStringLiteral("BrowserExtensionStatuses.startSetup"));
}

void BrowserExtensionStatusesViewModel::safeModeSwitched(bool useSafeMode) {
    detach(_switch(_ports, useSafeMode), QStringLiteral("storyUpdateBrowserSetupUserPreference"));
}

// Takes its arguments by value because it runs detached: they live in the coroutine's own frame
// while the user reads the question, even if the page closes meanwhile.
QCoro::Task<void> BrowserExtensionStatusesViewModel::_disconnect(BrowserExtensionPagePorts ports, QString name,
                                                                 BrowserApp browser, QString sessionId) {
    auto question = ports.confirmDisconnect(name);
    const bool confirmed = co_await std::move(question);
    if (!confirmed) co_return;
    // An empty identifier means a known browser, disconnected by its kind. Otherwise the kind says
    // nothing and the session is addressed by its identifier.
    auto disconnect = sessionId.isEmpty() ? ports.stories->storyDisconnectBrowser(browser)
                                          : ports.stories->storyDisconnectUnknownBrowser(sessionId);
    co_await std::move(disconnect);
}

// Writes the preference and leaves the page's state alone. An accepted change comes back through
// the preference subscription, and a refusal is told through the toasts of the callbacks.
QCoro::Task<void> BrowserExtensionStatusesViewModel::_switch(BrowserExtensionPagePorts ports, bool useSafeMode) {
    const auto preferences = ports.stories->preferences();
    auto story = preferences->storyUpdateBrowserSetupUserPreference(useSafeMode, switchCallbacks(ports.errorToast));
    co_await std::move(story);
}

QCoro::Task<void> BrowserExtensionStatusesViewModel::startSetup(BrowserExtensionPagePorts ports, BrowserApp browser) {
    const bool quick = ports.stories->preferences()->status().quickModeAllowed();
    // An unknown browser goes to the manual page even when the quick mode is allowed, and the page
    // is told which case applies: an unlisted browser gives (unknown, true) with the quick mode
    // allowed and (unknown, false) without it.
    if (!quick || browser == BrowserApp::unknown) {
        ports.openManualSetup(browser, quick);
        co_return;
    }
    // The callbacks are made outside the coroutine.
    const auto stories = ports.stories;
    auto quickSetup =
        stories->getBrowserQuickSetupUrl(browser, quickSetupCallbacks(ports.errorToast, stories, browser));
    co_await std::move(quickSetup);
}

}  // namespace kelvaro
