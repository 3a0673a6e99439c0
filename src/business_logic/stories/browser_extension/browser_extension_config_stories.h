#pragma once
// The authorisation of browser extensions and the list of authorised browsers.
//
// Safe mode: the program shows a six-digit code; the extension receives a channel secret that
// only the code opens, proves it holds the private key of the public key it announced, and the
// secret becomes the session key. Nothing is written to disk.
// Quick mode: the program draws the session key itself, registers it with the socket server and
// hands it to the browser inside the set-up address; these sessions are kept, protected for the
// current user, in the quick-mode cache so that they survive a restart. Only quick sessions
// ever go into that cache.
//
// One object per program, owned by its composition with the socket server it drives.

#include "business_logic/external_models/browser_extension/browser_app.h"
#include "business_logic/platform_and_web_services/socket_server/socket_server.h"
#include "business_logic/stories/story_scope.h"
#include "foundation/observable.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace kelvaro {

class BrowserExtensionUnsafeConfigPersistor;
class BrowserLauncher;
class BrowserSetupPreferenceStories;
class KelvaroCryptographyV2;
class TimerFactory;
class TimerHandle;

enum class BrowserSetupSteps {
    notStarted,
    generatingSecrets,
    waitingForUserReadiness,
    waitingForExtensionToOpenSocket,
    encryptingSecret,
    waitingForAuthCodeOnExtension,
    verifyingExtension,
    timerExpired,
    errored,
    hackDetected,
    done,
};
// "BrowserSetupSteps.done"
QString toString(BrowserSetupSteps step);

// "https://<host>/browser-channel-setup?port=<port>&sessionId=<id>&browser=<name>", and for the
// quick mode "&key=" with the key URI-component-encoded.
QString browserSetupAddress(const QString& webAppHost, int port, const QString& sessionId, BrowserApp browser,
                            const std::optional<QString>& keyBase64 = std::nullopt);

using BrowserChannelSessions = std::map<BrowserApp, QString>;

class BrowserExtensionConfigStories : public std::enable_shared_from_this<BrowserExtensionConfigStories> {
    struct Private {};

public:
    struct Dependencies {
        std::shared_ptr<SocketServer> server;
        std::shared_ptr<BrowserSetupPreferenceStories> preferences;
        std::shared_ptr<BrowserExtensionUnsafeConfigPersistor> cache;
        std::shared_ptr<BrowserLauncher> launcher;
        std::shared_ptr<const KelvaroCryptographyV2> cryptography;
        std::shared_ptr<TimerFactory> timers;
        // The web application's host, where the set-up page lives.
        QString webAppHost;
        // Runs the work once the screens drew their next frame; none: on the next event-loop turn.
        std::function<void(std::function<void()>)> afterNextFrame;
    };

    struct SafeSetupCallbacks {
        std::function<void(QString code)> onCode;
        std::function<void()> onError;
        std::function<void()> onSuccess;
    };
    struct QuickSetupCallbacks {
        std::function<void()> onError;
        std::function<void()> onUnknownBrowserConnected;
        std::function<void()> onSocketError;
        std::function<void(QString address)> onUrl;
    };

    // std::invalid_argument when a dependency is missing.
    static std::shared_ptr<BrowserExtensionConfigStories> create(Dependencies dependencies);
    BrowserExtensionConfigStories(Private, Dependencies dependencies);
    ~BrowserExtensionConfigStories();
    BrowserExtensionConfigStories(const BrowserExtensionConfigStories&) = delete;
    BrowserExtensionConfigStories& operator=(const BrowserExtensionConfigStories&) = delete;

    // What the pages show.
    Observable<BrowserChannelSessions> browserChannelSessionsNotifier;
    Observable<std::vector<QString>> unidentifiedChannelSessionsNotifier;
    Observable<BrowserSetupSteps> setupCurrentStepNotifier{BrowserSetupSteps::notStarted};
    Observable<bool> showSocketErrorBannerNotifier{false};
    // While the bridge takes no more set-up attempts (too many in the last minute): the whole
    // seconds until it takes one again, counted down; 0 when it takes them.
    Observable<int> setupPauseSecondsNotifier{0};
    // The browsers found by the last detection.
    Observable<std::vector<BrowserApp>> availableBrowserListNotifier;

