// A vault that cannot be saved on this computer says so in the running program until it is.
#include "app/running_program.h"

#include "gui/controls/sync_button.h"
#include "gui/frame/vault_not_saved_banner.h"

#include <QDir>
#include <QFile>
#include <QLabel>

#include <gtest/gtest.h>

#include <chrono>

namespace kelvaro::testing {
namespace {

TEST(SaveFailureJourney, AnAccountAddedWhenTheVaultCannotBeSavedHereIsShownUnsavedUntilItIs) {
    ProgramWorld world;
    furnish(world);
    if (::testing::Test::HasFatalFailure()) return;
    {
        RunningProgram p(world);
        ASSERT_TRUE(p.start());
        unlock(p);
        auto* banner = p.app().findChild<VaultNotSavedBanner*>();
        ASSERT_NE(banner, nullptr);
        EXPECT_FALSE(banner->isVisible());

        // A folder with something in it stands where the vault's file is: no save can replace it.
        const QDir dir(world.dir.path());
        const QStringList files = dir.entryList({QStringLiteral("*.DATA.txt")}, QDir::Files);
        ASSERT_EQ(files.size(), 1);
        const QString path = dir.filePath(files.front());
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(dir.mkpath(files.front() + QStringLiteral("/in-the-way")));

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

}  // namespace
}  // namespace kelvaro::testing
