/*
 * Answers a password manager's account requests from memory, so that client code can run against
 * it without a real service. A request travels from the host's handle, which strips the address
 * down to an endpoint name, through handleText, which parses the body, to FakeProServer::handle,
 * which records it and picks a State member function from a table. The handlers work on one shared
 * State: users found through an email index, devices, sessions keyed by token, and shared vaults.
 * A device first asks for a challenge and signs it, then trades the signature for a session token
 * that the vault calls need. The remaining FakeProServer methods let a test change that state or
 * look into it directly.
 */
#include "support/fake_pro_server.h"

#include "support/fake_pro_server_state.h"

#include "foundation/base64.h"
#include "foundation/json_io.h"

#include <sodium.h>

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace kelvaro::testing {

using boost::json::array;
using boost::json::object;
using boost::json::value;
using namespace fake_pro;

namespace fake_pro {

FakeProReply ok(object body) {
    return FakeProReply{200, std::move(body)};
}

FakeProReply fail(int status, const char* error) {
    object body;
    body["error"] = error;
    return FakeProReply{status, std::move(body)};
}

// Carries an empty body rather than an "error" field: the 401 status alone says that no usable
// session came with the request.
FakeProReply unauthorized() {
    return FakeProReply{401, object()};
}

value text(const QString& s) {
    return json::stringValue(s);
}

// An absent value is written as JSON null, so the key stays in the answer.
value optText(const std::optional<QString>& s) {
    return s ? json::stringValue(*s) : value(nullptr);
}

value optInt(const std::optional<std::int64_t>& i) {
    return i ? value(*i) : value(nullptr);
}

// The size counts random bytes before encoding, so the text returned is longer than that. The
// bytes come from libsodium's generator, which makes the results fit for tokens.
QString randomBase64(std::size_t size) {
    QByteArray bytes(qsizetype(size), '\0');
    randombytes_buf(bytes.data(), size);
    return base64Encode(bytes);
}

// sodium_memcmp compares a fixed number of bytes in constant time, so the sizes must match before
// it is called. The comparison is made on UTF-8 bytes, not on QString characters.
bool sameText(const QString& a, const QString& b) {
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    return x.size() == y.size() && sodium_memcmp(x.constData(), y.constData(), std::size_t(x.size())) == 0;
}

// The position in the list is the rank: "blind" gives 0, "reader" 1, "editor" 2 and "owner" 3. An
// unknown level gives -1, which is below them all.
int levelRank(const QString& level) {
    static const QStringList levels{"blind", "reader", "editor", "owner"};
    return int(levels.indexOf(level));
}

// Splits the text at each '-' and reads the leading fields: format, algorithm, CPU cost, memory
// cost, then three more. At least nine fields must be there although only the first seven are
// kept, so a text with eight is refused. Both costs must be whole numbers, and neither the
// challenge nor the response may be empty. The handlers that store vault data use this as their
// format check.
std::optional<PasswordText> readPasswordText(const QString& text) {
    const auto fields = text.split(QLatin1Char('-'));
    if (fields.size() < 9) return std::nullopt;
    if (fields[0] != QLatin1String("formatP003") && fields[0] != QLatin1String("formatP002")) return std::nullopt;
    bool cpuOk = false;
    bool memoryOk = false;
    PasswordText parsed{fields[0], fields[1], fields[2].toLongLong(&cpuOk), fields[3].toLongLong(&memoryOk), fields[4],
                        fields[5], fields[6]};
    if (!cpuOk || !memoryOk || parsed.challenge.isEmpty() || parsed.response.isEmpty()) return std::nullopt;
    return parsed;
}

}  // namespace fake_pro

// ---- State: lookups, sessions, challenges ----

FakeProServer::State::State(std::shared_ptr<const Clock> c, const Settings* s) : clock(std::move(c)), settings(s) {}

DateTime FakeProServer::State::now() const {
    return clock->now();
}

// The limit itself still counts as valid. With a lifetime of 60 seconds, an age of 60,000,000
// microseconds is not too old, and 60,000,001 is.
bool FakeProServer::State::olderThan(const DateTime& since, std::chrono::seconds lifetime) const {
    return now().microsSince(since) > std::chrono::duration_cast<std::chrono::microseconds>(lifetime).count();
}

// Each stamp is later than the one before, even when the clock stands still or goes back: the
// moment is then the last stamp plus one microsecond. updateVaultData depends on this, because it
// compares stamps to tell whether a vault has changed. Two writes under a frozen test clock would
// otherwise share a stamp and hide a conflict.
QString FakeProServer::State::newStamp() {
    auto stamp = now().toUtc();
    if (lastStamp && !stamp.isAfter(*lastStamp)) stamp = lastStamp->addMicros(1);
    lastStamp = stamp;
    return stamp.toIso();
}

// Finds users by their current address only; former ones are not in the index. The index must name
// ids that exist in users, since at() throws otherwise, so both have to be changed together.
FakeProServer::State::User* FakeProServer::State::userByEmail(const QString& email) {
    const auto it = emailToUser.constFind(email);
    return it == emailToUser.constEnd() ? nullptr : &users.at(*it);
}

FakeProServer::State::Device* FakeProServer::State::device(const QString& deviceId) {
    const auto it = devices.find(deviceId);
    return it == devices.end() ? nullptr : &it->second;
}

// Gives the device only when it belongs to the user with that current email. It says nothing about
// the device's state, which callers must check themselves.
FakeProServer::State::Device* FakeProServer::State::deviceOfUser(const object& body) {
    auto* user = userByEmail(json::readString(body, "userEmail"));
    auto* d = device(json::readString(body, "deviceId"));
    return user && d && d->userId == user->id ? d : nullptr;
}

// The strict check for calls that need a working session: the token must be valid, the email must
// be the user's current one and the device must be authorized. All failures look the same to the
// caller. getVaultData does not use it, because it has to tell a revoked device or a changed
// address apart.
std::optional<FakeProServer::State::Caller> FakeProServer::State::sessionCaller(const object& body) {
    const auto email = json::readString(body, "userEmail");
    auto* session = validSession(body);
    if (!session) return std::nullopt;
    auto* d = device(session->deviceId);
    auto& user = users.at(d->userId);
    if (user.email != email || d->state != DeviceState::authorized) return std::nullopt;
    return Caller{&user, d};
}

// Looks the session up by its token, then requires that the body names the device it was opened
// for. Age counts from when the session was opened, and use does not extend it. An expired session
// is removed here, when it is next presented, while one presented with the wrong device id is left
// in place.
FakeProServer::State::Session* FakeProServer::State::validSession(const object& body) {
    const auto deviceId = json::readString(body, "deviceId");
    const auto token = json::readOptString(body, "deviceSession");
    if (!token) return nullptr;
    const auto it = sessions.find(*token);
    if (it == sessions.end()) return nullptr;
    if (olderThan(it->second.createdAt, settings->sessionLifetime)) {
        sessions.erase(it);
        return nullptr;
    }
    return it->second.deviceId == deviceId ? &it->second : nullptr;
}

// Earlier sessions of the same device stay open, so a device can hold several tokens at once.
QString FakeProServer::State::openSession(const Device& d) {
    const QString token = randomBase64(32);
    sessions[token] = Session{d.id, now()};
    return token;
}

void FakeProServer::State::dropSessionsOf(const QString& deviceId) {
    std::erase_if(sessions, [&](const auto& entry) { return entry.second.deviceId == deviceId; });
}

QString FakeProServer::State::issueChallenge(Device& d) {
    // The oldest go first once a device holds many unanswered ones: a device that never
    // answers cannot pile them up.
    constexpr std::size_t kKeptChallenges = 16;
    // Makes room before adding, so the list never grows past 16 here: with 16 held, the first is
    // erased and the new one takes the last place.
    if (d.challenges.size() >= kKeptChallenges) d.challenges.erase(d.challenges.begin());
    QByteArray bytes(32, '\0');
    randombytes_buf(bytes.data(), std::size_t(bytes.size()));
    // The raw bytes are kept and the Base64 text is sent, because checkChallenge compares against
    // the bytes recovered from the signed message.
    d.challenges.push_back(Challenge{bytes, now()});
    return base64Encode(bytes);
}

// Expects the signature and the challenge together in one Base64 text, as crypto_sign produces
// them, and opens it with the device's public key. The recovered message must then equal a
// challenge still held for this device. Being correctly signed is therefore not enough: the bytes
// must have been issued here and not yet answered.
FakeProServer::State::ChallengeCheck FakeProServer::State::checkChallenge(Device& d, const QString& response) {
    const auto signedMessage = base64Decode(response);
    const auto publicKey = base64Decode(d.publicKey);
    // The sizes are checked before libsodium reads the buffers: it takes the key as a bare
    // pointer, and the subtraction below would go negative for a text shorter than a signature.
    if (!signedMessage || !publicKey || publicKey->size() != crypto_sign_PUBLICKEYBYTES ||
        signedMessage->size() < qsizetype(crypto_sign_BYTES))
        return ChallengeCheck::bad;
    // The message is what remains after the signature. For a 32-byte challenge the signed text
    // holds 96 bytes, 64 of them the signature, which leaves 32.
    QByteArray message(signedMessage->size() - qsizetype(crypto_sign_BYTES), '\0');
    unsigned long long length = 0;
    if (crypto_sign_open(reinterpret_cast<unsigned char*>(message.data()), &length,
                         reinterpret_cast<const unsigned char*>(signedMessage->constData()),
                         std::size_t(signedMessage->size()),
                         reinterpret_cast<const unsigned char*>(publicKey->constData())) != 0)
        return ChallengeCheck::bad;
    message.resize(qsizetype(length));
    const auto issued = std::find_if(d.challenges.begin(), d.challenges.end(), [&](const Challenge& c) {
        return c.bytes.size() == message.size() &&
               sodium_memcmp(message.constData(), c.bytes.constData(), std::size_t(message.size())) == 0;
    });
    if (issued == d.challenges.end()) return ChallengeCheck::bad;
    // Copied before the erase, which invalidates the iterator. The challenge is used up even when
    // it turns out to be expired, so no answer is accepted twice.
    const Challenge answered = *issued;
    d.challenges.erase(issued);
    return olderThan(answered.issuedAt, settings->challengeLifetime) ? ChallengeCheck::expired : ChallengeCheck::ok;
}

// Serves endpoints that work in two calls. Without a response in the body, the caller gets a 403
// that carries a fresh challenge; the client signs it and sends the request again. No value
// returned means that the signature was accepted and the handler may go on.
std::optional<FakeProReply> FakeProServer::State::requireSignedChallenge(Device& d, const object& body) {
    const auto response = json::readOptString(body, "deviceChallengeResponse");
    if (!response) {
        object answer;
        answer["deviceChallenge"] = text(issueChallenge(d));
        return FakeProReply{403, std::move(answer)};
    }
    switch (checkChallenge(d, *response)) {
        case ChallengeCheck::ok:
            return std::nullopt;
        case ChallengeCheck::expired:
            return fail(403, "expired_challenge");
        case ChallengeCheck::bad:
            break;
    }
    return fail(403, "bad_device_challenge_response");
}

// For endpoints whose challenge was handed out by an earlier request, so it never issues one. An
// outdated challenge is named "expired" here, while requireSignedChallenge says
// "expired_challenge"; the two texts must stay distinct for clients that read them.
std::optional<FakeProReply> FakeProServer::State::signedChallengeRefusal(Device& d, const QString& signedChallenge) {
    switch (checkChallenge(d, signedChallenge)) {
        case ChallengeCheck::bad:
            return fail(403, "bad_device_challenge_response");
        case ChallengeCheck::expired:
            return fail(403, "expired");
        case ChallengeCheck::ok:
            break;
    }
    return std::nullopt;
}

// Pending challenges go in either case, so one issued earlier cannot be answered afterwards.
// Sessions are dropped only for the plain revoked state. A device revoked by an administrator
// keeps its session, which lets getVaultData answer "revoked_by_admin" instead of a bare 401.
void FakeProServer::State::revoke(Device& d, DeviceState state) {
    d.state = state;
    d.challenges.clear();
    if (state == DeviceState::revoked) dropSessionsOf(d.id);
}

// ---- Authentication ----

FakeProReply FakeProServer::State::getAuthenticationChallenges(const object& body) {
    const auto email = json::readString(body, "userEmail");
    auto* d = device(json::readString(body, "deviceId"));
    if (!d) return fail(403, "unknown_device");
    auto& user = users.at(d->userId);
    if (user.email != email) {
        if (!user.formerEmails.contains(email)) return fail(403, "unknown_device");
        object answer;
        answer["newEmailAddress"] = text(user.email);
        return ok(std::move(answer));
    }
    switch (d->state) {
        case DeviceState::revoked:
            return fail(403, "revoked");
        case DeviceState::revokedByAdmin:
            return fail(403, "revoked_by_admin");
        case DeviceState::awaitingMailCode:
            return fail(403, "other_authorization_status");
        case DeviceState::awaitingAdmin:
            return fail(403, "pending_admin_authorization");
        case DeviceState::authorized:
            break;
    }
    object answer;
    answer["deviceChallenge"] = text(issueChallenge(*d));
    // A user without a vault still gets the device challenge, with status 200, because addNewData
    // needs it signed to store the first vault.
    if (!user.vault) {
        answer["error"] = "empty_data";
        return ok(std::move(answer));
    }
    // Dereferenced without a check: updateVaultData and addNewData store only texts that
    // readPasswordText accepts. Another way of filling the vault must keep to that rule. The
    // expected response is left out of the answer.
    const auto stored = readPasswordText(user.vault->encryptedData);
    answer["passwordChallenge"] = text(stored->challenge);
    answer["passwordDerivationSalt"] = text(stored->salt);
    answer["dataFormat"] = text(stored->format);
    answer["derivationAlgorithm"] = text(stored->algorithm);
    answer["cpuCost"] = stored->cpuCost;
    answer["memoryCost"] = stored->memoryCost;
    answer["hasPasswordBackup"] = user.backups.contains(d->id);
    return ok(std::move(answer));
}

// Checks the block first, then the signed challenge and last the password, so a wrong password
// counts only when it comes from a device that proved its key. The challenge is used up by then,
// and a new try needs a new one.
FakeProReply FakeProServer::State::authenticate(const object& body) {
    const auto passwordResponse = json::readString(body, "passwordChallengeResponse");
    const auto deviceResponse = json::readString(body, "deviceChallengeResponse");
    auto* d = deviceOfUser(body);
    if (!d) return fail(403, "unknown_device");
    if (d->state != DeviceState::authorized) return fail(403, "revoked");
    auto& user = users.at(d->userId);
    if (user.blockedUntil && now().isBefore(*user.blockedUntil)) {
        auto answer = fail(403, "blocked").body;
        answer["nextRetryDate"] = text(user.blockedUntil->toIso());
        return FakeProReply{403, std::move(answer)};
    }
    if (!user.vault) return fail(403, "empty_data");
    if (auto refusal = signedChallengeRefusal(*d, deviceResponse)) return *refusal;
    if (!sameText(passwordResponse, readPasswordText(user.vault->encryptedData)->response)) {
        // Failures are counted per user, across all of the user's devices. With a maximum of 3,
        // the first two wrong passwords give "bad_password" and the third gives "blocked". The
        // count restarts at 0, so the user has the full number of tries once the block ends.
        if (++user.failedPasswords < settings->maxFailedPasswords) return fail(403, "bad_password");
        user.failedPasswords = 0;
        user.blockedUntil = now().toUtc().addSeconds(settings->blockDuration.count());
        auto answer = fail(403, "blocked").body;
        answer["nextRetryDate"] = text(user.blockedUntil->toIso());
        return FakeProReply{403, std::move(answer)};
    }
    user.failedPasswords = 0;
    object answer;
    answer["deviceSession"] = text(openSession(*d));
    return ok(std::move(answer));
}

// A missing or unknown token is also answered with success, so a client may repeat the call.
FakeProReply FakeProServer::State::disconnect(const object& body) {
    if (const auto token = json::readOptString(body, "deviceSession")) sessions.erase(*token);
    return ok();
}

// ---- Vault data ----

object FakeProServer::State::policies() const {
    object o;
    o["allowedToExport"] = settings->allowedToExport;
    o["allowedOffline"] = settings->allowedOffline;
    o["defaultAutolockDelay"] = optInt(settings->defaultAutolockDelay);
    o["maxAutolockDelay"] = optInt(settings->maxAutolockDelay);
    return o;
}

// Takes any valid session and then sorts out the cases that sessionCaller would merge: a revoked
// device, a user whose address has changed, and an empty account. A former address gets the new
// one with status 200 and no vault data.
FakeProReply FakeProServer::State::getVaultData(const object& body) {
    auto* session = validSession(body);
    if (!session) return unauthorized();
    auto* d = device(session->deviceId);
    auto& user = users.at(d->userId);
    if (d->state == DeviceState::revoked) return fail(403, "revoked");
    if (d->state == DeviceState::revokedByAdmin) return fail(403, "revoked_by_admin");
    if (user.email != json::readString(body, "userEmail")) {
        if (!user.formerEmails.contains(json::readString(body, "userEmail"))) return unauthorized();
        object answer;
        answer["newEmailAddress"] = text(user.email);
        return ok(std::move(answer));
    }
    if (!user.vault) return fail(403, "empty_data");
    object answer;
    answer["encryptedData"] = text(user.vault->encryptedData);
    answer["lastUpdatedAt"] = text(user.vault->lastUpdatedAt);
    array shared;
    // Only shared vaults that list the user as a recipient are sent, each one rendered for that
    // user.
    for (const auto& [id, vault] : sharedVaults)
        if (vault.recipients.contains(user.id)) shared.emplace_back(remoteSharedVault(vault, user.id));
    answer["sharedVaults"] = std::move(shared);
    // The policies sit at the top level of the answer, beside the vault data, not in an object of
    // their own.
    for (const auto& [key, v] : policies()) answer[key] = v;
    // Backups are kept per device, so one made by another device of the same user does not count.
    answer["needsPasswordBackup"] = !user.backups.contains(d->id);
    return ok(std::move(answer));
}

// Replaces the vault only if the client worked from the current version. If two devices both read
// stamp A, the first write succeeds and sets stamp B; the second still sends A and gets 409
// "outdated", so it cannot overwrite changes it has not seen.
FakeProReply FakeProServer::State::updateVaultData(const object& body) {
    const auto caller = sessionCaller(body);
    if (!caller) return unauthorized();
    const auto data = json::readString(body, "newEncryptedData");
    const auto basedOn = json::readString(body, "lastUpdatedAt");
    const auto& stats = json::readObject(body, "vaultStats");
    // A reference to the stored vault, so the assignment below changes the server's state and the
    // answer carries the new stamp.
    auto& vault = caller->user->vault;
    if (!vault) return fail(403, "empty_data");
    if (!readPasswordText(data)) return fail(400, "bad_data_format");
    if (basedOn != vault->lastUpdatedAt) return fail(409, "outdated");
    *vault = Vault{data, newStamp(), stats};
    object answer;
    answer["lastUpdatedAt"] = text(vault->lastUpdatedAt);
    return ok(std::move(answer));
}

// Stores a user's first vault. No session can be asked for yet, since authenticate refuses a user
// without a vault, so the signed challenge proves the device instead. A session is opened along
// with the vault, which spares the client a separate authenticate call.
FakeProReply FakeProServer::State::addNewData(const object& body) {
    const auto data = json::readString(body, "newEncryptedData");
    const auto sharingKey = json::readString(body, "sharingPublicKey");
    const auto response = json::readString(body, "deviceChallengeResponse");
    auto* d = deviceOfUser(body);
    if (!d || d->state != DeviceState::authorized) return fail(403, "unknown_device");
    auto& user = users.at(d->userId);
    if (user.vault) return fail(409, "data_already_exists");
    if (!readPasswordText(data)) return fail(400, "bad_data_format");
    // Checked after everything else, so a request refused for its data does not use up the
    // challenge.
    if (auto refusal = signedChallengeRefusal(*d, response)) return *refusal;
    user.vault = Vault{data, newStamp(), object()};
    user.sharingPublicKey = sharingKey;
    auto answer = policies();
    answer["lastUpdatedAt"] = text(user.vault->lastUpdatedAt);
    answer["deviceSession"] = text(openSession(*d));
    return ok(std::move(answer));
}

// ---- Entry points ----

const QHash<QString, FakeProServer::State::Handler>& FakeProServer::State::handlers() {
    using S = FakeProServer::State;
    // Keys are endpoint names without the "api2/" prefix. An endpoint that is not listed here is
    // answered with 404.
    static const QHash<QString, Handler> table{
        {"get-authentication-challenges", &S::getAuthenticationChallenges},
        {"authenticate", &S::authenticate},
        {"disconnect", &S::disconnect},
        {"get-vault-data", &S::getVaultData},
        {"update-vault-data", &S::updateVaultData},
        {"add-new-data", &S::addNewData},
        {"get-shared-vault-data", &S::getSharedVaultData},
        {"update-shared-vault-data", &S::updateSharedVaultData},
        {"create-shared-vault", &S::createSharedVault},
        {"delete-shared-vault", &S::deleteSharedVault},
        {"rename-shared-vault", &S::renameSharedVault},
        {"get-recipients-for-shared-vault", &S::getRecipients},
        {"get-matching-email-addresses-for-sharing", &S::matchingEmailAddresses},
        {"get-recipient-public-key", &S::recipientPublicKey},
        {"add-recipient-to-shared-vault", &S::addRecipient},
        {"update-recipients-rights-on-shared-vault", &S::updateRecipientsRights},
        {"remove-recipients-from-shared-vault", &S::removeRecipients},
        {"request-device-access", &S::requestDeviceAccess},
        {"check-device", &S::checkDevice},
        {"revoke-device", &S::revokeDevice},
        {"get-authorized-devices", &S::authorizedDevices},
        {"rename-device", &S::renameDevice},
        {"update-device-metadata", &S::updateDeviceMetadata},
        {"backup-password", &S::backupPassword},
        {"request-password-reset", &S::requestPasswordReset},
        {"get-password-backup", &S::getPasswordBackup},
        {"bank-config", &S::bankConfig},
        {"url-list", &S::urlList},
        {"get-browser-setup-preference", &S::getBrowserSetupPreference},
        {"set-browser-setup-preference", &S::setBrowserSetupPreference},
    };
    return table;
}

// The state keeps a pointer to the settings member, so a change a test makes to the settings
// applies from the next request on. sodium_init may be called repeatedly, and only a negative
// result is a failure, so several servers can live in one process.
FakeProServer::FakeProServer(std::shared_ptr<const Clock> clock)
    : _s(std::make_unique<State>(std::move(clock), &settings)) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
}

