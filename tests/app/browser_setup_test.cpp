// The set-up of a browser extension in the running program: the statuses dialog opened from
// the vault list, the strengthened security switched on, the listed browser's set-up page with
// its code, and an extension that completes the safe set-up and is then served; the browser
// set-up link opens the same dialog.
#include "app/running_program.h"

#include "business_logic/platform_and_web_services/socket_server/socket_server.h"
#include "business_logic/services/cryptography/crypto_random.h"
#include "business_logic/stories/browser_extension/browser_extension_config_stories.h"
#include "gui/frame/banner_container.h"
#include "gui/pages/browser_extension/browser_extension_statuses.h"
#include "gui/pages/browser_extension/browser_manual_setup_screen.h"
#include "gui/pages/browser_extension/socket_error_banner.h"
#include "gui/pages/settings/settings_rows.h"
#include "support/extension_safe_setup.h"

#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using namespace testing;

BrowserExtensionStatuses* openStatuses(RunningProgram& p) {
    BrowserExtensionStatuses* statuses = nullptr;
    spinUntil([&] {
        statuses = p.dialogs().count() == 1 ? p.dialogs().top()->findChild<BrowserExtensionStatuses*>() : nullptr;
        return statuses != nullptr;
    });
    return statuses;
}

// The set-up page of an unlisted browser in the strengthened security mode, from the vault list.
BrowserManualSetupScreen* openSafeSetupOfUnlistedBrowser(RunningProgram& p) {
    QTest::mouseClick(p.current<VaultListScreen>()->browserExtensionButton(), Qt::LeftButton);
    BrowserExtensionStatuses* statuses = openStatuses(p);
    if (!statuses) return nullptr;
    QTest::mouseClick(statuses->findChild<SettingsSwitch*>(), Qt::LeftButton);
    if (!spinUntil([&] { return statuses->viewModel().state().safeModeChosen; })) return nullptr;
    statuses->viewModel().connectUnlistedPressed();
    BrowserManualSetupScreen* page = nullptr;
    spinUntil([&] { return (page = p.current<BrowserManualSetupScreen>()) != nullptr; });
    return page;
}

// The program started, and that page once it shows its code and address: the page, the bridge's
// port and the session the address names; a null page when it did not come.
struct PendingSafeSetup {
    BrowserManualSetupScreen* page = nullptr;
    int port = 0;
    QString sessionId;
};
PendingSafeSetup pendingSafeSetupOfUnlistedBrowser(RunningProgram& p) {
    PendingSafeSetup setup;
    if (!p.start() || !spinUntil([&] { return p.program->socketServer()->port().has_value(); })) return setup;
    setup.port = *p.program->socketServer()->port();
    auto* page = openSafeSetupOfUnlistedBrowser(p);
    if (!page || !spinUntil([&] { return page->viewModel().state().code && page->viewModel().state().address; }))
        return setup;
    setup.page = page;
    setup.sessionId = QUrlQuery(QUrl(*page->viewModel().state().address)).queryItemValue(QStringLiteral("sessionId"));
    return setup;
}