    // Safe set-up.
    QCoro::Task<void> browserSetupInit(BrowserApp browser, SafeSetupCallbacks callbacks);
    QCoro::Task<void> browserSetupOpenBrowser(StoryErrorCallback onError, std::function<void()> onSocketError);
    std::optional<QString> getBrowserRedirectUrlToCopy(std::function<void()> onSocketError);
    void browserSetupResetOnPageQuit();

    // Quick set-up.
    QCoro::Task<void> getBrowserQuickSetupUrl(BrowserApp browser, QuickSetupCallbacks callbacks);
    QCoro::Task<void> storyOpenQuickSetupUrl(BrowserApp browser, QString address);
    // Writes the quick sessions into the cache, or removes it when the safe mode applies.
    QCoro::Task<void> recomputeAndPersistOrDeleteUnsafeConfig();

    QCoro::Task<void> storyDisconnectBrowser(BrowserApp browser);
    QCoro::Task<void> storyDisconnectUnknownBrowser(QString sessionId);
    // Every session revoked, both lists emptied, the cache removed.
    QCoro::Task<void> disconnectAndForgetAllSessions();

    // Start of the bridge: the cached port first, the cached sessions once the preferences allow
    // them, then the server with the request handler. The banner flag rises when no port bound.
    QCoro::Task<void> startServerSocker(SocketServer::RequestHandler handler);

    QCoro::Task<void> storyLoadAvailableBrowsers();

    // Whether the link opens the browser set-ups: its host alone decides, whatever the scheme.
    static bool isBrowserSetupLink(const QUrl& link);

    const std::shared_ptr<SocketServer>& server() const { return _deps.server; }
    const std::shared_ptr<BrowserSetupPreferenceStories>& preferences() const { return _deps.preferences; }
    // The browser of the safe set-up in progress.
    std::optional<BrowserApp> setupBrowser() const {
        return _setup ? std::optional(_setup->setupBrowser) : std::nullopt;
    }

private:
    struct SetupContext {
        BrowserApp setupBrowser = BrowserApp::unknown;
        QString setupSessionId;
        QString setupCode;
        QString setupChannelSecret;  // base64
        QString setupExtensionPublicKey;
    };

    static QCoro::Task<std::optional<QString>> _step1(std::weak_ptr<BrowserExtensionConfigStories> weak,
                                                      QString sessionId, QString extensionPublicKey);
    static QCoro::Task<std::optional<QByteArray>> _step2(std::weak_ptr<BrowserExtensionConfigStories> weak,
                                                         QString sessionId, QString extensionSetupCheck);
    void _resetWithError();
    void _cancelSetupTimer();
    void _startSetupTimer();
    // Records the unlisted browser's session once it first speaks on a connection.
    void _watchUnknownBrowser(const QString& sessionId, std::function<void()> onConnected);
    std::optional<QString> _getRedirectUrl(const std::function<void()>& onSocketError);
    // Maps the browser to the session; a session it replaces is revoked.
    void _recordListedSession(BrowserApp browser, const QString& sessionId);
    void _forgetSession(const QString& sessionId);
    QCoro::Task<void> _enableCachedSessions();
    QCoro::Task<void> _revokeQuickSessions();
    void _afterNextFrame(std::function<void()> work);

    Dependencies _deps;
    std::optional<SetupContext> _setup;
    std::unique_ptr<TimerHandle> setupTimer;
    bool _setupTimerRunning = false;
    SafeSetupCallbacks _setupCallbacks;
    // Sessions authorised in quick mode (set up or restored), the only ones the cache keeps.
    std::set<QString> _quickSessions;
    void _forgetRevokedSession(const QString& sessionId);
    void _setupAttemptsPaused(std::chrono::milliseconds remaining);
    std::unique_ptr<TimerHandle> _pauseCountdown;
    bool _cachedSessionsRestored = false;
    bool _restoreWhenAllowed = false;
    bool _adminForcedSafe = false;
    Subscription _followsPreferences;
};

}  // namespace kelvaro
