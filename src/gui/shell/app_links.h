#pragma once
// The links that open the program: its own "kelvaro:" links, the web application's links and
// "otpauth" links. Each link is recognised by its scheme, host, path and query keys (never its
// values, which are the handlers' business) and handed to the handler of its kind.

#include "business_logic/services/helpers/window_control.h"

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace kelvaro {

// In the order in which they are tested: the first kind that matches takes the link.
enum class AppLinkKind { contactProtocol, connector, browserSetup, proSetup, devicePairing, totp };

const char* toName(AppLinkKind kind);

// The kind of a link, or none for a link that matches no kind (it is then ignored).
// webAppHost is the host of the product's web application.
std::optional<AppLinkKind> appLinkKindOf(const QUrl& link, const QString& webAppHost);

// What a log line may show of a link: its safe origin, "/" and its path, never its query,
// user name or fragment. The path of an "otpauth" link is its label (an account name, often an
// e-mail address) and is left out too.
QString appLinkLogText(const QUrl& link);

// The platform's deep-link service: the link the program was started with, then the links
// that reach the running program.
class AppLinksService {
public:
    virtual ~AppLinksService() = default;
    virtual QCoro::Task<std::optional<QUrl>> getInitialLink() = 0;
    // The listener hears every later link, from now on.
    virtual void listen(std::function<void(const QUrl&)> onLink) = 0;
};

// The stories that handle each kind. A handler reports its own failures; an empty slot (a
// story not installed) is reported as a failure of the dispatch.
struct AppLinkHandlers {
    using Handler = std::function<QCoro::Task<void>(QUrl link)>;
    Handler contactProtocol;
    Handler connector;
    Handler browserSetup;
    Handler proSetup;
    Handler devicePairing;
    Handler totp;

    Handler& of(AppLinkKind kind);
};

class KelvaroAppLinks {
public:
    inline static const QString kReadStoryName = QStringLiteral("storyReadInitialAppLinkAndListen");
    inline static const QString kHandleStoryName = QStringLiteral("_handleAppLink");

    struct Options {
        // The platform's deep-link service.
        std::shared_ptr<AppLinksService> appLinksService;
        QString webAppHost;
        // The window brought forward by a link that arrives while the program runs.
        std::function<std::shared_ptr<WindowControl>()> window;
    };

    explicit KelvaroAppLinks(Options options);

    // Filled by the application frame before the reading starts.
    AppLinkHandlers handlers;

    // Reads the initial link, listens for later ones and dispatches each. Never throws.
    QCoro::Task<void> storyReadInitialAppLinkAndListen();

private:
    // Starts the handler of the link's kind without awaiting it; no link or an unknown one does
    // nothing. Never throws.
    void _handleAppLink(const std::optional<QUrl>& link);

    std::shared_ptr<AppLinksService> _appLinksService;
    Options _options;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// The desktop's deep-link service: the initial link comes from the command line, later ones
// from the running-instance socket. Links that arrive before anyone listens are kept for the
// first listener, so none is lost during start-up.
class DesktopAppLinksService final : public AppLinksService {
public:
    explicit DesktopAppLinksService(std::optional<QUrl> initialLink) : _initialLink(std::move(initialLink)) {}

    QCoro::Task<std::optional<QUrl>> getInitialLink() override;
    void listen(std::function<void(const QUrl&)> onLink) override;

    // A link handed over by a second start of the program.
    void receive(const QUrl& link);

private:
    std::optional<QUrl> _initialLink;
    std::vector<std::function<void(const QUrl&)>> _listeners;
    std::vector<QUrl> _pending;
};

// The link among the program's arguments (the first that is not an option and reads as an
// absolute URL), or none.
std::optional<QUrl> appLinkFromArguments(const QStringList& arguments);

class SingleInstanceServer;

// Hears the later starts on this data folder at the socket path: their links go to the link
// service, a start without a link brings the window forward. None when the path cannot be
// listened on (logged: links of later starts are then not received).
std::unique_ptr<SingleInstanceServer> listenForLaterStarts(const QString& socketPath,
                                                           std::shared_ptr<DesktopAppLinksService> links,
                                                           std::function<std::shared_ptr<WindowControl>()> window);

}  // namespace kelvaro
