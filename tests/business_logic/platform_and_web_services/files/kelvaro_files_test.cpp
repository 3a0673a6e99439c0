#include "business_logic/platform_and_web_services/files/files_fixture.h"
#include "foundation/exceptions/files_exceptions.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <optional>

#include <stdexcept>

namespace kelvaro::testing {
namespace {

const char* const kCreateAsOtherUserVariable = "KELVARO_TEST_CREATE_DATA_FOLDER_AS_OTHER_USER";

// When this executable is started as the child of the test below, it tries to create the data
// folder named by the variable as another user than the folder's parent's owner, before main()
// runs, and exits with what it met: 10 × the problem, plus 1 when the reason is the system's
// refusal.
const bool kCreateChildRan = [] {
    const QByteArray target = qgetenv(kCreateAsOtherUserVariable);
    if (target.isEmpty()) return false;
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(2);
    try {
        requireOwnDataDirectory(QString::fromUtf8(target));
    } catch (const ReadFilesDirectoryException& e) {
        const bool refused = e.message().value_or(QString()).contains(QString::fromLocal8Bit(std::strerror(EACCES)));
        std::_Exit(10 * int(e.problem) + (refused ? 1 : 0));
    }
    std::_Exit(3);
}();

// A parent folder that exists but cannot be written: the reason told is that one, not that
// something is missing.
TEST(KelvaroFilesLookup, AParentFolderClosedToWritingSaysSo) {
    ASSERT_FALSE(kCreateChildRan);
    QTemporaryDir parent;
    // Root's child runs as nobody; anyone else's finds the folder closed to its owner.
    ASSERT_EQ(::chmod(QFile::encodeName(parent.path()).constData(), ::geteuid() == 0 ? 0755 : 0555), 0);
    QProcess child;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(kCreateAsOtherUserVariable, parent.filePath("data"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_list_tests"});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 10 * int(DataFolderProblem::parentNotWritable) + 1);
    EXPECT_FALSE(QFileInfo::exists(parent.filePath("data")));
}

using KelvaroFilesTest = FilesFixture;

TEST_F(KelvaroFilesTest, NamesEveryFileWithThePrefixInTheDirectory) {
    EXPECT_EQ(files->getFile("vault3.DATA.txt"), QDir(temp.path()).filePath("v6-vault3.DATA.txt"));
    EXPECT_FALSE(exists("v6-vault3.DATA.txt"));  // neither created nor opened
    EXPECT_THROW(files->getFile("../elsewhere"), std::invalid_argument);
    EXPECT_THROW(files->getFile("a\\b"), std::invalid_argument);
    EXPECT_EQ(vaultFileStem(12), "vault12");
    EXPECT_THROW(vaultFileStem(-1), std::invalid_argument);
}

TEST_F(KelvaroFilesTest, VaultPrefixWithDotSelectsOneVaultOnly) {
    place("v6-vault12.DATA.txt", "12");
    place("v6-vault12.OFFLINE_CACHE.json", "12");
    EXPECT_TRUE(files->hasFileStartingWith("vault1"));  // vault 12's files match "vault1"
    EXPECT_FALSE(files->hasFileStartingWith("vault1."));

    place("v6-vault1.DATA.txt", "1");
    place("v6-vault1.sharedVault3_4.txt", "1");
    place("v6-vault10.DATA.txt", "10");
    place("v6-vault100.DATA.txt", "100");
    files->deleteAllFilesStartingWith("vault1.");
    EXPECT_EQ(names(), QStringList({"v6-vault10.DATA.txt", "v6-vault100.DATA.txt", "v6-vault12.DATA.txt",
                                    "v6-vault12.OFFLINE_CACHE.json"}));
}

TEST_F(KelvaroFilesTest, OnlyRegularFilesCountAndGetDeleted) {
    ASSERT_TRUE(QDir(temp.path()).mkdir("v6-directory"));
    place("other.txt", "x");
    EXPECT_FALSE(files->hasFileStartingWith(""));  // a directory never counts
    ASSERT_TRUE(QFile::link(path("other.txt"), path("v6-link")));
    EXPECT_FALSE(files->hasFileStartingWith(""));  // nor does a link
    files->deleteAllFilesStartingWith("");
    EXPECT_TRUE(exists("v6-directory"));
    EXPECT_TRUE(exists("other.txt"));
    EXPECT_TRUE(QFileInfo(path("v6-link")).isSymLink());

    place("v6-uuid", "u");
    EXPECT_TRUE(files->hasFileStartingWith(""));
    EXPECT_EQ(files->listDirectoryContent().size(), 4);
}

TEST(KelvaroFilesLookup, MissingDirectoryFailsUntilTheLookupAnswers) {
    std::optional<QString> answer;
    int asked = 0;
    KelvaroFiles files([&] {
        ++asked;
        return answer;
    });
    EXPECT_THROW(files.getFile("uuid"), ReadFilesDirectoryException);
    EXPECT_THROW(files.hasFileStartingWith("vault"), ReadFilesDirectoryException);
    answer = QStringLiteral("/somewhere");
    EXPECT_EQ(files.filesDir(), "/somewhere");
    answer = QStringLiteral("/elsewhere");
    EXPECT_EQ(files.getFile("uuid"), "/somewhere/v6-uuid");  // kept once found
    EXPECT_EQ(asked, 3);
}

TEST(KelvaroFilesLookup, DataDirectoryVariableOverridesTheDefault) {
    QTemporaryDir parent;
    const QString wanted = parent.filePath("device-a/files");
    const QByteArray previous = qgetenv("KELVARO_DATA_DIR");
    qputenv("KELVARO_DATA_DIR", wanted.toUtf8());
    const auto found = defaultFilesDirectory();
    if (previous.isEmpty())
        qunsetenv("KELVARO_DATA_DIR");
    else
        qputenv("KELVARO_DATA_DIR", previous);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, wanted);
    EXPECT_TRUE(QFileInfo(wanted).isDir());
    EXPECT_EQ(QFileInfo(wanted).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

QStringList gWarnings;

// One rule for the program's data directory: owner-only when the program makes it; a directory
// it finds keeps its mode, with a warning when others can read it.
TEST(KelvaroFilesLookup, OwnDataDirectoryIsOwnerOnlyWhenCreatedAndLeftAloneWhenFound) {
    QTemporaryDir parent;
    // Owner, group and other bits (the "user" bits repeat the owner's).
    const auto modeOf = [](const QString& dir) { return int(QFileInfo(dir).permissions() & 0x7077); };
    const QFileDevice::Permissions open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther;
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    struct Case {
        const char* name;
        std::optional<QFileDevice::Permissions> existing;  // none: missing
        QFileDevice::Permissions after;
        int warnings;
    };
    const Case cases[] = {
        {"missing", std::nullopt, ownerOnly, 0},
        {"found open", open, open, 1},
        {"found owner-only", ownerOnly, ownerOnly, 0},
    };
    gWarnings.clear();
    const auto previousHandler =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
            if (type == QtWarningMsg) gWarnings.append(m);
        });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gWarnings.clear();
        const QString dir = parent.filePath(QString::fromLatin1(c.name) + QStringLiteral("/data"));
        if (c.existing) {
            ASSERT_TRUE(QDir().mkpath(dir));
            ASSERT_TRUE(QFile::setPermissions(dir, *c.existing));
        }
        EXPECT_EQ(ownDataDirectory(dir), dir);
        EXPECT_EQ(modeOf(dir), int(c.after & 0x7077));
        EXPECT_EQ(gWarnings.size(), c.warnings);
        for (const QString& w : gWarnings) EXPECT_FALSE(w.contains(parent.path()));
    }
    qInstallMessageHandler(previousHandler);

    const QString file = parent.filePath("a-file");
    QFile(file).open(QIODevice::WriteOnly);
    EXPECT_EQ(ownDataDirectory(file), std::nullopt);
}

}  // namespace
}  // namespace kelvaro::testing
