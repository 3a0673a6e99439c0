/*
 * Collects the texts to offer as logins, from internet accounts and from the e-mail fields of
 * partner data. Both collectors fill an OrderedSet, so repeats fall out across accounts while the
 * order stays. loginSuggestions then applies the e-mail pattern, and filterLoginSuggestions
 * narrows a list to the typed text.
 */
#include "business_logic/business_to_ui_model/lists/login_suggestions.h"

#include "business_logic/external_models/connector/requestable_field.h"
#include "business_logic/services/helpers/regexp.h"
#include "foundation/json_io.h"

#include <QSet>

#include <stdexcept>

namespace kelvaro {

namespace {

// Appends text unless already there.
struct OrderedSet {
    // The list keeps the order, the set answers the repeat check without a scan of the list.
    QStringList list;
    QSet<QString> seen;
    void add(const QString& text) {
        if (!seen.contains(text)) {
            seen.insert(text);
            list.append(text);
        }
    }
};

void emailsOf(const ConnectorAccountState& account, OrderedSet& result,
              const MalformedAccountDataHandler& onMalformed) {
    for (const ImmutableJsonObject& field : account.accountData) {
        try {
            // The key is read just for its check, before the kind is tested, so a field of another
            // kind with a bad key is reported too.
            const RequestableField kind = fieldFromString(json::readString(*field, "type"));
            (void)json::readString(*field, "key");
            if (kind != RequestableField::email) continue;
            const QString address = json::readString(json::readObject(*field, "value"), "address");
            if (!address.isEmpty()) result.add(address);
        } catch (...) {
            // Partner data is not ours to fix: one bad field costs only its own suggestion.
            onMalformed(account, std::current_exception());
        }
    }
}

}  // namespace

QStringList extractEmails(const std::vector<std::shared_ptr<const ConnectorAccountState>>& accounts,
                          const MalformedAccountDataHandler& onMalformed) {
    // Checked before the loop, so an empty handler fails even when all the data is well formed.
    if (!onMalformed) throw std::invalid_argument("extractEmails: no handler of malformed partner data");
    OrderedSet result;
    for (const auto& account : accounts) emailsOf(*account, result, onMalformed);
    return result.list;
}

QStringList loginSuggestions(const std::vector<std::shared_ptr<const InternetAccountState>>& internetAccounts,
                             const std::vector<std::shared_ptr<const ConnectorAccountState>>& connectorAccounts,
                             const MalformedAccountDataHandler& onMalformed) {
    if (!onMalformed) throw std::invalid_argument("loginSuggestions: no handler of malformed partner data");
    OrderedSet all;
    for (const auto& account : internetAccounts)
        if (!account->login.isEmpty()) all.add(account->login);
    // The set already holds the logins: an address that is also a login keeps the login's earlier
    // place.
    for (const auto& account : connectorAccounts) emailsOf(*account, all, onMalformed);
    QStringList kept;
    const QRegularExpression& email = emailRegExp();
    for (const QString& text : all.list)
        // Every address holds an "@": the expression need not look at the others.
        if (text.contains(u'@') && email.match(text).hasMatch()) kept.append(text);
    return kept;
}

// The exclusion heeds letter case, the search does not: typing "ann" still offers "Ann" and
// "Joanna". An empty typed text keeps every non-empty suggestion.
QStringList filterLoginSuggestions(const QStringList& suggestions, const QString& typed) {
    QStringList result;
    for (const QString& suggestion : suggestions)
        if (suggestion != typed && suggestion.contains(typed, Qt::CaseInsensitive)) result.append(suggestion);
    return result;
}

}  // namespace kelvaro
