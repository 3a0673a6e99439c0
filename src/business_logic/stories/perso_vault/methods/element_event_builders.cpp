/*
 * Turns an element and its kind into the events that copy, move or delete it, and rewrites the ids
 * inside events for the container they go to. Callers compare containers with inSameContainer: one
 * move event serves within a container, a copy and a deletion across two. withInnerIds and withIds
 * visit the variant and put a changed copy in place of the event, because a held event is not
 * altered.
 */
#include "business_logic/stories/perso_vault/methods/element_event_builders.h"

#include "business_logic/business_state/element_states/connector_account_state.h"
#include "business_logic/business_state/element_states/folder_state.h"
#include "business_logic/business_state/element_states/internet_account_state.h"
#include "business_logic/business_state/element_states/secure_code_state.h"
#include "business_logic/external_models/elements/element_id.h"

namespace kelvaro {

KelvaroEvent copyCreationEvent(const CredentialElementState& element, const QString& newId, const QString& parentId,
                               const DateTime& date) {
    // There is no default label, so a compiler can warn when a new kind is added; the throw after
    // the switch is for values outside the enumeration.
    switch (element.kind()) {
        case CredentialKind::internetAccount: {
            const auto& a = static_cast<const InternetAccountState&>(element);
            return InternetAccountCreationEvent{newId,  a.name, a.urls,   a.login, a.password,
                                                a.note, a.totp, parentId, date};
        }
        case CredentialKind::secureCode: {
            const auto& c = static_cast<const SecureCodeState&>(element);
            // This event has no date, nor has the folder's below: date goes unused for both.
            return SecureCodeCreationEvent{newId, c.name, c.code, parentId, c.note};
        }
        case CredentialKind::connectorAccount: {
            const auto& a = static_cast<const ConnectorAccountState&>(element);
            return ConnectorAccountCreationEvent{newId,  a.name,   a.url, a.login,      a.password,
                                                 a.note, parentId, date,  a.accountData};
        }
        case CredentialKind::folder:
            return FolderCreationEvent{newId, element.name, parentId};
    }
    throw std::logic_error("unknown credential kind");
}

KelvaroEvent moveEvent(CredentialKind kind, const QString& id, const QString& parentId, const DateTime& date) {
    switch (kind) {
        case CredentialKind::internetAccount:
            return InternetAccountMoveEvent{id, parentId, date};
        case CredentialKind::secureCode:
            return SecureCodeMoveEvent{id, parentId, date};
        case CredentialKind::connectorAccount:
            return ConnectorAccountMoveEvent{id, parentId, date};
        case CredentialKind::folder:
            return FolderMoveEvent{id, parentId, date};
    }
    throw std::logic_error("unknown credential kind");
}

KelvaroEvent deletionEvent(CredentialKind kind, const QString& id) {
    switch (kind) {
        case CredentialKind::internetAccount:
            return InternetAccountDeletionEvent{id};
        case CredentialKind::secureCode:
            return SecureCodeDeletionEvent{id};
        case CredentialKind::connectorAccount:
            return ConnectorAccountDeletionEvent{id};
        case CredentialKind::folder:
            return FolderDeletionEvent{id};
    }
    throw std::logic_error("unknown credential kind");
}

// Events do not change: each of these gives a copy of the kind, with other ids, as the new event.

KelvaroEvent withInnerIds(KelvaroEvent event) {
    return std::visit(
        [](auto e) -> KelvaroEvent {
            // The requires tests let one lambda serve all kinds: an event without elId or parentID
            // has that part skipped. The vault part of both ids is dropped, so they must belong to
            // the shared vault that will receive the event.
            if constexpr (requires { e.elId = QString(); }) e.elId = ElementIDX::elementIDInSharedVault(e.elId);
            if constexpr (requires { e.parentID = QString(); })
                e.parentID = ElementIDX::elementIDInSharedVault(e.parentID);
            return e;
        },
        event.variant());
}

void withIds(KelvaroEvent& event, const QString& id, const std::optional<QString>& parentId) {
    event = std::visit(
        [&](auto e) -> KelvaroEvent {
            if constexpr (requires { e.elId = id; }) e.elId = id;
            // Without a parentId the event keeps its own: a connector account's creation stays in
            // the root it was built with.
            if constexpr (requires { e.parentID = QString(); })
                if (parentId) e.parentID = *parentId;
            return e;
        },
        event.variant());
}

// 3_1 and 3_9 give true, 3_1 and S/1_1_2 give false; S/1_1_2 and T/1_1_2 give false too, as S and
// T are different shared vaults.
bool inSameContainer(const QString& firstId, const QString& secondId) {
    const bool firstShared = ElementIDX::isShared(firstId);
    if (firstShared != ElementIDX::isShared(secondId)) return false;
    return !firstShared || ElementIDX::parentSharedVaultID(firstId) == ElementIDX::parentSharedVaultID(secondId);
}

}  // namespace kelvaro
