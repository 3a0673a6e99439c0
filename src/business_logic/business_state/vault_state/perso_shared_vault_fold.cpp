// The fold of a personal shared vault's log into the state of the personal vault holding it.

#include "business_logic/business_state/vault_state/perso_vault_fold_impl.h"
#include "business_logic/external_models/events/kelvaro_event.h"

#include <algorithm>

namespace kelvaro {

namespace {
// True when E is exactly one of Ts: same_as accepts no base class or convertible type, and an
// empty list gives false.
template <class E, class... Ts>
concept OneOf = (std::same_as<E, Ts> || ...);

// The families below let one generic handler serve several event kinds. Keep them disjoint, since
// a kind listed in two of them would match two handlers.
template <class E>
concept CreditCardEvent =
    OneOf<E, CreditCardCreationEvent, CreditCardDeletionEvent, CreditCardTitleEditionEvent,
          CreditCardNumberEditionEvent, CreditCardNameOnCardEditionEvent, CreditCardExpiryDateEditionEvent,
          CreditCardCvvEditionEvent, CreditCardPostalCodeEditionEvent>;
template <class E>
concept IbanEvent = OneOf<E, IbanCreationEvent, IbanDeletionEvent, IbanTitleEditionEvent, IbanNumberEditionEvent,
                          IbanBicEditionEvent, IbanHolderNameEditionEvent>;
template <class E>
concept TrustedContactEvent = OneOf<E, TrustedContactAdditionEvent, TrustedContactNameEditionEvent,
                                    TrustedContactConfirmationEvent, TrustedContactDropEvent>;
// These kinds are refused like the card and IBAN ones, but refuseInSharedLog receives nullopt in
// place of a text.
template <class E>
concept RefusedWithoutMessage =
    OneOf<E, MasterPasswordUpdate, PasswordBackupKeyGenerationEvent, SharedVaultMoveToFolder, MyDataBackup,
          MyDataBackupCancellation, ContactDataBackup, ContactDataBackupCancellation, MyPasswordBackup,
          MyPasswordBackupCancellation, ContactPasswordBackup, ContactPasswordBackupCancellation>;
// Unlike the refused kinds, these are passed over: their handler is empty, so the state stays as
// it was and refuseInSharedLog is not called. Moving a kind between this list and the one above
// changes how a log containing it is treated.
template <class E>
concept WithoutEffectInSharedLog =
    OneOf<E, GiveSharedVaultOwnershipEvent, RemoveSharedVaultOwnershipEvent, UnknownEvent>;
}  // namespace

// Applies one event of a shared vault's log. Elements and folders go into the same lists as the
// personal vault's own, under prefixed ids, while the shared vault's name, recipients and
// one-element flag gather in s.shared.
void PersoVaultFold::applySharedVaultEvent(const KelvaroEvent& event) {
    Impl& s = *_impl;
    // With no shared vault being folded there is no id to prefix with, so the event is dropped
    // without a refusal.
    if (!s.shared) return;
    // A reference, not a copy: the flag, name and recipients that one event sets must still be
    // there for the events after it.
    Impl::SharedVaultWork& vault = *s.shared;

    // Ids in a shared vault's log are relative to it; "0_0" is its root folder.
    auto prefixedId = [&vault](const QString& id) { return vault.id + QLatin1Char('/') + id; };
    // The parent of a created element: inside the shared vault, or, for the single element
    // of a one-element shared vault, the folder where the user placed the shared vault.
    auto parentOfCreation = [&](const QString& parentID) {
        // In a vault with id "12", parentID "0_0" becomes "12/0_0". Once oneElement is set, the
        // event's parentID is ignored and the placement of "12" is used. The flag is read when the
        // creation is folded, so it has to be set earlier in the log; setting it later does not
        // move an element already created.
        return vault.oneElement ? s.placementOf(vault.id) : prefixedId(parentID);
    };
    // The tag names the kind actually met, which matters where one handler serves a whole family.
    auto refuse = [&s](const QString& kindTag, std::optional<QString> message) {
        s.refuseInSharedLog(kindTag, std::move(message));
    };

    // Each handler must prefix every element or folder id it takes from the event, because a bare
    // id could match a record of the personal vault itself. The "/" this adds is also what
    // hasSharedVaultChildIn recognises a shared folder by. Deletions remove just the records with
    // the given id: deleting a folder leaves its contents in their lists, still naming it as their
    // parent.
    when(
        event,
        [&](const SecureCodeCreationEvent& e) {
            // Computed once, since the list key and the id inside the record must be the same for
            // later edits and deletions to reach it.
            const QString id = prefixedId(e.elId);
            // A repeated creation with the same id replaces the earlier record, dropping the edits
            // made to it, and the new record goes to the end of the order.
            s.secureCodes.replaceAll(id, SecureCodeState::make({.id = id,
                                                                .name = e.name,
                                                                .parentID = parentOfCreation(e.parentID),
                                                                .isOneElementSharedVault = vault.oneElement,
                                                                .code = e.code,
                                                                .note = e.note}));
        },
        [&](const SecureCodeDeletionEvent& e) { s.secureCodes.removeAll(prefixedId(e.elId)); },
        [&](const SecureCodeNameEditionEvent& e) {
            // An edit builds a new record from the current one, naming just the field that the
            // event carries.
            s.editSecureCode(prefixedId(e.elId),
                             [&](const SecureCodeState& c) { return c.copyWith({.name = e.name}); });
        },
        [&](const SecureCodeCodeEditionEvent& e) {
            s.editSecureCode(prefixedId(e.elId),
                             [&](const SecureCodeState& c) { return c.copyWith({.code = e.code}); });
        },
        [&](const SecureCodeNoteEditionEvent& e) {
            s.editSecureCode(prefixedId(e.elId),
                             [&](const SecureCodeState& c) { return c.copyWith({.note = e.note}); });
        },
        [&](const SecureCodeMoveEvent& e) {
            // A move always prefixes the new parent, without the one-element case of
            // parentOfCreation, so the target is a folder of the shared vault: "4" in vault "12"
            // gives "12/4".
            s.editSecureCode(prefixedId(e.elId), [&](const SecureCodeState& c) {
                return c.copyWith({.parentID = prefixedId(e.parentID)});
            });
        },
        [&](const InternetAccountCreationEvent& e) {
            const QString id = prefixedId(e.elId);
            // The urls go through withoutUrlPlaceholders here and in the urls edition below. Both
            // paths need it, or the stored urls would depend on which event wrote them last.
            s.internetAccounts.replaceAll(id, InternetAccountState::make({.id = id,
                                                                          .name = e.name,
                                                                          .parentID = parentOfCreation(e.parentID),
                                                                          .isOneElementSharedVault = vault.oneElement,
                                                                          .urls = withoutUrlPlaceholders(e.urls),
                                                                          .login = e.login,
                                                                          .password = e.pwd,
                                                                          .note = e.note,
                                                                          .totp = e.totp}));
        },
        [&](const InternetAccountDeletionEvent& e) { s.internetAccounts.removeAll(prefixedId(e.elId)); },
        [&](const InternetAccountNameEditionEvent& e) {
            s.editInternetAccount(prefixedId(e.elId),
                                  [&](const InternetAccountState& a) { return a.copyWith({.name = e.name}); });
        },
        [&](const InternetAccountLoginEditionEvent& e) {
            s.editInternetAccount(prefixedId(e.elId),
                                  [&](const InternetAccountState& a) { return a.copyWith({.login = e.login}); });
        },
        [&](const InternetAccountPasswordEditionEvent& e) {
            s.editInternetAccount(prefixedId(e.elId),
                                  [&](const InternetAccountState& a) { return a.copyWith({.password = e.pwd}); });
        },
        [&](const InternetAccountUrlsEditionEvent& e) {
            s.editInternetAccount(prefixedId(e.elId), [&](const InternetAccountState& a) {
                return a.copyWith({.urls = withoutUrlPlaceholders(e.urls)});
            });
        },
        [&](const InternetAccountNoteEditionEvent& e) {
            s.editInternetAccount(prefixedId(e.elId),
                                  [&](const InternetAccountState& a) { return a.copyWith({.note = e.note}); });
        },
        [&](const InternetAccountTotpEditionEvent& e) {
            s.editInternetAccount(prefixedId(e.elId),
                                  [&](const InternetAccountState& a) { return a.copyWith({.totp = e.totp}); });
        },
        [&](const InternetAccountMoveEvent& e) {
            s.editInternetAccount(prefixedId(e.elId), [&](const InternetAccountState& a) {
                return a.copyWith({.parentID = prefixedId(e.parentID)});
            });
        },
        [&](const ConnectorAccountCreationEvent& e) {
            const QString id = prefixedId(e.elId);
            // append, where the two kinds above use replaceAll: a second creation with the same id
            // adds a record beside the first, and a deletion then removes both. The url, login and
            // password come from this event alone, as the handlers below change just the name,
            // note, accountData and parent.
            s.connectorAccounts.append(id, ConnectorAccountState::make({.id = id,
                                                                        .name = e.name,
                                                                        .parentID = parentOfCreation(e.parentID),
                                                                        .isOneElementSharedVault = vault.oneElement,
                                                                        .url = e.url,
                                                                        .login = e.login,
                                                                        .password = e.pwd,
                                                                        .note = e.note,
                                                                        .accountData = e.accountData}));
        },
        [&](const ConnectorAccountDeletionEvent& e) { s.connectorAccounts.removeAll(prefixedId(e.elId)); },
        [&](const ConnectorAccountNameEditionEvent& e) {
            s.editConnectorAccount(prefixedId(e.elId),
                                   [&](const ConnectorAccountState& a) { return a.copyWith({.name = e.name}); });
        },
        [&](const ConnectorAccountNoteEditionEvent& e) {
            s.editConnectorAccount(prefixedId(e.elId),
                                   [&](const ConnectorAccountState& a) { return a.copyWith({.note = e.note}); });
        },
        [&](const ConnectorAccountDataEditionEvent& e) {
            s.editConnectorAccount(prefixedId(e.elId), [&](const ConnectorAccountState& a) {
                return a.copyWith({.accountData = e.accountData});
            });
        },
        [&](const ConnectorAccountMoveEvent& e) {
            s.editConnectorAccount(prefixedId(e.elId), [&](const ConnectorAccountState& a) {
                return a.copyWith({.parentID = prefixedId(e.parentID)});
            });
        },
        [&](const FolderCreationEvent& e) { s.createFolder(prefixedId(e.elId), e.name, prefixedId(e.parentID)); },
        [&](const FolderDeletionEvent& e) { s.folders.removeAll(prefixedId(e.elId)); },
        [&](const FolderEditionEvent& e) {
            s.editFolder(prefixedId(e.elId), [&](const FolderState& f) { return f.copyWith({.name = e.name}); });
        },
        [&](const FolderMoveEvent& e) {
            // Only the moved folder's record changes. Its contents refer to it by id, so moving
            // "12/5" under "12/8" leaves their parentID at "12/5" and they follow.
            s.editFolder(prefixedId(e.elId),
                         [&](const FolderState& f) { return f.copyWith({.parentID = prefixedId(e.parentID)}); });
        },
        [&](const SharedVaultUniqueElementSet&) { vault.oneElement = true; },
        [&](const SharedVaultNameEditionEvent& e) { vault.name = e.name; },
        [&](const SharedVaultRecipientAdditionEvent& e) {
            // Added at the end without looking for the same idx, so recipients stand in the order
            // of their events.
            vault.recipients.push_back(PersoSharedVaultRecipient{.idx = e.idx, .name = e.name, .serverId = e.serverId});
        },
        [&](const SharedVaultRecipientRemovalEvent& e) {
            // Matches on idx alone, not on name or serverId. Every recipient with that idx goes,
            // and an idx that nobody has changes nothing.
            std::erase_if(vault.recipients, [&](const PersoSharedVaultRecipient& r) { return r.idx == e.idx; });
        },
        [&]<CreditCardEvent E>(const E& e) { refuse(tagOf(e), QStringLiteral("Credit card cannot be shared")); },
        [&]<IbanEvent E>(const E& e) { refuse(tagOf(e), QStringLiteral("Iban cannot be shared")); },
        [&](const DeviceAdditionEvent& e) { refuse(tagOf(e), QStringLiteral("Cannot add device on a shared vault")); },
        [&](const DeviceRemovalEvent& e) {
            refuse(tagOf(e), QStringLiteral("Cannot remove device on a shared vault"));
        },
        [&]<TrustedContactEvent E>(const E& e) {
            refuse(tagOf(e), QStringLiteral("No trusted contacts on a shared vault"));
        },
        [&](const SharedVaultCreationEvent& e) {
            // Shared vaults do not nest: ids here take a single prefix, that of the vault being
            // folded.
            refuse(tagOf(e), QStringLiteral("Cannot create a shared vault in a shared vault"));
        },
        [&](const SharedVaultDropEvent& e) {
            refuse(tagOf(e), QStringLiteral("Cannot drop a shared vault in a shared vault"));
        },
        [&]<RefusedWithoutMessage E>(const E& e) { refuse(tagOf(e), std::nullopt); },
        [&]<WithoutEffectInSharedLog E>(const E&) {});
}

}  // namespace kelvaro
