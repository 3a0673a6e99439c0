/*
 * Runs the persistors of the vault files against real files in the fixture's folder: personal
 * vaults, shared vaults, the offline cache of pro vaults and the GPO configuration. A missing file
 * reads as no value, while something else in a personal vault's place raises an exception naming
 * the problem. Several tests start two or more tasks before waiting for any, since QCoro tasks
 * begin when called, and then check the order the persistor imposes. Large texts make the first
 * task slow enough for a wrong order to show.
 */
#include "business_logic/platform_and_web_services/files/files_fixture.h"
#include "business_logic/platform_and_web_services/files/run_checked.h"
#include "business_logic/platform_and_web_services/persistors/gpo_configuration_persistor.h"
#include "business_logic/platform_and_web_services/persistors/large_text_file.h"
#include "business_logic/platform_and_web_services/persistors/perso_shared_vault_persistor.h"
#include "business_logic/platform_and_web_services/persistors/perso_vault_persistor.h"
#include "business_logic/platform_and_web_services/persistors/pro_vault_offline_cache_persistor.h"

#include "business_logic/platform_and_web_services/files/file_io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace kelvaro::testing {
namespace {

using VaultFilePersistorsTest = FilesFixture;

// Records the order in which tasks complete.
QCoro::Task<void> noteWhenDone(QCoro::Task<void> task, std::vector<int>* order, int id) {
    // A task that throws leaves no entry in the order, as the exception passes on from here.
    co_await std::move(task);
    order->push_back(id);
}

TEST_F(VaultFilePersistorsTest, PersoVaultFileRoundTripsAndIsAbsentWhenMissing) {
    PersoVaultPersistor persistor(files);
    EXPECT_FALSE(runChecked(persistor.read(1)));
    // The text has two lines, and the checks below want it back with its line break, on disk as
    // well as through the reader.
    runChecked(persistor.write(1, "formatP003-abc\nformatK002-def"));
    EXPECT_EQ(content("v6-vault1.DATA.txt"), QByteArray("formatP003-abc\nformatK002-def"));
    EXPECT_EQ(permissions("v6-vault1.DATA.txt"), kOwnerOnly);
    EXPECT_EQ(runChecked(persistor.read(1)), QString("formatP003-abc\nformatK002-def"));
    QFile::remove(path("v6-vault1.DATA.txt"));
    EXPECT_FALSE(runChecked(persistor.read(1)));
}

// What the large texts' writers write, their readers read: a text past the readers' bound (its
// UTF-8 counted) is refused, and the file stays as it was.
TEST_F(VaultFilePersistorsTest, ALargeTextPastWhatItsReaderTakesIsNotWritten) {
    const QString file = path("v6-vault1.DATA.txt");
    // Exactly at the bound of 10 both directions still work. This also leaves the content that the
    // refused writes below must not change.
    runChecked(writeBytesOnWorker(file, QByteArray(10, 'a'), 10));
    EXPECT_EQ(runChecked(readBytesOnWorker(file, 10)), QByteArray(10, 'a'));
    // The second text has only 6 characters, but each takes two bytes in UTF-8. A check that
    // counted characters would let it through, as 6 is below 10.
    const std::vector<std::function<QCoro::Task<void>()>> tooLarge{
        [&] { return writeBytesOnWorker(file, QByteArray(11, 'b'), 10); },
        [&] { return writeTextOnWorker(file, QString(6, QChar(0xe9)), 10); },  // 12 bytes
    };
    for (const auto& write : tooLarge) {
        try {
            runChecked(write());
            ADD_FAILURE() << "written";
        } catch (const FileAccessError& e) {
            EXPECT_EQ(e.problem(), FileProblem::tooLarge);
        }
        EXPECT_EQ(content("v6-vault1.DATA.txt"), QByteArray(10, 'a'));
    }
}

// Whatever stands where a vault's file should be, the unlock learns what it is (and the user
// with it); it is left as it is.
TEST_F(VaultFilePersistorsTest, SomethingElseInPlaceOfAVaultFileSaysWhatItIs) {
    // A well-formed vault text as the link's target, so that case can only be refused for being a
    // link and not for what it leads to.
    place("elsewhere", "formatP003-abc\nformatK002-def");
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        FileProblem problem;
    };
    const Case cases[] = {
        {"folder", [](const QString& p) { ASSERT_TRUE(QDir().mkdir(p)); }, FileProblem::folder},
        {"FIFO", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); },
         FileProblem::notARegularFile},
        {"link to a device", [](const QString& p) { ASSERT_TRUE(QFile::link("/dev/zero", p)); }, FileProblem::link},
        {"link to a vault file", [&](const QString& p) { ASSERT_TRUE(QFile::link(path("elsewhere"), p)); },
         FileProblem::link},
        {"unreadable",
         [](const QString& p) {
             // Written first and then stripped of all permissions, so the file exists but cannot
             // be opened by its owner.
             writeFileAtomically(p, "x");
             QFile::setPermissions(p, {});
         },
         FileProblem::accessDenied},
    };
    PersoVaultPersistor persistor(files);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Root reads whatever the modes say.
        if (std::string_view(c.name) == "unreadable" && ::geteuid() == 0) continue;
        const QString file = path("v6-vault1.DATA.txt");
        c.make(file);
        try {
            runChecked(persistor.read(1));
            ADD_FAILURE() << "read";
        } catch (const UnreadableVaultFileException& e) {
            EXPECT_EQ(e.problem, c.problem);
        }
        // The read must not have removed the obstacle. The link check stands beside exists()
        // because that one follows links and is false for a dangling one.
        EXPECT_TRUE(QFileInfo(file).exists() || QFileInfo(file).isSymLink());
        if (QFileInfo(file).isDir() && !QFileInfo(file).isSymLink())
            QDir().rmdir(file);
        else
            QFile::remove(file);
    }
}

