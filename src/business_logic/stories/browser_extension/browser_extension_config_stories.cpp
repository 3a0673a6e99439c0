/*
 * Pairs browser extensions with the application and keeps track of the resulting sessions. In the
 * safe set-up, browserSetupInit prepares a session id, a code and a channel secret, and the
 * server's callbacks then run _step1, which returns the sealed secret, and _step2, which checks
 * the extension's proof and returns the key. The quick set-up authorizes a key with the server
 * directly and carries it in the address. Connected sessions are listed in two notifiers,
 * _quickSessions marks the quick ones, and the cache is rebuilt from both. At start,
 * startServerSocker reads that cache before binding, to reuse the port and bring quick sessions
 * back.
 */
#include "business_logic/stories/browser_extension/browser_extension_config_stories.h"

#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/external_models/browser_extension/browser_extension_quick_mode_cache.h"
#include "business_logic/platform_and_web_services/browser_detection/browser_launcher.h"
#include "business_logic/platform_and_web_services/settings/browser_extension_unsafe_config_persistor.h"
#include "business_logic/services/cryptography/crypto_errors.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "business_logic/services/cryptography/safari_compatible_cryptography.h"
#include "business_logic/services/cryptography/secret_bytes.h"
#include "business_logic/services/password/kelvaro_password_generator.h"
#include "business_logic/stories/browser_extension/browser_setup_preference_stories.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "foundation/async.h"
#include "foundation/base64.h"
#include "foundation/clock.h"
#include "foundation/error_reporting.h"
#include "foundation/report_to.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QUrl>
#include <QUuid>

#include <algorithm>

