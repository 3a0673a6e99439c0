#pragma once
// Two users, each with a personal vault on a device of their own, over one fake personal
// server, made trusted contacts of each other; and the contact side of a shared-vault
// invitation (the message read and turned into the vault's own creation event).

#include "business_logic/external_models/perso_server/trusted_contact_message.h"
#include "business_logic/platform_and_web_services/perso_api/kelvaro_api.h"
#include "business_logic/stories/engine_test_support.h"
#include "business_logic/stories/perso_shared_vault/perso_shared_vault_orchestrator.h"
#include "business_logic/stories/perso_vault/perso_event_test_support.h"
#include "foundation/json_io.h"
#include "support/simulated_device.h"

#include <boost/json.hpp>

#include <gtest/gtest.h>

namespace kelvaro::testing {

inline QString syncIdOf(const PersoVaultOrchestrator& vault) {
    return vault.rawContent()->metadata.syncID.value_or(QString());
}

// A confirmed relationship between two vaults on the server, and each side's contact entry;
// gives the relationship id and the key the two share.
inline std::pair<QString, QString> befriend(SimulatedDevice& deviceX, PersoVaultOrchestrator& x,
                                            SimulatedDevice& deviceY, PersoVaultOrchestrator& y) {
    const auto mx = x.rawContent()->metadata;
    const auto my = y.rawContent()->metadata;
    const QString relationshipId =
        runTask(deviceX.env->api->createTrustedContactRelationship(*mx.syncID, mx.syncAuthCode, mx.currentDeviceIndex));
    const auto invitation = runTask(deviceX.env->api->generateContactInvitation(
        *mx.syncID, mx.syncAuthCode, mx.currentDeviceIndex, "data", "code", relationshipId));
    runTask(deviceY.env->api->getContactInvitationData(*my.syncID, my.syncAuthCode, my.currentDeviceIndex,
                                                       invitation.invitationId, "code"));
    const QString contactKey = deviceX.env->cryptography->generateRandomSecretKey();
    // Each side's contact entry comes from its own events, as the contact list is rebuilt from them.
    const auto addContact = [&](PersoVaultOrchestrator& vault, const QString& name, const QString& serverId) {
        auto& queue = vault.mutableRawContent().eventQueue;
        queue.push_back(TrustedContactAdditionEvent{relationshipId, name, contactKey});
        queue.push_back(TrustedContactConfirmationEvent{relationshipId, serverId});
        vault.contacts()._refreshTrustedContactList();
    };
    addContact(x, y.publicDescription().name, *my.syncID);
    addContact(y, x.publicDescription().name, *mx.syncID);
    return {relationshipId, contactKey};
}

// What the contact's pull does with a shared-vault message: its own creation event for it.
inline void acceptSharedVaults(SimulatedDevice& device, PersoVaultOrchestrator& vault, const QString& relationshipId,
                               const QString& contactKey) {
    const auto m = vault.rawContent()->metadata;
    const QStringList messages =
        runTask(device.env->api->getContactMessages(relationshipId, *m.syncID, m.syncAuthCode, m.currentDeviceIndex));
    const SecretBytes key = SecretBytes::fromBase64(contactKey);
    for (const QString& text : messages) {
        const auto opened = KelvaroCryptographyV2::decryptWithSecretKey(text, key);
        ASSERT_TRUE(opened.authenticationSuccess);
        const auto message = trustedContactMessageFromJson(json::parse(opened.value->toStdString()).as_object());
        const auto* shared = std::get_if<SharedVaultMessage>(&message);
        ASSERT_NE(shared, nullptr);
        vault.events().addEvent(SharedVaultCreationEvent{vault.events()._nextElementID(), shared->serverSharedVaultID,
                                                         shared->sharedVaultSecret});
    }
    runTask(device.env->api->cleanUpContactMessages(relationshipId, *m.syncID, m.syncAuthCode, m.currentDeviceIndex));
}

struct TwoUsers : ::testing::Test {
    SimulatedNetwork network;
    SimulatedDevice deviceX{network};
    SimulatedDevice deviceY{network};
    std::shared_ptr<PersoVaultOrchestrator> x = deviceX.createVault("Xavier");
    std::shared_ptr<PersoVaultOrchestrator> y = deviceY.createVault("Yvonne");
    QString relationshipId;
    QString contactKey;

    void SetUp() override {
        runTask(x->synchro().launchDeviceSynchro(nullptr));
        runTask(y->synchro().launchDeviceSynchro(nullptr));
        befriend();
    }

    void befriend() { std::tie(relationshipId, contactKey) = kelvaro::testing::befriend(deviceX, *x, deviceY, *y); }

    void acceptSharedVaults(PersoVaultOrchestrator& vault, SimulatedDevice& device) {
        kelvaro::testing::acceptSharedVaults(device, vault, relationshipId, contactKey);
    }

    // X shares a new folder holding one account and invites Y, who accepts; gives (X's shared
    // vault id, Y's shared vault id).
    std::pair<QString, QString> shareFolderWithY() {
        runTask(x->folders().createFolder("Work", "0_0"));
        const QString folder = x->unlockedState()->folders.front()->id;
        runTask(x->elements().createInternetAccount("Mail", "me", "pw", std::nullopt, {"https://mail.test"},
                                                    std::nullopt, folder));
        runTask(x->events().makeFolderShared(folder, "Work", "Xavier", "0_0"));
        const QString xShared = x->sharing().sharedVaultOrchestrators.back().first;
        EXPECT_TRUE(runTask(x->sharing().inviteConfirmedTrustedContactToShareVault(xShared + "/0_0", relationshipId)));
        acceptSharedVaults(*y, deviceY);
        runTask(y->synchro().launchFullSynchro(nullptr));
        EXPECT_EQ(y->sharing().sharedVaultOrchestrators.size(), 1u);
        return {xShared, y->sharing().sharedVaultOrchestrators.empty()
                             ? QString()
                             : y->sharing().sharedVaultOrchestrators.back().first};
    }

    std::vector<std::exception_ptr> fullSynchro(PersoVaultOrchestrator& vault) {
        return runTask(vault.synchro().launchFullSynchro(nullptr));
    }

    int callsTo(const char* endpoint) { return int(network.transport.exchangesTo(endpoint).size()); }
};

// The accounts of a state as "id name parent", sorted.
inline QStringList accountsOf(const PersoVaultStateUnlocked& state) {
    QStringList lines;
    for (const auto& a : state.internetAccounts) lines << a->id + " " + a->name + " " + a->parentID;
    lines.sort();
    return lines;
}

}  // namespace kelvaro::testing
