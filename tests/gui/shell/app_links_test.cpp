/*
 * Checks how links from outside reach the program: which kind a link is, what may be logged of it,
 * how it is found among command-line arguments, and how it is dispatched to a handler. The first
 * tests call plain functions with tables of cases. The fixture then joins a link service, a window
 * that counts its calls and handlers that record what they get, so a link given to the service can
 * be followed to its handler, the log and the error reports. The last test sends links through a
 * local socket, as a second start of the program does. Dispatch begins only once
 * storyReadInitialAppLinkAndListen has run.
 */
#include "gui/shell/app_links.h"

#include "gui/shell/single_instance.h"
#include "support/recording_error_reporter.h"
#include "support/run_task.h"
#include "support/temp_dir.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

namespace kelvaro {
namespace {
namespace app_links_test {

using testing::ScopedRecordingReporter;

const QString kWebAppHost = QStringLiteral("app.kelvaro.com");

// An expected kind of nullopt means that the link must be ignored.
struct KindCase {
    const char* link;
    std::optional<AppLinkKind> kind;
};

using K = AppLinkKind;
TEST(AppLinkKind, RecognisesTheKindInOrder) {
    const KindCase cases[] = {
        // Contact invitations: the program's scheme, or exactly one page of the web application.
        KindCase{"kelvaro://contact-protocol?code=abcdefgh-abcdefgh-abcdefgh", K::contactProtocol},
        KindCase{"https://app.kelvaro.com/contact-protocol?code=x", K::contactProtocol},
        KindCase{"https://APP.kelvaro.com/contact-protocol?code=", K::contactProtocol},
        KindCase{"kelvaro://contact-protocol?kode=x", std::nullopt},
        KindCase{"https://app.kelvaro.com/contact-protocol/more?code=x", std::nullopt},
        KindCase{"https://app.kelvaro.com/contact-protocol/?code=x", std::nullopt},
        KindCase{"https://evil.example/contact-protocol?code=x", std::nullopt},
        KindCase{"http://app.kelvaro.com/contact-protocol?code=x", std::nullopt},
        KindCase{"other://contact-protocol?code=x", std::nullopt},
        // Connector, browser set-up and pairing test the host only.
        KindCase{"kelvaro://protocol?url=https%3A%2F%2Fp.example&buttonId=7", K::connector},
        KindCase{"https://protocol?url=u&buttonId=7&connectionToken=t", K::connector},
        KindCase{"kelvaro://protocol?url=u", std::nullopt},
        KindCase{"kelvaro://browser-setup", K::browserSetup},
        KindCase{"anything://browser-setup?x=1", K::browserSetup},
        KindCase{"kelvaro://device-protocol?code=123", K::devicePairing},
        KindCase{"https://device-protocol?code=123", K::devicePairing},
        KindCase{"kelvaro://device-protocol", std::nullopt},
        // Pro set-up.
        KindCase{"kelvaro://pro-setup?url=https%3A%2F%2Fpro.example", K::proSetup},
        KindCase{"https://app.kelvaro.com/pro-setup?url=x", K::proSetup},
        KindCase{"kelvaro://pro-setup", std::nullopt},
        KindCase{"https://www.kelvaro.com/pro-setup?url=x", std::nullopt},
        // One-time passwords: time-based only.
        KindCase{"otpauth://totp/Issuer:me@example.com?secret=JBFHX9CSUMMI2IFV&issuer=Issuer", K::totp},
        KindCase{"otpauth://hotp/Issuer:me?secret=JBFHX9CSUMMI2IFV&counter=1", std::nullopt},
        KindCase{"otpauth://totp/x?issuer=y", std::nullopt},
        KindCase{"kelvaro://totp?secret=x", std::nullopt},
        // A link that would match two kinds takes the first.
        KindCase{"kelvaro://contact-protocol?code=c&url=u&buttonId=b", K::contactProtocol},
        // Not links at all.
        KindCase{"", std::nullopt}, KindCase{"kelvaro://", std::nullopt},
        KindCase{"kelvaro://unknown-host?code=x", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(appLinkKindOf(QUrl(QString::fromUtf8(c.link)), kWebAppHost), c.kind) << c.link;
}

// The expected text is the origin, a slash and the path. A web path brings its own slash, hence
// the two before pro-setup, while a link without a path ends in one. The port stays; user name,
// password, query and fragment go. For otpauth the path goes too, because it holds the account
// label.
TEST(AppLinkLogText, ShowsOriginAndPathButNeverTheQueryOrTheAccountLabel) {
    struct Case {
        const char* link;
        const char* logged;
    };
    const Case cases[] = {
        {"kelvaro://contact-protocol?code=SECRET", "kelvaro://contact-protocol/"},
        {"https://user:pw@app.kelvaro.com:8443/pro-setup?url=SECRET#frag", "https://app.kelvaro.com:8443//pro-setup"},
        {"otpauth://totp/Issuer:me@example.com?secret=SECRET", "otpauth://totp/"},
    };
    for (const auto& c : cases) EXPECT_EQ(appLinkLogText(QUrl(QString::fromUtf8(c.link))), QString::fromUtf8(c.logged));
}

// "--verbose", "relative/path" and "/tmp/file" have no scheme and are passed over, as is the
// program's own name.
TEST(AppLinkArguments, TakesTheFirstAbsoluteLinkAmongTheArguments) {
    EXPECT_EQ(appLinkFromArguments({"kelvaro", "--verbose", "kelvaro://browser-setup"}),
              QUrl("kelvaro://browser-setup"));
    EXPECT_EQ(appLinkFromArguments({"kelvaro"}), std::nullopt);
    EXPECT_EQ(appLinkFromArguments({"kelvaro", "relative/path", "/tmp/file"}), std::nullopt);

    // Links come from other programs as they stand: raw spaces in a path are read, a bad host or
    // port is no link, and a drive letter is a path.
    const struct {
        QStringList arguments;
        // In the rows without a link, a space makes the host invalid, and 99999 is above the
        // highest port, 65535. The drive-letter row shows that the search goes on to the next
        // argument, though "C:" could be read as a scheme.
        const char* scheme;  // none: no link
        const char* host;
    } cases[] = {
        {{"kelvaro", "otpauth://totp/ACME Co:me?secret=JBFHX9CSUMMI2IFV"}, "otpauth", "totp"},
        {{"kelvaro", "kelvaro://device protocol?code=1"}, nullptr, nullptr},
        {{"kelvaro", "kelvaro://browser-setup:99999"}, nullptr, nullptr},
        {{"kelvaro", "C:\\Users\\me\\x.txt", "kelvaro://browser-setup"}, "kelvaro", "browser-setup"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const auto link = appLinkFromArguments(c.arguments);
        if (!c.scheme) {
            EXPECT_EQ(link, std::nullopt);
            continue;
        }
        // Stops the test before an empty optional is dereferenced below.
        ASSERT_TRUE(link);
        EXPECT_EQ(link->scheme(), c.scheme);
        EXPECT_EQ(link->host(), c.host);
    }
}

// A window that counts how often it was brought forward.
class CountingWindow final : public WindowControl {
public:
    QCoro::Task<void> show() override {
        ++shown;
        co_return;
    }
    QCoro::Task<void> focus() override {
        ++focused;
        co_return;
    }
    // Counted apart, so that a test can tell a window that was shown from one that was also given
    // the focus.
    int shown = 0;
    int focused = 0;
};

// Notes which handler slot was called and with what link, in order of arrival. The handlers keep a
// pointer to this object, so it must outlive them and stay where it is.
struct Dispatch {
    std::vector<std::pair<AppLinkKind, QUrl>> handled;

    AppLinkHandlers::Handler recorder(AppLinkKind kind) {
        // The lambda is no coroutine itself: it passes its captures to a static one, whose
        // parameters are copied into the coroutine's frame. A coroutine lambda would read them
        // from the closure, which may be gone when it resumes.
        return [this, kind](QUrl link) -> QCoro::Task<void> { return record(this, kind, std::move(link)); };
    }
    static QCoro::Task<void> record(Dispatch* self, AppLinkKind kind, QUrl link) {
        self->handled.emplace_back(kind, std::move(link));
        co_return;
    }
};

// The co_return is never reached, but it makes this a coroutine, so the exception is kept in the
// task and comes out when that is awaited, not at the call.
QCoro::Task<void> failing() {
    throw std::runtime_error("handler failed");
    co_return;
}

class KelvaroAppLinksTest : public ::testing::Test {
protected:
    KelvaroAppLinksTest() {
        // Each slot records its own kind, so the recorded kind shows which slot was chosen.
        for (auto kind : {K::contactProtocol, K::connector, K::browserSetup, K::proSetup, K::devicePairing, K::totp})
            links.handlers.of(kind) = dispatch.recorder(kind);
    }

    ScopedRecordingReporter reporter;
    // The word INITIAL stands where a secret code would, and the log checks look for it.
    std::shared_ptr<DesktopAppLinksService> service =
        std::make_shared<DesktopAppLinksService>(QUrl("kelvaro://device-protocol?code=INITIAL"));
    std::shared_ptr<CountingWindow> window = std::make_shared<CountingWindow>();
    Dispatch dispatch;
    // Declared last because it is built from the service and the window, and so that it is
    // destroyed before the dispatch record its handlers point to.
    KelvaroAppLinks links{{service, kWebAppHost, [w = window] { return std::shared_ptr<WindowControl>(w); }}};
};

// The initial link is handled without touching the window. The two later ones each show and focus
// it, though the hotp link has no kind and reaches no handler: three links, two dispatched, two
// window calls.
TEST_F(KelvaroAppLinksTest, DispatchesTheInitialLinkThenLaterOnesAndBringsTheWindowForLaterOnes) {
    testing::runTask(links.storyReadInitialAppLinkAndListen());
    ASSERT_EQ(dispatch.handled.size(), 1u);
    EXPECT_EQ(dispatch.handled[0].first, K::devicePairing);
    EXPECT_EQ(window->shown, 0);  // the program has just been started by it

    service->receive(QUrl("otpauth://totp/Bank:me@example.com?secret=JBSWY3DP"));
    service->receive(QUrl("otpauth://hotp/x?secret=y"));  // ignored, yet brings the window
    ASSERT_EQ(dispatch.handled.size(), 2u);
    EXPECT_EQ(dispatch.handled[1].first, K::totp);
    EXPECT_EQ(window->shown, 2);
    EXPECT_EQ(window->focused, 2);

    // Compares the whole log in order, so an added or missing line fails as well. The ignored link
    // is logged too, again without its label or query.
    EXPECT_EQ(reporter->logs,
              QStringList({"storyReadInitialAppLinkAndListen", "initial AppLink = kelvaro://device-protocol/",
                           "AppLink = otpauth://totp/", "AppLink = otpauth://hotp/"}));
    for (const auto& line : reporter->logs) {
        EXPECT_FALSE(line.contains("INITIAL") || line.contains("secret") || line.contains("example.com")) << line.toStdString();
    }
    EXPECT_TRUE(reporter->reports.empty());
}

// The service holds a link received before anyone listens. It is dispatched ahead of the initial
// link, although that one was given at construction.
TEST_F(KelvaroAppLinksTest, LinksThatArriveBeforeTheReadingAreNotLost) {
    service->receive(QUrl("kelvaro://browser-setup"));
    testing::runTask(links.storyReadInitialAppLinkAndListen());
    ASSERT_EQ(dispatch.handled.size(), 2u);
    EXPECT_EQ(dispatch.handled[0].first, K::browserSetup);
    EXPECT_EQ(dispatch.handled[1].first, K::devicePairing);
}

// The initial link is handled first, the browser set-up link finds no handler and gives one
// report, and the connector link after it still arrives as the second record.
TEST_F(KelvaroAppLinksTest, AnEmptyHandlerSlotIsReportedAndLaterLinksStillWork) {
    links.handlers.browserSetup = nullptr;
    testing::runTask(links.storyReadInitialAppLinkAndListen());
    service->receive(QUrl("kelvaro://browser-setup"));
    service->receive(QUrl("kelvaro://protocol?url=u&buttonId=1"));
    ASSERT_EQ(reporter->reports.size(), 1u);
    EXPECT_EQ(reporter->reports[0].storyName, "_handleAppLink");
    ASSERT_EQ(dispatch.handled.size(), 2u);
    EXPECT_EQ(dispatch.handled[1].first, K::connector);
}

TEST_F(KelvaroAppLinksTest, AFailingHandlerIsReportedAsTheDispatch) {
    links.handlers.devicePairing = [](QUrl) -> QCoro::Task<void> { return failing(); };
    testing::runTask(links.storyReadInitialAppLinkAndListen());
    // Lets queued work run before the reports are read. The failure must end as one report under
    // the dispatch's name and must not escape from runTask.
    QCoreApplication::processEvents();
    ASSERT_EQ(reporter->reports.size(), 1u);
    EXPECT_EQ(reporter->reports[0].storyName, "_handleAppLink");
}

// A later start hands its command line's link over the socket; one without a link brings the
// window back instead.
TEST_F(KelvaroAppLinksTest, LaterStartsHandTheirLinkOverOrBringTheWindowBack) {
    testing::TempDir dir;
    const QString socket = dir.file(QStringLiteral("instance"));
    // The server is given the same service as `links`, so a link that comes over the socket takes
    // the same way as one received directly. It listens for as long as `server` is held.
    const auto server =
        listenForLaterStarts(socket, service, [w = window] { return std::shared_ptr<WindowControl>(w); });
    ASSERT_NE(server, nullptr);
    testing::runTask(links.storyReadInitialAppLinkAndListen());
    ASSERT_EQ(dispatch.handled.size(), 1u);

    const QString link = QStringLiteral("otpauth://totp/Bank:me@example.com?secret=JBSWY3DP");
    ASSERT_EQ(testing::runTask(forwardToRunningInstance(socket, link)), ForwardResult::forwarded);
    ASSERT_EQ(dispatch.handled.size(), 2u);
    // Compares the whole URL: the query, which the log leaves out, must reach the handler
    // unchanged.
    EXPECT_EQ(dispatch.handled[1], std::make_pair(K::totp, QUrl(link)));
    EXPECT_EQ(window->focused, 1);

    // An empty link still counts as forwarded, but nothing more is dispatched; the window is shown
    // and focused once more, which takes both counts from 1 to 2.
    ASSERT_EQ(testing::runTask(forwardToRunningInstance(socket, QString())), ForwardResult::forwarded);
    QCoreApplication::processEvents();
    EXPECT_EQ(dispatch.handled.size(), 2u);
    EXPECT_EQ(window->shown, 2);
    EXPECT_EQ(window->focused, 2);
}

}  // namespace app_links_test
}  // namespace
}  // namespace kelvaro
