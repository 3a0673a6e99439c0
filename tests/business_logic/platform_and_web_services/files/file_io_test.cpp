#include "business_logic/platform_and_web_services/files/file_io.h"

#include "business_logic/platform_and_web_services/files/files_fixture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string_view>
#include <variant>

namespace kelvaro::testing {
namespace {

const char* const kChildTargetVariable = "KELVARO_TEST_INTERRUPTED_WRITE_TARGET";

QByteArray bigText(char fill) {
    return QByteArray(3 << 20, fill);
}

// When this executable is started as the child of the test below, it begins an atomic write
// of the target and is killed half-way, before main() runs.
const bool kChildRan = [] {
    const QByteArray target = qgetenv(kChildTargetVariable);
    if (target.isEmpty()) return false;
    const QByteArray bytes = bigText('N');
    writeFileAtomically(QString::fromUtf8(target), bytes, [&](qint64 written) {
        if (written >= bytes.size() / 2) ::raise(SIGKILL);
    });
    std::_Exit(3);  // never reached: the write was to be killed
}();

using FileIoTest = FilesFixture;

TEST_F(FileIoTest, AtomicWriteReplacesContentOwnerOnly) {
    const QString target = path("v6-vaults.json");
    writeTextAtomically(target, QStringLiteral("première"));
    EXPECT_EQ(content("v6-vaults.json"), QByteArray("premi\xc3\xa8re"));
    EXPECT_EQ(permissions("v6-vaults.json"), kOwnerOnly);

    // An existing file readable by others becomes owner-only at its next write.
    QFile::setPermissions(target, kOwnerOnly | QFileDevice::ReadOther | QFileDevice::ReadGroup);
    writeTextAtomically(target, QStringLiteral("second"));
    EXPECT_EQ(content("v6-vaults.json"), QByteArray("second"));
    EXPECT_EQ(permissions("v6-vaults.json"), kOwnerOnly);
    EXPECT_EQ(names(), QStringList({"v6-vaults.json"}));
}

TEST_F(FileIoTest, DeviceFailingHalfWayLeavesThePreviousFile) {
    const QString target = path("v6-vault1.DATA.txt");
    writeFileAtomically(target, "previous vault");
    const QByteArray next = bigText('x');
    EXPECT_THROW(writeFileAtomically(target, next,
                                     [&](qint64 written) {
                                         if (written >= next.size() / 2)
                                             throw FileAccessError("write", target, "No space left on device");
                                     }),
                 FileAccessError);
    EXPECT_EQ(content("v6-vault1.DATA.txt"), QByteArray("previous vault"));
    EXPECT_EQ(names(), QStringList({"v6-vault1.DATA.txt"}));  // the temporary file is gone
}

TEST_F(FileIoTest, ProcessKilledHalfWayLeavesThePreviousFile) {
    ASSERT_FALSE(kChildRan);
    const QString target = path("v6-settings.json");
    writeFileAtomically(target, R"({"APP_RATING":{}})");

    QProcess child;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildTargetVariable, target);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_list_tests"});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    EXPECT_EQ(content("v6-settings.json"), QByteArray(R"({"APP_RATING":{}})"));
    // The half-written bytes went to a temporary file that never got a name (or, where the
    // system cannot make one, a named temporary file that nothing reads).
    for (const QString& name : names()) {
        EXPECT_TRUE(name == "v6-settings.json" || name.startsWith("v6-settings.json.")) << name.toStdString();
    }
}

// Lowers the process's file size limit for the scope, so a write fails as on a full disk
// (the system refuses the bytes past the limit).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : _previousHandler(std::signal(SIGXFSZ, SIG_IGN)) {
        ::getrlimit(RLIMIT_FSIZE, &_previous);
        rlimit lowered = _previous;
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &_previous);
        std::signal(SIGXFSZ, _previousHandler);
    }

private:
    rlimit _previous{};
    void (*_previousHandler)(int);
};

