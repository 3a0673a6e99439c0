/*
 * Recognises the links that the program is opened with and passes each to the handler of its kind.
 * KelvaroAppLinks asks its service for the initial link and then listens for more; both ways lead
 * through appLinkKindOf to a handler whose task runs detached. On the desktop, later starts send
 * their link over the single-instance socket to DesktopAppLinksService, which keeps links back
 * until somebody listens. Logged links go through appLinkLogText, which leaves out the query.
 */
#include "gui/shell/app_links.h"

#include "business_logic/services/helpers/safe_uri.h"
#include "business_logic/stories/browser_extension/browser_extension_config_stories.h"
#include "business_logic/stories/connector/connector_stories.h"
#include "business_logic/stories/setup/perso_pairing_stories.h"
#include "business_logic/stories/setup/pro_setup_story.h"
#include "business_logic/stories/trusted_contacts/contact_protocol_stories.h"
#include "foundation/async.h"
#include "foundation/error_reporting.h"
#include "gui/shell/single_instance.h"

#include <QUrlQuery>

#include <stdexcept>

namespace kelvaro {

namespace {

// QUrl gives scheme and host in lower case, so plain comparisons are enough.
const QString kOtpauthScheme = QStringLiteral("otpauth");

// Tests presence only: a key with an empty value counts, and the handler has to check what the
// value holds.
bool hasKeys(const QUrl& link, std::initializer_list<const char*> keys) {
    const QUrlQuery query(link);
    for (const char* key : keys)
        if (!query.hasQueryItem(QString::fromLatin1(key))) return false;
    return true;
}

}  // namespace

const char* toName(AppLinkKind kind) {
    switch (kind) {
        case AppLinkKind::contactProtocol:
            return "contactProtocol";
        case AppLinkKind::connector:
            return "connector";
        case AppLinkKind::browserSetup:
            return "browserSetup";
        case AppLinkKind::proSetup:
            return "proSetup";
        case AppLinkKind::devicePairing:
            return "devicePairing";
        case AppLinkKind::totp:
            return "totp";
    }
    return "unknown";
}

// The first match wins, so the order of the tests is part of the result. Invalid and unrecognised
// links both give nullopt.
std::optional<AppLinkKind> appLinkKindOf(const QUrl& link, const QString& webAppHost) {
    if (!link.isValid()) return std::nullopt;
    if (isContactProcotol(link, webAppHost)) return AppLinkKind::contactProtocol;
    // The next kinds test the host only, whatever the scheme.
    if (ConnectorStories::isConnectorProcotolLink(link)) return AppLinkKind::connector;
    if (BrowserExtensionConfigStories::isBrowserSetupLink(link)) return AppLinkKind::browserSetup;
    if (ProSetupStory::isProSetupLink(link, webAppHost)) return AppLinkKind::proSetup;
    if (PersoPairingStories::isDevicePairingLink(link)) return AppLinkKind::devicePairing;
    // An otpauth link of another type, or one without a secret key, falls through to nullopt.
    if (link.scheme() == kOtpauthScheme && link.host() == QLatin1String("totp") && hasKeys(link, {"secret"}))
        return AppLinkKind::totp;
    return std::nullopt;
}

// The query and the fragment are left out, as a TOTP link carries its secret in the query. For
// otpauth the path goes too, because it holds the account's label.
QString appLinkLogText(const QUrl& link) {
    const QString origin = getSafeOrigin(link);
    if (link.scheme() == kOtpauthScheme) return origin + QLatin1Char('/');
    return origin + QLatin1Char('/') + link.path(QUrl::FullyEncoded);
}

// Returns a reference to the slot itself, so it serves for setting a handler as well as for
// reading one; the slot may be empty.
AppLinkHandlers::Handler& AppLinkHandlers::of(AppLinkKind kind) {
    switch (kind) {
        case AppLinkKind::contactProtocol:
            return contactProtocol;
        case AppLinkKind::connector:
            return connector;
        case AppLinkKind::browserSetup:
            return browserSetup;
        case AppLinkKind::proSetup:
            return proSetup;
        case AppLinkKind::devicePairing:
            return devicePairing;
        case AppLinkKind::totp:
            return totp;
    }
    throw std::logic_error("unknown link kind");
}

// The service is moved out before the rest of the options, which requires _appLinksService to be
// declared ahead of _options. Afterwards use the member, since the pointer inside _options has
// been emptied.
KelvaroAppLinks::KelvaroAppLinks(Options options)
    : _appLinksService(std::move(options.appLinksService)), _options(std::move(options)) {}

// No link or an unknown kind is ignored silently, while a known kind without a handler is
// reported. Nothing is thrown to the caller, so one bad link does not stop the listener.
void KelvaroAppLinks::_handleAppLink(const std::optional<QUrl>& link) {
    if (!link) return;
    try {
        const auto kind = appLinkKindOf(*link, _options.webAppHost);
        if (!kind) return;
        const auto& handler = handlers.of(*kind);
        if (!handler) throw std::logic_error(std::string("No handler for ") + toName(*kind) + " links");
        detach(handler(*link), kHandleStoryName);
    } catch (...) {
        reportException(kHandleStoryName, std::current_exception());
    }
}

QCoro::Task<void> KelvaroAppLinks::storyReadInitialAppLinkAndListen() {
    std::exception_ptr failure;
    try {
        addLog(kReadStoryName);
        auto service = _appLinksService;
        if (!service) throw std::logic_error("No link service");
        // This object may be destroyed during the await, so the weak pointer is tested before any
        // member is touched again. The local service pointer keeps the service itself alive
        // meanwhile.
        std::weak_ptr<bool> alive = _alive;
        const std::optional<QUrl> initial = co_await service->getInitialLink();
        if (alive.expired()) co_return;
        if (initial) addLog(QStringLiteral("initial AppLink = ") + appLinkLogText(*initial));
        // Listening starts before the initial link is handled. With DesktopAppLinksService, links
        // that were waiting are delivered inside this call and so are dispatched ahead of the
        // initial one.
        service->listen([this, alive](const QUrl& link) {
            if (alive.expired()) return;
            addLog(QStringLiteral("AppLink = ") + appLinkLogText(link));
            _handleAppLink(link);
            // Brought forward after the dispatch has started, even from the tray.
            if (auto window = _options.window ? _options.window() : nullptr)
                detach(focusAppWindow(window), kReadStoryName);
        });
        _handleAppLink(initial);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) reportException(kReadStoryName, failure);
}

QCoro::Task<std::optional<QUrl>> DesktopAppLinksService::getInitialLink() {
    // A copy: this compiler moves a member named in co_return, and the link is asked for again.
    std::optional<QUrl> link = _initialLink;
    co_return link;
}

// Waiting links go to the listener just added. If two arrived before the first listen, that
// listener gets both in order of arrival and a second listener gets neither, as _pending is
// emptied before the replay.
void DesktopAppLinksService::listen(std::function<void(const QUrl&)> onLink) {
    _listeners.push_back(std::move(onLink));
    const auto pending = std::exchange(_pending, {});
    for (const auto& link : pending) _listeners.back()(link);
}

void DesktopAppLinksService::receive(const QUrl& link) {
    if (_listeners.empty()) {
        _pending.push_back(link);
        return;
    }
    const auto listeners = _listeners;  // a listener may add another
    for (const auto& listener : listeners) listener(link);
}

// Starts at 1 to pass over the program's name and returns the first link found, ignoring the rest.
// Given "--hidden", "C:\x" and then a link, it skips the option, rejects the path for its
// one-letter scheme and returns the third.
std::optional<QUrl> appLinkFromArguments(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument.startsWith(QLatin1Char('-'))) continue;
        // Another program hands the link over as it stands (an otpauth label with raw spaces):
        // read it leniently, each handler checks its own values. A one-letter scheme is a
        // drive letter, a path and no link.
        const QUrl url(argument, QUrl::TolerantMode);
        if (url.isValid() && url.scheme().size() > 1 && !url.isLocalFile() && !url.isRelative()) return url;
    }
    return std::nullopt;
}

// Returns null when the socket cannot be opened; the program can go on, only without links from
// later starts. The caller has to keep the server, because the connection ends with it.
std::unique_ptr<SingleInstanceServer> listenForLaterStarts(const QString& socketPath,
                                                           std::shared_ptr<DesktopAppLinksService> links,
                                                           std::function<std::shared_ptr<WindowControl>()> window) {
    auto server = std::make_unique<SingleInstanceServer>(socketPath);
    if (!server->listen()) {
        addLog(QStringLiteral("Links from other starts cannot be received"));
        return nullptr;
    }
    QObject::connect(server.get(), &SingleInstanceServer::messageReceived, server.get(),
                     [links = std::move(links), window = std::move(window)](const QString& message) {
                         if (!message.isEmpty()) {
                             // Text that fails strict parsing becomes an invalid QUrl. It is still
                             // passed on, and appLinkKindOf then finds no kind for it.
                             links->receive(QUrl(message, QUrl::StrictMode));
                         } else if (auto shown = window ? window() : nullptr) {
                             // Started again without a link: bring the window back.
                             detach(focusAppWindow(shown), QStringLiteral("secondStart"));
                         }
                     });
    return server;
}

}  // namespace kelvaro
