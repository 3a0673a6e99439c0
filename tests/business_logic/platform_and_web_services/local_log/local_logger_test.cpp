#include "business_logic/platform_and_web_services/local_log/local_logger.h"

#include "business_logic/platform_and_web_services/files/file_io.h"
#include "business_logic/platform_and_web_services/files/files_fixture.h"
#include "support/run_task.h"

#include <sys/stat.h>

#include <functional>

namespace kelvaro::testing {
namespace {

class LocalLoggerTest : public FilesFixture {
protected:
    void SetUp() override { clock->set(DateTime::local(2026, 3, 10, 9, 5, 3, 7)); }
    LocalLogger logger{files, clock};
};

TEST_F(LocalLoggerTest, LineCarriesVersionAndZeroFilledTime) {
    logger.write("first");
    logger.setAppVersion(QStringLiteral("6.2.1"));
    clock->set(DateTime::local(2026, 3, 10, 23, 59, 59, 999));
    logger.write("Log: story\nstack line 1\nstack line 2");
    EXPECT_EQ(content("v6-local-2026-03-10.log"),
              QByteArray("null - 09:05:03.007 - first\n"
                         "6.2.1 - 23:59:59.999 - Log: story\nstack line 1\nstack line 2\n"));
    EXPECT_EQ(permissions("v6-local-2026-03-10.log"), kOwnerOnly);
    EXPECT_EQ(toFixedLengthString(7, 3), "007");
    EXPECT_EQ(toFixedLengthString(1234, 2), "1234");
}

TEST_F(LocalLoggerTest, FirstLineOfADayPrunesByCalendarDay) {
    const char* const files[] = {
        "v6-local-2026-03-10.log",                   // today
        "v6-local-2026-03-04.log",                   // six days ago: kept
        "v6-local-android-autofill-2026-03-05.log",  // kept day with the autofill mark
        "v6-local-2026-03-03.log",                   // seven days ago: deleted
        "v6-local-android-autofill-2026-02-01.log",  // deleted
        "v6-local-notes.log",                        // no day: deleted
        "v6-local.log",                              // the old single file: deleted
        "other.log",                                 // not the log's: kept
        "v6-vaults.json",
    };
    for (const char* name : files) place(name, "x");
    logger.write("line");
    EXPECT_EQ(names(), QStringList({"other.log", "v6-local-2026-03-04.log", "v6-local-2026-03-10.log",
                                    "v6-local-android-autofill-2026-03-05.log", "v6-vaults.json"}));
}

TEST_F(LocalLoggerTest, MidnightMovesToANewFileAndPrunesAgain) {
    logger.write("before midnight");
    place("v6-local-2026-03-04.log", "old");
    clock->set(DateTime::local(2026, 3, 11, 0, 0, 0, 1));
    logger.write("after midnight");
    EXPECT_EQ(content("v6-local-2026-03-10.log"), QByteArray("null - 09:05:03.007 - before midnight\n"));
    EXPECT_EQ(content("v6-local-2026-03-11.log"), QByteArray("null - 00:00:00.001 - after midnight\n"));
    EXPECT_FALSE(exists("v6-local-2026-03-04.log"));

    // A clock set back appends to the earlier day's file again.
    clock->set(DateTime::local(2026, 3, 10, 22, 0, 0));
    logger.write("back");
    EXPECT_EQ(content("v6-local-2026-03-10.log"),
              QByteArray("null - 09:05:03.007 - before midnight\nnull - 22:00:00.000 - back\n"));
}

TEST_F(LocalLoggerTest, GetLogsShowsNewestFirstWithHeaders) {
    EXPECT_EQ(runTask(logger.getLogs()), "");
    place("v6-local-2026-03-01.log", "one");
    place("v6-local-2026-03-03.log", "three");
    place("v6-local-2026-03-02.log", "two");
    place("other.log", "other");
    place("v6-vaults.json", "not a log");
    EXPECT_EQ(runTask(logger.getLogs()),
              "==========\nv6-local-2026-03-03.log\n----------\nthree\n\n\n\n"
              "==========\nv6-local-2026-03-02.log\n----------\ntwo\n\n\n\n"
              "==========\nv6-local-2026-03-01.log\n----------\none\n\n\n\n"
              "==========\nother.log\n----------\nother\n\n\n\n");

    // The files are read on a worker; a directory that cannot be listed still fails the caller
    // with its own type.
    ASSERT_TRUE(QDir(temp.path()).removeRecursively());
    EXPECT_THROW(runTask(logger.getLogs()), FileAccessError);
}

// The day's file is appended to only when it is a regular file: never through a link to another
// file, never into a FIFO (which would also block) or anything else put in its place.
TEST_F(LocalLoggerTest, WritesOnlyIntoARegularFileOfItsOwn) {
    place("elsewhere", "untouched");
    const QString dayFile = path("v6-local-2026-03-10.log");
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"link to another file", [&] { QFile::link(path("elsewhere"), dayFile); }},
        {"dangling link", [&] { QFile::link(path("nowhere"), dayFile); }},
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(dayFile).constData(), 0600), 0); }},
        {"directory", [&] { QDir().mkdir(dayFile); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(dayFile);
        QDir().rmdir(dayFile);
        c.make();
        LocalLogger fresh(files, clock);
        EXPECT_NO_THROW(fresh.write("line"));
        EXPECT_EQ(content("elsewhere"), QByteArray("untouched"));
        EXPECT_FALSE(exists("nowhere"));
    }
    // Once the way is clear, the day's file is the program's own again.
    QDir().rmdir(dayFile);
    LocalLogger fresh(files, clock);
    fresh.write("line");
    EXPECT_EQ(content("v6-local-2026-03-10.log"), QByteArray("null - 09:05:03.007 - line\n"));
    EXPECT_EQ(permissions("v6-local-2026-03-10.log"), kOwnerOnly);
}