TEST(BrowserSetup, TheProgramSetsUpAnExtensionWithTheCodeItShows) {
    ProgramWorld world;
    world.browsers->installed = {BrowserApp::firefox, BrowserApp::vivaldi};
    RunningProgram p(world);
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(spinUntil([&] { return p.program->socketServer()->port().has_value(); }));
    const int port = *p.program->socketServer()->port();

    auto* button = p.current<VaultListScreen>()->browserExtensionButton();
    ASSERT_TRUE(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    BrowserExtensionStatuses* statuses = openStatuses(p);
    ASSERT_NE(statuses, nullptr);
    ASSERT_TRUE(spinUntil([&] { return statuses->viewModel().state().browsers.size() == 2; }));

    // The strengthened security mode: every browser goes through the code.
    auto* safeMode = statuses->findChild<SettingsSwitch*>();
    ASSERT_NE(safeMode, nullptr);
    QTest::mouseClick(safeMode, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return statuses->viewModel().state().safeModeChosen; }));
    statuses->viewModel().browserPressed(BrowserApp::firefox);

    BrowserManualSetupScreen* page = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (page = p.current<BrowserManualSetupScreen>()) != nullptr; }));
    ASSERT_TRUE(spinUntil([&] { return page->viewModel().state().code.has_value(); }));
    const QString code = QString(*page->viewModel().state().code).remove(QLatin1Char(' '));
    QPushButton* activate = nullptr;
    for (auto* candidate : page->findChildren<QPushButton*>())
        if (candidate->isVisible() && candidate->text().startsWith(QStringLiteral("Activate"))) activate = candidate;
    ASSERT_TRUE(activate && activate->isVisible());
    QTest::mouseClick(activate, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return world.browsers->opened.size() == 1; }));
    const auto [browser, address] = world.browsers->opened.front();
    EXPECT_EQ(browser, BrowserApp::firefox);
    EXPECT_TRUE(address.startsWith(QStringLiteral("https://app.kelvaro.test/browser-channel-setup?port=")));
    const QString sessionId = QUrlQuery(QUrl(address)).queryItemValue(QStringLiteral("sessionId"));

    // The extension, with the code the user read on the page.
    ExtensionTestClient client(port, QLatin1Char('/') + sessionId);
    ASSERT_TRUE(client.open());
    const auto session = extensionSafeSetup(client, sessionId, code);
    ASSERT_TRUE(session);
    EXPECT_EQ(client.ask(*session, {{"request", "ping"}}), (boost::json::object{{"pong", true}}));
    ASSERT_TRUE(spinUntil([&] { return p.current<VaultListScreen>() != nullptr; }));
    EXPECT_TRUE(
        spinUntil([&] { return p.toastShown(QStringLiteral("Communication established with Mozilla Firefox")); }));

    const auto& sessions = p.program->browserExtensionSetups()->browserChannelSessionsNotifier.value();
    EXPECT_EQ(sessions, (BrowserChannelSessions{{BrowserApp::firefox, sessionId}}));

    // The link of the web application opens the dialog.
    p.links->receive(QUrl(QStringLiteral("kelvaro://browser-setup")));
    BrowserExtensionStatuses* reopened = openStatuses(p);
    ASSERT_NE(reopened, nullptr);
    const auto firefoxConnected = [&] {
        for (const auto& tile : reopened->viewModel().state().browsers)
            if (tile.browser == BrowserApp::firefox) return tile.status == BrowserTileStatus::connected;
        return false;
    };
    EXPECT_TRUE(spinUntil(firefoxConnected));
}

// In quick mode a tap on a browser connects it at once; a tap on a connected one asks, in the
// dialog's title, whether to disconnect it.
TEST(BrowserSetup, TheDisconnectionIsAskedInTheDialogsTitle) {
    ProgramWorld world;
    world.browsers->installed = {BrowserApp::firefox};
    RunningProgram p(world);
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(spinUntil([&] { return p.program->socketServer()->port().has_value(); }));
    QTest::mouseClick(p.current<VaultListScreen>()->browserExtensionButton(), Qt::LeftButton);
    BrowserExtensionStatuses* statuses = openStatuses(p);
    ASSERT_NE(statuses, nullptr);
    const auto firefox = [&] {
        const auto& browsers = statuses->viewModel().state().browsers;
        return browsers.empty() ? BrowserTileStatus::notSupported : browsers.front().status;
    };
    ASSERT_TRUE(spinUntil([&] { return firefox() == BrowserTileStatus::disconnected; }));
    statuses->viewModel().browserPressed(BrowserApp::firefox);
    ASSERT_TRUE(spinUntil([&] { return firefox() == BrowserTileStatus::connected; }));
    EXPECT_TRUE(spinUntil([&] { return world.browsers->opened.size() == 1u; }));

    statuses->viewModel().browserPressed(BrowserApp::firefox);
    QWidget* question = nullptr;
    ASSERT_TRUE(spinUntil([&] { return p.dialogs().count() == 2 && (question = p.dialogs().top()); }));
    // The one text shown, as the title.
    QStringList texts;
    QStringList roles;
    settle();
    for (auto* label : question->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty()) continue;
        texts << label->text();
        roles << label->property("kelvaroRole").toString();
        // Whole: its lines are given the height they take in the title's font.
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    }
    EXPECT_EQ(texts,
              QStringList{QStringLiteral("Do you wish to disconnect the browser extension for Mozilla Firefox?")});
    EXPECT_EQ(roles, QStringList{QStringLiteral("dialogTitle")});
    QPushButton* disconnect = nullptr;
    for (auto* button : question->findChildren<QPushButton*>())
        if (button->text().compare(QStringLiteral("Disconnect"), Qt::CaseInsensitive) == 0) disconnect = button;
    ASSERT_NE(disconnect, nullptr);
    QTest::mouseClick(disconnect, Qt::LeftButton);
    EXPECT_TRUE(spinUntil([&] {
        p.passTime();
        return firefox() == BrowserTileStatus::disconnected;
    }));
}

