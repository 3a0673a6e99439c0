#pragma once
// An in-memory company pro server: a plain class from (endpoint, JSON body) to (status, JSON
// body), hosted by the fake transport in tests and by the dev server. It checks what a real
// server would: device keys (challenges verified with crypto_sign_open), device states and
// e-mailed validation codes, the password challenge of the stored vault text, sessions, the
// stamps of uploads ("outdated") and the access levels of shared vaults; and it keeps what it
// is given, so several simulated devices can work against one instance.
//
// Randomness comes from libsodium; time from the given clock. Not thread-safe.

#include "foundation/clock.h"
#include "support/fake_server.h"

#include <boost/json/object.hpp>

#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvaro::testing {

struct FakeProReply {
    int status = 200;
    boost::json::object body;
};

class FakeProServer {
public:
    enum class DeviceState { awaitingMailCode, awaitingAdmin, authorized, revoked, revokedByAdmin };
    // What a new device's access request leads to.
    enum class DeviceAccessMode { authorizeAtOnce, mailCode, adminApproval };

    struct Settings {
        QString bankName = QStringLiteral("Fake Company");
        std::optional<QString> newUrl;
        bool preventUpdatePopup = false;
        DeviceAccessMode deviceAccessMode = DeviceAccessMode::mailCode;
        QStringList allowedOsFamilies;  // empty: any
        bool passwordResetNeedsAdmin = false;
        bool allowedToExport = true;
        bool allowedOffline = true;
        std::optional<std::int64_t> defaultAutolockDelay;
        std::optional<std::int64_t> maxAutolockDelay;
        bool adminForceSafeBrowserSetup = false;
        std::vector<std::pair<QString, QString>> urlList;  // (name, url)
        std::chrono::seconds challengeLifetime{60};
        std::chrono::seconds sessionLifetime{3600};
        std::chrono::seconds validationCodeLifetime{900};
        std::chrono::seconds resetTokenLifetime{3600};
        int maxFailedPasswords = 5;  // then the account is blocked
        std::chrono::seconds blockDuration{300};
    };

    struct Request {
        QString endpoint;
        boost::json::object body;
    };

    explicit FakeProServer(std::shared_ptr<const Clock> clock = sharedSystemClock());
    ~FakeProServer();
    FakeProServer(const FakeProServer&) = delete;
    FakeProServer& operator=(const FakeProServer&) = delete;

    // An unknown endpoint answers 404; a body the endpoint cannot read, 400.
    FakeProReply handle(const QString& endpoint, const boost::json::object& body);
    // The same over texts; a body that is not a JSON object answers 400.
    std::pair<int, QString> handleText(const QString& endpoint, const QString& body);

    Settings settings;

    // The company's users; the id is the one shared-vault recipients are known by.
    std::int64_t addUser(const QString& email);
    // The administrator changed a user's address; the old one is answered "newEmailAddress".
    void changeUserEmail(const QString& oldEmail, const QString& newEmail);

    // Administrator's actions.
    void authoriseDevice(const QString& deviceId);
    void revokeDevice(const QString& deviceId);
    // Grants the user's pending reset request (and mails its token).
    void grantPasswordReset(const QString& email);
    void expireSessions();

    // What the server knows, and what it "mailed".
    std::optional<DeviceState> deviceState(const QString& deviceId) const;
    std::optional<QString> validationCodeOf(const QString& deviceId) const;
    std::optional<QString> resetTokenOf(const QString& email) const;
    std::optional<QString> vaultDataOf(const QString& email) const;
    std::optional<QString> lastUpdatedAtOf(const QString& email) const;
    std::optional<QString> passwordBackupOf(const QString& email, const QString& deviceId) const;
    std::optional<QString> accessLevelIn(std::int64_t sharedVaultId, const QString& email) const;
    int sessionCount() const;
    const std::vector<Request>& requests() const;
    int requestCount(const QString& endpoint) const;

    // What a program started afresh needs to reach this server again as it is: the users (their
    // addresses, vaults, sharing keys and password backups) and the devices (their keys and
    // states), as a JSON text. Sessions, unanswered challenges, shared vaults, blocks, resets and
    // the requests received are not kept. For the benches that time a device in a process of its
    // own; defined in the tests' support library, not in the development server's.
    std::string savedUsersAndDevices() const;
    // Takes the users and devices of such a text in place of its own. A text of another shape
    // throws JsonFormatError.
    void restoreUsersAndDevices(std::string_view savedText);

    // Defined in the fake's own sources only.
    struct State;

private:
    std::unique_ptr<State> _s;
};

// A FakeProServer behind the fake transport or the dev server's host: "api2/<endpoint>"
// below the base URL (after an optional bank id, "1/api2/<endpoint>") reaches the endpoint;
// any other path answers 404.
class FakeProServerHost final : public FakeServer {
public:
    explicit FakeProServerHost(std::shared_ptr<FakeProServer> server) : _server(std::move(server)) {}
    FakeResponse handle(const FakeRequest& request) override;
    const std::shared_ptr<FakeProServer>& server() const { return _server; }

private:
    std::shared_ptr<FakeProServer> _server;
};

}  // namespace kelvaro::testing
