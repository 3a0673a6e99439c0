/*
 * Tests the settings store against real files in a temporary folder, both directly and through the
 * persistors that give each setting its key and type. Most tests place a file, read or change
 * settings through a store, then compare the file's exact bytes, the log and the problems told to
 * the listener. A store goes on serving what it holds in memory, so a test that wants to know what
 * the file says builds a new store over the same folder. The later tests cover damaged and
 * unreadable files, skipped writes, overlapping changes and the exactness of numbers.
 */
#include "business_logic/platform_and_web_services/settings/simple_storage.h"

#include "business_logic/platform_and_web_services/files/files_fixture.h"
#include "business_logic/platform_and_web_services/files/run_checked.h"
#include "business_logic/platform_and_web_services/local_log/local_logger.h"
#include "business_logic/platform_and_web_services/settings/settings_persistors.h"
#include "foundation/json_io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <charconv>
#include <functional>
#include <vector>

namespace kelvaro::testing {
namespace {

// The store and its logger share one folder and the fixture's clock, which is why the log's file
// name and times can be written out as constants.
class SimpleStorageTest : public FilesFixture {
protected:
    std::shared_ptr<LocalLogger> logger = std::make_shared<LocalLogger>(files, clock);
    std::shared_ptr<SimpleStorage> storage = std::make_shared<SimpleStorage>(files, logger);

