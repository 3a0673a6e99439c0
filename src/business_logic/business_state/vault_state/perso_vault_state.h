#pragma once
// The state of a personal vault: locked, or the view folded from its whole event log and the
// logs of its personal shared vaults. A state is rebuilt, never edited; states compare by
// identity (held as std::shared_ptr<const T>), so every publication notifies.

#include "business_logic/business_state/element_states/connector_account_state.h"
#include "business_logic/business_state/element_states/folder_state.h"
#include "business_logic/business_state/element_states/internet_account_state.h"
#include "business_logic/business_state/element_states/secure_code_state.h"
#include "business_logic/business_state/vault_state/ordered_map.h"
#include "business_logic/external_models/elements/credit_card_dto.h"
#include "business_logic/external_models/elements/iban_dto.h"
#include "business_logic/external_models/events/event_variant.h"
#include "business_logic/external_models/perso_server/device_dto.h"
#include "business_logic/external_models/perso_server/trusted_contact_data.h"
#include "business_logic/external_models/perso_vault/indexed_event_list.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace kelvaro {

class PersoVaultStateLocked {
public:
    static std::shared_ptr<const PersoVaultStateLocked> make() {
        return std::make_shared<const PersoVaultStateLocked>();
    }
};

class PersoVaultStateUnlocked {
public:
    struct Contents {
        std::vector<CreditCardDTO> creditCards;
        std::vector<IbanDTO> ibans;
        std::vector<DeviceDTO> devices;
        std::vector<std::shared_ptr<const FolderState>> folders;
        std::vector<std::shared_ptr<const SecureCodeState>> secureCodes;
        std::vector<std::shared_ptr<const InternetAccountState>> internetAccounts;
        std::vector<std::shared_ptr<const ConnectorAccountState>> connectorAccounts;
        std::vector<TrustedContactDTO> trustedContacts;
        // By the element id of the shared vault's "createSharedVault" in this vault.
        OrderedMap<std::shared_ptr<const SharedVaultDTO>> sharedVaults;
        // Shared vault element id -> the folder of this vault where the user placed it.
        OrderedMap<QString> sharedVaultParentMap;
    };
    explicit PersoVaultStateUnlocked(Contents contents);
    PersoVaultStateUnlocked(const PersoVaultStateUnlocked&) = delete;
    PersoVaultStateUnlocked& operator=(const PersoVaultStateUnlocked&) = delete;

    // The fold: events in fold order (the event list by ascending index, then the queue),
    // then each shared vault's events (its list, then its queue) in the given order; a
    // shared vault with no event contributes nothing. sharedVaultEvents iterates pairs of
    // (shared vault element id, range of KelvaroEvent).
    template <class Events, class SharedVaultEvents>
    static std::shared_ptr<const PersoVaultStateUnlocked> initWithEvents(const Events& events,
                                                                         const SharedVaultEvents& sharedVaultEvents);
    static std::shared_ptr<const PersoVaultStateUnlocked> initWithEvents(
        const std::vector<KelvaroEvent>& events,
        const std::vector<std::pair<QString, std::vector<KelvaroEvent>>>& sharedVaultEvents = {});

    const std::vector<CreditCardDTO> creditCards;
    const std::vector<IbanDTO> ibans;
    const std::vector<DeviceDTO> devices;
    const std::vector<std::shared_ptr<const FolderState>> folders;
    const std::vector<std::shared_ptr<const SecureCodeState>> secureCodes;
    const std::vector<std::shared_ptr<const InternetAccountState>> internetAccounts;
    const std::vector<std::shared_ptr<const ConnectorAccountState>> connectorAccounts;
    const std::vector<TrustedContactDTO> trustedContacts;
    const OrderedMap<std::shared_ptr<const SharedVaultDTO>> sharedVaults;
    const OrderedMap<QString> sharedVaultParentMap;

    // The records whose parentID is exactly id, in stored order.
    std::vector<std::shared_ptr<const FolderState>> listFoldersWithParentID(const QString& id) const;
    std::vector<std::shared_ptr<const SecureCodeState>> listCodesWithParentID(const QString& id) const;
    std::vector<std::shared_ptr<const ConnectorAccountState>> listConnectorAccountsWithParentID(
        const QString& id) const;
    std::vector<std::shared_ptr<const InternetAccountState>> listInternetAccountsWithParentID(const QString& id) const;

    // Whether a shared vault's folder lies below the folder, at any depth (cycles end the walk).
    bool hasSharedVaultChild(const QString& folderId, const QSet<QString>& alreadyCheckedFolders = {}) const;
};

// The kinds of elements of a personal vault, each in its own list; its personal shared vaults
// are elements too, held by their creation's id.
enum class ElementFamily { creditCard, iban, folder, secureCode, internetAccount, connectorAccount, sharedVault };
inline constexpr std::size_t kElementFamilies = 7;

// An element of the vault's own log that a later creation of its id overtook: two devices held
// one device index, so each made that id for an element of its own. The element stays, under
// newId; id names the element of the later creation from then on.
struct OvertakenElement {
    ElementFamily family;
    QString id;
    QString newId;
};

