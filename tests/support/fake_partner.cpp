/*
 * Plays a partner's connector from memory: a request enters through handle, which picks a handler
 * by method and endpoint and turns a JsonFormatError thrown while reading the body into a 400. The
 * handlers and the test hooks work on the same maps of accounts, button configurations and tokens,
 * so an account or token made by a test behaves like one made by a request. A login by connect
 * issues a token, and export-account later spends a token to hand out the account's data and set
 * its new password.
 */
#include "support/fake_partner.h"

#include "foundation/json_io.h"

namespace kelvaro::testing {

namespace {

FakeResponse message(int status, const char* text) {
    return FakeResponse::json(status, json::object{{"message", text}});
}

// The e-mail address among shared fields: {"address": ...} under an "email" field.
std::optional<QString> emailOf(const json::array& data) {
    // The first "email" field whose value is an object decides, even if its address is null; an
    // "email" field with any other value is passed over and the search goes on.
    for (const auto& field : data) {
        const auto& o = json::asObject(field, "data");
        if (json::readString(o, "type") != QLatin1String("email")) continue;
        if (const auto* value = json::find(o, "value"); value && value->is_object())
            return json::readOptString(value->get_object(), "address");
    }
    return std::nullopt;
}

}  // namespace

FakePartner::FakePartner(QString publicUrl) : _publicUrl(std::move(publicUrl)) {}

void FakePartner::setButtonConfig(const QString& buttonId, boost::json::object config) {
    _buttonConfigs[buttonId] = std::move(config);
}

void FakePartner::refuseAccountCreation(std::optional<QString> message) {
    _creationRefusal = std::move(message);
}

void FakePartner::setDeletionStatus(QString wireStatus) {
    _deletionStatus = std::move(wireStatus);
}

QString FakePartner::addAccount(const QString& password, boost::json::array data) {
    // Accounts and tokens draw on one counter, so their numbers interleave: a first account is
    // "user1" and a token issued next is "token2".
    const QString id = QStringLiteral("user") + QString::number(++_counter);
    _accounts[id] = {password, std::move(data)};
    return id;
}

QString FakePartner::issueConnectionToken(const QString& userId) {
    const QString token = QStringLiteral("token") + QString::number(++_counter);
    _tokens[token] = userId;
    return token;
}

// Gives a copy, so a test that changes the result leaves the stored account as it was.
std::optional<FakePartner::Account> FakePartner::account(const QString& userId) const {
    const auto it = _accounts.find(userId);
    if (it == _accounts.end()) return std::nullopt;
    return it->second;
}

FakeResponse FakePartner::handle(const FakeRequest& request) {
    try {
        if (request.endpoint == QLatin1String("button-config") && request.method == QLatin1String("GET"))
            return _buttonConfig(request);
        // Comes before the body is parsed: a GET to a POST route is answered 404 whatever its body
        // holds.
        if (request.method != QLatin1String("POST")) return FakeResponse::json(404, json::object{});
        const auto body = request.jsonBody();
        if (request.endpoint == QLatin1String("create-account")) return _createAccount(body);
        if (request.endpoint == QLatin1String("connect")) return _connect(body);
        if (request.endpoint == QLatin1String("export-account")) return _exportAccount(body);
        if (request.endpoint == QLatin1String("update-data")) return _updateData(body);
        if (request.endpoint == QLatin1String("delete-account-and-data")) return _deleteAccount(body);
        return FakeResponse::json(404, json::object{});
    } catch (const JsonFormatError&) {
        return message(400, "Bad request");
    }
}

FakeResponse FakePartner::_buttonConfig(const FakeRequest& request) {
    const auto it = _buttonConfigs.find(request.query.queryItemValue(QStringLiteral("buttonId"), QUrl::FullyDecoded));
    if (it == _buttonConfigs.end()) return FakeResponse::json(404, json::object{{"error", "unknown_button"}});
    return FakeResponse::json(200, it->second);
}

FakeResponse FakePartner::_createAccount(const json::object& body) {
    const QString password = json::readString(body, "password");
    const json::array& data = json::readArray(body, "data");
    // The fields are read before this test, so a malformed body still gets 400 while a refusal is
    // set.
    if (_creationRefusal)
        return FakeResponse::json(403, json::object{{"message", json::stringValue(*_creationRefusal)}});
    // Runs only if the new data has an address, so accounts without one never clash with each
    // other. The comparison is exact, letter case included.
    if (const auto email = emailOf(data))
        for (const auto& [id, existing] : _accounts)
            if (emailOf(existing.data) == email)
                return message(403, "An account already exists for this e-mail address");
    return FakeResponse::json(200, json::object{{"userId", json::stringValue(addAccount(password, data))}});
}

FakePartner::Account* FakePartner::_authenticated(const json::object& body) {
    const auto it = _accounts.find(json::readString(body, "userId"));
    // An unknown id and a wrong password both give null; the callers choose the status. The
    // pointer leads into _accounts and holds until that account is erased.
    if (it == _accounts.end() || it->second.password != json::readString(body, "password")) return nullptr;
    return &it->second;
}

FakeResponse FakePartner::_connect(const json::object& body) {
    // No button is null; a text must name one of the partner's buttons (an empty one names none).
    if (!body.contains("buttonId")) return message(400, "Missing buttonId");
    if (const auto buttonId = json::readOptString(body, "buttonId"); buttonId && !_buttonConfigs.count(*buttonId))
        return message(400, "Unknown button");
    if (!_authenticated(body)) return message(401, "Invalid credentials");
    const QString token = issueConnectionToken(json::readString(body, "userId"));
    return FakeResponse::json(
        200, json::object{{"connectionToken", json::stringValue(token)},
                          {"redirectionUri", json::stringValue(_publicUrl + QStringLiteral("/login?token=") + token)}});
}

FakeResponse FakePartner::_exportAccount(const json::object& body) {
    // Read before the token is taken out: a body without a new password fails with 400 and leaves
    // the token usable.
    const QString newPassword = json::readString(body, "newPassword");
    // A token serves once.
    const auto token = _tokens.extract(json::readString(body, "connectionToken"));
    if (!token) return FakeResponse::json(404, json::object{});
    // A token can outlive its account, since deletion leaves _tokens alone. Such a token is spent
    // by this attempt and answered 404.
    const auto account = _accounts.find(token.mapped());
    if (account == _accounts.end()) return FakeResponse::json(404, json::object{});
    // From here on the old password no longer authenticates this account.
    account->second.password = newPassword;
    return FakeResponse::json(
        200, json::object{{"userId", json::stringValue(account->first)}, {"userData", account->second.data}});
}

FakeResponse FakePartner::_updateData(const json::object& body) {
    const json::array& data = json::readArray(body, "data");
    Account* account = _authenticated(body);
    if (!account) return message(403, "Invalid credentials");
    // Replaces the whole list, with no merging by key: fields absent from the request are gone.
    account->data = data;
    return FakeResponse::empty(200);
}

FakeResponse FakePartner::_deleteAccount(const json::object& body) {
    const QString userId = json::readString(body, "userId");
    // Tested apart from the password, so that an unknown account gives 404 and a wrong password
    // 403 with "DENIED".
    if (!_accounts.contains(userId)) return FakeResponse::json(404, json::object{});
    if (!_authenticated(body)) return FakeResponse::json(403, json::object{{"deletionStatus", "DENIED"}});
    if (_deletionStatus == QLatin1String("DONE")) _accounts.erase(userId);
    return FakeResponse::json(200, json::object{{"deletionStatus", json::stringValue(_deletionStatus)}});
}

}  // namespace kelvaro::testing