// A local client refused thousands of times a second: its line is written a few times a
// minute, then a line tells how many were left out; other lines are not held back by it.
TEST_F(LocalLoggerTest, ALineRepeatedByTheThousandIsWrittenAFewTimesAMinuteAndCounted) {
    const QString refused = QStringLiteral("Log: Browser connection refused: too many connections");
    LocalLogger logger(files, clock, {.sameLinesPerMinute = 3, .maxDayFileBytes = 1 << 20});
    for (int i = 0; i < 27842; ++i) {
        logger.write(refused);
        if (i == 1000) logger.write(QStringLiteral("Log: Navigation push VaultScreen (from VaultListScreen)"));
    }
    // A report's stack trace differs from one report to the next; its first line makes it one kind.
    for (int i = 0; i < 5; ++i)
        logger.write(QStringLiteral("FRAMEWORK ERROR: refused frame\n#%1 frame of the stack").arg(i));
    clock->set(DateTime::local(2026, 3, 10, 9, 6, 3, 7));
    logger.write(QStringLiteral("Log: a minute later"));
    logger.write(refused);

    const QStringList lines = QString::fromUtf8(*content("v6-local-2026-03-10.log")).split(QLatin1Char('\n'));
    const auto count = [&](const QString& text) {
        return std::count_if(lines.begin(), lines.end(), [&](const QString& line) { return line.endsWith(text); });
    };
    EXPECT_EQ(count(QStringLiteral(" - ") + refused), 4);
    EXPECT_EQ(count(QStringLiteral("Navigation push VaultScreen (from VaultListScreen)")), 1);
    EXPECT_EQ(count(QStringLiteral(" - FRAMEWORK ERROR: refused frame")), 3);
    EXPECT_EQ(count(QStringLiteral("27839 more lines like this one were not written within a minute: ") + refused), 1);
    EXPECT_EQ(count(QStringLiteral("2 more lines like this one were not written within a minute: FRAMEWORK ERROR: "
                                   "refused frame")),
              1);
    EXPECT_LT(lines.size(), 20);
}

TEST_F(LocalLoggerTest, ADaysFileStopsAtItsSizeCapAndTheNextDayWritesAgain) {
    place("v6-local-2026-03-10.log", QByteArray(900, 'x') + '\n');
    LocalLogger logger(files, clock, {.sameLinesPerMinute = 30, .maxDayFileBytes = 4096});
    for (int i = 0; i < 1000; ++i) logger.write(QStringLiteral("Log: line %1").arg(i));
    const QByteArray day = *content("v6-local-2026-03-10.log");
    EXPECT_LE(day.size(), 4096 + 100);
    EXPECT_TRUE(day.endsWith(" - This day's log reached its size limit: later lines are not written\n"));
    EXPECT_TRUE(day.startsWith(QByteArray(900, 'x')));

    clock->set(DateTime::local(2026, 3, 11, 0, 0, 1));
    logger.write(QStringLiteral("Log: a new day"));
    EXPECT_EQ(content("v6-local-2026-03-11.log"), QByteArray("null - 00:00:01.000 - Log: a new day\n"));
    EXPECT_EQ(content("v6-local-2026-03-10.log"), day);
}

TEST(LocalLoggerFailure, NeverFailsItsCaller) {
    auto clock = std::make_shared<FakeClock>();
    LocalLogger nowhere(std::make_shared<KelvaroFiles>([] { return std::optional<QString>(); }), clock);
    EXPECT_NO_THROW(nowhere.write("lost"));

    LocalLogger unwritable(KelvaroFiles::inDirectory("/proc/kelvaro-no-such-dir"), clock);
    EXPECT_NO_THROW(unwritable.write("lost"));
}

}  // namespace
}  // namespace kelvaro::testing
