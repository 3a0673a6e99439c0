/*
 * Checks how the vault list in v6-vaults.json is created, written, read back and recovered when
 * something is wrong with it. Text that does not parse as a list is copied to
 * v6-vaults.json.unreadable-1 during the read, with one log line, and the original stays until a
 * later persist. Something that is no readable file is moved to that same name only when the next
 * persist needs its place. The loops build a fresh persistor for each case and clear the log and
 * the kept copy of the case before, so the suffix stays 1 and the log counts start from zero.
 */
#include "business_logic/platform_and_web_services/persistors/raw_vault_list_persistor.h"

#include "business_logic/external_models/vault_list/persistable_vault_list.h"
#include "business_logic/platform_and_web_services/files/files_fixture.h"
#include "business_logic/platform_and_web_services/files/run_checked.h"
#include "business_logic/platform_and_web_services/local_log/local_logger.h"
#include "foundation/json_io.h"

#include <sys/stat.h>

#include <functional>
#include <vector>

namespace kelvaro::testing {
namespace {

// Compared byte for byte with the file, so the key order and the lack of spaces matter.
const QByteArray kDefault = R"({"nextVaultIndex":1,"persoVaultList":[],"proVaultList":[]})";

// The logger is declared before the persistor because members are initialised in that order and
// the persistor is built from it.
class RawVaultListPersistorTest : public FilesFixture {
protected:
    std::shared_ptr<LocalLogger> logger = std::make_shared<LocalLogger>(files, clock);
    RawVaultListPersistor persistor{files, logger};