FakeProServer::~FakeProServer() = default;

FakeProReply FakeProServer::handle(const QString& endpoint, const object& body) {
    // Recorded before anything is checked, so unknown endpoints and refused requests are counted
    // as well.
    _s->requests.push_back(Request{endpoint, body});
    // For an unknown name, value() returns a default-constructed handler, which is a null member
    // pointer.
    const auto handler = State::handlers().value(endpoint);
    if (!handler) return FakeProReply{404, object()};
    try {
        return (_s.get()->*handler)(body);
    } catch (const JsonFormatError&) {
        return fail(400, "bad_request");
    }
}

// Works on text at both ends. A body that cannot be parsed is refused before handle is reached, so
// it does not appear in the recorded requests.
std::pair<int, QString> FakeProServer::handleText(const QString& endpoint, const QString& body) {
    object parsed;
    try {
        const QByteArray bytes = body.toUtf8();
        parsed = json::asObject(json::parse(std::string_view(bytes.constData(), std::size_t(bytes.size()))));
    } catch (const JsonFormatError&) {
        return {400, json::writeQString(fail(400, "bad_request").body)};
    }
    const auto reply = handle(endpoint, parsed);
    return {reply.status, json::writeQString(reply.body)};
}

// Adding a known address changes nothing and gives the existing id, so tests may call it freely.
std::int64_t FakeProServer::addUser(const QString& email) {
    if (auto* existing = _s->userByEmail(email)) return existing->id;
    const auto id = _s->nextUserId++;
    State::User user;
    user.id = id;
    user.email = email;
    _s->users[id] = std::move(user);
    _s->emailToUser.insert(email, id);
    return id;
}

