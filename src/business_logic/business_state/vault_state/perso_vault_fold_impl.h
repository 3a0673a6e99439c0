#pragma once
// The working lists of a personal vault fold, shared by the fold of the vault's own log and
// the fold of its shared vaults' logs. Internal to the vault state.

#include "business_logic/business_state/vault_state/fold_list.h"
#include "business_logic/business_state/vault_state/perso_vault_state.h"
#include "business_logic/business_state/vault_state/refused_event_error.h"

#include <QSet>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace kelvaro {

struct PersoVaultFold::Impl {
    FoldList<QString, CreditCardDTO> creditCards;
    FoldList<QString, IbanDTO> ibans;
    FoldList<std::int64_t, DeviceDTO> devices;
    FoldList<QString, std::shared_ptr<const FolderState>> folders;
    FoldList<QString, std::shared_ptr<const SecureCodeState>> secureCodes;
    FoldList<QString, std::shared_ptr<const InternetAccountState>> internetAccounts;
    FoldList<QString, std::shared_ptr<const ConnectorAccountState>> connectorAccounts;
    FoldList<QString, TrustedContactDTO> trustedContacts;
    FoldList<QString, std::shared_ptr<const SharedVaultDTO>> sharedVaults;
    FoldList<QString, QString> sharedVaultParentMap;

    // How many "addDevice" events of each device index the log has held so far.
    FoldList<std::int64_t, int> additions;
    // The devices that moved on to another index, as listed under the index they left.
    FoldList<std::int64_t, DeviceDTO> movedFrom;
    // The devices listed, those that moved on left out.
    std::vector<DeviceDTO> devicesShown() const;
    // Of each id of the own log, per kind: the creation that made its record last, how many
    // records of that id have taken another id, and the creations whose elements did, each with
    // the id it took (see create in perso_vault_fold.cpp).
    struct Creation {
        std::size_t event = 0;  // the creation event's hash
        int overtaken = 0;
        std::vector<std::pair<std::size_t, QString>> movedOn{};
    };
    FoldList<QString, Creation> cardCreations, ibanCreations, folderCreations, codeCreations, accountCreations,
        connectorCreations, sharedVaultCreations;
    // Each shared vault of sharedVaults, by the same id: where its creation says it lives.
    FoldList<QString, HeldSharedVault> sharedVaultOrigins;
    std::vector<OvertakenElement> overtaken;
    std::size_t overtakenBeforeJournal = 0;

    template <class F>
    void forEachList(F&& f) {
        f(creditCards);
        f(ibans);
        f(devices);
        f(folders);
        f(secureCodes);
        f(internetAccounts);
        f(connectorAccounts);
        f(trustedContacts);
        f(sharedVaults);
        f(sharedVaultParentMap);
        f(additions);
        f(movedFrom);
        f(cardCreations);
        f(ibanCreations);
        f(folderCreations);
        f(codeCreations);
        f(accountCreations);
        f(connectorCreations);
        f(sharedVaultCreations);
        f(sharedVaultOrigins);
    }

    // The shared vault whose log is being folded.
    struct SharedVaultWork {
        QString id{};
        // From the first "sharedVaultSetUniqueElement" on, creations are the vault's single
        // element and stand directly in the folder where the user placed the shared vault.
        bool oneElement = false;
        QString name = QStringLiteral("...");
        std::vector<PersoSharedVaultRecipient> recipients{};
    };
    std::optional<SharedVaultWork> shared;
    // Refusals already reported, by log and kind: a member could fill a shared log with them.
    QSet<QString> reportedRefusals;
    void refuseInSharedLog(const QString& kindTag, std::optional<QString> message);

    // The folder where the user placed the shared vault, else the root.
    QString placementOf(const QString& sharedVaultId) const;

    void createFolder(const QString& id, const QString& name, const QString& parentID);

    // What a creation whose id a record already has does with the older records (rule 1).
    enum class Again {
        listTwice,       // credit cards, IBANs, folders, connector accounts: both are listed
        replace,         // secure codes, internet accounts: the older go, the new one goes last
        replaceInPlace,  // shared vaults: the new one takes the older one's place
    };
    // A creation of the vault's own log (see perso_vault_fold.cpp).
    template <class Event, class T, class WithId>
    void create(ElementFamily family, FoldList<QString, T>& list, FoldList<QString, Creation>& creations,
                const Event& event, T record, Again rule, WithId&& withId);
    // Whether two devices may have made the id: the device index it starts with was added twice.
    bool madeByTwoDevices(const QString& id) const;
    // What belongs to the element id goes with it to newId: the records placed in a folder, the
    // placement and origin of a shared vault.
    void moveContent(ElementFamily family, const QString& id, const QString& newId);
    template <class F>
    void editFolder(const QString& id, F&& change) {
        folders.updateAll(id, [&](const std::shared_ptr<const FolderState>& f) { return change(*f); });
    }
    template <class F>
    void editSecureCode(const QString& id, F&& change) {
        secureCodes.updateAll(id, [&](const std::shared_ptr<const SecureCodeState>& c) { return change(*c); });
    }
    template <class F>
    void editInternetAccount(const QString& id, F&& change) {
        internetAccounts.updateAll(id,
                                   [&](const std::shared_ptr<const InternetAccountState>& a) { return change(*a); });
    }
    template <class F>
    void editConnectorAccount(const QString& id, F&& change) {
        connectorAccounts.updateAll(id,
                                    [&](const std::shared_ptr<const ConnectorAccountState>& a) { return change(*a); });
    }
};

}  // namespace kelvaro
