#pragma once
// The folding of the element events that the professional vault and its shared vaults
// share (secure codes, internet accounts, connector accounts, folders), and the building
// blocks of their exhaustive matches: each handler names the kinds it takes, so a kind
// without a handler still fails to compile.

#include "business_logic/external_models/elements/connector_account_dto.h"
#include "business_logic/external_models/elements/folder_dto.h"
#include "business_logic/external_models/elements/internet_account_dto.h"
#include "business_logic/external_models/elements/password_history_entry.h"
#include "business_logic/external_models/elements/secure_code_dto.h"
#include "business_logic/external_models/events/event_variant.h"
#include "business_logic/external_models/pro_vault/content_fold_error.h"

#include <algorithm>
#include <concepts>
#include <functional>
#include <vector>

namespace kelvaro::pro_content {

template <class... K>
struct Kinds {};

using IbanKinds = Kinds<IbanCreationEvent, IbanDeletionEvent, IbanTitleEditionEvent, IbanNumberEditionEvent,
                        IbanBicEditionEvent, IbanHolderNameEditionEvent>;
using CreditCardKinds =
    Kinds<CreditCardCreationEvent, CreditCardDeletionEvent, CreditCardTitleEditionEvent, CreditCardNumberEditionEvent,
          CreditCardNameOnCardEditionEvent, CreditCardExpiryDateEditionEvent, CreditCardCvvEditionEvent,
          CreditCardPostalCodeEditionEvent>;
using TrustedContactKinds =
    Kinds<TrustedContactAdditionEvent, TrustedContactNameEditionEvent, TrustedContactConfirmationEvent,
          TrustedContactDropEvent, MyDataBackup, MyDataBackupCancellation, ContactDataBackup,
          ContactDataBackupCancellation, MyPasswordBackup, MyPasswordBackupCancellation, ContactPasswordBackup,
          ContactPasswordBackupCancellation>;
// The personal vault's own shared-vault events.
using SharedVaultKinds = Kinds<SharedVaultCreationEvent, SharedVaultNameEditionEvent, SharedVaultRecipientAdditionEvent,
                               SharedVaultRecipientRemovalEvent, SharedVaultDropEvent>;
using OwnershipKinds = Kinds<GiveSharedVaultOwnershipEvent, RemoveSharedVaultOwnershipEvent>;
using IgnoredKinds = Kinds<SharedVaultUniqueElementSet, UnknownEvent>;

// Fails with a fixed text for the listed kinds.
template <class List>
struct Fails;
template <class... K>
struct Fails<Kinds<K...>> {
    const char* message;
    template <class E>
    requires(std::same_as<E, K> || ...) [[noreturn]] void operator()(const E&) const {
        throw ContentFoldError(message);
    }
};
template <class... K>
Fails<Kinds<K...>> failsFor(const char* message) {
    return {message};
}

// Leaves the content as it is for the listed kinds.
template <class List>
struct Ignores;
template <class... K>
struct Ignores<Kinds<K...>> {
    template <class E>
    requires(std::same_as<E, K> || ...) void operator()(const E&) const {}
};

// The lists the element events change.
struct ElementLists {
    std::vector<FolderDTO>& folders;
    std::vector<SecureCodeDTO>& secureCodes;
    std::vector<InternetAccountDTO>& internetAccounts;
    std::vector<ConnectorAccountDTO>& connectorAccounts;
    std::vector<PasswordHistoryEntry>& passwordHistory;
};

// Creation: ignored when the list holds the id, else appended. Edit and move: every element
// with the id, at its place. Deletion: every element with the id. `resolve` turns the ids
// the events carry (element ids and parents) into the content's ids.
class ElementEventFolder {
public:
    using Resolve = std::function<QString(const QString&)>;

    ElementEventFolder(ElementLists lists, Resolve resolve) : _lists(lists), _resolve(std::move(resolve)) {}

    void operator()(const SecureCodeCreationEvent& e) const;
    void operator()(const SecureCodeDeletionEvent& e) const;
    void operator()(const SecureCodeNameEditionEvent& e) const;
    void operator()(const SecureCodeCodeEditionEvent& e) const;
    void operator()(const SecureCodeNoteEditionEvent& e) const;
    void operator()(const SecureCodeMoveEvent& e) const;

    void operator()(const InternetAccountCreationEvent& e) const;
    void operator()(const InternetAccountDeletionEvent& e) const;
    void operator()(const InternetAccountNameEditionEvent& e) const;
    void operator()(const InternetAccountLoginEditionEvent& e) const;
    void operator()(const InternetAccountPasswordEditionEvent& e) const;
    void operator()(const InternetAccountUrlsEditionEvent& e) const;
    void operator()(const InternetAccountNoteEditionEvent& e) const;
    void operator()(const InternetAccountTotpEditionEvent& e) const;
    void operator()(const InternetAccountMoveEvent& e) const;

    void operator()(const ConnectorAccountCreationEvent& e) const;
    void operator()(const ConnectorAccountDeletionEvent& e) const;
    void operator()(const ConnectorAccountNameEditionEvent& e) const;
    void operator()(const ConnectorAccountNoteEditionEvent& e) const;
    void operator()(const ConnectorAccountDataEditionEvent& e) const;
    void operator()(const ConnectorAccountMoveEvent& e) const;

    void operator()(const FolderCreationEvent& e) const;
    void operator()(const FolderDeletionEvent& e) const;
    void operator()(const FolderEditionEvent& e) const;
    void operator()(const FolderMoveEvent& e) const;

private:
    ElementLists _lists;
    Resolve _resolve;
};

// Helpers over any list of records with an `id`.
template <class T>
bool holdsId(const std::vector<T>& list, const QString& id) {
    return std::any_of(list.begin(), list.end(), [&id](const T& element) { return element.id == id; });
}
template <class T, class Change>
void editEach(std::vector<T>& list, const QString& id, Change change) {
    for (T& element : list)
        if (element.id == id) change(element);
}
template <class T>
void removeEach(std::vector<T>& list, const QString& id) {
    std::erase_if(list, [&id](const T& element) { return element.id == id; });
}

}  // namespace kelvaro::pro_content
