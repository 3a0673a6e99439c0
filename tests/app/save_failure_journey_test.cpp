// A vault that cannot be saved on this computer says so in the running program until it is.
#include "app/running_program.h"

#include "gui/controls/sync_button.h"
#include "gui/frame/vault_not_saved_banner.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>

namespace kelvaro::testing {
namespace {

// A folder with something in it stands where the vault's file is: no save can replace it.
QString blockVaultFile(ProgramWorld& world) {
    return blockFileWithAFolder(world.dir.path(), QStringLiteral("*.DATA.txt"));
}

// The world's vault open, and the banner of saves.
VaultNotSavedBanner* openVault(RunningProgram& p) {
    if (!p.start()) return nullptr;
    unlock(p);
    if (::testing::Test::HasFatalFailure()) return nullptr;
    return p.app().findChild<VaultNotSavedBanner*>();
}

TEST(SaveFailureJourney, AnAccountAddedWhenTheVaultCannotBeSavedHereIsShownUnsavedUntilItIs) {
    ProgramWorld world;
    furnish(world);
    if (::testing::Test::HasFatalFailure()) return;
    {
        RunningProgram p(world);
        auto* banner = openVault(p);
        ASSERT_NE(banner, nullptr);
        EXPECT_FALSE(banner->isVisible());

        const QString path = blockVaultFile(world);
        ASSERT_FALSE(path.isEmpty());

        addAccount(p, QStringLiteral("Bank"), QStringLiteral("https://bank.test"), QStringLiteral("ann"),
                   QStringLiteral("third-Secret-33"));
        EXPECT_TRUE(p.toastShown(QStringLiteral("Account created")));
        EXPECT_TRUE(banner->isVisible());
        EXPECT_EQ(banner->label()->text(),
                  QStringLiteral("Your vault could not be saved on this computer. Kelvaro will try again: keep it open "
                                 "until then."));
        auto* screen = p.current<VaultScreen>();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->syncButton()->toolTip(), QStringLiteral("Not saved on this computer"));

        // The folder goes: the timer's next try saves the vault, and the program says so no more.
        ASSERT_TRUE(QDir(path).removeRecursively());
        world.network.timers->advance(std::chrono::seconds(30));
        ASSERT_TRUE(spinUntil([&] { return !banner->isVisible(); }));
        EXPECT_NE(screen->syncButton()->toolTip(), QStringLiteral("Not saved on this computer"));
        QTest::mouseClick(screen->lockButton(), Qt::LeftButton);
        ASSERT_TRUE(spinUntil([&] { return p.current<VaultListScreen>() != nullptr; }));
    }

    RunningProgram again(world);
    ASSERT_TRUE(again.start());
    unlock(again);
    EXPECT_TRUE(account(again, QStringLiteral("Bank")));
}

// A folder made when the vault cannot be saved here reaches the server and is shown: the
// program says it was made, and only the banner says what failed, so it is not made twice.
TEST(SaveFailureJourney, AFolderMadeWhenTheVaultCannotBeSavedHereIsSaidToBeMade) {
    ProgramWorld world;
    furnish(world);
    if (::testing::Test::HasFatalFailure()) return;
    RunningProgram p(world);
    auto* banner = openVault(p);
    ASSERT_NE(banner, nullptr);
    ASSERT_FALSE(blockVaultFile(world).isEmpty());
    ASSERT_TRUE(nameNewFolder(p, QStringLiteral("Travel")));
    // Without time passing the toast stays up.
    ASSERT_TRUE(spinUntil([&] {
        settle();
        return p.toastShown(QStringLiteral("Folder created")) || p.toastShown(QStringLiteral("Cannot create folder"));
    }));
    EXPECT_TRUE(p.toastShown(QStringLiteral("Folder created")));
    EXPECT_FALSE(p.toastShown(QStringLiteral("Cannot create folder")));
    EXPECT_TRUE(banner->isVisible());
    int travel = 0;
    for (const auto& row : credentials(p)->viewModel().rows())
        travel += row.isFolder && row.element->name == QStringLiteral("Travel");
    EXPECT_EQ(travel, 1);
}

// Offline and unable to save, the vault is locked: the lock tries once more, and says what it
// could not keep.
TEST(SaveFailureJourney, ALockThatCannotSaveAChangeTheServerLacksSaysItIsLost) {
    ProgramWorld world;
    furnish(world);
    if (::testing::Test::HasFatalFailure()) return;
    RunningProgram p(world);
    auto* banner = openVault(p);
    ASSERT_NE(banner, nullptr);

    ASSERT_FALSE(blockVaultFile(world).isEmpty());
    world.network.transport.dropConnection(RequestTarget::under(QUrl(SimulatedNetwork::kPersoServerOrigin)), 1 << 20);
    addAccount(p, QStringLiteral("Bank"), QStringLiteral("https://bank.test"), QStringLiteral("ann"),
               QStringLiteral("third-Secret-33"));
    ASSERT_TRUE(spinUntil([&] { return banner->isVisible(); }));
    EXPECT_FALSE(banner->closeButton()->isVisible());

    QTest::mouseClick(p.current<VaultScreen>()->lockButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return p.current<VaultListScreen>() != nullptr; }));
    ASSERT_TRUE(spinUntil([&] { return banner->closeButton()->isVisible(); }));
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->label()->text(),
              QStringLiteral("Your vault “Home” locked before it could be saved on this computer: the changes it had "
                             "not sent to the server are lost."));

    QTest::mouseClick(banner->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(banner->isVisible());
}

}  // namespace
}  // namespace kelvaro::testing
