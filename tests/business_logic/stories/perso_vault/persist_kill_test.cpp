/*
 * Starts a helper process that saves accounts into a vault, kills it with SIGKILL as soon as it
 * announces a chosen save, then opens the same directory here through a new device environment and
 * checks what it holds. The helper's standard output tells the test when to kill, with lines such
 * as "persisting 3" and "saved 2".
 */
#include "business_logic/platform_and_web_services/files/kelvaro_files.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "support/run_task.h"
#include "support/simulated_device.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <signal.h>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

struct Progress {
    int persisting = -1;  // the last save announced
    int saved = -1;       // the last save completed
};

// Reads the helper's lines until it announces the given save.
Progress readUntilPersisting(QProcess& helper, int batch) {
    Progress progress;
    QByteArray pending;
    while (progress.persisting < batch) {
        // Thirty seconds without output, or a closed pipe, ends the wait; the caller then sees a
        // number below the one it asked for.
        if (!helper.waitForReadyRead(30000)) break;
        pending += helper.readAllStandardOutput();
        qsizetype end;
        // A read may stop in the middle of a line, so the unfinished tail stays in pending until
        // its newline arrives.
        while ((end = pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> words = pending.left(end).split(' ');
            pending.remove(0, end + 1);
            if (words.size() != 2) continue;
            if (words[0] == "persisting") progress.persisting = words[1].toInt();
            if (words[0] == "saved") progress.saved = words[1].toInt();
        }
    }
    return progress;
}

}  // namespace

// A process killed while it saves leaves a vault file that opens, with the content of a
// complete save: every batch of accounts whole, none cut.
TEST(PersistKill, AKilledSaveLeavesTheOldOrTheNewVault) {
    for (int killAt : {1, 2, 3, 5, 8}) {
        TempDir dir;
        QProcess helper;
        helper.start(kelvaro::testing::besideTestProgram(KELVARO_KILL_HELPER), {dir.path()});
        ASSERT_TRUE(helper.waitForStarted()) << killAt;
        const Progress progress = readUntilPersisting(helper, killAt);
        ASSERT_EQ(progress.persisting, killAt) << "the helper stopped early";
        ::kill(pid_t(helper.processId()), SIGKILL);
        // The process must be gone before its directory is opened here.
        helper.waitForFinished();

        DeviceEnvironment::Options options;
        options.files = KelvaroFiles::inDirectory(dir.path());
        options.cryptographyParameters = fastCryptographyParameters();
        options.persoServerBaseUrl = QStringLiteral("https://perso.invalid/api");
        auto environment = DeviceEnvironment::create(std::move(options));
        auto vault = environment->newPersoVaultOrchestrator({1, "Perso"});
        runTask(vault->password().authWithPassword("Kill-Password-1"));
        const auto accounts = vault->unlockedState()->internetAccounts.size();
        EXPECT_EQ(accounts % 200, 0u) << killAt;
        // For a kill at save 3 the vault must hold at least 400 accounts, as 400 / 200 = 2 = 3 -
        // 1.
        EXPECT_GE(int(accounts / 200), killAt - 1) << killAt;
        EXPECT_EQ(vault->rawContent()->eventQueue.size(), accounts + 1) << killAt;
    }
}
