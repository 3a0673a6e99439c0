#include "gui/shell/single_instance.h"

#include "support/recording_error_reporter.h"
#include "support/run_task.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace kelvaro {
namespace {

using namespace std::chrono_literals;

// A socket path in a fresh directory of this user.
struct SocketPlace {
    testing::TempDir dir;
    QString path = dir.file(QStringLiteral("instance"));
};

int boundSocket(const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, bytes.constData(), std::size_t(bytes.size()));
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) return -1;
    return fd;
}

// What a crashed program leaves: its socket file (owner-only, as the server makes it), and
// nobody listening on it.
void leaveStaleSocket(const QString& path) {
    const int fd = boundSocket(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0700), 0);
}

TEST(SingleInstance, ASecondStartHandsItsLinkToTheFirst) {
    SocketPlace place;
    SingleInstanceServer first(place.path);
    ASSERT_TRUE(first.listen());
    QSignalSpy received(&first, &SingleInstanceServer::messageReceived);

    const QString link = QStringLiteral("kelvaro://contact-protocol?code=abcdefgh-abcdefgh-abcdefgh");
    EXPECT_EQ(testing::runTask(forwardToRunningInstance(place.path, link)), ForwardResult::forwarded);
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received[0][0].toString(), link);

    // A start without a link is heard too (the window comes forward).
    EXPECT_EQ(testing::runTask(forwardToRunningInstance(place.path, QString())), ForwardResult::forwarded);
    ASSERT_EQ(received.count(), 2);
    EXPECT_EQ(received[1][0].toString(), QString());
}

TEST(SingleInstance, NothingRunningMeansThisStartRuns) {
    SocketPlace place;
    EXPECT_EQ(testing::runTask(forwardToRunningInstance(place.path, QStringLiteral("kelvaro://browser-setup"))),
              ForwardResult::noInstance);
}

TEST(SingleInstance, AStaleSocketOfACrashedProgramIsRemovedNotObeyed) {
    SocketPlace place;
    leaveStaleSocket(place.path);
    EXPECT_EQ(testing::runTask(forwardToRunningInstance(place.path, QStringLiteral("kelvaro://browser-setup"))),
              ForwardResult::noInstance);
    SingleInstanceServer server(place.path);
    EXPECT_TRUE(server.listen());
    QSignalSpy received(&server, &SingleInstanceServer::messageReceived);
    EXPECT_EQ(testing::runTask(forwardToRunningInstance(place.path, QStringLiteral("kelvaro://browser-setup"))),
              ForwardResult::forwarded);
    EXPECT_EQ(received.count(), 1);
}

TEST(SingleInstance, AnOversizedMessageIsRefused) {
    SocketPlace place;
    SingleInstanceServer server(place.path);
    ASSERT_TRUE(server.listen());
    QSignalSpy received(&server, &SingleInstanceServer::messageReceived);
    const QString huge(SingleInstanceServer::kMaxMessageBytes + 1, QLatin1Char('a'));
    EXPECT_EQ(testing::runTask(forwardToRunningInstance(place.path, huge, 2s)), ForwardResult::failed);
    EXPECT_EQ(received.count(), 0);
}

