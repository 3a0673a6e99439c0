// The browser-extension pages over real set-up stories: what the statuses page lists and what
// a tap does, the manual set-up page through the steps of a set-up, and the dialog opened once.
#include "browser_pages_world.h"

#include "gui/gui_test_support.h"
#include "gui/pages/browser_extension/browser_extension_pages.h"
#include "gui/pages/browser_extension/browser_extension_statuses.h"
#include "gui/pages/browser_extension/browser_extension_statuses_view_model.h"
#include "gui/pages/browser_extension/browser_icon.h"
#include "gui/pages/browser_extension/browser_manual_setup_screen.h"
#include "gui/pages/browser_extension/browser_manual_setup_view_model.h"

#include "support/fake_desktop_applications.h"

#include <QLabel>
#include <QUrlQuery>

#include <gmock/gmock.h>

namespace kelvaro {
namespace {
namespace browser_extension_pages_test {

using namespace kelvaro::testing;
using namespace std::chrono_literals;
using ::testing::ElementsAre;

// The name comes from browserPageName(), so a comparison covers the name as well as the status.
// reacts says whether a tap does something; only Tor is expected with false here.
BrowserTileState tile(BrowserApp browser, BrowserTileStatus status, bool reacts = true) {
    return {browser, browserPageName(browser), status, reacts};
}

// A browser is drawn with the icon its desktop entry names, wherever the icon is found; with its
// initial when there is no entry, no icon or no such icon.
TEST(BrowserIconTest, TheDesktopsIconOrTheInitial) {
    FakeDesktopApplications desktop;
    desktop.entry(QStringLiteral("firefox"), QStringLiteral("kelvaro-test-firefox"));
    desktop.themeIcon(QStringLiteral("kelvaro-test-firefox"), Qt::green);
    desktop.entry(QStringLiteral("brave-browser"),
                  desktop.picture(QStringLiteral("elsewhere/brave.png"), Qt::blue, 32));
    desktop.entry(QStringLiteral("opera"), QStringLiteral("kelvaro-test-opera"));
    desktop.picture(QStringLiteral("pixmaps/kelvaro-test-opera.png"), Qt::yellow);
    desktop.entry(QStringLiteral("vivaldi"), QStringLiteral("kelvaro-test-nowhere"));
    desktop.entry(QStringLiteral("microsoft-edge"), desktop.share() + QStringLiteral("/missing.png"));
    // Read from the pixmaps folder, this text would lead to the neighbouring elsewhere folder and
    // so to the blue picture made for Brave. The expected initial proves that a path in place of
    // an icon name is not followed.
    desktop.entry(QStringLiteral("google-chrome"), QStringLiteral("../elsewhere/brave"));
    const struct {
        BrowserApp browser;
        std::optional<QColor> colour;  // none: the initial
    } cases[] = {
        {BrowserApp::firefox, QColor(Qt::green)},  // a name of the theme
        {BrowserApp::brave, QColor(Qt::blue)},     // an absolute path, drawn at the size asked
        {BrowserApp::opera, QColor(Qt::yellow)},   // a name of the pixmaps folder
        {BrowserApp::vivaldi, std::nullopt},       // a name found nowhere
        {BrowserApp::edge, std::nullopt},          // a path to nothing
        {BrowserApp::googlechrome, std::nullopt},  // a path where a name belongs
        {BrowserApp::tor, std::nullopt},           // no entry
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(toName(c.browser).toStdString());
        const QImage drawn = browserIcon(c.browser, 48).toImage();
        ASSERT_EQ(drawn.size(), QSize(48, 48));
        if (c.colour) {
            EXPECT_EQ(drawn.pixelColor(24, 24), *c.colour);
            // The point near the corner shows that the icon fills the square. Brave's 32 pixel
            // picture, left unscaled in the centre, would cover 8 to 39 only, and (1, 1) would not
            // be blue.
            EXPECT_EQ(drawn.pixelColor(1, 1), *c.colour);
        } else {
            EXPECT_EQ(drawn, browserBadge(c.browser, 48).toImage());
        }
    }
}

TEST(BrowserExtensionStatusesTest, ListsTheDetectedBrowsersWithTheirState) {
    BrowserPagesWorld world;
    BrowserExtensionStatusesViewModel viewModel(world.ports());
    EXPECT_TRUE(viewModel.state().detectionFailed);

    world.launcher->installed = {BrowserApp::googlechrome, BrowserApp::firefox, BrowserApp::tor};
    viewModel.shown();
    settle();
    // Both notifiers belong to the set-up stories and are set by hand in place of real socket
    // sessions. No settle() follows, so the state has to reflect them as soon as it is read.
    world.stories->browserChannelSessionsNotifier.setValue({{BrowserApp::firefox, QStringLiteral("s-1")}});
    world.stories->unidentifiedChannelSessionsNotifier.setValue({QStringLiteral("s-2")});
    const auto& state = viewModel.state();
    EXPECT_FALSE(state.detectionFailed);
    // The tiles keep the order of the installed list. Only Firefox has a session in the map, so it
    // alone is connected; Tor is listed as well, but does not react.
    EXPECT_THAT(state.browsers, ElementsAre(tile(BrowserApp::googlechrome, BrowserTileStatus::disconnected),
                                            tile(BrowserApp::firefox, BrowserTileStatus::connected),
                                            tile(BrowserApp::tor, BrowserTileStatus::notSupported, false)));
    EXPECT_THAT(state.unidentifiedSessions, ElementsAre(QStringLiteral("s-2")));
    EXPECT_FALSE(state.adminForcesSafeMode);

    // The change reaches the living view model without another shown(): adminForcesSafeMode was
    // false just above.
    world.preferences->seed(3, {true, false});
    EXPECT_TRUE(viewModel.state().adminForcesSafeMode);
}

// With no browser detected, the text that says so stands above the unidentified sessions' tiles.
TEST(BrowserExtensionStatusesTest, TheUnidentifiedSessionsFollowTheFailedDetection) {
    BrowserPagesWorld world;
    BrowserExtensionStatuses statuses(world.ports());
    statuses.resize(440, 600);
    statuses.show();
    settle();
    world.stories->unidentifiedChannelSessionsNotifier.setValue({QStringLiteral("s-1")});
    settle();
    // Finds the first visible label with exactly this text and gives its y in the coordinates of
    // statuses, however deep it is nested, so labels of different parents can be compared. No such
    // label gives nullopt, which the ASSERT catches before the values are read.
    const auto top = [&](const QString& text) -> std::optional<int> {
        for (auto* label : statuses.findChildren<QLabel*>())
            if (label->isVisible() && label->text() == text) return label->mapTo(&statuses, QPoint()).y();
        return std::nullopt;
    };
    const auto failed = top(QStringLiteral("Browser detection failed."));
    const auto unidentified = top(QStringLiteral("Unidentified browser"));
    ASSERT_TRUE(failed && unidentified);
    EXPECT_LT(*failed, *unidentified);
}

TEST(BrowserExtensionStatusesTest, ATapConnectsOrAsksToDisconnect) {
    BrowserPagesWorld world;
    world.launcher->installed = {BrowserApp::googlechrome, BrowserApp::edge, BrowserApp::tor};
    BrowserExtensionStatusesViewModel viewModel(world.ports());
    viewModel.shown();
    settle();

    // Quick mode: the listed browser opens on its address at once, while the set-up's loader still
    // shows, and shows connected.
    auto& loader = world.device.env->indicators->loadingStateNotifier();
    // Stays empty if the loader never reports that it stopped. Each such report overwrites it with
    // the number of browsers opened by then, so 1 below means that the address was opened before
    // the loader went, and 0 would mean that the loader went first.
    std::optional<std::size_t> openedWhenTheLoaderWent;
    const auto watch = loader.subscribe([&] {
        if (!loader.value().loading) openedWhenTheLoaderWent = world.launcher->opened.size();
    });
    viewModel.browserPressed(BrowserApp::googlechrome);
    settle();
    EXPECT_EQ(openedWhenTheLoaderWent, 1u);
    ASSERT_EQ(world.launcher->opened.size(), 1u);
    EXPECT_TRUE(world.launcher->opened[0].second.contains(QStringLiteral("&key=")));
    EXPECT_EQ(viewModel.state().browsers[0].status, BrowserTileStatus::connected);
    EXPECT_TRUE(world.manualSetups.empty());

    // A connected browser asks first; "Cancel" keeps it.
    world.confirmAnswer = false;
    viewModel.browserPressed(BrowserApp::googlechrome);
    settle();
    // The question is asked with the browser's displayed name. The list holds one entry because
    // the first press, on a browser not yet connected, asked nothing.
    EXPECT_THAT(world.confirmations, ElementsAre(QStringLiteral("Google Chrome")));
    EXPECT_EQ(viewModel.state().browsers[0].status, BrowserTileStatus::connected);
    world.confirmAnswer = true;
    viewModel.browserPressed(BrowserApp::googlechrome);
    settle();
    EXPECT_EQ(viewModel.state().browsers[0].status, BrowserTileStatus::disconnected);

    // Tor never reacts; the unlisted browser goes through the manual page.
    viewModel.browserPressed(BrowserApp::tor);
    viewModel.connectUnlistedPressed();
    settle();
    EXPECT_EQ(world.launcher->opened.size(), 1u);

    // In safe mode every browser goes through the manual page.
    viewModel.safeModeSwitched(true);
    settle();
    EXPECT_TRUE(viewModel.state().safeModeChosen);
    viewModel.browserPressed(BrowserApp::edge);
    settle();
    // The second value is quick. The unlisted browser was pressed before safe mode was switched on
    // and got true, Edge was pressed after it and got false. Tor's press left no entry.
    EXPECT_THAT(world.manualSetups,
                ElementsAre(std::pair{BrowserApp::unknown, true}, std::pair{BrowserApp::edge, false}));
}

TEST(BrowserExtensionStatusesTest, WithoutAPortTheQuickSetUpTellsTheSocketError) {
    BrowserPagesWorld world(false);
    world.launcher->installed = {BrowserApp::firefox};
    BrowserExtensionStatusesViewModel viewModel(world.ports());
    viewModel.shown();
    settle();
    viewModel.browserPressed(BrowserApp::firefox);
    settle();
    // The missing port has to be noticed before the launch, so that no browser opens on a set-up
    // that cannot be completed.
    EXPECT_TRUE(world.launcher->opened.empty());
    EXPECT_THAT(world.toasts,
                ElementsAre(QStringLiteral("error: Failed to setup socket server. Browser extension "
                                           "communication will not work. Try to restart your computer.")));
}

TEST(BrowserManualSetupTest, ShowsTheCodeAndFollowsTheSteps) {
    BrowserPagesWorld world;
    BrowserManualSetupViewModel viewModel(world.ports(), BrowserApp::firefox, false, [] {});
    viewModel.start();
    settle();
    const auto& state = viewModel.state();
    ASSERT_TRUE(state.code);
    // MatchesRegex has to match the whole text: three digits, two spaces, three digits. The {3}
    // counts need a GoogleTest with a full regex engine, since its simple built-in one lacks them.
    EXPECT_THAT(state.code->toStdString(), ::testing::MatchesRegex("[0-9]{3}  [0-9]{3}"));
    EXPECT_TRUE(state.showButton);
    EXPECT_FALSE(state.address);

    // Twice within 5 seconds opens the browser once.
    viewModel.activatePressed();
    // The simulated timers are not advanced between the two presses, so the second falls inside
    // the 5 seconds and is dropped.
    viewModel.activatePressed();
    settle();
    EXPECT_EQ(world.launcher->opened.size(), 1u);
    EXPECT_EQ(viewModel.state().step, BrowserSetupSteps::waitingForExtensionToOpenSocket);
    EXPECT_TRUE(viewModel.state().showButton);
    // Exactly 5 seconds is enough: the bound itself no longer blocks a press.
    world.device.timers->advance(5s);
    viewModel.activatePressed();
    settle();
    EXPECT_EQ(world.launcher->opened.size(), 2u);

    // The step is set on the story directly, with no extension taking part. Unlike the step before
    // it, this one hides the button, and its text is a normal wait.
    world.stories->setupCurrentStepNotifier.setValue(BrowserSetupSteps::waitingForAuthCodeOnExtension);
    EXPECT_FALSE(viewModel.state().showButton);
    EXPECT_EQ(viewModel.state().stepText, QStringLiteral("Waiting for the key decryption in the browser extension..."));
    EXPECT_FALSE(viewModel.state().stepIsFailure);

    EXPECT_FALSE(viewModel.state().offerRestart);
    // Both steps end the set-up: the code is withdrawn and a restart is offered in place of the
    // button. Nothing is reset between the turns, so the second step arrives on an already failed
    // page.
    for (const auto step : {BrowserSetupSteps::timerExpired, BrowserSetupSteps::hackDetected}) {
        world.stories->setupCurrentStepNotifier.setValue(step);
        EXPECT_FALSE(viewModel.state().code);
        EXPECT_TRUE(viewModel.state().stepIsFailure);
        EXPECT_FALSE(viewModel.state().stepText.isEmpty());
        EXPECT_FALSE(viewModel.state().showButton);
        EXPECT_TRUE(viewModel.state().offerRestart);
    }
}

TEST(BrowserManualSetupTest, AnUnlistedBrowserGetsTheAddressToOpen) {
    // One world serves both parts, so copies, toasts and openedUrls add up over them. Each view
    // model lives in its own block and is destroyed before the next set-up starts.
    BrowserPagesWorld world;
    {
        // Quick mode: the address alone, holding the key, copied as a secret.
        BrowserManualSetupViewModel viewModel(world.ports(), BrowserApp::unknown, true, [] {});
        viewModel.start();
        settle();
        ASSERT_TRUE(viewModel.state().address);
        EXPECT_FALSE(viewModel.state().code);
        EXPECT_FALSE(viewModel.state().showButton);
        EXPECT_TRUE(viewModel.state().address->contains(QStringLiteral("&browser=unknown&key=")));
        viewModel.copyAddressPressed();
        viewModel.openAddressPressed();
        settle();
        ASSERT_EQ(world.copies.size(), 1u);
        // The second value is the sensitive flag given to the copy port, true because this address
        // holds the key.
        EXPECT_TRUE(world.copies[0].second);
        EXPECT_THAT(world.toasts, ElementsAre(QStringLiteral("info: Url copied to clipboard")));
        EXPECT_THAT(world.openedUrls, ElementsAre(*viewModel.state().address));
    }
    {
        // Safe mode: the code and the address without key, no button.
        BrowserManualSetupViewModel viewModel(world.ports(), BrowserApp::unknown, false, [] {});
        viewModel.start();
        settle();
        ASSERT_TRUE(viewModel.state().code);
        ASSERT_TRUE(viewModel.state().address);
        // The search text has no leading &, so a key in the first place of the query would be
        // found too.
        EXPECT_FALSE(viewModel.state().address->contains(QStringLiteral("key=")));
        EXPECT_FALSE(viewModel.state().showButton);
        // Nothing was pressed: start() alone reaches this step, as an unlisted browser has no
        // button that could move the set-up on.
        EXPECT_EQ(viewModel.state().step, BrowserSetupSteps::waitingForExtensionToOpenSocket);
        viewModel.copyAddressPressed();
        settle();
        // back() is the copy just made, as the one from quick mode is still at the front. Without
        // a key the address is not marked sensitive.
        EXPECT_FALSE(world.copies.back().second);
    }
}

TEST(BrowserExtensionPagesTest, TheStatusesDialogOpensOnceAndReplacesTheSetUpPage) {
    BrowserPagesWorld world;
    TestWindow window;
    auto ports = world.ports();
    // With an empty function the pages open their own manual set-up screen. The world's recorder
    // would only note the call, and the checks on currentPage() would find no such screen.
    ports.openManualSetup = {};
    ports.confirmDisconnect = {};
    auto pages = BrowserExtensionPages::create(ports, [&] { return &window.navigator(); });

    // The task ends only when its dialog closes, so the handle is kept and done is read after the
    // set-up page has taken over.
    auto first = start(pages->showBrowserExtensionSetupsDialog());
    settle();
    EXPECT_EQ(window.dialogs().count(), 1);
    auto second = start(pages->showBrowserExtensionSetupsDialog());
    settle();
    EXPECT_TRUE(second->done);
    EXPECT_EQ(window.dialogs().count(), 1);
    EXPECT_THAT(world.toasts, ElementsAre(QStringLiteral("info: Page already opened")));

    // The unlisted browser's set-up takes the dialog's place.
    auto* statuses = window.dialogs().top()->findChild<BrowserExtensionStatuses*>();
    ASSERT_NE(statuses, nullptr);
    statuses->viewModel().connectUnlistedPressed();
    settle();
    EXPECT_TRUE(first->done);
    EXPECT_EQ(window.dialogs().count(), 0);
    ASSERT_NE(dynamic_cast<BrowserManualSetupScreen*>(window.navigator().currentPage()), nullptr);

    // Opening the dialog again closes that page.
    auto third = start(pages->showBrowserExtensionSetupsDialog());
    settle();
    EXPECT_EQ(dynamic_cast<BrowserManualSetupScreen*>(window.navigator().currentPage()), nullptr);
    EXPECT_EQ(window.dialogs().count(), 1);
    // Closes the third dialog so that its task ends before the window and the world go out of
    // scope.
    window.dialogs().cancelAll();
    settle();
    EXPECT_TRUE(third->done);
}

}  // namespace browser_extension_pages_test
}  // namespace
}  // namespace kelvaro