// Once the delay has expired or the proof failed, the page's code and address are dead: it
// offers to start again, and the new code and address work.
TEST(BrowserSetup, AFailedSetUpOffersToStartAgain) {
    ProgramWorld world;
    RunningProgram p(world);
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(spinUntil([&] { return p.program->socketServer()->port().has_value(); }));
    const int port = *p.program->socketServer()->port();
    BrowserManualSetupScreen* page = openSafeSetupOfUnlistedBrowser(p);
    ASSERT_NE(page, nullptr);

    const auto shown = [&] {
        const auto& state = page->viewModel().state();
        return state.code && state.address;
    };
    const auto sessionOf = [](const QString& address) {
        return QUrlQuery(QUrl(address)).queryItemValue(QStringLiteral("sessionId"));
    };
    const struct {
        const char* failure;
        bool wrongCode;
        BrowserSetupSteps step;
    } cases[] = {
        {"the extension never sends its proof", false, BrowserSetupSteps::timerExpired},
        {"the extension proves with another code", true, BrowserSetupSteps::hackDetected},
    };
    // The address the page shows opens in the default browser.
    ASSERT_TRUE(spinUntil(shown));
    page->viewModel().openAddressPressed();
    ASSERT_TRUE(spinUntil([&] { return world.launcher->opened.size() == 1; }));
    EXPECT_EQ(world.launcher->opened.front(), QUrl(*page->viewModel().state().address));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failure);
        ASSERT_TRUE(spinUntil(shown));
        ASSERT_TRUE(page->fallbackUrlCopyPasting()->isVisible());
        const QString sessionId = sessionOf(*page->viewModel().state().address);
        const QString code = QString(*page->viewModel().state().code).remove(QLatin1Char(' '));
        ExtensionTestClient client(port, QLatin1Char('/') + sessionId);
        ASSERT_TRUE(client.open());
        if (c.wrongCode) {
            const QString other =
                code == QStringLiteral("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
            EXPECT_FALSE(extensionSafeSetup(client, sessionId, other));
        } else {
            client.sendSetupStep1(sessionId, KelvaroCryptographyV2::generateEncryptionKeyPair().publicKey);
            ASSERT_TRUE(client.nextFrame());
            world.network.timers->advance(std::chrono::seconds(10));
        }
        ASSERT_TRUE(spinUntil([&] { return page->viewModel().state().step == c.step; }));
        settle();
        EXPECT_FALSE(page->viewModel().state().address);
        EXPECT_FALSE(page->viewModel().state().code);
        ASSERT_TRUE(page->restartButton()->isVisible());
        EXPECT_FALSE(page->fallbackUrlCopyPasting()->isVisible());

        QTest::mouseClick(page->restartButton(), Qt::LeftButton);
        ASSERT_TRUE(spinUntil(shown));
        EXPECT_NE(sessionOf(*page->viewModel().state().address), sessionId);
        EXPECT_NE(page->viewModel().state().code, std::nullopt);
        EXPECT_FALSE(page->restartButton()->isVisible());
    }

    // The new set-up is alive.
    const QString sessionId = sessionOf(*page->viewModel().state().address);
    const QString code = QString(*page->viewModel().state().code).remove(QLatin1Char(' '));
    ExtensionTestClient client(port, QLatin1Char('/') + sessionId);
    ASSERT_TRUE(client.open());
    EXPECT_TRUE(extensionSafeSetup(client, sessionId, code));
    EXPECT_TRUE(spinUntil([&] { return p.current<VaultListScreen>() != nullptr; }));
}