TEST_F(VaultFilePersistorsTest, WritesOfTwoVaultsHappenOneAfterTheOther) {
    // A large write issued first would finish last if nothing serialised them.
    PersoVaultPersistor persistor(files);
    // Declared before the tasks, which keep a pointer to it and must not outlive it.
    std::vector<int> order;
    auto big = noteWhenDone(persistor.write(1, QByteArray(8 << 20, 'a')), &order, 1);
    auto small = noteWhenDone(persistor.write(2, "b"), &order, 2);
    auto read = persistor.read(1);
    // The small write is waited for first, which gives it every chance to overtake. The order
    // still has to be 1, 2, so writes queue across vaults and not just for one file.
    runChecked(std::move(small));
    runChecked(std::move(big));
    EXPECT_EQ(order, std::vector<int>({1, 2}));
    EXPECT_EQ(runChecked(std::move(read))->size(), 8 << 20);  // the read queued after the write
}

TEST_F(VaultFilePersistorsTest, SharedVaultFilesAreIndependentAndIdsAreChecked) {
    PersoSharedVaultPersistor persistor(files);
    // Writes of two files run side by side; which ends first depends on the machine's load,
    // so only their outcome is checked.
    auto big = persistor.write(1, "2_7", QString(8 << 20, QLatin1Char('a')));
    // Another id of the same vault means another file, so this write need not wait for the big
    // one.
    auto small = persistor.write(1, "2_9", "small");
    runChecked(std::move(big));
    runChecked(std::move(small));
    EXPECT_TRUE(runChecked(persistor.hasFile(1, "2_9")));
    EXPECT_EQ(runChecked(persistor.read(1, "2_9")), QString("small"));
    EXPECT_TRUE(exists("v6-vault1.sharedVault2_9.txt"));
    runChecked(persistor.deleteFile(1, "2_9"));
    EXPECT_FALSE(runChecked(persistor.hasFile(1, "2_9")));
    EXPECT_FALSE(runChecked(persistor.read(1, "2_9")));
    runChecked(persistor.deleteFile(1, "2_9"));  // already gone: nothing to do

    // Besides paths and endings, these cover near misses: a single number, four numbers, letters,
    // and a "~" with nothing, a letter or a second "~" after it. Accepted below are two or three
    // numbers joined by "_", with at most one "~" and number behind, such as 2_0~1.
    for (const char* id :
         {"../../x", "2_9/../3", "", "2", "a_b", "2_9.txt", "1_2_3_4", "sv12", "2_0~", "2_0~a", "2~1", "2_0~1~2"}) {
        SCOPED_TRACE(id);
        EXPECT_THROW(runChecked(persistor.write(1, id, "x")), std::invalid_argument);
        // Even asking whether a file exists checks the id first, so a bad id throws instead of
        // answering false.
        EXPECT_THROW(runChecked(persistor.hasFile(1, id)), std::invalid_argument);
    }
    EXPECT_TRUE(PersoSharedVaultPersistor::isValidSharedVaultId("0_3_12"));
    EXPECT_TRUE(PersoSharedVaultPersistor::isValidSharedVaultId("2_0~1"));
    // Only the big file is left: 2_9 was deleted, and none of the refused ids created anything.
    EXPECT_EQ(names(), QStringList({"v6-vault1.sharedVault2_7.txt"}));
}

TEST_F(VaultFilePersistorsTest, OfflineCacheDeletionWaitsForTheWriteUnderWay) {
    ProVaultOfflineCachePersistor persistor(files);
    auto write = persistor.write(4, QByteArray(4 << 20, 'c'));
    // Asked for while the write may still be running. Were the deletion to overtake it, the write
    // would put the cache back afterwards and the file would still exist below.
    auto removal = persistor.deleteCache(4);
    runChecked(std::move(removal));
    runChecked(std::move(write));
    EXPECT_FALSE(exists("v6-vault4.OFFLINE_CACHE.json"));
    EXPECT_FALSE(runChecked(persistor.read(4)));
    // A deletion does not block the vault's cache for good: a later write creates it anew.
    runChecked(persistor.write(4, "{}"));
    EXPECT_EQ(runChecked(persistor.read(4)), QByteArray("{}"));
}

// The persistor hands back the file's text as it stands, without parsing it, and no value when
// there is no file.
TEST_F(VaultFilePersistorsTest, GpoConfigurationIsOnlyRead) {
    GpoConfigurationPersistor persistor(files);
    EXPECT_FALSE(runChecked(persistor.get()));
    place("v6-gpo-configuration.json", R"({"proConfigUrl":"https://pro.example"})");
    EXPECT_EQ(runChecked(persistor.get()), QString(R"({"proConfigUrl":"https://pro.example"})"));
}

}  // namespace
}  // namespace kelvaro::testing
