#pragma once
// The logins offered while typing a login: the current vault's account logins and the e-mail
// addresses that partners hold for its connector accounts.

#include "business_logic/business_state/element_states/connector_account_state.h"
#include "business_logic/business_state/element_states/internet_account_state.h"

#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace kelvaro {

// Told of a field of partner data that does not read (the owner reports it under the tag
// "extractEmails" to its device's reporter). Required: std::invalid_argument when empty.
using MalformedAccountDataHandler = std::function<void(const ConnectorAccountState& account, std::exception_ptr error)>;

// The non-empty addresses of the e-mail fields of the accounts' partner data, each once, in
// first-seen order. A malformed field (a "type" that names no requestable field, a "key" that
// is not text, an e-mail "value" that is no map or whose "address" is not text) is skipped.
QStringList extractEmails(const std::vector<std::shared_ptr<const ConnectorAccountState>>& accounts,
                          const MalformedAccountDataHandler& onMalformed);

// The non-empty logins, then the partners' addresses, each once in first-seen order, keeping
// only the texts in which the e-mail pattern finds an address.
QStringList loginSuggestions(const std::vector<std::shared_ptr<const InternetAccountState>>& internetAccounts,
                             const std::vector<std::shared_ptr<const ConnectorAccountState>>& connectorAccounts,
                             const MalformedAccountDataHandler& onMalformed);

// The suggestions that contain the typed text, ignoring letter case, other than the typed
// text itself.
QStringList filterLoginSuggestions(const QStringList& suggestions, const QString& typed);

}  // namespace kelvaro