// The address of the unlisted browser is copied through the copy story: its failure is reported
// under the story's name and toasted, its success toasted.
TEST(BrowserSetup, TheUnlistedBrowsersAddressIsCopiedThroughTheCopyStory) {
    for (const bool clipboardWorks : {false, true}) {
        SCOPED_TRACE(clipboardWorks);
        ProgramWorld world;
        RunningProgram p(world);
        PlatformSeams seams = p.seams();
        if (!clipboardWorks)
            seams.copyToClipboard = [](QString, bool, bool) -> QCoro::Task<void> {
                throw std::runtime_error("no clipboard");
                co_return;
            };
        ASSERT_TRUE(p.start(std::move(seams)));
        ASSERT_TRUE(spinUntil([&] { return p.program->socketServer()->port().has_value(); }));
        BrowserManualSetupScreen* page = openSafeSetupOfUnlistedBrowser(p);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(spinUntil([&] { return page->viewModel().state().address.has_value(); }));
        const QString address = *page->viewModel().state().address;
        p.reporter->reports.clear();

        page->viewModel().copyAddressPressed();
        const QString toast = clipboardWorks ? QStringLiteral("Url copied to clipboard")
                                             : QStringLiteral("Could not copy content to clipboard.");
        ASSERT_TRUE(spinUntil([&] { return p.toastShown(toast); }));
        std::vector<QString> reported;
        for (const auto& report : p.reporter->reports) reported.push_back(report.storyName);
        if (clipboardWorks) {
            EXPECT_EQ(QGuiApplication::clipboard()->text(), address);
            EXPECT_TRUE(reported.empty());
        } else {
            EXPECT_EQ(reported, std::vector<QString>{QStringLiteral("storyCopyToClipboard")});
        }
    }
}

// Set-up attempts over the bridge's bound of a minute are refused until the minute is over: the
// page says that set-ups are paused and for how long, instead of waiting for the extension, and
// takes up its step again once they are taken.
TEST(BrowserSetup, SetUpsRefusedOverTheBoundAreSaidToBePausedWithTheTimeLeft) {
    ProgramWorld world;
    RunningProgram p(world);
    const PendingSafeSetup setup = pendingSafeSetupOfUnlistedBrowser(p);
    ASSERT_NE(setup.page, nullptr);
    const auto state = [&] { return setup.page->viewModel().state(); };

    // Attempts of a minute, each on a connection of its own, until the bridge refuses one.
    for (int attempt = 0; attempt < 6; ++attempt) {
        ExtensionTestClient client(setup.port, QLatin1Char('/') + setup.sessionId);
        ASSERT_TRUE(client.open());
        client.sendSetupStep1(setup.sessionId, KelvaroCryptographyV2::generateEncryptionKeyPair().publicKey);
        ASSERT_TRUE(client.nextFrame());
        settle();
        // A second between them: the sixth comes 5 s after the first.
        if (attempt < 5) world.network.timers->advance(std::chrono::seconds(1));
    }
    const QString paused = QStringLiteral("Too many setup attempts. Setups are paused for %1 seconds.");
    ASSERT_TRUE(spinUntil([&] { return state().stepText.startsWith(QStringLiteral("Too many setup attempts.")); }))
        << state().stepText.toStdString();
    // The first attempt leaves the minute 55 s after the refusal.
    EXPECT_EQ(state().stepText, paused.arg(55));
    EXPECT_TRUE(state().stepIsFailure);
    EXPECT_FALSE(state().showButton);

    world.network.timers->advance(std::chrono::seconds(5));
    settle();
    EXPECT_EQ(state().stepText, paused.arg(50));
    world.network.timers->advance(std::chrono::seconds(50));
    settle();
    EXPECT_FALSE(state().stepText.startsWith(QStringLiteral("Too many setup attempts.")))
        << state().stepText.toStdString();
}