// A personal shared vault as the vault's log holds it: the id it has in the vault (its
// creation's id, or the id it took when another device's creation of that id overtook it) and
// what its creation gives to reach it on the server.
struct HeldSharedVault {
    QString id;
    QString serverId;
    QString secretKey;
};

// The fold step by step. Every event of a log is applied, in the log's order, as every device
// of the vault applies it: an event the log holds twice is applied twice. An event of a kind
// that its log may not hold (a shared vault's name in the vault's own log, a credit card in a
// shared vault's) ends the fold with a RefusedEventError, as it does on every other device.
class PersoVaultFold {
public:
    PersoVaultFold();
    ~PersoVaultFold();
    PersoVaultFold(const PersoVaultFold&) = delete;
    PersoVaultFold& operator=(const PersoVaultFold&) = delete;

    // One event of the vault's own log.
    void applyEvent(const KelvaroEvent& event);

    // The log of one personal shared vault, after the whole own log: its elements join the
    // lists under the id "<sharedVaultId>/<id>"; a root folder bearing its name is added
    // unless it holds a single element. An empty log does nothing.
    template <class Events>
    void applyShareVaultEvents(const QString& sharedVaultId, const Events& events) {
        if (std::begin(events) == std::end(events)) return;
        beginSharedVault(sharedVaultId);
        for (const KelvaroEvent& event : events) applySharedVaultEvent(event);
        endSharedVault();
    }
    void beginSharedVault(const QString& sharedVaultId);
    void applySharedVaultEvent(const KelvaroEvent& event);
    void endSharedVault();

    // Room in the lists of elements for what these events create, so that a large vault's
    // lists are made once, to size, rather than grown by doubling as its log is folded.
    void reserveFor(const IndexedEventList& events);

    // The state; the fold is spent afterwards.
    std::shared_ptr<const PersoVaultStateUnlocked> finish();
    // The state folded so far; the fold goes on.
    std::shared_ptr<const PersoVaultStateUnlocked> snapshot() const;

    // What is folded from now on can be taken back: the fold is then as it was here.
    void openJournal();
    void rollBack();

    // The elements overtaken so far, in fold order.
    const std::vector<OvertakenElement>& overtakenElements() const;
    // The shared vaults the log folded so far holds, in the order of sharedVaults.
    std::vector<HeldSharedVault> heldSharedVaults() const;
    // The one held under that id, none when no shared vault is.
    std::optional<HeldSharedVault> heldSharedVault(const QString& id) const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

// A fold that follows one vault from one rebuild to the next. The numbered list of a vault
// only grows at its end as long as nothing is received out of order, so what was folded of it
// is kept and only its new events are folded; the queue and the shared vaults' logs, which
// change in other ways, are folded over it each time and taken back before the next. Anything
// else (an event replaced, removed or received below the last index, another list) folds the
// list again from its start. Unchanged elements keep their states from one result to the next.
class PersoVaultLogFold {
public:
    PersoVaultLogFold();
    ~PersoVaultLogFold();
    PersoVaultLogFold(PersoVaultLogFold&&) noexcept;
    PersoVaultLogFold& operator=(PersoVaultLogFold&&) noexcept;

    // What PersoVaultStateUnlocked::initWithEvents gives for the list's events in ascending
    // index, then the queue's, then the shared vaults' logs.
    // A failing fold throws as initWithEvents does, and the next one starts over.
    template <class SharedVaultEvents>
    std::shared_ptr<const PersoVaultStateUnlocked> fold(const IndexedEventList& list,
                                                        const std::vector<KelvaroEvent>& queue,
                                                        const SharedVaultEvents& sharedVaultEvents) {
        try {
            _followList(list);
            for (const KelvaroEvent& event : queue) _fold->applyEvent(event);
            for (const auto& [sharedVaultId, sharedEvents] : sharedVaultEvents)
                _fold->applyShareVaultEvents(sharedVaultId, sharedEvents);
            return _fold->snapshot();
        } catch (...) {
            // What it folded before the failure is no state of any log.
            _fold.reset();
            throw;
        }
    }
    // Whether the last fold went through the whole list again.
    bool foldedWholeList() const { return _wholeList; }

private:
    // Brings the kept fold to the end of the list, with a journal open for what follows.
    void _followList(const IndexedEventList& list);

    std::unique_ptr<PersoVaultFold> _fold;
    std::uint64_t _listStamp = 0;
    std::size_t _listFolded = 0;
    std::int64_t _lastIndexFolded = 0;
    bool _wholeList = true;
};

template <class Events, class SharedVaultEvents>
std::shared_ptr<const PersoVaultStateUnlocked> PersoVaultStateUnlocked::initWithEvents(
    const Events& events, const SharedVaultEvents& sharedVaultEvents) {
    PersoVaultFold fold;
    for (const KelvaroEvent& event : events) fold.applyEvent(event);
    for (const auto& [sharedVaultId, sharedEvents] : sharedVaultEvents)
        fold.applyShareVaultEvents(sharedVaultId, sharedEvents);
    return fold.finish();
}

using PersoVaultState =
    std::variant<std::shared_ptr<const PersoVaultStateLocked>, std::shared_ptr<const PersoVaultStateUnlocked>>;

}  // namespace kelvaro
