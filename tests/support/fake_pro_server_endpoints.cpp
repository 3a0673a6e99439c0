// FakeProServer: shared vaults, devices, password reset and the company's configuration.
#include "support/fake_pro_server_state.h"

#include "foundation/base64.h"
#include "foundation/json_io.h"

#include <sodium.h>

#include <algorithm>

namespace kelvaro::testing {

using boost::json::array;
using boost::json::object;
using boost::json::value;
using namespace fake_pro;

namespace {

const char* kForbidden = "forbidden";

// randombytes_uniform() draws 0 to 9 without modulo bias. The digits stay text, so leading zeros
// survive: draws of 0, 4 and 7 give "047".
QString randomDigits(int count) {
    QString digits;
    for (int i = 0; i < count; ++i) digits.append(QChar(u'0' + int(randombytes_uniform(10))));
    return digits;
}

}  // namespace

// The name, the data and the stamp are the same for all recipients, while the access level and the
// encrypted key come from the user's own entry. The user must be a recipient, since at() throws
// otherwise; getSharedVaultData() checks the level before calling.
object FakeProServer::State::remoteSharedVault(const SharedVault& vault, std::int64_t userId) const {
    const auto& recipient = vault.recipients.at(userId);
    object o;
    o["id"] = vault.id;
    o["name"] = text(vault.name);
    o["accessLevel"] = text(recipient.accessLevel);
    o["encryptedData"] = text(vault.encryptedData);
    o["encryptedKey"] = text(recipient.encryptedKey);
    o["lastUpdatedAt"] = text(vault.lastUpdatedAt);
    return o;
}

// What a user's device list shows. The public key, the state and the validation code are
// deliberately absent from the answer.
object FakeProServer::State::deviceDescription(const Device& d) const {
    object o;
    o["deviceName"] = text(d.name);
    o["deviceId"] = text(d.id);
    o["createdAt"] = text(d.createdAt.toIso());
    o["deviceType"] = text(d.type);
    o["osFamily"] = text(d.osFamily);
    o["osNameAndVersion"] = text(d.osNameAndVersion);
    o["installType"] = text(d.installType);
    o["appVersion"] = text(d.appVersion);
    return o;
}

// ---- Shared vaults ----
// Every recipient reads; editors and owners upload; owners rename, delete and manage the
// recipients; anyone may leave. The last owner cannot go while others stay.

namespace {

using State = FakeProServer::State;

// The shared vault of "sharedVaultId" and the caller's level in it (-1: not a recipient).
std::pair<State::SharedVault*, int> sharedVaultOf(State& s, const State::Caller& caller, const object& body) {
    // An unknown vault gives a null pointer and -1; a vault the caller has no part in gives a
    // valid pointer and -1. The endpoints test the level first and answer 403 for both, so a level
    // of 0 or more also guarantees that the pointer may be used. The pointer refers into the map
    // and holds until that vault is erased.
    const auto it = s.sharedVaults.find(json::readStrictInt(body, "sharedVaultId"));
    if (it == s.sharedVaults.end()) return {nullptr, -1};
    const auto recipient = it->second.recipients.find(caller.user->id);
    return {&it->second, recipient == it->second.recipients.end() ? -1 : levelRank(recipient->second.accessLevel)};
}

// Keeps the order and any duplicates, and an empty array gives an empty list; the callers below
// cope with both.
std::vector<std::int64_t> idsOf(const object& body) {
    std::vector<std::int64_t> ids;
    for (const auto& id : json::readArray(body, "recipientIds")) ids.push_back(json::asStrictInt(id, "recipientIds"));
    return ids;
}

// False for a vault without recipients, which is why removeRecipients() handles the empty case
// before it asks.
bool hasOwner(const State::SharedVault& vault) {
    return std::any_of(vault.recipients.begin(), vault.recipients.end(),
                       [](const auto& r) { return r.second.accessLevel == QLatin1String("owner"); });
}

// These must agree with the ranks levelRank() returns, as the endpoints compare the two directly.
constexpr int kEditor = 2;
constexpr int kOwner = 3;

}  // namespace

FakeProReply FakeProServer::State::getSharedVaultData(const object& body) {
    const auto caller = sessionCaller(body);
    if (!caller) return unauthorized();
    const auto [vault, level] = sharedVaultOf(*this, *caller, body);
    if (level < 0) return fail(403, kForbidden);
    object answer;
    answer["sharedVault"] = remoteSharedVault(*vault, caller->user->id);
    return ok(std::move(answer));
}

// Uploads are guarded by the stamp they were based on. If two editors both hold stamp A and the
// first upload moves the vault to stamp B, the second one still sends A and is answered 409
// "outdated", so it cannot overwrite content it has not seen.
FakeProReply FakeProServer::State::updateSharedVaultData(const object& body) {
    const auto caller = sessionCaller(body);
    if (!caller) return unauthorized();
    const auto data = json::readString(body, "newEncryptedData");
    const auto basedOn = json::readString(body, "lastUpdatedAt");
    const auto& stats = json::readObject(body, "vaultStats");
    const auto& details = json::readObject(body, "contentDetails");
    const auto [vault, level] = sharedVaultOf(*this, *caller, body);
    if (level < kEditor) return fail(403, kForbidden);
    if (basedOn != vault->lastUpdatedAt) return fail(409, "outdated");
    vault->encryptedData = data;
    vault->vaultStats = stats;
    vault->contentDetails = details;
    // Stamps strictly increase, so a stamp handed out earlier can never match the vault again
    // after this upload.
    vault->lastUpdatedAt = newStamp();
    object answer;
    answer["lastUpdatedAt"] = text(vault->lastUpdatedAt);
    return ok(std::move(answer));
}

FakeProReply FakeProServer::State::createSharedVault(const object& body) {
    const auto caller = sessionCaller(body);
    if (!caller) return unauthorized();
    SharedVault vault;
    // The id is taken before the rest of the body is read. A body that fails on a later field
    // therefore leaves a gap in the ids, but no vault, because the insertion comes last.
    vault.id = nextSharedVaultId++;
    vault.encryptedData = json::readString(body, "encryptedData");
    vault.name = json::readString(body, "sharedVaultName");
    // The creator starts as the sole recipient and as owner, so the vault has an owner from the
    // beginning; the endpoints that change recipients keep it so.
    vault.recipients[caller->user->id] = Recipient{"owner", json::readString(body, "encryptedSharedVaultKey")};
    vault.lastUpdatedAt = newStamp();
    object answer;
    answer["sharedVaultId"] = vault.id;
    answer["lastUpdatedAt"] = text(vault.lastUpdatedAt);
    sharedVaults[vault.id] = std::move(vault);
    return ok(std::move(answer));
}

FakeProReply FakeProServer::State::deleteSharedVault(const object& body) {
    const auto caller = sessionCaller(body);
    if (!caller) return unauthorized();
    const auto [vault, level] = sharedVaultOf(*this, *caller, body);
    if (level < kOwner) return fail(403, kForbidden);
    sharedVaults.erase(vault->id);
    return ok();
}

FakeProReply FakeProServer::State::renameSharedVault(const object& body) {
    const auto caller = sessionCaller(body);
    if (!caller) return unauthorized();
    const auto newName = json::readString(body, "newName");
    const auto [vault, level] = sharedVaultOf(*this, *caller, body);
    if (level < kOwner) return fail(403, kForbidden);
    // The stamp is left alone, so a rename does not make an editor's pending upload "outdated".
    vault->name = newName;
    return ok();
}

FakeProReply FakeProServer::State::getRecipients(const object& body) {
    const auto caller = sessionCaller(body);
    if (!caller) return unauthorized();
    const auto [vault, level] = sharedVaultOf(*this, *caller, body);
    // Being a recipient is enough here, even at the lowest level, "blind".
    if (level < 0) return fail(403, kForbidden);
    array recipients;
    for (const auto& [userId, recipient] : vault->recipients) {
        object o;
        o["id"] = userId;
        // addRecipient() admits known users only, so this lookup finds each recipient. The address
        // is read at the time of the call and thus follows a change of address.
        o["email"] = text(users.at(userId).email);
        o["accessLevel"] = text(recipient.accessLevel);
        recipients.emplace_back(std::move(o));
    }
    object answer;
    answer["recipients"] = std::move(recipients);
    return ok(std::move(answer));
}

FakeProReply FakeProServer::State::matchingEmailAddresses(const object& body) {
    const auto caller = sessionCaller(body);
    if (!caller) return unauthorized();
    const auto search = json::readString(body, "emailAddressSearch");
    auto session = json::readOptString(body, "searchSession");
    // A search session the server issued is kept and sent back; a missing or unknown one is
    // replaced by a new one.
    if (!session || !searchSessions.contains(*session)) {
        session = randomBase64(16);
        searchSessions.insert(*session);
    }
    array emails;
    // Users come in order of id, without the caller, and at most ten addresses are returned. The
    // match is on any part of the address regardless of case, so an empty search text matches
    // everybody.
    for (const auto& [id, user] : users)
        if (id != caller->user->id && user.email.contains(search, Qt::CaseInsensitive) && emails.size() < 10)
            emails.emplace_back(text(user.email));
    object answer;
    answer["emails"] = std::move(emails);
    answer["searchSession"] = text(*session);
    return ok(std::move(answer));
}

FakeProReply FakeProServer::State::recipientPublicKey(const object& body) {
    if (!sessionCaller(body)) return unauthorized();
    const auto* user = userByEmail(json::readString(body, "emailAddress"));
    // An address without a user and a user without a sharing key get the same answer: in neither
    // case is there a key to encrypt the vault key with.
    if (!user || user->sharingPublicKey.isEmpty()) return fail(403, "unknown_recipient");
    object answer;
    answer["id"] = user->id;
    answer["publicKey"] = text(user->sharingPublicKey);
    return ok(std::move(answer));
}

FakeProReply FakeProServer::State::addRecipient(const object& body) {
    const auto caller = sessionCaller(body);
    if (!caller) return unauthorized();
    const auto recipientId = json::readStrictInt(body, "recipientId");
    const auto key = json::readString(body, "encryptedSharedVaultKey");
    const auto accessLevel = json::readString(body, "accessLevel");
    const auto [vault, level] = sharedVaultOf(*this, *caller, body);
    if (level < kOwner) return fail(403, kForbidden);
    // Rank 0 ("blind") is a valid level, so only -1, an unknown word, is refused.
    if (!users.contains(recipientId) || levelRank(accessLevel) < 0) return fail(400, "bad_request");
    // An existing entry must not be overwritten: adding the sole owner again as "reader" would
    // leave the vault without an owner. Changes of level go through updateRecipientsRights(),
    // which checks for that.
    if (vault->recipients.contains(recipientId)) return fail(409, "already_recipient");
    vault->recipients[recipientId] = Recipient{accessLevel, key};
    return ok();
}

FakeProReply FakeProServer::State::updateRecipientsRights(const object& body) {
    const auto caller = sessionCaller(body);
    if (!caller) return unauthorized();
    const auto ids = idsOf(body);
    const auto accessLevel = json::readString(body, "updatedAccessLevel");
    const auto [vault, level] = sharedVaultOf(*this, *caller, body);
    if (level < kOwner) return fail(403, kForbidden);
    if (levelRank(accessLevel) < 0) return fail(400, "bad_request");
    // The changes are made on a copy, so the request takes effect whole or not at all. With ids 4
    // and 9 where 9 is no recipient, 4 keeps its old level too.
    auto changed = *vault;
    for (const auto id : ids) {
        // The test has to come before operator[], which would otherwise add an entry with an empty
        // key for an unknown id.
        if (!changed.recipients.contains(id)) return fail(400, "bad_request");
        changed.recipients[id].accessLevel = accessLevel;
    }
    // Checked after all ids are applied, as only the final result counts. With user 1 as owner and
    // user 2 as editor, setting 1 to "reader" is refused, while setting both to "owner" passes.
    if (!hasOwner(changed)) return fail(409, "last_owner_error");
    *vault = std::move(changed);
    return ok();
}

FakeProReply FakeProServer::State::removeRecipients(const object& body) {
    const auto caller = sessionCaller(body);
    if (!caller) return unauthorized();
    const auto ids = idsOf(body);
    const auto [vault, level] = sharedVaultOf(*this, *caller, body);
    // Leaving means a list with exactly one id, the caller's own. A recipient below owner who
    // names anybody else, or sends an empty list, gets 403.
    const bool leaving = ids.size() == 1 && ids.front() == caller->user->id;
    if (level < 0 || (level < kOwner && !leaving)) return fail(403, kForbidden);
    auto changed = *vault;
    // Unlike updateRecipientsRights(), ids that are not recipients are passed over without an
    // error.
    for (const auto id : ids) changed.recipients.erase(id);
    // When nobody is left the vault itself goes, so a sole owner can leave. This must precede the
    // owner check, which would refuse an empty vault.
    if (changed.recipients.empty()) {
        sharedVaults.erase(vault->id);
        return ok();
    }
    if (!hasOwner(changed)) return fail(409, "last_owner_error");
    *vault = std::move(changed);
    return ok();
}

// ---- Devices ----

FakeProReply FakeProServer::State::requestDeviceAccess(const object& body) {
    // The request is gathered in a separate Device, so a missing field or one of the refusals
    // below leaves a stored device untouched.
    Device request;
    request.id = json::readString(body, "deviceId");
    request.name = json::readString(body, "deviceName");
    request.type = json::readString(body, "deviceType");
    request.osFamily = json::readString(body, "osFamily");
    request.osNameAndVersion = json::readString(body, "osNameAndVersion");
    request.installType = json::readString(body, "installType");
    request.appVersion = json::readString(body, "appVersion");
    request.publicKey = json::readString(body, "devicePublicKey");
    auto* user = userByEmail(json::readString(body, "userEmail"));
    if (!user) return fail(403, "email_address_not_allowed");
    if (!settings->allowedOsFamilies.isEmpty() && !settings->allowedOsFamilies.contains(request.osFamily))
        return fail(403, "os_not_allowed");
    // The key must decode to the length of an Ed25519 public key, 32 bytes. It is checked before
    // it is stored because later proofs are verified against it.
    const auto key = base64Decode(request.publicKey);
    if (!key || key->size() != qsizetype(crypto_sign_PUBLICKEYBYTES)) return fail(400, "bad_request");

    // A device id belongs to the first user who registered it, and a revoked device cannot come
    // back by asking again under the same id.
    auto* known = device(request.id);
    if (known && known->userId != user->id) return fail(403, kForbidden);
    if (known && (known->state == DeviceState::revoked || known->state == DeviceState::revokedByAdmin))
        return fail(403, "revoked");
    object answer;
    // An authorised device keeps its key: a request with another one cannot take it over.
    if (known && known->state == DeviceState::authorized) {
        // With the same key the answer is simply repeated. The stored name and system details are
        // not refreshed here; updateDeviceMetadata() does that.
        if (known->publicKey != request.publicKey) return fail(403, kForbidden);
        answer["authorizationStatus"] = "AUTHORIZED";
        return ok(std::move(answer));
    }
    request.userId = user->id;
    // A device that is still waiting may ask again and keeps the date of its first request.
    request.createdAt = known ? known->createdAt : now();
    // The mode in force at this request decides, also for a device that began waiting under
    // another mode. Only mailCode sets a code; in the other two modes it stays empty.
    switch (settings->deviceAccessMode) {
        case DeviceAccessMode::authorizeAtOnce:
            request.state = DeviceState::authorized;
            answer["authorizationStatus"] = "AUTHORIZED";
            break;
        case DeviceAccessMode::mailCode:
            request.state = DeviceState::awaitingMailCode;
            request.validationCode = randomDigits(6);
            request.codeIssuedAt = now();
            answer["authorizationStatus"] = "MAIL_SENT";
            break;
        case DeviceAccessMode::adminApproval:
            request.state = DeviceState::awaitingAdmin;
            answer["authorizationStatus"] = "PENDING";
            break;
    }
    // Replaces the entry of a waiting device as a whole: a new code takes the place of the earlier
    // one, the key may change, and its open challenges are dropped.
    devices[request.id] = std::move(request);
    return ok(std::move(answer));
}

FakeProReply FakeProServer::State::checkDevice(const object& body) {
    const auto code = json::readString(body, "deviceValidationCode");
    auto* d = deviceOfUser(body);
    if (!d) return fail(403, "unknown_device");
    // The signature proves that the caller holds the device key; the mailed code proves access to
    // the user's mailbox. A call without a signed answer gets 403 with a new challenge, so a
    // client normally calls twice.
    if (auto refusal = requireSignedChallenge(*d, body)) return *refusal;
    switch (d->state) {
        case DeviceState::revoked:
        case DeviceState::revokedByAdmin:
            return fail(403, "revoked");
        case DeviceState::authorized:
            // Repeating the check on an authorised device succeeds whatever code is sent, as its
            // code was cleared when it was accepted.
            return ok();
        case DeviceState::awaitingAdmin:
            return fail(403, "pending_admin_authorization");
        case DeviceState::awaitingMailCode:
            break;
    }
    // Age is tested before the code, so even the right code is answered "expired_code" once its
    // lifetime (900 seconds by default) has passed. The device then has to request access again to
    // get a new one.
    if (olderThan(d->codeIssuedAt, settings->validationCodeLifetime)) return fail(403, "expired_code");
    if (!sameText(code, d->validationCode)) return fail(403, "bad_code");
    d->state = DeviceState::authorized;
    d->validationCode.clear();
    return ok();
}

FakeProReply FakeProServer::State::revokeDevice(const object& body) {
    const auto target = json::readString(body, "deviceToDelete");
    // There are two ways in. With a session the caller may revoke any device of the same user,
    // including its own; without one a device can revoke only itself, proving its key by a signed
    // challenge.
    if (body.contains("deviceSession")) {
        const auto caller = sessionCaller(body);
        if (!caller) return unauthorized();
        auto* d = device(target);
        // A device that does not exist and one of another user are answered alike.
        if (!d || d->userId != caller->user->id) return fail(403, kForbidden);
        revoke(*d, DeviceState::revoked);
        return ok();
    }
    auto* d = deviceOfUser(body);
    if (!d || d->id != target) return fail(403, kForbidden);
    if (auto refusal = requireSignedChallenge(*d, body)) return *refusal;
    revoke(*d, DeviceState::revoked);
    return ok();
}

FakeProReply FakeProServer::State::authorizedDevices(const object& body) {
    const auto caller = sessionCaller(body);
    if (!caller) return unauthorized();
    array list;
    for (const auto& [id, d] : devices)
        if (d.userId == caller->user->id && d.state == DeviceState::authorized) list.emplace_back(deviceDescription(d));
    object answer;
    answer["devices"] = std::move(list);
    return ok(std::move(answer));
}

FakeProReply FakeProServer::State::renameDevice(const object& body) {
    const auto caller = sessionCaller(body);
    if (!caller) return unauthorized();
    const auto newName = json::readString(body, "newName");
    auto* d = device(json::readString(body, "deviceToRename"));
    if (!d || d->userId != caller->user->id) return fail(403, kForbidden);
    d->name = newName;
    return ok();
}

FakeProReply FakeProServer::State::updateDeviceMetadata(const object& body) {
    // All fields are read before the device is looked up, so an incomplete body changes nothing.
    Device update;
    update.name = json::readString(body, "deviceName");
    update.type = json::readString(body, "deviceType");
    update.osFamily = json::readString(body, "osFamily");
    update.osNameAndVersion = json::readString(body, "osNameAndVersion");
    update.installType = json::readString(body, "installType");
    update.appVersion = json::readString(body, "appVersion");
    auto* d = deviceOfUser(body);
    // Unknown and revoked devices get the same answer, and get it before any challenge is issued.
    // Devices still waiting for authorisation may pass.
    if (!d || d->state == DeviceState::revoked || d->state == DeviceState::revokedByAdmin)
        return fail(403, "device_deleted");
    if (auto refusal = requireSignedChallenge(*d, body)) return *refusal;
    // Copied field by field: assigning the whole of update would wipe the id, the owner, the key,
    // the state and the open challenges.
    d->name = update.name;
    d->type = update.type;
    d->osFamily = update.osFamily;
    d->osNameAndVersion = update.osNameAndVersion;
    d->installType = update.installType;
    d->appVersion = update.appVersion;
    return ok();
}

// ---- Password reset ----

FakeProReply FakeProServer::State::backupPassword(const object& body) {
    const auto caller = sessionCaller(body);
    if (!caller) return unauthorized();
    // Collected first and stored only after each device was found to be the caller's own; one
    // foreign or unknown device id rejects the whole request.
    QHash<QString, QString> backups;
    for (const auto& item : json::readArray(body, "backups")) {
        const auto& backup = json::asObject(item, "backups");
        const auto deviceId = json::readString(backup, "deviceId");
        const auto* d = device(deviceId);
        if (!d || d->userId != caller->user->id) return fail(403, kForbidden);
        backups.insert(deviceId, json::readString(backup, "encryptedPassword"));
    }
    // Merges into the stored backups: entries for the same device are replaced, those of devices
    // not named in the request stay.
    caller->user->backups.insert(backups);
    return ok();
}

FakeProReply FakeProServer::State::requestPasswordReset(const object& body) {
    auto* d = deviceOfUser(body);
    if (!d) return fail(403, "unknown_device");
    if (auto refusal = requireSignedChallenge(*d, body)) return *refusal;
    auto& user = users.at(d->userId);
    object answer;
    // Either way the new request replaces an earlier one, whose token stops working. When the
    // administrator must agree, the request starts ungranted and without a token, and
    // getPasswordBackup() answers "not_admin_authorized" until grantPasswordReset() is called.
    if (settings->passwordResetNeedsAdmin) {
        user.reset = ResetRequest{false, std::nullopt, now()};
        answer["resetStatus"] = "pending_admin_check";
    } else {
        user.reset = ResetRequest{true, randomBase64(16), now()};
        answer["resetStatus"] = "mail_sent";
    }
    return ok(std::move(answer));
}

FakeProReply FakeProServer::State::getPasswordBackup(const object& body) {
    const auto token = json::readString(body, "resetToken");
    auto* d = deviceOfUser(body);
    if (!d) return fail(403, "unknown_device");
    if (auto refusal = requireSignedChallenge(*d, body)) return *refusal;
    auto& user = users.at(d->userId);
    // The checks go from the request to its grant, the token, its age and the backup, each with
    // its own error. None of these refusals uses up the request, so a mistyped token can be sent
    // again.
    if (!user.reset) return fail(403, "no_request");
    if (!user.reset->granted) return fail(403, "not_admin_authorized");
    if (!user.reset->token || !sameText(token, *user.reset->token)) return fail(403, "bad_token");
    if (olderThan(user.reset->issuedAt, settings->resetTokenLifetime)) return fail(403, "expired");
    // Backups are kept per device, so one made for another device of the same user does not help.
    // This is checked before the request is cleared, so a missing backup does not cost the user
    // the token.
    if (!user.backups.contains(d->id)) return fail(403, "no_backup");
    // A token yields the backup once; a second call with it is answered "no_request".
    user.reset.reset();
    object answer;
    answer["encryptedPasswordBackup"] = text(user.backups.value(d->id));
    return ok(std::move(answer));
}

// ---- Configuration ----

FakeProReply FakeProServer::State::bankConfig(const object&) {
    // Needs neither session nor device, so a program can read this before it has registered.
    object answer;
    answer["bankName"] = text(settings->bankName);
    answer["newUrl"] = optText(settings->newUrl);
    answer["preventUpdatePopup"] = settings->preventUpdatePopup;
    return ok(std::move(answer));
}

FakeProReply FakeProServer::State::urlList(const object& body) {
    if (!sessionCaller(body)) return unauthorized();
    array list;
    // The entries keep the order they have in the settings.
    for (const auto& [name, url] : settings->urlList) {
        object o;
        o["name"] = text(name);
        o["url"] = text(url);
        list.emplace_back(std::move(o));
    }
    object answer;
    answer["urlList"] = std::move(list);
    return ok(std::move(answer));
}

FakeProReply FakeProServer::State::getBrowserSetupPreference(const object& body) {
    const auto* d = deviceOfUser(body);
    if (!d) return fail(403, "unknown_device");
    object answer;
    // The administrator's setting and the user's own choice are reported side by side; the server
    // does not combine them.
    answer["adminForceSafeBrowserSetup"] = settings->adminForceSafeBrowserSetup;
    answer["userUseSafeBrowserSetup"] = users.at(d->userId).useSafeBrowserSetup;
    return ok(std::move(answer));
}

FakeProReply FakeProServer::State::setBrowserSetupPreference(const object& body) {
    const auto caller = sessionCaller(body);
    if (!caller) return unauthorized();
    // Stored with the user rather than the device, so the choice holds for all of the user's
    // devices.
    caller->user->useSafeBrowserSetup = json::readBool(body, "forceUseSafeBrowserSetup");
    return ok();
}

}  // namespace kelvaro::testing