namespace kelvaro {

namespace {

using namespace std::chrono_literals;

// Runs from the end of step 1, so the extension's check has to reach _step2 within ten seconds of
// the secret being sealed.
constexpr auto kStep2Delay = 10s;
// A cached port is reused when it lies in this range, both ends included. The 0 that is written
// when the server has no port falls outside and is ignored.
constexpr int kFirstPort = 49152;
constexpr int kLastPort = 65535;

// Hex digits and hyphens, with no braces, because the id is put into the address query without
// escaping.
QString newSessionId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Safari's extension speaks with 64-byte keys, the others with 32-byte ones: base64 of the key.
QString newChannelKey(BrowserApp browser, const KelvaroCryptographyV2& cryptography) {
    return browser == BrowserApp::safari ? SafariCompatibleCryptography::generateRandomDoubleSecretKey(cryptography)
                                         : cryptography.generateRandomSecretKey();
}

// Thrown by _step2 for Safari, so that this case goes through the common handler, with a report
// and onError, and does not count as a failed proof.
class NotOnThisPlatform final : public std::runtime_error {
public:
    NotOnThisPlatform() : std::runtime_error("the 64-byte set-up operations are not available here") {}
};

// Works on its own copy, so the value of a notifier can be passed in directly. An id that is not
// in the list gives the list back unchanged.
std::vector<QString> without(std::vector<QString> ids, const QString& id) {
    std::erase(ids, id);
    return ids;
}

}  // namespace

// The array is indexed by the enumerator's number, so its order and length have to follow
// BrowserSetupSteps. A step added at the end of the enum without a name here would read past the
// array.
QString toString(BrowserSetupSteps step) {
    static const char* const names[] = {"notStarted",
                                        "generatingSecrets",
                                        "waitingForUserReadiness",
                                        "waitingForExtensionToOpenSocket",
                                        "encryptingSecret",
                                        "waitingForAuthCodeOnExtension",
                                        "verifyingExtension",
                                        "timerExpired",
                                        "errored",
                                        "hackDetected",
                                        "done"};
    return QStringLiteral("BrowserSetupSteps.") + QString::fromLatin1(names[int(step)]);
}

// The safe set-up passes no key, since its secret travels sealed through step 1. The quick set-up
// passes one, and the address is then itself a secret.
QString browserSetupAddress(const QString& webAppHost, int port, const QString& sessionId, BrowserApp browser,
                            const std::optional<QString>& keyBase64) {
    QString address = QStringLiteral("https://") + webAppHost + QStringLiteral("/browser-channel-setup?port=") +
                      QString::number(port) + QStringLiteral("&sessionId=") + sessionId + QStringLiteral("&browser=") +
                      toName(browser);
    // Base64 can contain plus, slash and equals signs, which have their own meaning in a query.
    // For example, a+b= becomes a%2Bb%3D, so the key arrives unchanged.
    if (keyBase64) address += QStringLiteral("&key=") + QString::fromLatin1(QUrl::toPercentEncoding(*keyBase64));
    return address;
}

std::shared_ptr<BrowserExtensionConfigStories> BrowserExtensionConfigStories::create(Dependencies dependencies) {
    // These six are dereferenced later without a check, so a missing one is refused here.
    // afterNextFrame may stay empty, because _afterNextFrame has a fallback.
    if (!dependencies.server || !dependencies.preferences || !dependencies.cache || !dependencies.launcher ||
        !dependencies.cryptography || !dependencies.timers)
        throw std::invalid_argument(
            "the browser set-up needs its server, preferences, cache, launcher, "
            "cryptography and timers");
    auto stories = std::make_shared<BrowserExtensionConfigStories>(Private{}, std::move(dependencies));
    // The callbacks below need a weak pointer to an object already owned by a shared_ptr, which is
    // why they are installed here and not in the constructor.
    const std::weak_ptr<BrowserExtensionConfigStories> weak = stories;
    // A session the server ended for security is forgotten here too: off the statuses, out of
    // the quick-mode cache, so that no restart brings its key back.
    stories->_deps.server->setOnSessionRevoked([weak](QString sessionId) {
        if (const auto self = weak.lock()) self->_forgetRevokedSession(sessionId);
    });
    stories->_deps.server->setOnSetupAttemptsPaused([weak](std::chrono::milliseconds remaining) {
        if (const auto self = weak.lock()) self->_setupAttemptsPaused(remaining);
    });
    // An administrator forcing the safe mode ends the quick sessions; the preferences allowing
    // quick mode bring the cached sessions back (once).
    stories->_followsPreferences = stories->_deps.preferences->listenToBrowserSetupPreferenceUpdates([weak] {
        const auto self = weak.lock();
        if (!self) return;
        const auto status = self->_deps.preferences->status();
        // _adminForcedSafe lets one revocation run for each period of forcing: further updates
        // while the force lasts change nothing, and an update without it makes the next force
        // count again.
        if (status.anyAdminForceSafeBrowserSetup && !self->_adminForcedSafe) {
            self->_adminForcedSafe = true;
            detach(self->_revokeQuickSessions(), QStringLiteral("BrowserExtensionConfigStories.revokeQuickSessions"));
        } else if (!status.anyAdminForceSafeBrowserSetup) {
            self->_adminForcedSafe = false;
        }
        if (self->_restoreWhenAllowed && status.quickModeAllowed()) {
            // Cleared before the restore starts, so the next preference update does not start it a
            // second time.
            self->_restoreWhenAllowed = false;
            detach(self->_enableCachedSessions(),
                   QStringLiteral("BrowserExtensionConfigStories._enableCachedSessions"));
        }
    });
    return stories;
}

BrowserExtensionConfigStories::BrowserExtensionConfigStories(Private, Dependencies dependencies)
    : _deps(std::move(dependencies)) {}

BrowserExtensionConfigStories::~BrowserExtensionConfigStories() {
    _cancelSetupTimer();
}

void BrowserExtensionConfigStories::_afterNextFrame(std::function<void()> work) {
    if (_deps.afterNextFrame) {
        _deps.afterNextFrame(std::move(work));
        return;
    }
    // Queued, so the work runs from the event loop of the application's thread after the current
    // call has returned. It needs a living QCoreApplication.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

// --- safe set-up ---

QCoro::Task<void> BrowserExtensionConfigStories::browserSetupInit(BrowserApp browser, SafeSetupCallbacks callbacks) {
    // A new call replaces whatever set-up was under way: the fresh session id makes both steps
    // turn away messages that carry the old one. Nothing in the body suspends; the closing
    // co_return makes it a coroutine.
    setupCurrentStepNotifier.setValue(BrowserSetupSteps::generatingSecrets);
    const auto indicators = _deps.preferences->environment()->indicators;
    indicators->showLoader();
    try {
        // The earlier attempt's timer has to stop before the context is replaced, or its expiry
        // would reset the new set-up.
        _cancelSetupTimer();
        SetupContext context;
        context.setupBrowser = browser;
        context.setupSessionId = newSessionId();
        context.setupCode = KelvaroPasswordGenerator::generateRandomDigicode();
        context.setupChannelSecret = newChannelKey(browser, *_deps.cryptography);
        _setup = std::move(context);
        _setupCallbacks = callbacks;
        _deps.server->resetConnectionBeingSetup();
        const std::weak_ptr<BrowserExtensionConfigStories> weak = weak_from_this();
        // The steps are static and take the weak pointer by value, so their coroutine frames
        // depend neither on these lambdas nor on the stories staying alive. The middle callback
        // only stores the extension's public key, which step 2 requires. A key that arrives when
        // no set-up is held is dropped.
        _deps.server->setSetupCallbacks(
            {[weak](QString sessionId, QString publicKey) { return _step1(weak, sessionId, publicKey); },
             [weak](QString publicKey) {
                 if (auto self = weak.lock(); self && self->_setup) self->_setup->setupExtensionPublicKey = publicKey;
             },
             [weak](QString sessionId, QString check) { return _step2(weak, sessionId, check); }});
        indicators->hideLoader();
        // The code is delivered before the step changes, so a screen that reacts to
        // waitingForUserReadiness already has it. A callback that throws ends in the handler
        // below.
        if (callbacks.onCode) callbacks.onCode(_setup->setupCode);
        setupCurrentStepNotifier.setValue(BrowserSetupSteps::waitingForUserReadiness);
    } catch (...) {
        setupCurrentStepNotifier.setValue(BrowserSetupSteps::errored);
        reportTo(*_deps.preferences->reporter(), QStringLiteral("BrowserExtensionConfigStories.browserSetupInit"),
                 std::current_exception());
        indicators->hideLoader();
        if (callbacks.onError) callbacks.onError();
    }
    co_return;
}

// Asking for the address moves the set-up on: the server learns the session id and the step
// becomes waitingForExtensionToOpenSocket, whether the address is then opened or copied. Without a
// port nothing changes apart from the call to onSocketError.
std::optional<QString> BrowserExtensionConfigStories::_getRedirectUrl(const std::function<void()>& onSocketError) {
    const auto port = _deps.server->port();
    if (!port) {
        if (onSocketError) onSocketError();
        return std::nullopt;
    }
    if (!_setup) throw std::logic_error("no browser set-up has been started");
    _deps.server->setSessionIdBeingSetup(_setup->setupSessionId);
    setupCurrentStepNotifier.setValue(BrowserSetupSteps::waitingForExtensionToOpenSocket);
    return browserSetupAddress(_deps.webAppHost, *port, _setup->setupSessionId, _setup->setupBrowser);
}

QCoro::Task<void> BrowserExtensionConfigStories::browserSetupOpenBrowser(StoryErrorCallback onError,
                                                                         std::function<void()> onSocketError) {
    std::exception_ptr failure;
    try {
        const auto address = _getRedirectUrl(onSocketError);
        // onSocketError has already been told, so this is neither reported nor shown as errored.
        if (!address) co_return;
        const auto launcher = _deps.launcher;
        auto open = launcher->desktopOpenOrThrow(_setup->setupBrowser, *address);
        co_await std::move(open);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    setupCurrentStepNotifier.setValue(BrowserSetupSteps::errored);
    reportStoryFailure(_deps.preferences->environment(),
                       QStringLiteral("BrowserExtensionConfigStories.browserSetupOpenBrowser"), failure, onError);
}

// If no set-up has been started, the exception reaches the caller here, while
// browserSetupOpenBrowser catches and reports it.
std::optional<QString> BrowserExtensionConfigStories::getBrowserRedirectUrlToCopy(std::function<void()> onSocketError) {
    return _getRedirectUrl(onSocketError);
}

// Wraps the channel secret twice: first under the code given to onCode, then to the extension's
// public key. Reading it takes both the extension's private key and the code. An empty result
// tells the server that there is no secret to send.
QCoro::Task<std::optional<QString>> BrowserExtensionConfigStories::_step1(
    std::weak_ptr<BrowserExtensionConfigStories> weak, QString sessionId, QString extensionPublicKey) {
    auto self = weak.lock();
    // A message for another session id gets no answer and leaves the step and the running set-up
    // untouched.
    if (!self || !self->_setup || sessionId != self->_setup->setupSessionId) co_return std::nullopt;
    const auto reporter = self->_deps.preferences->reporter();
    self->setupCurrentStepNotifier.setValue(BrowserSetupSteps::encryptingSecret);
    std::exception_ptr failure;
    std::optional<QString> sealed;
    try {
        // A copy, because _setup may be reset or replaced while the secret is being protected.
        const SetupContext context = *self->_setup;
        const auto crypto = self->_deps.cryptography;
        // A 64-byte key takes the 64-byte variants, which this platform does not offer: such a
        // set-up ends here in its error state.
        const bool doubleKey = context.setupBrowser == BrowserApp::safari;
        // Lets go of the stories during the slow derivation, so that a set-up nobody needs does
        // not keep them alive. The copied context and the crypto pointer are enough to finish the
        // work.
        self.reset();
        // The code protects the secret's bytes: a slow derivation, so each offline guess costs.
        const PasswordEncryptionOptions options{.useWeakPasswordSettings = true, .usesBase64Message = true};
        auto protect = doubleKey ? SafariCompatibleCryptography::encryptWithPassword(context.setupChannelSecret,
                                                                                     context.setupCode, false, options)
                                 : crypto->encryptWithPassword(context.setupChannelSecret, context.setupCode, false,
                                                               options);
        const QString protectedSecret = co_await std::move(protect);
        self = weak.lock();
        // Replaced or ended while the secret was protected: this set-up is over.
        if (!self || !self->_setup || self->_setup->setupSessionId != sessionId) co_return std::nullopt;
        if (doubleKey)
            sealed = co_await SafariCompatibleCryptography::encryptWithPublicKey(protectedSecret, extensionPublicKey);
        else
            sealed = KelvaroCryptographyV2::encryptWithPublicKey(protectedSecret, extensionPublicKey);
        // Started after both encryptions, so the time they take does not count against the
        // extension's ten seconds.
        self->_startSetupTimer();
        self->setupCurrentStepNotifier.setValue(BrowserSetupSteps::waitingForAuthCodeOnExtension);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return sealed;
    // The exception may have come while the strong pointer was released. If the stories are gone
    // by now, the failure is still reported through the reporter taken at the start.
    if (!self) self = weak.lock();
    if (self) self->setupCurrentStepNotifier.setValue(BrowserSetupSteps::errored);
    reportTo(*reporter, QStringLiteral("BrowserExtensionConfigStories.browserSetupInit.getSetupProtectedChannelSecret"),
             failure);
    if (self && self->_setupCallbacks.onError) self->_setupCallbacks.onError();
    co_return std::nullopt;
}

// Returns the raw channel key when the extension has proved itself, and nothing otherwise. The
// body does not suspend, so the set-up it refers to is not replaced from the event loop halfway
// through.
QCoro::Task<std::optional<QByteArray>> BrowserExtensionConfigStories::_step2(
    std::weak_ptr<BrowserExtensionConfigStories> weak, QString sessionId, QString extensionSetupCheck) {
    auto self = weak.lock();
    if (!self) co_return std::nullopt;
    self->setupCurrentStepNotifier.setValue(BrowserSetupSteps::verifyingExtension);
    const auto& setup = self->_setup;
    // Besides the matching id it needs the public key delivered earlier and a running timer, so a
    // check that comes before step 1 has finished or after the expiry is refused.
    if (!setup || sessionId != setup->setupSessionId || setup->setupExtensionPublicKey.isEmpty() ||
        setup->setupChannelSecret.isEmpty() || !self->_setupTimerRunning)
        co_return std::nullopt;
    // From here the expiry can no longer undo the set-up. It also limits each step 1 to one check,
    // since a second one finds the timer stopped.
    self->_cancelSetupTimer();
    try {
        // The 64-byte private-key check is not offered here either (step 1 already failed).
        if (setup->setupBrowser == BrowserApp::safari) throw NotOnThisPlatform();
        const auto key = base64Decode(setup->setupChannelSecret);
        if (!key) throw std::logic_error("the channel secret is not base64");
        const SecretBytes guardedKey = SecretBytes::copyOf(*key);
        // Two proofs are wanted. The check has to open with the channel secret, which shows that
        // the sender got through both layers of step 1, and its content has to match the public
        // key announced before. Failing either one counts as hackDetected.
        const DecryptionResult opened =
            KelvaroCryptographyV2::decryptWithSecretKey(extensionSetupCheck, BytesView(guardedKey));
        bool passed = false;
        if (opened.authenticationSuccess && opened.value) {
            try {
                passed = self->_deps.cryptography->verifyPrivateKey(*opened.value, setup->setupExtensionPublicKey);
            } catch (const SodiumException&) {
                // A mismatch that surfaces as an exception is a failed proof, not a technical
                // error, so it must not reach the outer handler and show errored.
                passed = false;  // a key of another pair
            }
        }
        if (!passed) {
            self->setupCurrentStepNotifier.setValue(BrowserSetupSteps::hackDetected);
            self->_deps.preferences->reporter()->addLog(
                QStringLiteral("DANGER, HACK ATTEMPT: extension check failed!"));
            self->_forgetSession(sessionId);
            co_return std::nullopt;
        }
        const BrowserApp browser = setup->setupBrowser;
        // Known browsers have one listed session each. Unknown ones cannot be told apart, so their
        // ids are collected in a list.
        if (browser == BrowserApp::unknown) {
            auto ids = self->unidentifiedChannelSessionsNotifier.value();
            ids.push_back(sessionId);
            self->unidentifiedChannelSessionsNotifier.setValue(std::move(ids));
        } else {
            self->_recordListedSession(browser, sessionId);
        }
        // Set before onSuccess, because browserSetupResetOnPageQuit looks at this step: a page
        // that closes from the callback then takes the quiet path instead of cancelling the
        // connection.
        self->setupCurrentStepNotifier.setValue(BrowserSetupSteps::done);
        // Called through a copy, since the callback may lead to a reset that clears
        // _setupCallbacks while it is still running. After it, the code uses the local key and no
        // longer reads setup.
        const auto onSuccess = self->_setupCallbacks.onSuccess;
        if (onSuccess) onSuccess();
        co_return *key;
    } catch (...) {
        self->setupCurrentStepNotifier.setValue(BrowserSetupSteps::errored);
        reportTo(
            *self->_deps.preferences->reporter(),
            QStringLiteral("BrowserExtensionConfigStories.browserSetupInit.checkExtensionSignatureAndGetChannelKey"),
            std::current_exception());
        if (self->_setupCallbacks.onError) self->_setupCallbacks.onError();
    }
    co_return std::nullopt;
}

// Not in the coroutines: this compiler destroys some lambdas made inside a coroutine body twice.
void BrowserExtensionConfigStories::_startSetupTimer() {
    _cancelSetupTimer();
    _setupTimerRunning = true;
    setupTimer = _deps.timers->singleShot(kStep2Delay, [weak = weak_from_this()] {
        auto held = weak.lock();
        // The flag turns away an expiry that arrives although the timer has been cancelled.
        if (!held || !held->_setupTimerRunning) return;
        held->_setupTimerRunning = false;
        held->_resetWithError();
        // Shown last: a listener that starts a new set-up on timerExpired would otherwise have it
        // wiped by the reset. The reset sets no step itself.
        held->setupCurrentStepNotifier.setValue(BrowserSetupSteps::timerExpired);
    });
}

// An unknown browser's quick session is listed when its channel connects, not when its address is
// made. The cache is built from listed sessions, so this is also the moment it is first written
// there.
void BrowserExtensionConfigStories::_watchUnknownBrowser(const QString& sessionId, std::function<void()> onConnected) {
    _deps.server->setOnNewSessionChannel(
        [weak = weak_from_this(), sessionId, onConnected = std::move(onConnected)](QString connected) {
            auto self = weak.lock();
            // Other sessions may connect in the meantime; they are passed over and the watch goes
            // on.
            if (!self || connected != sessionId) return;
            if (onConnected) onConnected();
            self->_deps.server->setOnNewSessionChannel({});
            auto ids = self->unidentifiedChannelSessionsNotifier.value();
            ids.push_back(sessionId);
            self->unidentifiedChannelSessionsNotifier.setValue(std::move(ids));
            detach(self->recomputeAndPersistOrDeleteUnsafeConfig(),
                   QStringLiteral("BrowserExtensionConfigStories.recomputeAndPersistOrDeleteUnsafeConfig"));
        });
}

void BrowserExtensionConfigStories::_cancelSetupTimer() {
    // Cleared even when no timer exists, because the flag is what _step2 and the expiry go by.
    _setupTimerRunning = false;
    if (setupTimer) setupTimer->cancel();
}

// Drops the context and callbacks and has the server cancel the pending connection. It changes no
// step and calls no callback, which leaves both to the caller.
void BrowserExtensionConfigStories::_resetWithError() {
    _setup.reset();
    _setupCallbacks = {};
    _cancelSetupTimer();
    detach(_deps.server->cancelConnectionBeingSetup(), QStringLiteral("SocketServer.cancelConnectionBeingSetup"));
}

// Leaving before done abandons the set-up. After done, the context is released but the new
// connection stays.
void BrowserExtensionConfigStories::browserSetupResetOnPageQuit() {
    if (setupCurrentStepNotifier.value() != BrowserSetupSteps::done) {
        _resetWithError();
        return;
    }
    _setup.reset();
    _setupCallbacks = {};
    // Put off so that the page being left still reads done during the current call.
    _afterNextFrame([weak = weak_from_this()] {
        // A set-up started meanwhile keeps its own step.
        if (auto self = weak.lock(); self && !self->_setup)
            self->setupCurrentStepNotifier.setValue(BrowserSetupSteps::notStarted);
    });
}

// --- sessions ---

void BrowserExtensionConfigStories::_recordListedSession(BrowserApp browser, const QString& sessionId) {
    // Lists one session for each browser. If a browser is listed with session A and B is recorded,
    // A is revoked and B takes its place; recording A again revokes nothing.
    auto sessions = browserChannelSessionsNotifier.value();
    const auto previous = sessions.find(browser);
    if (previous != sessions.end() && previous->second != sessionId) {
        // The browser's older session would otherwise keep its key, unseen by the user.
        const QString replaced = previous->second;
        detach(_deps.server->revokeSession(replaced), QStringLiteral("SocketServer.revokeSession"));
        // The recompute may run while the notifier still lists the replaced session. Taking the id
        // out of _quickSessions first is what keeps it out of the cache.
        if (_quickSessions.erase(replaced) > 0)
            detach(recomputeAndPersistOrDeleteUnsafeConfig(),
                   QStringLiteral("BrowserExtensionConfigStories.recomputeAndPersistOrDeleteUnsafeConfig"));
    }
    sessions[browser] = sessionId;
    browserChannelSessionsNotifier.setValue(std::move(sessions));
}

// Removes the session from both lists but asks the server for nothing. The cache is rewritten when
// the session was a quick one, since safe sessions are not stored in it.
void BrowserExtensionConfigStories::_forgetSession(const QString& sessionId) {
    auto sessions = browserChannelSessionsNotifier.value();
    std::erase_if(sessions, [&](const auto& entry) { return entry.second == sessionId; });
    browserChannelSessionsNotifier.setValue(std::move(sessions));
    unidentifiedChannelSessionsNotifier.setValue(without(unidentifiedChannelSessionsNotifier.value(), sessionId));
    if (_quickSessions.erase(sessionId) > 0)
        detach(recomputeAndPersistOrDeleteUnsafeConfig(),
               QStringLiteral("BrowserExtensionConfigStories.recomputeAndPersistOrDeleteUnsafeConfig"));
}

// --- quick set-up ---

QCoro::Task<void> BrowserExtensionConfigStories::getBrowserQuickSetupUrl(BrowserApp browser,
                                                                         QuickSetupCallbacks callbacks) {
    const auto indicators = _deps.preferences->environment()->indicators;
    indicators->showLoader();
    std::exception_ptr failure;
    try {
        // Checked first, so that no key is authorized when there is no port to put in the address.
        const auto port = _deps.server->port();
        if (!port) {
            if (callbacks.onSocketError) callbacks.onSocketError();
            indicators->hideLoader();
            co_return;
        }
        const QString sessionId = newSessionId();
        const QString keyBase64 = newChannelKey(browser, *_deps.cryptography);
        // A key that does not decode makes value throw, which ends in the failure path with
        // onError.
        const QByteArray key = base64Decode(keyBase64).value();
        // The server knows the session before the address is handed out, so an extension that
        // connects at once is recognized.
        _deps.server->authorizeSessionDirectly(key, sessionId);
        // Has to precede the recompute below, which skips sessions that are not marked as quick.
        _quickSessions.insert(sessionId);
        if (browser != BrowserApp::unknown) _recordListedSession(browser, sessionId);
        const QString address = browserSetupAddress(_deps.webAppHost, *port, sessionId, browser, keyBase64);
        if (browser == BrowserApp::unknown) {
            _watchUnknownBrowser(sessionId, callbacks.onUnknownBrowserConnected);
        } else {
            // For a known browser the cache is written before onUrl runs. For an unknown one that
            // waits for the connection.
            co_await recomputeAndPersistOrDeleteUnsafeConfig();
        }
        if (callbacks.onUrl) callbacks.onUrl(address);
        indicators->hideLoader();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    reportTo(*_deps.preferences->reporter(), QStringLiteral("BrowserExtensionConfigStories.getBrowserQuickSetupUrl"),
             failure);
    // The loader shown at the start is hidden on all three ways out: no port, success and failure.
    indicators->hideLoader();
    if (callbacks.onError) callbacks.onError();
}

// The address of a quick set-up holds the session's key in its query, so anything that logs or
// displays it here gives the key away.
QCoro::Task<void> BrowserExtensionConfigStories::storyOpenQuickSetupUrl(BrowserApp browser, QString address) {
    auto story = runStory({.name = QStringLiteral("storyOpenQuickSetupUrl"),
                           .log = false,
                           .loader = false,
                           .environment = _deps.preferences->environment()},
                          [this, browser, address](StoryScope&) -> QCoro::Task<void> {
                              const auto launcher = _deps.launcher;
                              auto open = launcher->desktopOpenOrThrow(browser, address);
                              co_await std::move(open);
                          });
    co_await std::move(story);
}

// Rebuilds the cache from nothing on each call. A session is written when it is listed, marked as
// quick and still has a key at the server. With A and B listed and A and C marked as quick, A
// alone is written: B came from the safe set-up and C has not connected yet. When quick mode is
// not allowed, the cache is removed instead.
QCoro::Task<void> BrowserExtensionConfigStories::recomputeAndPersistOrDeleteUnsafeConfig() {
    const auto cache = _deps.cache;
    if (!_deps.preferences->status().quickModeAllowed()) {
        co_await cache->removeCache();
        co_return;
    }
    BrowserExtensionQuickModeCache record;
    // Zero stands for no port. startServerSocker finds it outside its range and asks for no
    // particular port.
    record.port = _deps.server->port().value_or(0);
    const auto add = [&](const QString& sessionId, BrowserApp browser) {
        if (!_quickSessions.contains(sessionId)) return;
        if (const auto key = _deps.server->sessionKeyBase64(sessionId))
            record.authorizedSessions.push_back({sessionId, *key, browser});
    };
    for (const auto& [browser, sessionId] : browserChannelSessionsNotifier.value()) add(sessionId, browser);
    for (const auto& sessionId : unidentifiedChannelSessionsNotifier.value()) add(sessionId, BrowserApp::unknown);
    auto write = cache->setCache(record.port, std::move(record.authorizedSessions));
    co_await std::move(write);
}

// --- disconnections ---

QCoro::Task<void> BrowserExtensionConfigStories::storyDisconnectBrowser(BrowserApp browser) {
    // The story's lambda captures a raw this, so this pointer keeps the object alive until the
    // story has ended.
    auto self = shared_from_this();
    auto story =
        runStory({.name = QStringLiteral("storyDisconnectBrowser"), .environment = _deps.preferences->environment()},
                 [this, browser](StoryScope&) -> QCoro::Task<void> {
                     const auto sessions = browserChannelSessionsNotifier.value();
                     if (const auto found = sessions.find(browser); found != sessions.end()) {
                         const QString sessionId = found->second;
                         auto revoke = _deps.server->revokeSession(sessionId);
                         // Awaited before the lists change: if revoking throws, the session stays
                         // listed and the user can try again.
                         co_await std::move(revoke);
                         _quickSessions.erase(sessionId);
                     }
                     // Read again after the await, because other browsers may have been recorded
                     // meanwhile and writing back the earlier copy would drop them.
                     auto next = browserChannelSessionsNotifier.value();
                     next.erase(browser);
                     browserChannelSessionsNotifier.setValue(std::move(next));
                     co_await recomputeAndPersistOrDeleteUnsafeConfig();
                 });
    co_await std::move(story);
}

// Takes a session id and not a browser, since several unknown browsers can be listed at once.
QCoro::Task<void> BrowserExtensionConfigStories::storyDisconnectUnknownBrowser(QString sessionId) {
    auto self = shared_from_this();
    auto story = runStory(
        {.name = QStringLiteral("storyDisconnectUnknownBrowser"), .environment = _deps.preferences->environment()},
        [this, sessionId](StoryScope&) -> QCoro::Task<void> {
            auto revoke = _deps.server->revokeSession(sessionId);
            co_await std::move(revoke);
            _quickSessions.erase(sessionId);
            unidentifiedChannelSessionsNotifier.setValue(
                without(unidentifiedChannelSessionsNotifier.value(), sessionId));
            co_await recomputeAndPersistOrDeleteUnsafeConfig();
        });
    co_await std::move(story);
}

void BrowserExtensionConfigStories::_setupAttemptsPaused(std::chrono::milliseconds remaining) {
    // Rounds up, so the pause is not shown as over too early: 1500 ms gives 2 seconds, 1 ms gives
    // 1, and 0 gives 0.
    const int seconds = int((remaining.count() + 999) / 1000);
    setupPauseSecondsNotifier.setValue(seconds);
    if (seconds <= 0) {
        _pauseCountdown.reset();
        return;
    }
    // Counted down each second from the last refusal; the timer goes with the last second.
    const std::weak_ptr<BrowserExtensionConfigStories> weak = weak_from_this();
    // A further refusal replaces the running countdown, and counting goes on from the new value.
    _pauseCountdown = _deps.timers->periodic(std::chrono::seconds(1), [weak] {
        const auto self = weak.lock();
        if (!self) return;
        const int left = std::max(0, self->setupPauseSecondsNotifier.value() - 1);
        self->setupPauseSecondsNotifier.setValue(left);
        // Released after the tick: the callback must not destroy its own timer while it runs.
        if (left == 0)
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [weak] {
                    // A new pause may have begun between the last tick and this call. The value is
                    // then above zero and the new countdown must stay.
                    if (const auto again = weak.lock(); again && again->setupPauseSecondsNotifier.value() == 0)
                        again->_pauseCountdown.reset();
                },
                Qt::QueuedConnection);
    });
}

// The server has already ended this session, so no revocation is sent. Unlike _forgetSession, it
// rewrites the cache whether or not the session was marked as quick.
void BrowserExtensionConfigStories::_forgetRevokedSession(const QString& sessionId) {
    _quickSessions.erase(sessionId);
    auto sessions = browserChannelSessionsNotifier.value();
    std::erase_if(sessions, [&](const auto& entry) { return entry.second == sessionId; });
    browserChannelSessionsNotifier.setValue(std::move(sessions));
    unidentifiedChannelSessionsNotifier.setValue(without(unidentifiedChannelSessionsNotifier.value(), sessionId));
    detach(recomputeAndPersistOrDeleteUnsafeConfig(),
           QStringLiteral("BrowserExtensionConfigStories.recomputeAndPersistOrDeleteUnsafeConfig"));
}

QCoro::Task<void> BrowserExtensionConfigStories::disconnectAndForgetAllSessions() {
    // The lists are emptied before the first await, so a recompute that runs during the
    // revocations finds no session to write.
    browserChannelSessionsNotifier.setValue({});
    unidentifiedChannelSessionsNotifier.setValue({});
    _quickSessions.clear();
    const auto server = _deps.server;
    const auto cache = _deps.cache;
    co_await server->revokeAllSessions();
    co_await cache->removeCache();
}

QCoro::Task<void> BrowserExtensionConfigStories::_revokeQuickSessions() {
    // Takes the ids and empties the set in one step. Quick sessions added during the awaits below
    // belong to the new set and are left alone.
    const std::set<QString> quick = std::exchange(_quickSessions, {});
    auto sessions = browserChannelSessionsNotifier.value();
    // Sessions from the safe set-up are not in the set and stay listed.
    std::erase_if(sessions, [&](const auto& entry) { return quick.contains(entry.second); });
    browserChannelSessionsNotifier.setValue(std::move(sessions));
    auto ids = unidentifiedChannelSessionsNotifier.value();
    std::erase_if(ids, [&](const QString& id) { return quick.contains(id); });
    unidentifiedChannelSessionsNotifier.setValue(std::move(ids));
    const auto server = _deps.server;
    const auto cache = _deps.cache;
    for (const QString& sessionId : quick) {
        auto revoke = server->revokeSession(sessionId);
        co_await std::move(revoke);
    }
    // The cache holds quick sessions and nothing else, so it can be removed whole instead of being
    // recomputed.
    co_await cache->removeCache();
}

// --- start of the bridge ---

QCoro::Task<void> BrowserExtensionConfigStories::startServerSocker(SocketServer::RequestHandler handler) {
    const auto server = _deps.server;
    const auto cache = _deps.cache;
    std::optional<BrowserExtensionQuickModeCache> cached;
    try {
        cached = co_await cache->getCache();
    } catch (...) {
        // An unreadable cache restores nothing; the next recompute replaces it.
        reportTo(*_deps.preferences->reporter(), QStringLiteral("BrowserExtensionConfigStories.startServerSocker"),
                 std::current_exception());
    }
    std::optional<int> preferred;
    // A cached port of 50000 is asked for again, while 0 or 80 leaves the preference empty. It has
    // to be set before initOnMainThread binds.
    if (cached && cached->port >= kFirstPort && cached->port <= kLastPort) preferred = int(cached->port);
    server->preferredPort = preferred;
    if (cached && !cached->authorizedSessions.empty()) {
        // Personal vaults only: their preference is known before the bridge starts. Pro vaults
        // answer later, and the sessions wait for that answer.
        const auto& known = _deps.preferences->preferencesByVault().value();
        // The restore finishes before the bind, so an extension that reconnects as soon as the
        // port opens finds its session authorized.
        if (known.contains(kPersoVaultsPreferenceKey) && _deps.preferences->status().quickModeAllowed())
            co_await _enableCachedSessions();
        else
            _restoreWhenAllowed = true;
    }
    auto bind = server->initOnMainThread(std::move(handler));
    co_await std::move(bind);
    // No port after the bind means that the bridge could not start.
    if (!server->port()) showSocketErrorBannerNotifier.setValue(true);
}

QCoro::Task<void> BrowserExtensionConfigStories::_enableCachedSessions() {
    if (_cachedSessionsRestored) co_return;
    // Set before the await, so a second call that arrives while the cache is being read returns at
    // once.
    _cachedSessionsRestored = true;
    const auto cache = _deps.cache;
    const auto cached = co_await cache->getCache();
    if (!cached) co_return;
    // The preferences may have changed while the cache was read.
    if (!_deps.preferences->status().quickModeAllowed()) co_return;
    if (cached->port >= kFirstPort && cached->port <= kLastPort) _deps.server->preferredPort = int(cached->port);
    // Copied after the last await, so sessions recorded during the read are kept.
    auto sessions = browserChannelSessionsNotifier.value();
    auto ids = unidentifiedChannelSessionsNotifier.value();
    for (const auto& entry : cached->authorizedSessions) {
        const auto key = base64Decode(entry.secretKeyBase64);
        // 32 and 64 bytes are the two key sizes that newChannelKey produces. A bad entry is
        // skipped by itself and the others are still restored.
        if (!key || (key->size() != 32 && key->size() != 64) || entry.sessionId.isEmpty()) {
            _deps.preferences->reporter()->addLog(
                QStringLiteral("A cached browser session was unreadable and is left out"));
            continue;
        }
        if (entry.browser == BrowserApp::unknown) {
            // An id that is already listed is not added twice, though it is authorized again
            // below.
            if (std::find(ids.begin(), ids.end(), entry.sessionId) == ids.end()) ids.push_back(entry.sessionId);
        } else {
            sessions[entry.browser] = entry.sessionId;
        }
        _deps.server->authorizeSessionDirectly(*key, entry.sessionId);
        _quickSessions.insert(entry.sessionId);
    }
    // Published once after the loop, so listeners see the restored sessions together, when the
    // server already accepts them.
    browserChannelSessionsNotifier.setValue(std::move(sessions));
    unidentifiedChannelSessionsNotifier.setValue(std::move(ids));
}

// Looks at the host alone, so scheme, path and query may be anything. QUrl gives the host in lower
// case, so capitals in the link still match.
bool BrowserExtensionConfigStories::isBrowserSetupLink(const QUrl& link) {
    return link.host() == QLatin1String("browser-setup");
}

QCoro::Task<void> BrowserExtensionConfigStories::storyLoadAvailableBrowsers() {
    auto story = runStory({.name = QStringLiteral("storyLoadBrowsers"),
                           .log = false,
                           .loader = false,
                           .environment = _deps.preferences->environment()},
                          [this](StoryScope&) -> QCoro::Task<void> {
                              const auto launcher = _deps.launcher;
                              auto detection = launcher->getInstalledBrowsers();
                              auto found = co_await std::move(detection);
                              // Comes last, so a detection that throws leaves the earlier list in
                              // place.
                              availableBrowserListNotifier.setValue(std::move(found));
                          });
    co_await std::move(story);
}

}  // namespace kelvaro
