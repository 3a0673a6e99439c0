// The saves of a personal vault's file: the key they seal with, derived once per password and
// forgotten at the lock, and a large vault's file made again in the buffer of the save before.
#include "business_logic/external_models/perso_vault/perso_data_file_content.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "business_logic/stories/engine_test_support.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "support/simulated_device.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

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
// another, and so does an unlock after a lock, ahead of the first save of a change.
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
    vault->mutableRawContent().eventQueue.push_back(accountCreation(QStringLiteral("1_0"), QStringLiteral("a")));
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

// Right after an unlock, a save of the content as the file holds it (a synchronisation that fails
// offline) leaves the file as it is; a change of any part of the content is written, and reads
// back after a lock.
TEST(VaultFileSaves, OnlyAChangeSinceTheUnlockRewritesTheFile) {
    struct Case {
        const char* name;
        std::function<void(RawPersoVaultContent&)> change;
    };
    const std::vector<Case> cases = {
        {"nothing", nullptr},
        {"an event queued",
         [](RawPersoVaultContent& c) { c.eventQueue.push_back(accountCreation(QStringLiteral("1_9"), "new")); }},
        {"a queued event changed in place",
         [](RawPersoVaultContent& c) { c.eventQueue[0] = accountCreation(QStringLiteral("1_0"), "other"); }},
        {"a queued event dropped and another queued",
         [](RawPersoVaultContent& c) {
             c.eventQueue.erase(c.eventQueue.begin());
             c.eventQueue.push_back(accountCreation(QStringLiteral("1_8"), "new"));
         }},
        {"an event of the list replaced",
         [](RawPersoVaultContent& c) { c.eventList.insert_or_assign(0, accountCreation(QStringLiteral("2_0"), "x")); }},
        {"an event received",
         [](RawPersoVaultContent& c) { c.eventList.insert_or_assign(5, accountCreation("2_5", "y")); }},
        {"the metadata", [](RawPersoVaultContent& c) { c.metadata.lastElementIndex += 1; }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        SimulatedNetwork network;
        SimulatedDevice device(network);
        const QString password = QStringLiteral("pw-unchanged");
        auto vault = device.createVault("Perso", password);
        const std::int64_t index = vault->publicDescription().index;
        vault->mutableRawContent().eventList.insert_or_assign(0, accountCreation(QStringLiteral("2_0"), "listed"));
        vault->mutableRawContent().metadata.lastElementIndex = 20;  // past every id below
        for (int i = 0; i < 3; ++i)
            vault->mutableRawContent().eventQueue.push_back(
                accountCreation(QStringLiteral("1_%1").arg(i), QStringLiteral("queued-%1").arg(i)));
        runTask(vault->file().persist());
        vault->lock();
        ASSERT_EQ(failureClass(vault->password().authWithPassword(password)), "");
        const std::optional<QString> before = runTask(device.vaultFiles->read(index));

        if (test.change) test.change(vault->mutableRawContent());
        const std::vector<KelvaroEvent> events = vault->_allVaultEvents();
        const PersoVaultMetadata metadata = vault->rawContent()->metadata;
        runTask(vault->file().persist());
        EXPECT_EQ(runTask(device.vaultFiles->read(index)) == before, test.change == nullptr);

        vault->lock();
        ASSERT_EQ(failureClass(vault->password().authWithPassword(password)), "");
        EXPECT_EQ(vault->_allVaultEvents(), events);
        EXPECT_EQ(vault->rawContent()->metadata, metadata);
    }
}