// The id stays the same, so devices, sessions and vaults remain attached. The old address is kept
// in formerEmails, from which getAuthenticationChallenges and getVaultData tell a client the new
// one.
void FakeProServer::changeUserEmail(const QString& oldEmail, const QString& newEmail) {
    auto* user = _s->userByEmail(oldEmail);
    if (!user) return;
    _s->emailToUser.remove(oldEmail);
    _s->emailToUser.insert(newEmail, user->id);
    user->formerEmails.insert(oldEmail);
    user->email = newEmail;
}

void FakeProServer::authoriseDevice(const QString& deviceId) {
    if (auto* d = _s->device(deviceId)) d->state = DeviceState::authorized;
}

// Plays the administrator's part: the device's sessions survive, and its next getVaultData call is
// answered with "revoked_by_admin".
void FakeProServer::revokeDevice(const QString& deviceId) {
    if (auto* d = _s->device(deviceId)) _s->revoke(*d, DeviceState::revokedByAdmin);
}

// Has an effect only when the user has already asked for a reset. The request is replaced by a
// granted one with a fresh token, dated now.
void FakeProServer::grantPasswordReset(const QString& email) {
    auto* user = _s->userByEmail(email);
    if (!user || !user->reset) return;
    user->reset = State::ResetRequest{true, randomBase64(16), _s->now()};
}

