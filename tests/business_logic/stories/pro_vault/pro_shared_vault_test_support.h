#pragma once
// Pro shared vaults in engine tests: colleagues of one company on the fake pro server, and
// what a shared vault holds as its orchestrator and as the server sees it.

#include "pro_vault_test_support.h"

#include "../engine_test_support.h"

#include "business_logic/external_models/elements/element_id.h"
#include "business_logic/stories/pro_vault/shared/pro_shared_vault_orchestrator.h"

namespace kelvaro::testing {

inline const QString kBob = QStringLiteral("bob@corp.test");

inline std::shared_ptr<ProSharedVaultOrchestrator> heldShared(const ProVaultOrchestrator& vault, std::int64_t id) {
    return std::dynamic_pointer_cast<ProSharedVaultOrchestrator>(vault.sharing().sharedVault(id));
}

// Queues the creation of an account in the shared vault under its next id, as the element
// events do; gives the id inside the shared vault.
inline QString queueSharedAccount(ProVaultOrchestrator& vault, std::int64_t sharedVaultId, const QString& password) {
    auto shared = vault.sharing().sharedVault(sharedVaultId);
    const QString id = QString::number(shared->nextElementID());
    shared->pendingEvents().push_back(accountCreation(id, password));
    return id;
}

inline KelvaroEvent sharedRenaming(const QString& id, const QString& name) {
    InternetAccountNameEditionEvent event;
    event.elId = id;
    event.name = name;
    event.date = DateTime::local(2026, 3, 1, 9, 0, 0);
    return event;
}

// The shared vault's accounts by id inside it: their names.
inline std::map<QString, QString> sharedAccountNames(const ProVaultOrchestrator& vault, std::int64_t id) {
    std::map<QString, QString> names;
    if (const auto shared = vault.sharing().sharedVault(id))
        for (const auto& account : shared->content().internetAccountList) names[account.id] = account.name;
    return names;
}

// The recipient id of a colleague in the shared vault, as its owner reads the recipients.
inline std::int64_t recipientIdOf(ProVaultOrchestrator& vault, std::int64_t sharedId, const QString& email) {
    for (const auto& recipient : runTask(vault.getRecipientsForSharedVaults(sharedId)))
        if (recipient.email == email) return recipient.id;
    throw std::runtime_error("no such recipient");
}

inline void synchroniseShared(ProVaultOrchestrator& vault, std::int64_t id) {
    runTask(vault.synchro()._launchProSharedVaultSynchro(id));
    vault.rebuildFullState();
}

}  // namespace kelvaro::testing
