// Removing a pro vault from this device: the server must revoke the device first, else nothing
// is deleted.
#include "business_logic/platform_and_web_services/settings/simple_storage.h"
#include "business_logic/stories/engine_test_support.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_test_support.h"
#include "business_logic/stories/setup/vault_removal_stories.h"
#include "foundation/sync_lock.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

// Each member is built from the ones above it: the device from the network, the vault from the
// device, the index from the vault. Changing the order would read a member before it exists.
struct OneProVault {
    ProNetwork net;
    ProDevice pc{net, QStringLiteral("pc-1")};
    std::shared_ptr<ProVaultOrchestrator> vault = pc.setUpNewUser(kAlice);
    std::int64_t index = vault->publicDescription().index;

    bool listed() const {
        for (const auto& d : pc.device.env->vaultListOrchestrator->rawVaultList().proVaultList)
            if (d.index == index) return true;
        return false;
    }
    // Counts the files on the disk for this vault, or for the one given. The dot after the stem
    // keeps a longer index that starts with the same digits out of the count.
    int files(std::optional<std::int64_t> of = std::nullopt) const {
        return int(QDir(pc.device.dir.path())
                       .entryList({KelvaroFiles::kFilePrefix + vaultFileStem(of.value_or(index)) + ".*"}, QDir::Files)
                       .size());
    }
    // Reads the settings file itself, so it shows what was really written and not what the
    // settings object holds in memory. The underscore after the number ends the match: "VAULT_1_"
    // does not fit a key of vault 10. A file that cannot be opened gives an empty list.
    QStringList settingsKeys(std::int64_t of) const {
        QFile file(QDir(pc.device.dir.path()).filePath(KelvaroFiles::kFilePrefix + SimpleStorage::kFileName));
        if (!file.open(QIODevice::ReadOnly)) return {};
        QStringList keys;
        const QString prefix = QStringLiteral("VAULT_%1_").arg(of);
        for (const QString& key : QJsonDocument::fromJson(file.readAll()).object().keys())
            if (key.startsWith(prefix)) keys << key;
        return keys;
    }
    // Removes through the vault list's story; answers how many times the error callback ran.
    int remove() {
        int errors = 0;
        // The first slot is the confirmation for a personal vault and stays empty; the second, for
        // a pro vault, agrees at once.
        DeleteLockedVaultCallbacks cb{{}, [] { return answer(true); }, [&] { ++errors; }};
        runTask(storyDeleteLockedVault(pc.device.env, vault->publicDescription(), cb));
        QCoreApplication::processEvents();
        return errors;
    }
};

}  // namespace

TEST(ProVaultRemoval, TheVaultStaysWhileTheServerCannotRevokeTheDevice) {
    struct Case {
        const char* name;
        int status;  // 0: the connection drops
        bool removed;
    };
    // Anything but a successful revocation keeps the vault, even a 404. With status 200 nothing is
    // forced and the simulated server answers by itself.
    const Case cases[] = {
        {"unreachable", 0, false},
        {"server error", 500, false},
        {"server gone", 404, false},
        {"server revokes", 200, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OneProVault t;
        ASSERT_TRUE(t.listed());
        ASSERT_GT(t.files(), 0);
        if (c.status == 0)
            t.net.unreachable();
        else if (c.status != 200)
            t.net.network.transport.forceStatus(QStringLiteral("revoke-device"), c.status, {}, 5);
        const int errors = t.remove();
        EXPECT_EQ(errors, c.removed ? 0 : 1);
        EXPECT_EQ(t.listed(), !c.removed);
        EXPECT_EQ(t.files() > 0, !c.removed);
        // The server's own record must have changed as well, otherwise a purely local deletion
        // would pass this case.
        if (c.status == 200) {
            EXPECT_NE(t.net.server->deviceState(t.pc.deviceId), FakeProServer::DeviceState::authorized);
        }
    }
}

TEST(ProVaultRemoval, ARevokedDeviceKeepsNothingOfThatVaultAndAllOfTheOthers) {
    OneProVault t;
    auto& env = t.pc.device.env;
    // Another vault of the device, whose index shares the first digit with none of the pro one.
    auto perso = t.pc.device.createVault("Perso");
    const std::int64_t other = perso->publicDescription().index;
    // Both vaults get a setting and a keychain copy, so the clean-up has something to delete for
    // one and something to spare for the other.
    for (const std::int64_t i : {t.index, other}) {
        runTask(
            env->settings->set(SimpleStorage::buildKeyForVault(i, "AUTOLOCK_WITH_SESSION"), boost::json::value(true)));
        t.pc.device.biometry->copies[i] = kMasterPassword;
    }
    // Taken once the other vault is complete and compared after the removal, so the loss of a
    // single file would show.
    const int otherFiles = t.files(other);
    ASSERT_GT(otherFiles, 0);
    t.pc.unlockOnline(t.vault);
    // Another device of Alice's changes the vault, so the next synchronisation reads it back.
    ProDevice laptop(t.net, QStringLiteral("laptop"));
    auto onLaptop = laptop.enrol(kAlice);
    laptop.unlockOnline(onLaptop);
    onLaptop->queueEvent(accountCreation(onLaptop->mutableRawContent().nextElementID(), QStringLiteral("pw-l")));
    runTask(onLaptop->synchro().launchProVaultSynchroThenRefreshState());
    // This device has a change of its own waiting too, so the full synchronisation starts with
    // work on both sides.
    t.vault->queueEvent(accountCreation(t.vault->mutableRawContent().nextElementID(), QStringLiteral("pw")));

    // That read learns of the revocation and removes the vault inside the synchronisation lock.
    t.net.network.transport.forceStatus(RequestTarget::under(QUrl(kProUrl), QStringLiteral("get-vault-data")), 403,
                                        QStringLiteral(R"({"error":"revoked"})"));
    EXPECT_EQ(failureClass(t.vault->synchro().launchFullSynchro()), "ProDeviceRevokedException");
    QCoreApplication::processEvents();
    // The synchronisation ends with an exception after removing the vault while it held the lock.
    // A lock left held on that path would block the synchronisations that follow.
    EXPECT_FALSE(env->syncLock->isHeld());
    EXPECT_FALSE(t.listed());
    EXPECT_EQ(t.files(), 0);
    // Only the biometry flag, written false by the keychain clean-up, may stay.
    for (const QString& key : t.settingsKeys(t.index)) EXPECT_TRUE(key.endsWith("USES_BIOMETRY")) << key.toStdString();
    EXPECT_EQ(t.pc.device.biometry->copies.count(t.index), 0u);

    EXPECT_EQ(t.files(other), otherFiles);
    EXPECT_TRUE(t.settingsKeys(other).contains(SimpleStorage::buildKeyForVault(other, "AUTOLOCK_WITH_SESSION")));
    EXPECT_EQ(t.pc.device.biometry->copies.count(other), 1u);
    EXPECT_TRUE(env->personalVault(other));
}