// A link may carry a secret (an otpauth key): it goes only through a socket of this user that
// nobody else may use, and a file in the way that is not such a socket is never removed.
TEST(SingleInstance, ASocketFileThatIsNotThisUsersOwnIsNeitherUsedNorRemoved) {
    struct Case {
        const char* name;
        bool liveServer;
        std::function<bool(const QByteArray& path)> spoil;  // false: cannot be done here
    };
    const Case cases[] = {
        {"others may connect", true, [](const QByteArray& p) { return ::chmod(p.constData(), 0777) == 0; }},
        {"another user's", true, [](const QByteArray& p) { return ::lchown(p.constData(), 4242, 4242) == 0; }},
        {"another user's, nobody listening", false,
         [](const QByteArray& p) { return ::lchown(p.constData(), 4242, 4242) == 0; }},
        {"not a socket", false,
         [](const QByteArray& p) {
             QFile file(QFile::decodeName(p));
             return file.open(QIODevice::WriteOnly) && file.write("mine") == 4;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SocketPlace place;
        const QByteArray path = QFile::encodeName(place.path);
        std::unique_ptr<SingleInstanceServer> server;
        if (c.liveServer) {
            server = std::make_unique<SingleInstanceServer>(place.path);
            ASSERT_TRUE(server->listen());
        } else if (std::string_view(c.name) != "not a socket") {
            leaveStaleSocket(place.path);
        }
        if (!c.spoil(path)) {
            std::cout << "skipped (needs root): " << c.name << "\n";
            continue;
        }
        struct stat before {};
        ASSERT_EQ(::lstat(path.constData(), &before), 0);
        int heard = 0;
        if (server)
            QObject::connect(server.get(), &SingleInstanceServer::messageReceived,
                             [&heard](const QString&) { ++heard; });

        EXPECT_EQ(testing::runTask(forwardToRunningInstance(place.path, QStringLiteral("otpauth://totp/a?secret=KEY"))),
                  ForwardResult::refused);
        SingleInstanceServer second(place.path);
        EXPECT_FALSE(second.listen());

        struct stat after {};
        ASSERT_EQ(::lstat(path.constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(heard, 0);
    }
}

TEST(SingleInstance, TheSocketGoesWhereOnlyThisUserCanWrite) {
    testing::TempDir base;
    const auto makeDir = [&](const char* name, mode_t mode) {
        const QString dir = base.file(QString::fromLatin1(name));
        EXPECT_TRUE(QDir().mkdir(dir));
        EXPECT_EQ(::chmod(QFile::encodeName(dir).constData(), mode), 0);
        return dir;
    };
    const QString privateRuntime = makeDir("runtime", 0700);
    const QString sharedRuntime = makeDir("shared-runtime", 01777);
    const QString files = makeDir("files", 0700);
    const QString openFiles = makeDir("open-files", 0777);
    const QString readableFiles = makeDir("readable-files", 0755);
    const QString longFiles = makeDir(QByteArray(100, 'f').constData(), 0700);

    struct Case {
        const char* name;
        QString files;
        QString runtime;
        std::optional<QString> directory;  // where the socket goes, none when nowhere
    };
    const Case cases[] = {
        {"private runtime directory", files, privateRuntime, privateRuntime},
        {"runtime directory others can write to", files, sharedRuntime, files},
        {"no runtime directory", files, QString(), files},
        {"relative runtime directory", files, QStringLiteral("runtime"), files},
        {"files directory readable by others", readableFiles, QString(), readableFiles},
        {"files directory others can write to", openFiles, QString(), std::nullopt},
        {"path too long for a socket", longFiles, QString(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = singleInstanceSocketPath(c.files, c.runtime);
        ASSERT_EQ(path.has_value(), c.directory.has_value());
        if (path) {
            EXPECT_EQ(QFileInfo(*path).absolutePath(), *c.directory);
        }
    }

    // In the runtime directory, one socket per files directory.
    EXPECT_EQ(singleInstanceSocketPath(files, privateRuntime), singleInstanceSocketPath(files + "/", privateRuntime));
    EXPECT_NE(singleInstanceSocketPath(files, privateRuntime), singleInstanceSocketPath(openFiles, privateRuntime));
}

// Runs the event loop until the condition holds or the time is up.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 5s) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition() && elapsed.elapsed() < limit.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

TEST(SingleInstance, AConnectionThatHoldsBackItsMessageIsClosed) {
    SocketPlace place;
    SingleInstanceServer server(place.path, nullptr, 200ms);
    ASSERT_TRUE(server.listen());
    QSignalSpy received(&server, &SingleInstanceServer::messageReceived);
    const QByteArray whole = singleInstanceFrame(QStringLiteral("kelvaro://browser-setup"));
    for (const QByteArray& sent : {QByteArray(), whole.left(2), whole.left(whole.size() - 1)}) {
        SCOPED_TRACE(sent.size());
        QLocalSocket idle;
        idle.connectToServer(place.path);
        ASSERT_TRUE(idle.waitForConnected(2000));
        idle.write(sent);
        idle.flush();
        EXPECT_TRUE(waitFor([&] { return idle.state() == QLocalSocket::UnconnectedState; }));
    }
    EXPECT_EQ(received.count(), 0);
    // The server still hears a start that sends its message.
    EXPECT_EQ(testing::runTask(forwardToRunningInstance(place.path, QString())), ForwardResult::forwarded);
}

// The server checks who connects: a process of another user that reaches the socket (here
// through modes opened on purpose) is dropped without its message being heard.
TEST(SingleInstance, TheServerDropsAPeerOfAnotherUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a process as another user";
    SocketPlace place;
    ASSERT_EQ(::chmod(QFile::encodeName(place.dir.path()).constData(), 0711), 0);
    SingleInstanceServer server(place.path);
    ASSERT_TRUE(server.listen());
    ASSERT_EQ(::chmod(QFile::encodeName(place.path).constData(), 0777), 0);
    QSignalSpy received(&server, &SingleInstanceServer::messageReceived);

    const QByteArray path = QFile::encodeName(place.path);
    const QByteArray frame = singleInstanceFrame(QStringLiteral("kelvaro://browser-setup"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only system calls from here on: exit 0 when refused, 1 when acknowledged, 2 on set-up.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) ::_exit(2);
        // Sent without SIGPIPE: the server may have dropped the connection already.
        [[maybe_unused]] const ssize_t written = ::send(fd, frame.constData(), std::size_t(frame.size()), MSG_NOSIGNAL);
        char answer = 0;
        ::_exit(::read(fd, &answer, 1) == 1 ? 1 : 0);
    }
    int status = -1;
    bool ended = false;
    EXPECT_TRUE(waitFor([&] { return ended || (ended = ::waitpid(child, &status, WNOHANG) == child); }));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(received.count(), 0);
}

// The number of descriptors this process has open.
int openDescriptors() {
    return int(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

// Lowers the process's descriptor limit for the scope.
class DescriptorLimit {
public:
    explicit DescriptorLimit(rlim_t limit) {
        ::getrlimit(RLIMIT_NOFILE, &_previous);
        rlimit lowered = _previous;
        lowered.rlim_cur = limit;
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &_previous); }

private:
    rlimit _previous{};
};

// Another process of the same user opens many connections and sends nothing, until the test
// lets it go: the program runs out of descriptors while accepting them. It pauses, closes what
// waits, says so in the log and accepts again; its socket file stays, and the next start is heard.
TEST(SingleInstance, RunningOutOfDescriptorsPausesTheListenerWithoutLosingIt) {
    testing::ScopedRecordingReporter reporter;
    SocketPlace place;
    SingleInstanceServer server(place.path);
    ASSERT_TRUE(server.listen());
    QSignalSpy received(&server, &SingleInstanceServer::messageReceived);

    int release[2];
    ASSERT_EQ(::pipe(release), 0);
    const QByteArray path = QFile::encodeName(place.path);
    std::optional<DescriptorLimit> limit(std::in_place, rlim_t(openDescriptors() + 8));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only system calls from here on.
        ::close(release[1]);
        rlimit raised{4096, 4096};
        ::setrlimit(RLIMIT_NOFILE, &raised);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        for (int i = 0; i < 300; ++i) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
            if (fd < 0) break;
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) ::close(fd);
        }
        char ignored = 0;
        [[maybe_unused]] const ssize_t ended = ::read(release[0], &ignored, 1);
        ::_exit(0);
    }
    ::close(release[0]);
    EXPECT_TRUE(waitFor([&] { return server.isPaused(); }));
    // It goes on pausing and accepting while the flood lasts.
    EXPECT_TRUE(waitFor([&] { return !server.isPaused(); }));
    limit.reset();
    ::close(release[1]);
    int status = -1;
    bool ended = false;
    EXPECT_TRUE(waitFor([&] { return ended || (ended = ::waitpid(child, &status, WNOHANG) == child); }));

    EXPECT_TRUE(server.isListening());
    struct stat file {};
    EXPECT_EQ(::lstat(path.constData(), &file), 0) << "the socket file is gone";
    EXPECT_EQ(reporter->logs.filter("Single instance: cannot accept a connection").size(), 1);
    EXPECT_EQ(testing::runTask(forwardToRunningInstance(place.path, QStringLiteral("kelvaro://browser-setup"))),
              ForwardResult::forwarded);
    EXPECT_EQ(received.count(), 1);
    EXPECT_LE(server.waitingConnections(), SingleInstanceServer::kMaxWaitingConnections);
}

// Connections that wait without their message cannot pile up: past the cap the oldest goes.
TEST(SingleInstance, WaitingConnectionsAreCapped) {
    SocketPlace place;
    SingleInstanceServer server(place.path);
    ASSERT_TRUE(server.listen());
    const std::size_t opened = SingleInstanceServer::kMaxWaitingConnections + 4;
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (std::size_t i = 0; i < opened; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(place.path);
        ASSERT_TRUE(idle.back()->waitForConnected(2000));
    }
    EXPECT_TRUE(waitFor([&] {
        return idle.front()->state() == QLocalSocket::UnconnectedState &&
               server.waitingConnections() == SingleInstanceServer::kMaxWaitingConnections;
    }));
    EXPECT_EQ(idle.back()->state(), QLocalSocket::ConnectedState);
    EXPECT_EQ(testing::runTask(forwardToRunningInstance(place.path, QString())), ForwardResult::forwarded);
}

}  // namespace
}  // namespace kelvaro
