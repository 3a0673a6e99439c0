#pragma once
// An in-memory partner website with its connector interface: button configurations, accounts
// with their password and shared data, connection tokens for exports and logins. It checks
// account passwords and tokens as a partner would. The routes are "button-config" (GET) and
// "create-account", "connect", "export-account", "update-data", "delete-account-and-data".

#include "support/fake_server.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QString>

#include <map>
#include <optional>

namespace kelvaro::testing {

class FakePartner final : public FakeServer {
public:
    // The partner's address as its pages are reached (for the redirection URIs it hands out).
    explicit FakePartner(QString publicUrl = QStringLiteral("https://partner.example"));

    FakeResponse handle(const FakeRequest& request) override;

    // --- test hooks ---
    void setButtonConfig(const QString& buttonId, boost::json::object config);
    // While set, "create-account" answers 403 with this message.
    void refuseAccountCreation(std::optional<QString> message);
    // The "deletionStatus" text answered instead of "DONE"; the account stays unless it is "DONE".
    void setDeletionStatus(QString wireStatus);
    // An account made on the partner's own site; its id.
    QString addAccount(const QString& password, boost::json::array data);
    // A one-time token that exports the account, as the partner's page would put in a link.
    QString issueConnectionToken(const QString& userId);

    struct Account {
        QString password;
        boost::json::array data;  // the shared fields, {"type", "key", "value"} each
    };
    std::optional<Account> account(const QString& userId) const;
    int accountCount() const { return int(_accounts.size()); }

private:
    FakeResponse _buttonConfig(const FakeRequest& request);
    FakeResponse _createAccount(const boost::json::object& body);
    FakeResponse _connect(const boost::json::object& body);
    FakeResponse _exportAccount(const boost::json::object& body);
    FakeResponse _updateData(const boost::json::object& body);
    FakeResponse _deleteAccount(const boost::json::object& body);
    // The account whose id and password the body gives, or none.
    Account* _authenticated(const boost::json::object& body);

    QString _publicUrl;
    std::map<QString, boost::json::object> _buttonConfigs;
    std::map<QString, Account> _accounts;
    std::map<QString, QString> _tokens;  // token to user id
    std::optional<QString> _creationRefusal;
    QString _deletionStatus = QStringLiteral("DONE");
    int _counter = 0;
};

}  // namespace kelvaro::testing
