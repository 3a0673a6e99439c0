// The users and devices of a FakeProServer written out and read back, so that a program started
// afresh (a bench's child process) reaches the server its parent set up.
#include "support/fake_pro_server.h"

#include "support/fake_pro_server_state.h"

#include "foundation/json_io.h"

#include <boost/json.hpp>

namespace kelvaro::testing {

using boost::json::array;
using boost::json::object;
using boost::json::value;
using fake_pro::text;

namespace {

// QSet has no fixed order, so two saves of the same server may list these texts differently.
// restoredUser() puts them back into a set, where the order does not matter.
array textArray(const QSet<QString>& texts) {
    array written;
    for (const QString& t : texts) written.emplace_back(text(t));
    return written;
}

// The failed password count, the block and the reset request are not written, so a restored user
// starts with the defaults of State::User: no failures, no block, no reset. A field added to User
// that must survive a restart has to be added here and in restoredUser().
object savedUser(const FakeProServer::State::User& user) {
    object o;
    o["id"] = user.id;
    o["email"] = text(user.email);
    o["formerEmails"] = textArray(user.formerEmails);
    // The key is left out for a user who has no vault yet; restoredUser() takes its absence to
    // mean just that, which differs from a vault with empty data.
    if (user.vault) {
        object vault;
        vault["encryptedData"] = text(user.vault->encryptedData);
        vault["lastUpdatedAt"] = text(user.vault->lastUpdatedAt);
        vault["vaultStats"] = user.vault->vaultStats;
        o["vault"] = std::move(vault);
    }
    o["sharingPublicKey"] = text(user.sharingPublicKey);
    object backups;
    for (auto it = user.backups.cbegin(); it != user.backups.cend(); ++it)
        backups[json::fromQString(it.key())] = text(it.value());
    o["backups"] = std::move(backups);
    o["useSafeBrowserSetup"] = user.useSafeBrowserSetup;
    return o;
}

// Mirrors savedUser() key by key. Only "vault" may be missing; the other fields are read as
// required ones.
FakeProServer::State::User restoredUser(const object& o) {
    FakeProServer::State::User user;
    user.id = json::readStrictInt(o, "id");
    user.email = json::readString(o, "email");
    for (const value& former : json::readArray(o, "formerEmails")) user.formerEmails.insert(json::asString(former));
    if (const object* vault = json::readOptObject(o, "vault"))
        user.vault = FakeProServer::State::Vault{json::readString(*vault, "encryptedData"),
                                                 json::readString(*vault, "lastUpdatedAt"),
                                                 json::readObject(*vault, "vaultStats")};
    user.sharingPublicKey = json::readString(o, "sharingPublicKey");
    for (const auto& [deviceId, sealed] : json::readObject(o, "backups"))
        user.backups.insert(json::toQString(deviceId), json::asString(sealed, "backups"));
    user.useSafeBrowserSetup = json::readBool(o, "useSafeBrowserSetup");
    return user;
}

// Open challenges are not written, so a restored device has to be given a new one before it can
// prove its key.
object savedDevice(const FakeProServer::State::Device& d) {
    object o;
    o["id"] = text(d.id);
    o["userId"] = d.userId;
    o["publicKey"] = text(d.publicKey);
    o["name"] = text(d.name);
    o["type"] = text(d.type);
    o["osFamily"] = text(d.osFamily);
    o["osNameAndVersion"] = text(d.osNameAndVersion);
    o["installType"] = text(d.installType);
    o["appVersion"] = text(d.appVersion);
    o["createdAt"] = text(d.createdAt.toIso());
    // The state is stored as the enumerator's number, from 0 (awaitingMailCode) to 4
    // (revokedByAdmin). Reordering DeviceState would change the meaning of texts already saved.
    o["state"] = int(d.state);
    o["validationCode"] = text(d.validationCode);
    o["codeIssuedAt"] = text(d.codeIssuedAt.toIso());
    return o;
}

FakeProServer::State::Device restoredDevice(const object& o) {
    FakeProServer::State::Device d;
    d.id = json::readString(o, "id");
    d.userId = json::readStrictInt(o, "userId");
    d.publicKey = json::readString(o, "publicKey");
    d.name = json::readString(o, "name");
    d.type = json::readString(o, "type");
    d.osFamily = json::readString(o, "osFamily");
    d.osNameAndVersion = json::readString(o, "osNameAndVersion");
    d.installType = json::readString(o, "installType");
    d.appVersion = json::readString(o, "appVersion");
    d.createdAt = DateTime::parse(json::readString(o, "createdAt").toStdString(), "createdAt");
    const std::int64_t state = json::readStrictInt(o, "state");
    // The range is checked before the cast, since a number outside the enum would match no case in
    // the switches over the state. A saved 5 or -1 throws here. The bounds are the first and last
    // enumerators, so a new one must go between them or move the bound.
    if (state < int(FakeProServer::DeviceState::awaitingMailCode) ||
        state > int(FakeProServer::DeviceState::revokedByAdmin))
        throw JsonFormatError("state", "a device state");
    d.state = FakeProServer::DeviceState(state);
    d.validationCode = json::readString(o, "validationCode");
    d.codeIssuedAt = DateTime::parse(json::readString(o, "codeIssuedAt").toStdString(), "codeIssuedAt");
    return d;
}

}  // namespace

std::string FakeProServer::savedUsersAndDevices() const {
    object saved;
    array users;
    for (const auto& [id, user] : _s->users) users.emplace_back(savedUser(user));
    saved["users"] = std::move(users);
    array devices;
    for (const auto& [id, d] : _s->devices) devices.emplace_back(savedDevice(d));
    saved["devices"] = std::move(devices);
    saved["nextUserId"] = _s->nextUserId;
    // Stamps go on increasing after the restart.
    saved["lastStamp"] = _s->lastStamp ? text(_s->lastStamp->toIso()) : value(nullptr);
    return json::write(saved);
}

void FakeProServer::restoreUsersAndDevices(std::string_view savedText) {
    const value parsed = json::parse(savedText);
    const object& saved = json::asObject(parsed);
    std::map<std::int64_t, State::User> users;
    QHash<QString, std::int64_t> emailToUser;
    for (const value& entry : json::readArray(saved, "users")) {
        State::User user = restoredUser(json::asObject(entry, "users"));
        // The address index is not saved but rebuilt from the current addresses. It is filled
        // before the user is moved from on the next line.
        emailToUser.insert(user.email, user.id);
        users[user.id] = std::move(user);
    }
    std::map<QString, State::Device> devices;
    for (const value& entry : json::readArray(saved, "devices")) {
        State::Device d = restoredDevice(json::asObject(entry, "devices"));
        // Users are read first so that this check can be made. The endpoints look up a device's
        // user with users.at(), which would throw on an id that is not there.
        if (!users.contains(d.userId)) throw JsonFormatError("userId", "the id of a saved user");
        devices[d.id] = std::move(d);
    }
    std::optional<DateTime> lastStamp;
    if (const auto stamp = json::readOptString(saved, "lastStamp"))
        lastStamp = DateTime::parse(stamp->toStdString(), "lastStamp");
    // Read here, ahead of the first assignment below, because a missing or malformed number must
    // still be able to stop the restore.
    const std::int64_t nextUserId = json::readStrictInt(saved, "nextUserId");
    // Read whole before anything changes: a text of another shape leaves the server as it was.
    _s->users = std::move(users);
    _s->emailToUser = std::move(emailToUser);
    // Only the users, the address index, the devices, the next user id and the last stamp are
    // replaced. Sessions, shared vaults and received requests of this instance stay as they are.
    _s->devices = std::move(devices);
    _s->nextUserId = nextUserId;
    _s->lastStamp = lastStamp;
}

}  // namespace kelvaro::testing