// Removes the sessions at once, without the clock having to move; clients then get a 401 on their
// next vault call.
void FakeProServer::expireSessions() {
    _s->sessions.clear();
}

std::optional<FakeProServer::DeviceState> FakeProServer::deviceState(const QString& deviceId) const {
    const auto* d = _s->device(deviceId);
    return d ? std::optional(d->state) : std::nullopt;
}

// An empty code is reported as none, the same as an unknown device.
std::optional<QString> FakeProServer::validationCodeOf(const QString& deviceId) const {
    const auto* d = _s->device(deviceId);
    return d && !d->validationCode.isEmpty() ? std::optional(d->validationCode) : std::nullopt;
}

// None covers an unknown user, a user without a reset request, and a request that holds no token.
std::optional<QString> FakeProServer::resetTokenOf(const QString& email) const {
    const auto* user = _s->userByEmail(email);
    return user && user->reset ? user->reset->token : std::nullopt;
}

std::optional<QString> FakeProServer::vaultDataOf(const QString& email) const {
    const auto* user = _s->userByEmail(email);
    return user && user->vault ? std::optional(user->vault->encryptedData) : std::nullopt;
}

std::optional<QString> FakeProServer::lastUpdatedAtOf(const QString& email) const {
    const auto* user = _s->userByEmail(email);
    return user && user->vault ? std::optional(user->vault->lastUpdatedAt) : std::nullopt;
}

