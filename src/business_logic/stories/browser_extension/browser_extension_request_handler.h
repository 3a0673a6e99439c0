#pragma once
// Serves the decrypted requests of browser extensions: the vault list, an account's login,
// password, one-time code or authenticated address, a password copy, a generated password,
// account creation and edition, and locking or unlocking a vault through the screens. It reads
// the vaults of its device and calls their orchestrators; the screens' part comes through the
// ports it is built with.
//
// Secrets (passwords, codes, authenticated addresses) go to every level, blind members included,
// since the extension fills them in without showing them; a password is copied only for levels
// that may see it, and changes come only from levels that may make them, as the listed vault
// itself grants. Failures are
// reported under "handleBrowserExtensionMessages" and answered {"error": "contract_error"}; no
// answer ever quotes what the request held.

#include "business_logic/platform_and_web_services/socket_server/socket_server.h"
#include "foundation/observable.h"

#include <boost/json/object.hpp>

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace kelvaro {

class AccountStrengthCache;
class DeviceEnvironment;
class ErrorReporter;

// What the screens do for the handler.
struct BrowserUIEvents {
    // Brings the vault's unlock to the screens (its password dialog); completes true once the
    // vault is unlocked, false when the user gave up. A failure of the unlock fails it.
    std::function<QCoro::Task<bool>(std::int64_t vaultIndex)> onUnlockVaultBrowserRequest;
    // Locks the vault through the screens, which return to the vault list.
    std::function<QCoro::Task<void>(std::int64_t vaultIndex)> onLockVaultBrowserRequest;
    // Puts a password on the clipboard as a sensitive text that clears itself after 45 seconds,
    // whatever the vault's clipboard preference. Empty: the companion's secure clipboard.
    std::function<QCoro::Task<void>(QString text)> copySensitiveText;
};

class BrowserExtensionRequestHandler : public std::enable_shared_from_this<BrowserExtensionRequestHandler> {
    struct Private {};

public:
    static constexpr int kGeneratedPasswordLength = 18;
    // How long a vault list waits for the strengths still being weighed (a vault just opened),
    // looking every few milliseconds; past it, the ones not weighed go as "unknown" and the
    // extensions are asked to refresh once they arrive.
    static constexpr std::chrono::milliseconds kStrengthsWait{1000};
    static constexpr std::chrono::milliseconds kStrengthsLook{25};

    // std::invalid_argument when the environment or a screen port is missing. Without a cache,
    // strengths are weighed on the shared worker pool.
    static std::shared_ptr<BrowserExtensionRequestHandler> create(
        std::shared_ptr<DeviceEnvironment> environment, BrowserUIEvents ports,
        std::shared_ptr<AccountStrengthCache> strengths = nullptr);
    BrowserExtensionRequestHandler(Private, std::shared_ptr<DeviceEnvironment> environment, BrowserUIEvents ports,
                                   std::shared_ptr<AccountStrengthCache> strengths);
    ~BrowserExtensionRequestHandler();
    BrowserExtensionRequestHandler(const BrowserExtensionRequestHandler&) = delete;
    BrowserExtensionRequestHandler& operator=(const BrowserExtensionRequestHandler&) = delete;

    // The reply to one request object. Never fails.
    QCoro::Task<boost::json::object> handleBrowserExtensionMessages(boost::json::object request);

    // What the socket server is started with; it keeps this handler alive.
    SocketServer::RequestHandler asRequestHandler();

private:
    struct Requests;
    std::weak_ptr<DeviceEnvironment> _environment;
    // The device's reporter, kept: a request may end after its environment is gone.
    std::shared_ptr<ErrorReporter> _reporter;
    BrowserUIEvents _ports;
    std::shared_ptr<AccountStrengthCache> _strengths;
    // Forgets the weighed strengths once no vault is unlocked.
    Subscription _lockWatch;
};

}  // namespace kelvaro
