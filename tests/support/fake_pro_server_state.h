#pragma once
// The inside of FakeProServer, shared by its source files only.

#include "support/fake_pro_server.h"

#include "foundation/date_time.h"

#include <boost/json/value.hpp>

#include <QByteArray>
#include <QHash>
#include <QSet>

#include <map>

namespace kelvaro::testing {

namespace fake_pro {

FakeProReply ok(boost::json::object body = {});
FakeProReply fail(int status, const char* error);
FakeProReply unauthorized();
boost::json::value text(const QString& s);
boost::json::value optText(const std::optional<QString>& s);
boost::json::value optInt(const std::optional<std::int64_t>& i);
QString randomBase64(std::size_t size);
// Constant time for texts of equal length.
bool sameText(const QString& a, const QString& b);
// "blind" 0, "reader" 1, "editor" 2, "owner" 3; -1 for anything else.
int levelRank(const QString& level);

// The fields of a password-format vault text that the challenges come from.
struct PasswordText {
    QString format;
    QString algorithm;
    std::int64_t cpuCost = 0;
    std::int64_t memoryCost = 0;
    QString salt;
    QString challenge;
    QString response;  // what the owner of the password answers to the challenge
};
// None unless the text is "formatP003" or "formatP002" with a password challenge.
std::optional<PasswordText> readPasswordText(const QString& text);

}  // namespace fake_pro

struct FakeProServer::State {
    struct Challenge {
        QByteArray bytes;
        DateTime issuedAt;
    };
    struct Device {
        QString id;
        std::int64_t userId = 0;
        QString publicKey;  // Ed25519, base64
        QString name;
        QString type;
        QString osFamily;
        QString osNameAndVersion;
        QString installType;
        QString appVersion;
        DateTime createdAt;
        DeviceState state = DeviceState::awaitingMailCode;
        QString validationCode;
        DateTime codeIssuedAt;
        // Every challenge issued and not yet answered: like a real server, any unexpired one is
        // accepted, so two proofs of one device may overlap.
        std::vector<Challenge> challenges;
    };
    struct Vault {
        QString encryptedData;
        QString lastUpdatedAt;
        boost::json::object vaultStats;
    };
    struct ResetRequest {
        bool granted = false;
        std::optional<QString> token;
        DateTime issuedAt;
    };
    struct User {
        std::int64_t id = 0;
        QString email;
        QSet<QString> formerEmails;
        std::optional<Vault> vault;
        QString sharingPublicKey;
        QHash<QString, QString> backups;  // device id -> sealed master password
        int failedPasswords = 0;
        std::optional<DateTime> blockedUntil;
        std::optional<ResetRequest> reset;
        bool useSafeBrowserSetup = false;
    };
    struct Recipient {
        QString accessLevel;
        QString encryptedKey;
    };
    struct SharedVault {
        std::int64_t id = 0;
        QString name;
        QString encryptedData;
        QString lastUpdatedAt;
        boost::json::object vaultStats;
        boost::json::object contentDetails;
        std::map<std::int64_t, Recipient> recipients;  // by user id
    };
    struct Session {
        QString deviceId;
        DateTime createdAt;
    };
    struct Caller {
        User* user;
        Device* device;
    };
    enum class ChallengeCheck { ok, bad, expired };

    State(std::shared_ptr<const Clock> clock, const Settings* settings);

    DateTime now() const;
    bool olderThan(const DateTime& since, std::chrono::seconds lifetime) const;
    // Server stamps: UTC times, strictly increasing.
    QString newStamp();

    User* userByEmail(const QString& email);
    Device* device(const QString& deviceId);
    // The device named by "deviceId" when it belongs to the user of "userEmail".
    Device* deviceOfUser(const boost::json::object& body);
    // The session of "deviceSession" when it is alive and belongs to "deviceId".
    Session* validSession(const boost::json::object& body);
    // A live session of an authorised device whose user's address is "userEmail".
    std::optional<Caller> sessionCaller(const boost::json::object& body);
    QString openSession(const Device& d);
    void dropSessionsOf(const QString& deviceId);
    QString issueChallenge(Device& d);
    // A challenge is good for one answer; a bad answer uses up none.
    ChallengeCheck checkChallenge(Device& d, const QString& signedChallenge);
    // No "deviceChallengeResponse": 403 with a new challenge; a bad one: its error; none when proven.
    std::optional<FakeProReply> requireSignedChallenge(Device& d, const boost::json::object& body);
    // A signed challenge sent with the request itself: its error when bad or expired; none when proven.
    std::optional<FakeProReply> signedChallengeRefusal(Device& d, const QString& signedChallenge);
    void revoke(Device& d, DeviceState state);
    boost::json::object policies() const;
    boost::json::object remoteSharedVault(const SharedVault& vault, std::int64_t userId) const;
    boost::json::object deviceDescription(const Device& d) const;

    // Endpoints.
    FakeProReply getAuthenticationChallenges(const boost::json::object& body);
    FakeProReply authenticate(const boost::json::object& body);
    FakeProReply disconnect(const boost::json::object& body);
    FakeProReply getVaultData(const boost::json::object& body);
    FakeProReply updateVaultData(const boost::json::object& body);
    FakeProReply addNewData(const boost::json::object& body);
    FakeProReply getSharedVaultData(const boost::json::object& body);
    FakeProReply updateSharedVaultData(const boost::json::object& body);
    FakeProReply createSharedVault(const boost::json::object& body);
    FakeProReply deleteSharedVault(const boost::json::object& body);
    FakeProReply renameSharedVault(const boost::json::object& body);
    FakeProReply getRecipients(const boost::json::object& body);
    FakeProReply matchingEmailAddresses(const boost::json::object& body);
    FakeProReply recipientPublicKey(const boost::json::object& body);
    FakeProReply addRecipient(const boost::json::object& body);
    FakeProReply updateRecipientsRights(const boost::json::object& body);
    FakeProReply removeRecipients(const boost::json::object& body);
    FakeProReply requestDeviceAccess(const boost::json::object& body);
    FakeProReply checkDevice(const boost::json::object& body);
    FakeProReply revokeDevice(const boost::json::object& body);
    FakeProReply authorizedDevices(const boost::json::object& body);
    FakeProReply renameDevice(const boost::json::object& body);
    FakeProReply updateDeviceMetadata(const boost::json::object& body);
    FakeProReply backupPassword(const boost::json::object& body);
    FakeProReply requestPasswordReset(const boost::json::object& body);
    FakeProReply getPasswordBackup(const boost::json::object& body);
    FakeProReply bankConfig(const boost::json::object& body);
    FakeProReply urlList(const boost::json::object& body);
    FakeProReply getBrowserSetupPreference(const boost::json::object& body);
    FakeProReply setBrowserSetupPreference(const boost::json::object& body);

    using Handler = FakeProReply (State::*)(const boost::json::object&);
    static const QHash<QString, Handler>& handlers();

    std::shared_ptr<const Clock> clock;
    const Settings* settings;
    std::map<std::int64_t, User> users;
    QHash<QString, std::int64_t> emailToUser;
    std::map<QString, Device> devices;
    std::map<QString, Session> sessions;
    std::map<std::int64_t, SharedVault> sharedVaults;
    QSet<QString> searchSessions;
    std::optional<DateTime> lastStamp;
    std::int64_t nextUserId = 1;
    std::int64_t nextSharedVaultId = 1;
    std::vector<Request> requests;
};

}  // namespace kelvaro::testing