    // The date in the name has to match the fixture's clock. A missing log reads as empty text, so
    // comparing with "" means that nothing was logged.
    QByteArray logFile() const { return content("v6-local-2026-01-15.log").value_or(""); }
};

// With no file in place, the read itself writes the default list, readable by the owner only.
TEST_F(RawVaultListPersistorTest, FirstStartCreatesTheDefaultList) {
    const PersistableVaultList list = runChecked(persistor.read());
    EXPECT_EQ(list.nextVaultIndex, 1);
    EXPECT_TRUE(list.persoVaultList.empty());
    EXPECT_TRUE(list.proVaultList.empty());
    EXPECT_EQ(content("v6-vaults.json"), kDefault);
    EXPECT_EQ(permissions("v6-vaults.json"), kOwnerOnly);
}

TEST_F(RawVaultListPersistorTest, PersistedListReadsBack) {
    PersistableVaultList list;
    list.nextVaultIndex = 3;
    list.persoVaultList.push_back(PersoVaultPublicDescription{2, QStringLiteral("Perso")});
    runChecked(persistor.persist(list));
    EXPECT_EQ(content("v6-vaults.json"),
              R"({"nextVaultIndex":3,"persoVaultList":[{"index":2,"name":"Perso"}],"proVaultList":[]})");
    // A second persistor does the reading, so the list has to come from the file and not from
    // anything the first one remembers.
    EXPECT_EQ(runChecked(RawVaultListPersistor(files, logger).read()), list);
}

// Unlike a missing file, "{}" is not replaced by the default text, and unlike the four bytes of
// "null" in the wrong shapes below, it is not logged as damage.
TEST_F(RawVaultListPersistorTest, ShortTextGivesTheDefaultAndStaysOnDisk) {
    place("v6-vaults.json", "{}");
    EXPECT_EQ(runChecked(persistor.read()).nextVaultIndex, 1);
    EXPECT_EQ(content("v6-vaults.json"), QByteArray("{}"));
    EXPECT_EQ(logFile(), "");
}

TEST_F(RawVaultListPersistorTest, DamagedFileIsRepairedWithItsTextKeptAside) {
    struct Case {
        const char* name;
        QByteArray text;
        std::int64_t expectedNextIndex;
    };
    // In the first text the object is complete before the stray "]x", so its index 4 is kept. The
    // second breaks off inside a name, and the read falls back to the default 1 although the 4
    // stands in the text.
    const Case cases[] = {
        {"stray tail", R"({"nextVaultIndex":4,"persoVaultList":[{"index":3,"name":"Bob"}],"proVaultList":[]}]x)", 4},
        {"cut inside a value", R"({"nextVaultIndex":4,"persoVaultList":[{"index":3,"name":"Bo)", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        place("v6-vaults.json", c.text);
        QFile::remove(path("v6-local-2026-01-15.log"));
        // Frees the name, so that this case's copy gets the suffix 1 again.
        QFile::remove(path("v6-vaults.json.unreadable-1"));
        RawVaultListPersistor fresh(files, std::make_shared<LocalLogger>(files, clock));
        EXPECT_EQ(runChecked(fresh.read()).nextVaultIndex, c.expectedNextIndex);
        EXPECT_EQ(content("v6-vaults.json.unreadable-1"), c.text);
        EXPECT_EQ(content("v6-vaults.json"), c.text);  // untouched until the next persist
        // One line for the whole read, with the length and never the names in the list.
        EXPECT_EQ(logFile(), QStringLiteral("null - 10:00:00.000 - Vault list file bad format exception : text "
                                            "of %1 bytes kept in v6-vaults.json.unreadable-1\n")
                                 .arg(c.text.size())
                                 .toUtf8());
        // Both texts hold a name starting with these letters, so one check covers the whole and
        // the cut name.
        EXPECT_FALSE(logFile().contains("Bo"));
    }
}

// Valid JSON that is no vault list is damage like a cut text: the start-up goes on with the
// empty list, the text is kept aside, and the entries it still holds whole come with the list.
TEST_F(RawVaultListPersistorTest, WrongShapesAreRepairedWithTheirTextKeptAside) {
    struct Case {
        const char* text;
        std::vector<std::int64_t> persoEntries;
    };
    // Entries are recovered one by one: a bare array still gives vault 3, and in the last text the
    // entry whose index is the string "3" is dropped while its neighbour 2 is kept. A missing
    // proVaultList is damage even when there is no entry to save.
    const Case cases[] = {
        {"null", {}},
        {"[1,2]", {}},
        {R"([{"index":3,"name":"Bob"}])", {3}},
        {R"({"nextVaultIndex":1,"persoVaultList":[]})", {}},
        {R"({"nextVaultIndex":"two","persoVaultList":[{"index":3,"name":"Bob"}],"proVaultList":[]})", {3}},
        {R"({"nextVaultIndex":4,"persoVaultList":[{"index":"3","name":"Bob"},{"index":2,"name":"Al"}],)"
         R"("proVaultList":[]})",
         {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        place("v6-vaults.json", c.text);
        QFile::remove(path("v6-vaults.json.unreadable-1"));
        QFile::remove(path("v6-local-2026-01-15.log"));
        RawVaultListPersistor fresh(files, std::make_shared<LocalLogger>(files, clock));
        // The recovered entries come only in the damage. The list itself stays the empty default,
        // even where vault 3 was found.
        const auto read = runChecked(fresh.readTellingDamage());
        EXPECT_EQ(read.list, PersistableVaultList{});
        // Has to stop the test here, as the loop below dereferences the damage.
        ASSERT_TRUE(read.damage);
        std::vector<std::int64_t> found;
        for (const auto& entry : read.damage->persoVaults) found.push_back(entry.index);
        EXPECT_EQ(found, c.persoEntries);
        EXPECT_EQ(content("v6-vaults.json.unreadable-1"), QByteArray(c.text));
        EXPECT_EQ(content("v6-vaults.json"), QByteArray(c.text));
        EXPECT_EQ(logFile().count("Vault list file bad format exception"), 1);
    }
}

// A vault list that cannot be read at all gives the empty list at once (nothing waits on a FIFO
// or reads a device), stays as it is, and is set aside whole by the next write.
TEST_F(RawVaultListPersistorTest, AnUnreadableFileGivesTheEmptyListAndIsSetAsideByTheNextWrite) {
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
    };
    const Case cases[] = {
        {"FIFO", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); }},
        {"folder", [](const QString& p) { ASSERT_TRUE(QDir().mkdir(p)); }},
        {"link to a device", [](const QString& p) { ASSERT_TRUE(QFile::link("/dev/zero", p)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(path("v6-vaults.json"));
        RawVaultListPersistor fresh(files, std::make_shared<LocalLogger>(files, clock));
        const auto read = runChecked(fresh.readTellingDamage());
        EXPECT_EQ(read.list, PersistableVaultList{});
        EXPECT_TRUE(read.damage);
        // The empty list is persisted on purpose: even a write without entries has to move the
        // obstacle away first and then leave a regular file.
        runChecked(fresh.persist(PersistableVaultList{}));
        EXPECT_EQ(content("v6-vaults.json"), kDefault);
        const QFileInfo aside(path("v6-vaults.json.unreadable-1"));
        // exists() follows a link, so the link check also accepts one whose target is missing. The
        // next line demands that the thing itself was moved, not replaced by a regular file of the
        // same name.
        EXPECT_TRUE(aside.exists() || aside.isSymLink());
        EXPECT_FALSE(aside.isFile() && !aside.isSymLink());
        ASSERT_EQ(logFile().count("Vault list file that could not be read kept in v6-vaults.json.unreadable-1"), 1);
        QFile::remove(path("v6-local-2026-01-15.log"));
        QFile::remove(path("v6-vaults.json"));
        // QFile::remove does not delete folders, and isDir() also holds for a link to a folder,
        // which has to go as a link.
        if (aside.isDir() && !aside.isSymLink())
            QDir().rmdir(aside.filePath());
        else
            QFile::remove(aside.filePath());
    }
}

}  // namespace
}  // namespace kelvaro::testing
