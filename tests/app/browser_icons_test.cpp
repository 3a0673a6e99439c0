// The browsers are drawn with their own icons on this desktop, found through their ".desktop"
// entries: in the statuses dialog, on the set-up page and on the import page's cards; a browser
// without icon keeps its initial.
#include "app/running_program.h"

#include "gui/pages/browser_extension/browser_extension_statuses.h"
#include "gui/pages/browser_extension/browser_manual_setup_screen.h"
#include "gui/pages/import/import_credentials_screen.h"
#include "gui/pages/import/import_platform.h"
#include "gui/pages/import/password_manager_card.h"
#include "gui/pages/settings/settings_rows.h"
#include "support/fake_desktop_applications.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

// The first picture a widget shows.
QImage pictureIn(const QWidget* widget) {
    // Labels that hold only text have a null pixmap and are passed over, so a caption ahead of the
    // icon does not count.
    for (const auto* label : widget->findChildren<QLabel*>())
        if (!label->pixmap().isNull()) return label->pixmap().toImage();
    // A widget without a picture gives a null image, which fails the comparisons below instead of
    // stopping the test.
    return QImage();
}

// One pixel at the centre decides, so the size an icon is drawn at does not matter. The null check
// must come first: a null image has no pixel to read.
bool isColour(const QImage& image, const QColor& colour) {
    return !image.isNull() && image.pixelColor(image.width() / 2, image.height() / 2) == colour;
}

TEST(BrowserIcons, BrowsersAreDrawnWithTheDesktopsIcons) {
    FakeDesktopApplications desktop;
    desktop.entry(QStringLiteral("firefox"), QStringLiteral("kelvaro-test-firefox"));
    desktop.themeIcon(QStringLiteral("kelvaro-test-firefox"), Qt::green);
    // Firefox's entry names an icon of the theme, Brave's a picture file, so both ways are
    // covered. Vivaldi gets no entry and must fall back.
    desktop.entry(QStringLiteral("brave-browser"), desktop.picture(QStringLiteral("opt/brave.png"), Qt::blue));

    ProgramWorld world;
    furnish(world);
    ASSERT_FALSE(HasFatalFailure());
    world.browsers->installed = {BrowserApp::firefox, BrowserApp::brave, BrowserApp::vivaldi};
    RunningProgram p(world);
    ASSERT_TRUE(p.start());

    // The statuses dialog.
    QTest::mouseClick(p.current<VaultListScreen>()->browserExtensionButton(), Qt::LeftButton);
    BrowserExtensionStatuses* statuses = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        // Looked up afresh on each turn, and top() is asked only once a dialog is there. The
        // dialog can come before its tiles, hence the wait for all three.
        statuses = p.dialogs().count() == 1 ? p.dialogs().top()->findChild<BrowserExtensionStatuses*>() : nullptr;
        return statuses && statuses->findChildren<QWidget*>(QStringLiteral("browserTile")).size() == 3;
    }));
    const auto tiles = statuses->findChildren<QWidget*>(QStringLiteral("browserTile"));
    EXPECT_TRUE(isColour(pictureIn(tiles[0]), Qt::green));
    EXPECT_TRUE(isColour(pictureIn(tiles[1]), Qt::blue));
    EXPECT_EQ(pictureIn(tiles[2]), browserBadge(BrowserApp::vivaldi, 48).toImage());

    // The set-up page of a browser.
    QTest::mouseClick(statuses->findChild<SettingsSwitch*>(), Qt::LeftButton);
    // The press must wait for this mode: in quick mode it would connect the browser at once and no
    // set-up page would come.
    ASSERT_TRUE(spinUntil([&] { return statuses->viewModel().state().safeModeChosen; }));
    statuses->viewModel().browserPressed(BrowserApp::firefox);
    BrowserManualSetupScreen* page = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (page = p.current<BrowserManualSetupScreen>()) != nullptr; }));
    EXPECT_TRUE(isColour(pictureIn(page), Qt::green));
    // Leaves the set-up page before the vault is unlocked; page is not used after this.
    p.navigator().popToRoot();

    // The import page's cards.
    unlock(p);
    credentials(p)->actions().dependencies().pages.pushImportCredentials();
    ImportCredentialsScreen* import = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (import = p.current<ImportCredentialsScreen>()) != nullptr; }));
    settle();
    // Keyed by title, so the order of the cards is free. A missing title yields a null image, and
    // its check fails.
    std::map<QString, QImage> cards;
    for (const auto* card : import->cards()) cards[card->title()] = pictureIn(card);
    EXPECT_TRUE(isColour(cards[QStringLiteral("Firefox")], Qt::green));
    EXPECT_TRUE(isColour(cards[QStringLiteral("Brave")], Qt::blue));
    EXPECT_EQ(cards[QStringLiteral("Chrome (Desktop)")], browserBadge(BrowserApp::googlechrome, 48).toImage());
}

}  // namespace
}  // namespace kelvaro::testing
