// The program over a data folder that outside hands have damaged or that another program uses:
// it never stops for what can be read with defaults, it says what stands in the way, and two
// programs never open the same vaults.
#include "app/running_program.h"

#include "gui/pages/master_password/password_dialog.h"
#include "gui/shell/app_start_error.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>

#include <sys/stat.h>

#include <algorithm>

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using namespace testing;

// One program at a time on a data folder: a second one says the first runs and never reads
// the folder's vaults; once the first has ended, the next one starts as usual.
TEST(DataFolder, ASecondProgramOnTheSameFolderSaysSoAndNeverOpensTheVaults) {
    ProgramWorld world;
    furnish(world);
    auto first = std::make_unique<RunningProgram>(world);
    ASSERT_TRUE(first->start());

    {
        RunningProgram second(world);
        second.compose(second.seams());
        EXPECT_FALSE(runTask(second.program->start()));
        EXPECT_EQ(second.program->environment(), nullptr);
        EXPECT_EQ(second.program->app(), nullptr);
        auto* page = dynamic_cast<AppStartErrorTranslatedMessage*>(second.window->centralWidget());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->messageLabel()->text(), qtTrId("exception_data_folder_in_use"));
        EXPECT_TRUE(page->errorLabel()->isHidden());
    }
    // The first goes on with its vault.
    unlock(*first);
    first.reset();

    RunningProgram third(world);
    ASSERT_TRUE(third.start());
    EXPECT_EQ(third.environment().vaultListOrchestrator->value().size(), 1u);
}

// What outside hands left in the data folder: the vault list emptied, the settings replaced by
// a folder, the vault's file by a FIFO. The program starts, lists the vault again, says what it
// repaired, and a tap on the vault says at once what stands in its file's place.
TEST(DataFolder, ADamagedFolderStartsAndSaysWhatStandsInTheWay) {
    ProgramWorld world;
    furnish(world);
    const QString dir = world.dir.path();
    const QString vaultFile = QDir(dir).filePath("v6-vault1.DATA.txt");
    ASSERT_TRUE(QFile::exists(vaultFile));
    QFile list(QDir(dir).filePath("v6-vaults.json"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
    list.close();
    ASSERT_TRUE(QFile::remove(QDir(dir).filePath("v6-settings.json")));
    ASSERT_TRUE(QDir(dir).mkdir("v6-settings.json"));
    ASSERT_TRUE(QFile::rename(vaultFile, QDir(dir).filePath("kept")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(vaultFile).constData(), 0600), 0);

    RunningProgram p(world);
    ASSERT_TRUE(p.start());
    ASSERT_EQ(p.environment().vaultListOrchestrator->value().size(), 1u);
    EXPECT_TRUE(p.toastShown(qtTrId("vault_list_repaired") + "\n" +
                             qtTrId("settings_unreadable").arg(qtTrId("file_problem_folder"))));

    // Said at the tap, before any password is asked for.
    auto* vaults = p.current<VaultListScreen>();
    ASSERT_NE(vaults, nullptr);
    QTest::mouseClick(vaults->tiles().front(), Qt::LeftButton);
    const QString said = qtTrId("exception_unreadable_vault_file").arg(qtTrId("file_problem_not_a_regular_file"));
    ASSERT_TRUE(spinUntil([&] { return p.toastShown(said); }));
    ASSERT_TRUE(spinUntil([&] { return !p.environment().vaultUnlockInProgress; }));
    EXPECT_EQ(p.dialogs().count(), 0);

    // The vault's file put back, the next tap asks for the password and opens it.
    ASSERT_TRUE(QFile::remove(vaultFile));
    ASSERT_TRUE(QFile::rename(QDir(dir).filePath("kept"), vaultFile));
    QTest::mouseClick(vaults->tiles().front(), Qt::LeftButton);
    PasswordDialog* prompt = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (prompt = dynamic_cast<PasswordDialog*>(p.dialogs().top())); }));
    QTest::keyClicks(prompt->passwordField()->field(), kVaultPassword);
    QTest::keyClick(prompt->passwordField()->field(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return credentials(p) != nullptr && p.dialogs().count() == 0; }));
}

// A vault file cut short or lengthened by outside hands: the tap says at once that the data may
// be corrupted, before any password is asked for; the file put back, the vault opens again.
TEST(DataFolder, AVaultFileCutOrLengthenedIsSaidDamagedAtTheTap) {
    ProgramWorld world;
    furnish(world);
    const QString vaultFile = QDir(world.dir.path()).filePath("v6-vault1.DATA.txt");
    QFile original(vaultFile);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray sound = original.readAll();
    original.close();
    const qsizetype lineBreak = sound.indexOf('\n');
    ASSERT_GT(lineBreak, 0);
    const struct {
        const char* name;
        QByteArray text;
    } cases[] = {
        {"cut short", sound.left(sound.size() - 5)},          {"cut to its first line", sound.left(lineBreak)},
        {"cut in its first line", sound.left(lineBreak / 2)}, {"garbage appended", sound + "\x1b[garbage"},
        {"a line appended", sound + "\nformatK002-"},
    };

    RunningProgram p(world);
    ASSERT_TRUE(p.start());
    auto* vaults = p.current<VaultListScreen>();
    ASSERT_NE(vaults, nullptr);
    const QString said = qtTrId("exception_corrupted_vault_data");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile damaged(vaultFile);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write(c.text);
        damaged.close();
        // The toast of the case before has gone.
        p.world.network.timers->advance(std::chrono::seconds(20));
        settle();
        const auto shown = p.toasts();
        ASSERT_EQ(std::find(shown.begin(), shown.end(), said), shown.end());
        QTest::mouseClick(vaults->tiles().front(), Qt::LeftButton);
        ASSERT_TRUE(spinUntil([&] { return p.toastShown(said); }));
        ASSERT_TRUE(spinUntil([&] { return !p.environment().vaultUnlockInProgress; }));
        EXPECT_EQ(p.dialogs().count(), 0);
        EXPECT_EQ(p.current<VaultListScreen>(), vaults);
    }

    QFile restored(vaultFile);
    ASSERT_TRUE(restored.open(QIODevice::WriteOnly | QIODevice::Truncate));
    restored.write(sound);
    restored.close();
    unlock(p);
}

}  // namespace
}  // namespace kelvaro
