// The saves of a personal vault's file: the key they seal with, derived once per password and
// forgotten at the lock, and a large vault's file made again in the buffer of the save before.
#include "business_logic/external_models/perso_vault/perso_data_file_content.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "business_logic/stories/engine_test_support.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "support/simulated_device.h"

#include <gtest/gtest.h>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

// The fields of the vault file's first line, and whether that line opens with the password.
struct SavedLine {
    QStringList fields;
    QString line;

    static SavedLine of(SimulatedDevice& device, std::int64_t index) {
        const std::optional<QString> text = runTask(device.vaultFiles->read(index));
        if (!text) return {};
        const QString line = PersoDataFileContent::fromString(*text).encryptedVaultContent;
        return {line.split(QLatin1Char('-')), line};
    }
    QString salt() const { return fields.value(4); }
    QString nonce() const { return fields.value(7); }
    bool opensWith(SimulatedDevice& device, const QString& password) const {
        return runTask(KelvaroCryptographyV2::decryptWithPassword(line, password, device.reporter))
            .authenticationSuccess;
    }
};

}  // namespace

// Saves under one password share one key (one salt, a nonce each); a new password derives
// another, and so does an unlock after a lock, ahead of the first save.
TEST(VaultFileSaves, SavesShareOneKeyUntilThePasswordChangesOrTheVaultLocks) {
    SimulatedNetwork network;
    SimulatedDevice device(network);
    auto vault = device.createVault("Perso", QStringLiteral("pw-1"));
    const std::int64_t index = vault->publicDescription().index;
    const SavedLine created = SavedLine::of(device, index);
    ASSERT_EQ(created.fields.size(), 9);
    EXPECT_TRUE(vault->file().holdsSealingKey());

    runTask(vault->file().persist());
    const SavedLine again = SavedLine::of(device, index);
    EXPECT_EQ(again.salt(), created.salt());
    EXPECT_NE(again.nonce(), created.nonce());
    EXPECT_TRUE(again.opensWith(device, "pw-1"));

    runTask(vault->password().registerPassword(QStringLiteral("pw-2")));
    runTask(vault->file().persist());
    const SavedLine changed = SavedLine::of(device, index);
    EXPECT_NE(changed.salt(), created.salt());
    EXPECT_TRUE(changed.opensWith(device, "pw-2"));
    EXPECT_FALSE(changed.opensWith(device, "pw-1"));

    vault->lock();
    EXPECT_FALSE(vault->file().holdsSealingKey());
    runTask(vault->password().authWithPassword(QStringLiteral("pw-2")));
    EXPECT_TRUE(spinUntil([&] { return vault->file().holdsSealingKey(); }));
    runTask(vault->file().persist());
    const SavedLine reopened = SavedLine::of(device, index);
    EXPECT_NE(reopened.salt(), changed.salt());
    EXPECT_TRUE(reopened.opensWith(device, "pw-2"));
}

// A large vault's save seals its text in the buffer of the file before: a smaller file made
// there holds its own bytes only, and reads back as the vault.
TEST(VaultFileSaves, ALargeVaultSavedSmallerThanBeforeReadsBackAsItIs) {
    SimulatedNetwork network;
    SimulatedDevice device(network);
    const QString password = QStringLiteral("pw-large-file");
    auto vault = device.createVault("Perso", password);
    const std::int64_t index = vault->publicDescription().index;
    const auto queueFolders = [&](int nameLength) {
        auto& queue = vault->mutableRawContent().eventQueue;
        queue.clear();
        for (int i = 0; i < 2100; ++i)
            queue.push_back(FolderCreationEvent{QStringLiteral("1_f%1").arg(i), QString(nameLength, QLatin1Char('n')),
                                                QStringLiteral("0_0")});
    };
    queueFolders(600);  // a file of megabytes
    runTask(vault->file().persist());
    runTask(vault->file().persist());
    queueFolders(20);
    runTask(vault->file().persist());
    const std::vector<KelvaroEvent> saved = vault->_allVaultEvents();

    vault->lock();
    ASSERT_EQ(failureClass(vault->password().authWithPassword(password)), "");
    EXPECT_EQ(vault->_allVaultEvents(), saved);
    EXPECT_LT(runTask(device.vaultFiles->read(index))->size(), 1 << 20);
}