    // An absent file reads as a text that no store writes, so a comparison fails visibly. For the
    // log, absent and empty count as the same: nothing was logged.
    QByteArray settingsFile() const { return content("v6-settings.json").value_or("<missing>"); }
    QByteArray logFile() const { return content("v6-local-2026-01-15.log").value_or(""); }
};

TEST_F(SimpleStorageTest, MissingFileGivesEveryDefault) {
    EXPECT_FALSE(runChecked(HasPasswordPersistor(storage).hasPassword(1)));
    EXPECT_FALSE(runChecked(ShouldForceBackupUpdates(storage).getForced(1)));
    EXPECT_FALSE(runChecked(LockDelayPersistor(storage).getAutolockDelayInSeconds(1)));
    EXPECT_FALSE(runChecked(ServerMaxLockDelayPersistor(storage).get(1)));
    EXPECT_FALSE(runChecked(ServerDefaultLockDelayPersistor(storage).get(1)));
    EXPECT_FALSE(runChecked(LockWithSessionPersistor(storage).getShouldAutolockWithSession(1)));
    // The one switch here that is on by default, so a missing value must not simply be read as
    // false.
    EXPECT_TRUE(runChecked(SecureClipboardPrefPersistor(storage).isSecureClipboardActivated(1)));
    EXPECT_TRUE(runChecked(FoldingStatePersistor(storage).getFoldingState(1)).isEmpty());
    EXPECT_FALSE(runChecked(AppRatingPersistor(storage).get()));
    EXPECT_FALSE(runChecked(BrowserExtensionForceSafePersistor(storage).get()));
    EXPECT_FALSE(exists("v6-settings.json"));  // reading writes nothing
}

// Keys stand in the file in the order in which they were first set, and the comparison is on the
// whole text, so a changed key name, order or spacing fails here.
TEST_F(SimpleStorageTest, PersistorsWriteTheirKeysInOrder) {
    runChecked(HasPasswordPersistor(storage).setHasPassword(3, true));
    runChecked(ShouldForceBackupUpdates(storage).setForced(3));
    runChecked(LockDelayPersistor(storage).setAutolockDelayInSeconds(3, 300));
    runChecked(ServerMaxLockDelayPersistor(storage).set(3, 900));
    runChecked(ServerDefaultLockDelayPersistor(storage).set(3, 600));
    runChecked(LockWithSessionPersistor(storage).setShouldAutolockWithSession(3, true));
    runChecked(SecureClipboardPrefPersistor(storage).toggleSecureClipboard(3, false));
    // The repeated "1_2" is stored once, at its first place: the file gets ["1_2","0_5"].
    runChecked(FoldingStatePersistor(storage).setFoldingState(3, {"1_2", "0_5", "1_2"}));
    runChecked(AppRatingPersistor(storage).set(boost::json::object{{"nbOpenings", 2}}));
    runChecked(BrowserExtensionForceSafePersistor(storage).set(true));
    runChecked(HasPasswordPersistor(storage).setHasPassword(3, false));  // keeps its place

    EXPECT_EQ(settingsFile(),
              R"({"VAULT_3_HAS_PASSWORD":false,"VAULT_3_HAS_FORCED_BACKUP_UPDATES":true,)"
              R"("VAULT_3_AUTO_LOCK_DELAY_IN_SECONDS":300,"VAULT_3_AUTO_LOCK_DELAY_IN_SECONDS_SERVER_MAX":900,)"
              R"("VAULT_3_AUTO_LOCK_DELAY_IN_SECONDS_SERVER_DEFAULT":600,"VAULT_3_AUTOLOCK_WITH_SESSION":true,)"
              R"("VAULT_3_SHOULD_USE_SECURE_CLIPBOARD":false,"VAULT_3_FOLDED_FOLDERS":["1_2","0_5"],)"
              R"("APP_RATING":{"nbOpenings":2},"BROWSER_EXTENSION_FORCE_SAFE_PERSISTOR":true})");
    EXPECT_EQ(permissions("v6-settings.json"), kOwnerOnly);

    // A fresh store reads them back from the file.
    auto reread = std::make_shared<SimpleStorage>(files, logger);
    EXPECT_EQ(runChecked(LockDelayPersistor(reread).getAutolockDelayInSeconds(3)), 300);
    EXPECT_EQ(runChecked(ServerMaxLockDelayPersistor(reread).get(3)), 900);
    EXPECT_FALSE(runChecked(SecureClipboardPrefPersistor(reread).isSecureClipboardActivated(3)));
    // Read back as a set, so the order of the stored list carries no meaning for the reader.
    EXPECT_EQ(runChecked(FoldingStatePersistor(reread).getFoldingState(3)), QSet<QString>({"1_2", "0_5"}));

    // Setting no value removes the key instead of storing a null. The SERVER_DEFAULT key stays,
    // and does not match the text searched for below.
    runChecked(ServerMaxLockDelayPersistor(reread).set(3, std::nullopt));
    EXPECT_FALSE(runChecked(ServerMaxLockDelayPersistor(reread).get(3)));
    EXPECT_FALSE(settingsFile().contains("SERVER_MAX"));
    runChecked(BrowserExtensionForceSafePersistor(reread).remove());
    EXPECT_FALSE(settingsFile().contains("FORCE_SAFE"));
}

// Keys belong to a vault by their prefix, and the underscore after the number is part of it:
// "VAULT_1" alone would also match VAULT_10 and VAULT_12. The remaining keys must keep their
// order, which Boost.JSON's plain erase does not ensure, as it moves the last entry into the gap.
TEST_F(SimpleStorageTest, DeletingVault1KeepsVault10AndVault12) {
    place("v6-settings.json", R"({"VAULT_1_HAS_PASSWORD":true,"VAULT_10_HAS_PASSWORD":true,"APP_RATING":{},)"
                              R"("VAULT_1_FOLDED_FOLDERS":[],"VAULT_12_USES_BIOMETRY":true,"VAULT_2_X":1})");
    runChecked(storage->deleteAllSettingsAssociatedWithVault(1));
    EXPECT_EQ(settingsFile(),
              R"({"VAULT_10_HAS_PASSWORD":true,"APP_RATING":{},"VAULT_12_USES_BIOMETRY":true,"VAULT_2_X":1})");
    EXPECT_EQ(SimpleStorage::buildKeyForVault(10, "HAS_PASSWORD"), "VAULT_10_HAS_PASSWORD");
}

// An empty text is not JSON and "[]" is no object, yet these four hold no settings that could be
// lost. They count as an empty store, not as damage, so nothing is logged. The next test shows the
// contrast: "[1]" holds something and is kept aside.
TEST_F(SimpleStorageTest, ShortTextsGiveAnEmptyMap) {
    for (const char* text : {"", "{}", "[]", " "}) {
        SCOPED_TRACE(text);
        place("v6-settings.json", text);
        auto fresh = std::make_shared<SimpleStorage>(files, logger);
        EXPECT_FALSE(runChecked(fresh->get("APP_RATING")));
        EXPECT_EQ(content("v6-settings.json"), QByteArray(text));  // unchanged until the next change
    }
    EXPECT_EQ(logFile(), "");
}

// Valid JSON that is no object is a damaged file like any other: kept aside, reported once,
// and the settings start empty instead of every later read and change failing.
TEST_F(SimpleStorageTest, ValidJsonThatIsNoObjectIsADamagedFile) {
    // The last text is damaged in two ways: extra data follows the value, and the value before it
    // is an array, so cutting off the tail still leaves no object to use.
    for (const QByteArray text : {"null", "123", "[1]", R"("text")", "[1]}"}) {
        SCOPED_TRACE(text.toStdString());
        // Each text gets its own folder, because the copy's number and the count of log lines must
        // start afresh; in a shared folder the second text would not be kept as unreadable-1.
        TempDir dir;
        auto ownFiles = KelvaroFiles::inDirectory(dir.path());
        auto ownLogger = std::make_shared<LocalLogger>(ownFiles, clock);
        const auto read = [&](const QString& name) {
            QFile f(dir.file(name));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
        };
        QFile placed(dir.file("v6-settings.json"));
        ASSERT_TRUE(placed.open(QIODevice::WriteOnly));
        placed.write(text);
        // Closing flushes the text to the disk before the store reads it.
        placed.close();

        auto fresh = std::make_shared<SimpleStorage>(ownFiles, ownLogger);
        EXPECT_FALSE(runChecked(fresh->get("APP_RATING")));
        EXPECT_FALSE(runChecked(fresh->get("VAULT_1_HAS_PASSWORD")));
        // The change starts from an empty map, so the new file holds this key alone, while the old
        // text survives only in the copy checked below.
        runChecked(HasPasswordPersistor(fresh).setHasPassword(1, true));
        EXPECT_EQ(read("v6-settings.json"), R"({"VAULT_1_HAS_PASSWORD":true})");
        EXPECT_EQ(read("v6-settings.json.unreadable-1"), text);
        // Two reads and a change went through the same store, yet the damage is logged once.
        EXPECT_EQ(read("v6-local-2026-01-15.log").count("Settings file bad format exception"), 1);
    }
}

// The user is told as for a file that cannot be read: what the text still held is kept, the rest
// is back to its defaults, and the text itself is kept aside.
TEST_F(SimpleStorageTest, DamagedTailIsRepairedKeptAsideToldAndLoggedWithoutContent) {
    // One closing brace too many. The object before it is complete, so both of its settings can
    // still be used.
    const QByteArray damaged = R"({"VAULT_1_HAS_PASSWORD":true,"APP_RATING":{"who":"alice@example.com"}}})";
    place("v6-settings.json", damaged);
    std::vector<SettingsProblem> heard;
    storage->setProblemListener([&](const SettingsProblem& p) { heard.push_back(p); });
    EXPECT_TRUE(runChecked(HasPasswordPersistor(storage).hasPassword(1)));
    EXPECT_EQ(content("v6-settings.json.unreadable-1"), damaged);
    EXPECT_EQ(permissions("v6-settings.json.unreadable-1"), kOwnerOnly);
    // The problem concerns the whole file, so its key is empty, and the last field names the copy
    // so that the user can be told where the text went.
    const SettingsProblem told{
        SettingsProblem::Kind::damagedFile, FileProblem::other, {}, "v6-settings.json.unreadable-1"};
    EXPECT_EQ(heard, std::vector{told});
    EXPECT_EQ(storage->problems(), std::vector{told});
    // The log gives the parser's reason, the size and the copy's name, but none of the text, since
    // settings can hold personal data such as the address placed here.
    EXPECT_EQ(logFile(),
              QStringLiteral("null - 10:00:00.000 - Settings file bad format exception : invalid JSON: extra "
                             "data; its text (%1 bytes) is kept in v6-settings.json.unreadable-1\n")
                  .arg(damaged.size())
                  .toUtf8());
    EXPECT_FALSE(logFile().contains("alice"));
    EXPECT_EQ(content("v6-settings.json"), damaged);  // repaired on disk only by the next change

    runChecked(LockWithSessionPersistor(storage).setShouldAutolockWithSession(1, true));
    EXPECT_EQ(settingsFile(), R"({"VAULT_1_HAS_PASSWORD":true,"APP_RATING":{"who":"alice@example.com"},)"
                              R"("VAULT_1_AUTOLOCK_WITH_SESSION":true})");

    // The same damaged text read again by another start reuses its copy.
    place("v6-settings.json", damaged);
    // A new store stands for the next start; the first one already holds its settings and would
    // have no reason to read the file again.
    runChecked(std::make_shared<SimpleStorage>(files, logger)->get("x"));
    EXPECT_FALSE(exists("v6-settings.json.unreadable-2"));
}

// A value of another type than its setting reads as a missing one: the setting's default
// serves, the value stays stored, and the problem is told once per key, naming the key only.
TEST_F(SimpleStorageTest, AValueOfTheWrongTypeReadsAsMissingAndIsReportedOnce) {
    // Each value is close to what its setting expects: a word or 0 for a switch, digits in a
    // string for a number, and a list with one entry that is no string. None is converted, and the
    // one bad entry makes the whole list read as missing.
    const QByteArray stored = R"({"VAULT_1_HAS_PASSWORD":"yes","VAULT_1_SHOULD_USE_SECURE_CLIPBOARD":0,)"
                              R"("VAULT_1_AUTO_LOCK_DELAY_IN_SECONDS":"60","VAULT_1_FOLDED_FOLDERS":["0_1",2],)"
                              R"("BROWSER_EXTENSION_FORCE_SAFE_PERSISTOR":{"on":true}})";
    place("v6-settings.json", stored);
    std::vector<QString> heard;
    storage->setProblemListener([&](const SettingsProblem& p) { heard.push_back(p.key); });
    struct Case {
        const char* key;
        // True when the getter gives the setting's default, whichever that is: on for the secure
        // clipboard, off, absent or empty for the others.
        std::function<bool()> readsTheDefault;
    };
    const Case cases[] = {
        {"VAULT_1_HAS_PASSWORD", [&] { return !runChecked(HasPasswordPersistor(storage).hasPassword(1)); }},
        {"VAULT_1_SHOULD_USE_SECURE_CLIPBOARD",
         [&] { return runChecked(SecureClipboardPrefPersistor(storage).isSecureClipboardActivated(1)); }},
        {"VAULT_1_AUTO_LOCK_DELAY_IN_SECONDS",
         [&] { return !runChecked(LockDelayPersistor(storage).getAutolockDelayInSeconds(1)); }},
        {"VAULT_1_FOLDED_FOLDERS",
         [&] { return runChecked(FoldingStatePersistor(storage).getFoldingState(1)).isEmpty(); }},
        {"BROWSER_EXTENSION_FORCE_SAFE_PERSISTOR",
         [&] { return !runChecked(BrowserExtensionForceSafePersistor(storage).get()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(c.readsTheDefault());
        EXPECT_TRUE(c.readsTheDefault());  // read again: told once
        EXPECT_EQ(heard.back(), c.key);
        // Counting the key's name works because none of these keys is contained in another.
        EXPECT_EQ(logFile().count(QByteArray(c.key)), 1);
    }
    EXPECT_EQ(heard.size(), std::size(cases));
    EXPECT_EQ(storage->problems().size(), std::size(cases));
    EXPECT_EQ(storage->problems().front(),
              (SettingsProblem{SettingsProblem::Kind::wrongType, FileProblem::other, "VAULT_1_HAS_PASSWORD", {}}));
    EXPECT_FALSE(logFile().contains("yes"));
    // Reading past a wrong value does not remove or correct it in the file.
    EXPECT_EQ(settingsFile(), stored);
    // The right type written over it is read back.
    runChecked(HasPasswordPersistor(storage).setHasPassword(1, true));
    EXPECT_TRUE(runChecked(HasPasswordPersistor(storage).hasPassword(1)));
    // Whether a type is wrong depends on the getter: the delay rejected as a number above is still
    // there and reads well as a string.
    EXPECT_EQ(runChecked(storage->getString("VAULT_1_AUTO_LOCK_DELAY_IN_SECONDS")), QString("60"));
}

// A settings file that cannot be read gives the defaults at once: nothing waits on a FIFO, and
// nothing large or endless is read into memory. The user is told, and what stands there is kept
// whole, set aside by the next change, which then writes a new file.
TEST_F(SimpleStorageTest, AnUnreadableFileGivesTheDefaultsAndIsSetAsideByTheNextChange) {
    // make puts the obstacle at the path of the settings file, and problem is the kind that the
    // listener must be told for it.
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        FileProblem problem;
    };
    const Case cases[] = {
        {"FIFO", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); },
         FileProblem::notARegularFile},
        {"folder", [](const QString& p) { ASSERT_TRUE(QDir().mkdir(p)); }, FileProblem::folder},
        {"link to a device", [](const QString& p) { ASSERT_TRUE(QFile::link("/dev/zero", p)); }, FileProblem::link},
        {"200 MB",
         [](const QString& p) {
             QFile file(p);  // sparse: nothing is written
             // 200 << 20 is 209,715,200 bytes, which the store must refuse by size instead of
             // reading.
             ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(200 << 20));
         },
         FileProblem::tooLarge},
        {"no access",
         [](const QString& p) {
             QFile file(p);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(R"({"VAULT_1_HAS_PASSWORD":true})") > 0);
             file.setPermissions({});
         },
         FileProblem::accessDenied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Root reads whatever the modes say.
        if (c.problem == FileProblem::accessDenied && ::geteuid() == 0) continue;
        TempDir dir;
        auto ownFiles = KelvaroFiles::inDirectory(dir.path());
        auto ownLogger = std::make_shared<LocalLogger>(ownFiles, clock);
        const QString file = dir.file("v6-settings.json");
        c.make(file);
        const QFileInfo before(file);
        auto fresh = std::make_shared<SimpleStorage>(ownFiles, ownLogger);
        std::vector<SettingsProblem> heard;
        fresh->setProblemListener([&](const SettingsProblem& p) { heard.push_back(p); });

        // In the "no access" case the file says true, so a false here shows that the default was
        // used and not the content.
        EXPECT_FALSE(runChecked(HasPasswordPersistor(fresh).hasPassword(1)));
        EXPECT_TRUE(runChecked(SecureClipboardPrefPersistor(fresh).isSecureClipboardActivated(1)));
        // Key and copy name are both empty: reading alone sets nothing aside, unlike a damaged
        // file, whose text is copied at once.
        const std::vector<SettingsProblem> once = {{SettingsProblem::Kind::unreadableFile, c.problem, {}, {}}};
        EXPECT_EQ(heard, once);
        EXPECT_EQ(QFileInfo(file).isSymLink(), before.isSymLink());
        EXPECT_EQ(QFileInfo(file).size(), before.size());

        runChecked(LockDelayPersistor(fresh).setAutolockDelayInSeconds(1, 60));
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        // Only the new setting is in the file, because the store started from an empty map.
        EXPECT_EQ(written.readAll(), R"({"VAULT_1_AUTO_LOCK_DELAY_IN_SECONDS":60})");
        // The thing itself is kept under the new name: a link is still a link, not a copy of its
        // target, and a folder is still a folder.
        const QFileInfo aside(dir.file("v6-settings.json.unreadable-1"));
        EXPECT_EQ(aside.isSymLink(), before.isSymLink());
        EXPECT_EQ(aside.isDir(), before.isDir());
        EXPECT_EQ(aside.size(), before.size());
        QFile log(dir.file("v6-local-2026-01-15.log"));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QByteArray lines = log.readAll();
        EXPECT_EQ(lines.count("Settings file cannot be read: Cannot read v6-settings.json: "), 1);
        EXPECT_EQ(lines.count("Settings file that could not be read kept in v6-settings.json.unreadable-1"), 1);
        // Log lines name the files but not the folder they are in, whose path could reveal a
        // user's name.
        EXPECT_FALSE(lines.contains(dir.path().toUtf8()));
        // Setting the file aside is logged but not told to the listener as a second problem.
        EXPECT_EQ(heard, once);
    }
}

// The data folder itself may be reached through a link (a folder moved elsewhere): only a link
// in a file's own place is refused.
TEST_F(SimpleStorageTest, ADataFolderReachedThroughALinkServesAsItself) {
    ASSERT_TRUE(QDir(temp.path()).mkdir("real"));
    ASSERT_TRUE(QFile::link(path("real"), path("linked")));
    // The store's root is the link itself, so every path it opens passes through a link before
    // reaching the file.
    auto linkedFiles = KelvaroFiles::inDirectory(path("linked"));
    runChecked(HasPasswordPersistor(std::make_shared<SimpleStorage>(linkedFiles, nullptr)).setHasPassword(1, true));
    EXPECT_EQ(content("real/v6-settings.json"), R"({"VAULT_1_HAS_PASSWORD":true})");
    auto again = std::make_shared<SimpleStorage>(linkedFiles, nullptr);
    EXPECT_TRUE(runChecked(HasPasswordPersistor(again).hasPassword(1)));
    // Working values are not enough: a refused link would also show up as a problem here.
    EXPECT_TRUE(again->problems().empty());
}

// deleteFile removes the file but not the settings in memory. Reads go on as before, and the next
// change writes all of them, not only the one that changed.
TEST_F(SimpleStorageTest, DeletedFileIsWrittenBackWholeByTheNextChange) {
    runChecked(HasPasswordPersistor(storage).setHasPassword(1, true));
    storage->deleteFile();
    EXPECT_FALSE(exists("v6-settings.json"));
    EXPECT_TRUE(runChecked(HasPasswordPersistor(storage).hasPassword(1)));
    runChecked(LockDelayPersistor(storage).setAutolockDelayInSeconds(1, 60));
    EXPECT_EQ(settingsFile(), R"({"VAULT_1_HAS_PASSWORD":true,"VAULT_1_AUTO_LOCK_DELAY_IN_SECONDS":60})");
}

// The file's write waits for the disk, and callers record values that rarely change at every
// unlock or save: a change that changes nothing leaves the file alone, unless the file is behind
// what the store holds.
TEST_F(SimpleStorageTest, AChangeThatChangesNothingWritesNothingUnlessTheFileIsBehind) {
    runChecked(storage->set("A", boost::json::value(1)));
    // A mark put into the file behind the store's back stays until the store writes the file.
    const auto mark = [&] { place("v6-settings.json", settingsFile().insert(1, R"("mark":1,)")); };
    // True once no mark is left. Cases that write nothing leave their marks in place and the next
    // case adds another; a single write clears them all, since it replaces the whole text.
    const auto written = [&] { return !settingsFile().contains(R"("mark":1)"); };
    // The cases share one store and depend on their order. A goes from 1 to 2 to "2" and is then
    // removed, and vault 7 has no keys at its first removal but has VAULT_7_K at its second.
    struct Case {
        const char* change;
        std::function<QCoro::Task<void>()> run;
        bool writes;
    } cases[] = {
        {"the same value", [&] { return storage->set("A", boost::json::value(1)); }, false},
        {"an absent key removed", [&] { return storage->set("B", std::nullopt); }, false},
        {"a vault without keys removed", [&] { return storage->deleteAllSettingsAssociatedWithVault(7); }, false},
        {"another value", [&] { return storage->set("A", boost::json::value(2)); }, true},
        {"another type", [&] { return storage->set("A", boost::json::value("2")); }, true},
        {"a new key", [&] { return storage->set("VAULT_7_K", boost::json::value(true)); }, true},
        {"a vault with keys removed", [&] { return storage->deleteAllSettingsAssociatedWithVault(7); }, true},
        {"a present key removed", [&] { return storage->set("A", std::nullopt); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        mark();
        runChecked(c.run());
        EXPECT_EQ(written(), c.writes);
    }

    // A write that failed goes out with the next set, even one that changes nothing.
    runChecked(storage->set("A", boost::json::value(3)));
    ASSERT_TRUE(QFile::remove(path("v6-settings.json")));
    // A folder in the file's place makes the write fail whatever the user's rights are, so this
    // also works as root.
    ASSERT_TRUE(QDir(temp.path()).mkdir("v6-settings.json"));
    EXPECT_ANY_THROW(runChecked(storage->set("A", boost::json::value(4))));
    ASSERT_TRUE(QDir(temp.path()).rmdir("v6-settings.json"));
    // This is the value that the failed set asked for. A store that compared it with its memory
    // alone could take it for no change and leave the settings without a file.
    runChecked(storage->set("A", boost::json::value(4)));
    EXPECT_EQ(settingsFile(), R"({"A":4})");

    // So does a deleted file.
    storage->deleteFile();
    // The value equals the one in memory, so only the missing file is a reason to write.
    runChecked(storage->set("A", boost::json::value(4)));
    EXPECT_EQ(settingsFile(), R"({"A":4})");

    // And a file that had to be repaired when it was read.
    place("v6-settings.json", R"({"A":4}})");
    auto fresh = std::make_shared<SimpleStorage>(files, logger);
    // The repaired map already holds A as 4, but the file still has the extra brace, so it counts
    // as behind and is written.
    runChecked(fresh->set("A", boost::json::value(4)));
    EXPECT_EQ(settingsFile(), R"({"A":4})");
}

// QCoro tasks start running when they are created, so all the changes are under way before the
// first is waited for. If each worked from its own reading of the file, the last write would drop
// the others' keys.
TEST_F(SimpleStorageTest, ConcurrentChangesAreSerialisedAndNoneIsLost) {
    place("v6-settings.json", R"({"A":0})");
    std::vector<QCoro::Task<void>> pending;
    for (int i = 1; i <= 20; ++i)
        pending.push_back(storage->set(SimpleStorage::buildKeyForVault(i, "K"), boost::json::value(i)));
    // Started after vault 2's key was set, so it must find and remove that key. VAULT_20_K must
    // stay, as it does not begin with VAULT_2_.
    pending.push_back(storage->deleteAllSettingsAssociatedWithVault(2));
    for (auto& task : pending) runChecked(std::move(task));
    const auto map = json::asObject(json::parse(settingsFile().toStdString()));
    EXPECT_EQ(map.size(), 20u);  // "A", and vaults 1 and 3 to 20
    EXPECT_FALSE(map.contains("VAULT_2_K"));
    EXPECT_EQ(map.at("VAULT_20_K").as_int64(), 20);
}

// The store rewrites the whole file on every change: a number beyond the integer range, or
// with more digits than a double holds, must read as the correctly rounded value and keep it
// through any number of rewrites.
TEST(SimpleStorageNumbersTest, NumbersBeyondTheIntegerRangeSurviveRewrites) {
    // 18446744073709551616 is 2^64, one more than the largest unsigned 64-bit integer, so it can
    // only be held as a double. The last text has far more digits than the 17 that identify a
    // double, and rounds to the same double as 0.1.
    for (const std::string text : {"399991099990999999999999109999909999999910999900615433899",
                                   "1.7161392603081718e+277", "-2.8478306357424748e+181", "1.8088101387491814e-140",
                                   "18446744073709551616", "0.1000000000000000055511151231257827"}) {
        SCOPED_TRACE(text);
        double expected = 0;
        // from_chars gives the double nearest to the text, which makes it an independent measure
        // for the store's own parsing.
        ASSERT_EQ(std::from_chars(text.data(), text.data() + text.size(), expected).ec, std::errc());
        TempDir dir;
        auto files = KelvaroFiles::inDirectory(dir.path());
        const auto placeText = [&](const QByteArray& bytes) {
            QFile file(dir.file("v6-settings.json"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        const auto fileText = [&] {
            QFile file(dir.file("v6-settings.json"));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        placeText(QByteArray::fromStdString(R"({"N":)" + text + "}"));
        // Each reading uses a new store, so the number comes from the file and not from another
        // store's memory. A missing value or one parsed as an integer becomes 0.0, which matches
        // none of the texts.
        const auto readNumber = [&] {
            auto store = std::make_shared<SimpleStorage>(files, nullptr);
            const auto value = runChecked(store->get("N"));
            return value && value->is_double() ? value->get_double() : 0.0;
        };
        // Compares the bits, because EXPECT_DOUBLE_EQ would accept a neighbouring double, and such
        // small errors could add up over many rewrites.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(readNumber()), std::bit_cast<std::uint64_t>(expected));

        auto store = std::make_shared<SimpleStorage>(files, nullptr);
        // Setting an unrelated key forces the file to be rewritten, and the number N with it.
        runChecked(store->set("A", boost::json::value(1)));
        const QByteArray once = fileText();
        EXPECT_EQ(std::bit_cast<std::uint64_t>(readNumber()), std::bit_cast<std::uint64_t>(expected));
        runChecked(std::make_shared<SimpleStorage>(files, nullptr)->set("A", boost::json::value(2)));
        // The first rewrite may spell the number differently from the placed text. From then on
        // the spelling must stay the same, so the second rewrite may differ only in the value of
        // A.
        EXPECT_EQ(fileText(), QByteArray(once).replace(R"("A":1)", R"("A":2)"));
    }
}

}  // namespace
}  // namespace kelvaro::testing