std::optional<QString> FakeProServer::passwordBackupOf(const QString& email, const QString& deviceId) const {
    const auto* user = _s->userByEmail(email);
    if (!user || !user->backups.contains(deviceId)) return std::nullopt;
    return user->backups.value(deviceId);
}

// None when the user or the shared vault is unknown, or when the user is not a recipient.
std::optional<QString> FakeProServer::accessLevelIn(std::int64_t sharedVaultId, const QString& email) const {
    const auto* user = _s->userByEmail(email);
    const auto it = _s->sharedVaults.find(sharedVaultId);
    if (!user || it == _s->sharedVaults.end() || !it->second.recipients.contains(user->id)) return std::nullopt;
    return it->second.recipients.at(user->id).accessLevel;
}

// May include sessions past their lifetime, since those are removed only when their token is
// presented again.
int FakeProServer::sessionCount() const {
    return int(_s->sessions.size());
}

// Refers to the live list, which grows with each later call to handle.
const std::vector<FakeProServer::Request>& FakeProServer::requests() const {
    return _s->requests;
}

// Takes the bare endpoint name, such as "authenticate", and counts refused requests too.
int FakeProServer::requestCount(const QString& endpoint) const {
    return int(std::count_if(_s->requests.begin(), _s->requests.end(),
                             [&](const Request& r) { return r.endpoint == endpoint; }));
}

FakeResponse FakeProServerHost::handle(const FakeRequest& request) {
    const QString prefix = QStringLiteral("api2/");
    QString endpoint = request.endpoint;
    // A company's bank id may come first ("1/api2/..."): this fake serves one company.
    static const QRegularExpression bankId(QStringLiteral("^[0-9]+/"));
    // The pattern is anchored, so only a leading number goes: "1/api2/authenticate" becomes
    // "api2/authenticate", and the prefix is cut off below to leave "authenticate".
    endpoint.remove(bankId);
    // Refused here, before the server sees the request, so nothing is recorded for it.
    if (request.method != QLatin1String("POST") || !endpoint.startsWith(prefix)) return FakeResponse::empty(404);
    const auto [status, body] = _server->handleText(endpoint.mid(prefix.size()), request.body);
    FakeResponse response;
    response.status = status;
    response.body = body;
    return response;
}

}  // namespace kelvaro::testing