// A failure tells the file's name and the system's reason: never "Unknown error", never the
// path (it holds the user's home directory). The previous content stays whole.
TEST_F(FileIoTest, FailuresNameTheFileAndTheSystemsReason) {
    const auto failureOf = [](const std::function<void()>& operation) -> std::string {
        try {
            operation();
        } catch (const FileAccessError& e) {
            return e.what();
        }
        return "no failure";
    };
    const QString vault = path("v6-vault1.DATA.txt");
    writeFileAtomically(vault, "previous vault");
    std::string full;
    {
        FileSizeLimit limit(1000);
        full = failureOf([&] { writeFileAtomically(vault, QByteArray(5000, 'x')); });
    }
    EXPECT_EQ(full, "Cannot write v6-vault1.DATA.txt: " + std::string(std::strerror(EFBIG)));
    EXPECT_EQ(content("v6-vault1.DATA.txt"), QByteArray("previous vault"));
    EXPECT_EQ(names(), QStringList({"v6-vault1.DATA.txt"}));

    // Something in the way of the file itself.
    ASSERT_TRUE(QDir(temp.path()).mkdir("v6-settings.json"));
    const std::string blocked[] = {
        failureOf([&] { writeFileAtomically(path("v6-settings.json"), "{}"); }),
        failureOf([&] { readFileIfExists(path("v6-settings.json")); }),
        failureOf([&] { deleteFileIfExists(path("v6-settings.json")); }),
    };
    for (const auto& text : blocked) {
        EXPECT_THAT(text, ::testing::HasSubstr(" v6-settings.json: ")) << text;
        EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr(temp.path().toStdString()))) << text;
        EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr("Unknown error"))) << text;
    }
}

// What can stand in a file's place: only a regular file is read, and only up to its bound.
// Nothing waits (a FIFO without a writer) and nothing is read without end (a device). A link
// is followed only where the caller allows it (a file the user chose).
TEST_F(FileIoTest, OnlyRegularFilesAreReadAndWithinTheirBound) {
    place("target", "12345678");
    using Outcome = std::variant<QByteArray, FileProblem>;
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        Outcome owned;     // Links::refuse
        Outcome followed;  // Links::follow
    };
    const Case cases[] = {
        {"regular file", [&](const QString& p) { QFile::copy(path("target"), p); }, QByteArray("12345678"),
         QByteArray("12345678")},
        {"link to a regular file", [&](const QString& p) { QFile::link(path("target"), p); }, FileProblem::link,
         QByteArray("12345678")},
        {"over the bound", [&](const QString& p) { writeFileAtomically(p, "123456789"); }, FileProblem::tooLarge,
         FileProblem::tooLarge},
        {"FIFO", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); },
         FileProblem::notARegularFile, FileProblem::notARegularFile},
        {"link to a device", [](const QString& p) { QFile::link("/dev/zero", p); }, FileProblem::link,
         FileProblem::notARegularFile},
        {"directory", [](const QString& p) { QDir().mkdir(p); }, FileProblem::folder, FileProblem::folder},
        {"unreadable", [&](const QString& p) { writeFileAtomically(p, "1"), QFile::setPermissions(p, {}); },
         FileProblem::accessDenied, FileProblem::accessDenied},
    };
    const auto outcomeOf = [](const QString& file, Links links) -> Outcome {
        try {
            return readFileIfExists(file, 8, links).value_or("missing");
        } catch (const FileAccessError& e) {
            return e.problem();
        }
    };
    // The check that reads nothing fails alike, and passes where the read does.
    const auto checkedOutcomeOf = [&outcomeOf](const QString& file, Links links) -> Outcome {
        try {
            return readableFileExists(file, 8, links) ? outcomeOf(file, links) : Outcome(QByteArray("missing"));
        } catch (const FileAccessError& e) {
            return e.problem();
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("v6-%1").arg(c.name).replace(' ', '-'));
        c.make(file);
        // Root reads whatever the modes say.
        if (std::string_view(c.name) == "unreadable" && ::geteuid() == 0) continue;
        EXPECT_EQ(outcomeOf(file, Links::refuse), c.owned);
        EXPECT_EQ(outcomeOf(file, Links::follow), c.followed);
        EXPECT_EQ(checkedOutcomeOf(file, Links::refuse), c.owned);
        EXPECT_EQ(checkedOutcomeOf(file, Links::follow), c.followed);
    }
    EXPECT_EQ(checkedOutcomeOf(path("v6-nothing-there"), Links::refuse), Outcome(QByteArray("missing")));
    EXPECT_EQ(content("target"), QByteArray("12345678"));
}

