// A pro vault removed from the vault list: its company's server must let the device go first,
// and a server that is not found leaves the vault on this device, untouched.
#include "app/pro_vault_pages.h"

#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/platform_and_web_services/files/kelvaro_files.h"

#include <QDir>

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

TEST(VaultRemovalJourney, AProVaultWhoseServerIsNotFoundStaysOnTheDevice) {
    ProgramWorld world;
    auto company = addCompany(world);
    RunningProgram p(world);
    ASSERT_TRUE(p.start());

    std::int64_t index = -1;
    setUpProVault(p, *company, index);
    ASSERT_FALSE(HasFatalFailure());
    // Locked once the opening's synchronisation is over (a lock is refused while one runs).
    ASSERT_TRUE(spinUntil([&] {
        p.passTime();
        if (p.environment().indicators->synchronizationState().value() == SyncState::syncing) return false;
        if (auto* screen = p.current<VaultScreen>()) QTest::mouseClick(screen->lockButton(), Qt::LeftButton);
        return p.current<VaultListScreen>() != nullptr;
    }));
    const auto filesOfVault = [&] {
        return QDir(world.dir.path())
            .entryList({KelvaroFiles::kFilePrefix + vaultFileStem(index) + QStringLiteral(".*")}, QDir::Files)
            .size();
    };
    ASSERT_GT(filesOfVault(), 0);

    const auto removeFromList = [&] {
        auto* list = p.current<VaultListScreen>();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->tiles().size(), 1u);
        list->tiles().front()->deleteAction()->trigger();
        ConfirmationDialog* question = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (question = dynamic_cast<ConfirmationDialog*>(p.dialogs().top())); }));
        QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
        p.passTime();
    };

    // The company's address answers that there is no such server: nothing is deleted.
    world.network.transport.forceStatus(RequestTarget::under(QUrl(kCompanyUrl), QStringLiteral("revoke-device")), 404,
                                        {}, 5);
    removeFromList();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(spinUntil([&] { return p.toastShown(qtTrId("vault_list_delete_failed")); }));
    EXPECT_EQ(onlyProVault(p), index);
    EXPECT_GT(filesOfVault(), 0);
    EXPECT_EQ(p.dialogs().count(), 0);

    // Found again, it lets the device go and the vault leaves the device.
    world.network.transport.clearFaults();
    removeFromList();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(spinUntil([&] { return onlyProVault(p) == -1; }));
    EXPECT_EQ(filesOfVault(), 0);
}

}  // namespace
}  // namespace kelvaro::testing