// What an extension must do for its attempts to count: open its connection on the set-up's
// path, "/" and the session id, as the set-up address gives them. Step-1 frames from a
// connection opened elsewhere never reach the set-up: each is answered "cancelled" and closed
// with 4010, the page goes on waiting, and they take nothing from the bound of a minute, which
// counts the attempts that start a key derivation. The extension on the set-up's path still has
// its five, and its sixth within the minute pauses the page.
TEST(BrowserSetup, OnlyAttemptsOnTheSetUpsPathCountTowardsThePause) {
    ProgramWorld world;
    RunningProgram p(world);
    const PendingSafeSetup setup = pendingSafeSetupOfUnlistedBrowser(p);
    ASSERT_NE(setup.page, nullptr);
    const auto state = [&] { return setup.page->viewModel().state(); };
    const QString waiting = state().stepText;
    const auto publicKey = KelvaroCryptographyV2::generateEncryptionKeyPair().publicKey;

    // Seven attempts in seven seconds, each on a connection opened on the server's root.
    for (int attempt = 1; attempt <= 7; ++attempt) {
        SCOPED_TRACE(attempt);
        ExtensionTestClient elsewhere(setup.port, QStringLiteral("/"));
        ASSERT_TRUE(elsewhere.open());
        elsewhere.sendSetupStep1(setup.sessionId, publicKey);
        const auto reply = elsewhere.nextFrame();
        ASSERT_TRUE(reply);
        EXPECT_EQ(*reply, (boost::json::object{{"error", "cancelled"}, {"willClose", true}}));
        world.network.timers->advance(std::chrono::seconds(1));
        ASSERT_TRUE(elsewhere.waitClosed());
        EXPECT_EQ(elsewhere.closeCode(), 4010);
        EXPECT_EQ(state().step, BrowserSetupSteps::waitingForExtensionToOpenSocket);
        EXPECT_EQ(state().stepText, waiting);
    }

    // On the set-up's path, one attempt after the other within the same minute.
    for (int attempt = 1; attempt <= 6; ++attempt) {
        SCOPED_TRACE(attempt);
        ExtensionTestClient extension(setup.port, QLatin1Char('/') + setup.sessionId);
        ASSERT_TRUE(extension.open());
        extension.sendSetupStep1(setup.sessionId, publicKey);
        const auto reply = extension.nextFrame();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->contains("protectedChannelSecret"), attempt <= 5);
        settle();
        EXPECT_EQ(state().stepText.startsWith(QStringLiteral("Too many setup attempts.")), attempt == 6)
            << state().stepText.toStdString();
        world.network.timers->advance(std::chrono::seconds(1));
    }
}

// The bridge's banner shows above every page while the bridge has no port, and never otherwise.
TEST(BrowserSetup, ABridgeWithoutAPortSaysSoAboveEveryPage) {
    // Every draw gives the same port of the range, which the test holds.
    class OnePort final : public RandomSource {
    public:
        void fill(unsigned char* out, std::size_t size) override { std::fill(out, out + size, (unsigned char)0x11); }
    };
    QTcpServer occupied;
    if (!occupied.listen(QHostAddress::LocalHost, quint16(49152 + (0x1111 & 0x3FFF))))
        GTEST_SKIP() << "the drawn port is in use here";
    for (const bool portTaken : {false, true}) {
        SCOPED_TRACE(portTaken ? "every port tried is taken" : "a port is free");
        ProgramWorld world;
        RunningProgram p(world);
        PlatformSeams seams = p.seams();
        if (portTaken) seams.bridgePorts = std::make_shared<OnePort>();
        ASSERT_TRUE(p.start(std::move(seams)));
        auto* banner = p.app().banners().findChild<SocketErrorBanner*>();
        ASSERT_NE(banner, nullptr);
        p.passTime();
        EXPECT_EQ(p.program->socketServer()->port().has_value(), !portTaken);
        EXPECT_EQ(banner->isVisible(), portTaken);
        if (!portTaken) continue;
        QStringList texts;
        for (auto* label : banner->findChildren<QLabel*>()) texts << label->text();
        EXPECT_TRUE(
            texts.contains(QStringLiteral("Failed to setup socket server. Browser extension communication will "
                                          "not work. Try to restart your computer.")));
        // Above the page, over its top 8 px, on the vault list and on the next page alike.
        QTest::mouseClick(p.current<VaultListScreen>()->addVaultButton(), Qt::LeftButton);
        ASSERT_NE(p.current<CreateVaultScreen>(), nullptr);
        settle();
        EXPECT_TRUE(banner->isVisible());
        EXPECT_EQ(banner->geometry().bottom() + 1 - BannerContainer::kOverlap,
                  p.app().banners().child()->geometry().top());
    }
}

}  // namespace
}  // namespace kelvaro