// A file the program keeps is replaced whole at its path: a link placed there is replaced, its
// target left as it was, and a FIFO is replaced without anything waiting on it. A file the user
// chose is written through its link.
TEST_F(FileIoTest, WritesReplaceWhatStandsAtThePathAndNeverWriteThroughALink) {
    place("elsewhere", "someone else's");
    const QString settings = path("v6-settings.json");
    ASSERT_TRUE(QFile::link(path("elsewhere"), settings));
    writeFileAtomically(settings, "{}");
    EXPECT_EQ(content("elsewhere"), QByteArray("someone else's"));
    EXPECT_FALSE(QFileInfo(settings).isSymLink());
    EXPECT_EQ(content("v6-settings.json"), QByteArray("{}"));
    EXPECT_EQ(permissions("v6-settings.json"), kOwnerOnly);

    const QString vaultList = path("v6-vaults.json");
    ASSERT_EQ(::mkfifo(QFile::encodeName(vaultList).constData(), 0600), 0);
    writeFileAtomically(vaultList, "list");
    EXPECT_EQ(content("v6-vaults.json"), QByteArray("list"));

    ASSERT_TRUE(QDir(temp.path()).mkdir("v6-uuid"));
    try {
        writeFileAtomically(path("v6-uuid"), "id");
        ADD_FAILURE() << "written";
    } catch (const FileAccessError& e) {
        EXPECT_EQ(e.problem(), FileProblem::folder);
    }

    const QString chosen = path("export.csv");
    ASSERT_TRUE(QFile::link(path("elsewhere"), chosen));
    writeFileAtomically(chosen, "a,b", {}, Links::follow);
    EXPECT_EQ(content("elsewhere"), QByteArray("a,b"));
    EXPECT_TRUE(QFileInfo(chosen).isSymLink());
    // No temporary file is left by any of them.
    EXPECT_EQ(names(), QStringList({"elsewhere", "export.csv", "v6-settings.json", "v6-uuid", "v6-vaults.json"}));
}

// Whatever stands at a path is moved aside, unopened, beside what was set aside before.
TEST_F(FileIoTest, SetAsideMovesAnythingToTheFirstFreeName) {
    place("v6-settings.json.unreadable-1", "earlier");
    EXPECT_EQ(setAside(path("v6-settings.json")), std::nullopt);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("v6-settings.json")).constData(), 0600), 0);
    EXPECT_EQ(setAside(path("v6-settings.json")), QString("v6-settings.json.unreadable-2"));
    ASSERT_TRUE(QFile::link("/dev/zero", path("v6-settings.json")));
    EXPECT_EQ(setAside(path("v6-settings.json")), QString("v6-settings.json.unreadable-3"));
    EXPECT_EQ(content("v6-settings.json.unreadable-1"), QByteArray("earlier"));
    EXPECT_TRUE(QFileInfo(path("v6-settings.json.unreadable-3")).isSymLink());
    EXPECT_EQ(names(), QStringList({"v6-settings.json.unreadable-1", "v6-settings.json.unreadable-2",
                                    "v6-settings.json.unreadable-3"}));
}

// Texts are read whole and decoded once: a character split between two reads reads back as
// written, whatever the size.
TEST_F(FileIoTest, TextsReadBackAsWrittenWhateverTheirSize) {
    const qsizetype megabyte = qsizetype(1) << 20;
    struct Case {
        qsizetype bytes;
        qsizetype accentAt;  // where a two-byte character starts; -1 for none
    };
    const Case cases[] = {{0, -1},
                          {5, 2},
                          {65537, 65535},
                          {megabyte - 1, megabyte - 3},
                          {megabyte + 1, megabyte - 1},
                          {3 * megabyte, 2 * megabyte - 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        QByteArray bytes(c.bytes, 'a');
        for (qsizetype i = 0; i < c.bytes; i += 4099) bytes[i] = char('b' + i % 20);
        if (c.accentAt >= 0) bytes.replace(c.accentAt, 2, "\xc3\xa9");
        writeFileAtomically(path("v6-text"), bytes);
        const std::optional<QString> text = readTextIfExists(path("v6-text"), kDataFileMaxBytes);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->toUtf8(), bytes);
        if (c.accentAt >= 0) EXPECT_TRUE(text->contains(QChar(0xe9)));
    }
    // A file that tells no size (the system's own) is read to its end all the same.
    QFile cmdline(QStringLiteral("/proc/self/cmdline"));
    ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly));
    EXPECT_EQ(readTextIfExists(QStringLiteral("/proc/self/cmdline")), QString::fromUtf8(cmdline.readAll()));
}

TEST_F(FileIoTest, ReadsAnswerNoneForMissingFiles) {
    EXPECT_FALSE(readFileIfExists(path("v6-uuid")));
    EXPECT_FALSE(regularFileExists(path("v6-uuid")));
    EXPECT_NO_THROW(deleteFileIfExists(path("v6-uuid")));
    place("v6-uuid", "abc");
    EXPECT_EQ(readTextIfExists(path("v6-uuid")), QString("abc"));
    deleteFileIfExists(path("v6-uuid"));
    EXPECT_FALSE(exists("v6-uuid"));
}

}  // namespace
}  // namespace kelvaro::testing
