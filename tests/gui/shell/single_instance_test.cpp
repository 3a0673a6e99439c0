#include "gui/shell/single_instance.h"

#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QUuid>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace kelvaro {
namespace {

using namespace std::chrono_literals;

QString freshName() {
    return QStringLiteral("kelvaro-test-") + QUuid::createUuid().toString(QUuid::Id128).left(16);
}

// What a crashed program leaves: a socket file nobody listens on.
void leaveStaleSocket(const QString& name) {
    const QByteArray path = QFile::encodeName(QDir::tempPath() + QLatin1Char('/') + name);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(static_cast<std::size_t>(path.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(QString::fromLocal8Bit(path)));
}

TEST(SingleInstance, ASecondStartHandsItsLinkToTheFirst) {
    const QString name = freshName();
    SingleInstanceServer first(name);
    ASSERT_TRUE(first.listen());
    QSignalSpy received(&first, &SingleInstanceServer::messageReceived);

    const QString link = QStringLiteral("kelvaro://contact-protocol?code=abcdefgh-abcdefgh-abcdefgh");
    EXPECT_EQ(testing::runTask(forwardToRunningInstance(name, link)), ForwardResult::forwarded);
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received[0][0].toString(), link);

    // A start without a link is heard too (the window comes forward).
    EXPECT_EQ(testing::runTask(forwardToRunningInstance(name, QString())), ForwardResult::forwarded);
    ASSERT_EQ(received.count(), 2);
    EXPECT_EQ(received[1][0].toString(), QString());
}

TEST(SingleInstance, NothingRunningMeansThisStartRuns) {
    EXPECT_EQ(testing::runTask(forwardToRunningInstance(freshName(), QStringLiteral("kelvaro://browser-setup"))),
              ForwardResult::noInstance);
}

TEST(SingleInstance, AStaleSocketOfACrashedProgramIsRemovedNotObeyed) {
    const QString name = freshName();
    leaveStaleSocket(name);
    EXPECT_EQ(testing::runTask(forwardToRunningInstance(name, QStringLiteral("kelvaro://browser-setup"))),
              ForwardResult::noInstance);
    SingleInstanceServer server(name);
    EXPECT_TRUE(server.listen());
    QSignalSpy received(&server, &SingleInstanceServer::messageReceived);
    EXPECT_EQ(testing::runTask(forwardToRunningInstance(name, QStringLiteral("kelvaro://browser-setup"))),
              ForwardResult::forwarded);
    EXPECT_EQ(received.count(), 1);
}

TEST(SingleInstance, AnOversizedMessageIsRefused) {
    const QString name = freshName();
    SingleInstanceServer server(name);
    ASSERT_TRUE(server.listen());
    QSignalSpy received(&server, &SingleInstanceServer::messageReceived);
    const QString huge(SingleInstanceServer::kMaxMessageBytes + 1, QLatin1Char('a'));
    EXPECT_EQ(testing::runTask(forwardToRunningInstance(name, huge, 2s)), ForwardResult::failed);
    EXPECT_EQ(received.count(), 0);
}

TEST(SingleInstance, TheNameDependsOnTheFilesDirectory) {
    EXPECT_EQ(singleInstanceSocketName("/tmp/a"), singleInstanceSocketName("/tmp/a/"));
    EXPECT_NE(singleInstanceSocketName("/tmp/a"), singleInstanceSocketName("/tmp/b"));
}

}  // namespace
}  // namespace kelvaro
