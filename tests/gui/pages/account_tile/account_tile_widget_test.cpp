// The unfolded account on a simulated device: its cards as the list shows them, a copy of the
// password through the copy story, showing it, and restoring an older password from the
// history page, which reaches the vault and the card.
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "gui/pages/account_tile/account_tile_wiring.h"
#include "gui/pages/account_tile/card_parts.h"
#include "gui/pages/account_tile/internet_account_tile_content.h"
#include "gui/pages/account_tile/password_history.h"
#include "gui/pages/account_tile/totp_card.h"

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/stories/otp/totp_stories.h"
#include "gui/gui_test_support.h"
#include "gui/pages/pages_test_support.h"
#include "support/simulated_device.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using namespace testing;

// Drives real account tiles on a simulated device, from a click down to the vault and back to the
// card. TileFixture creates a vault with one account and two passwords, and its tile() builds a
// tile whose copies are recorded instead of reaching the clipboard. The tests find buttons with
// this helper, by tooltip among those not hidden below the root, and get null when none matches.
// Stories may finish later than the click that starts them, so the tests spin the event loop until
// the effect shows.
QToolButton* buttonWithTip(QWidget* root, const QString& tip) {
    for (auto* button : root->findChildren<QToolButton*>())
        if (button->toolTip() == tip && button->isVisibleTo(root)) return button;
    return nullptr;
}

// Declaration order matters: the device is built on the network, and members are destroyed in
// reverse, so the window goes before the device whose environment its tiles use.
struct TileFixture {
    SimulatedNetwork network;
    SimulatedDevice device{network};
    std::unique_ptr<TestWindow> window = std::make_unique<TestWindow>();
    // One call of the copy service: the text with the two flags it was given.
    struct Copy {
        QString text;
        bool sensitive;
        bool secure;
    };
    std::vector<Copy> copies;
    QString accountId;

    // Leaves the vault with one account whose password was first "first-pw" and is now
    // "second-pw", which gives the history its two entries.
    TileFixture() {
        auto vault = device.createVault(QStringLiteral("Family"));
        device.env->roots->setCurrentVault(vault->publicDescription().index, false);
        // Run to its end before going on, because account() takes the front of the list and needs
        // it filled.
        runTask(storyAddInternetAccount(device.env,
                                        {QStringLiteral("Forum"),
                                         QStringLiteral("jane"),
                                         QStringLiteral("first-pw"),
                                         QStringLiteral("pin 1234"),
                                         QStringLiteral("0_0"),
                                         std::nullopt,
                                         {QStringLiteral("https://forum.example")}},
                                        {}));
        accountId = account()->id;
        // Any text can be restored, even one the history does not hold yet; here that is a short
        // way to a second password.
        runTask(storyRestoreAccountPassword(device.env, accountId, QStringLiteral("second-pw"), {}));
    }
    // With its strength, as the list shows it.
    ShownInternetAccount account() { return device.env->vaultListStates->internetAccountListState.value().front(); }
    // Builds the tile from the account as the list holds it at the time of the call, so an edit
    // that a test wants to see must be finished first. The current page owns the result, so the
    // pointer is good as long as that page is.
    InternetAccountTileContent* tile(AccountTileWidgets widgets = {}) {
        ElementStoryServices services;
        // The secure-clipboard setting is on, so the secure flag recorded for a password copy can
        // be checked as true.
        services.shouldUseSecureClipboard = [] { return true; };
        services.copy = [this](QString text, bool sensitive, bool secure) -> QCoro::Task<void> {
            copies.push_back({text, sensitive, secure});
            co_return;
        };
        auto deps = accountTileDependencies(device.env, window->services(), services,
                                            [](const QString&) { return AccessLevel::OwnerAccess; });
        auto* content = new InternetAccountTileContent(account(), std::move(deps), std::move(widgets));
        content->setParent(window->navigator().currentPage());
        content->resize(600, 500);
        // setParent() leaves a widget hidden, so it has to be shown after that call.
        content->show();
        return content;
    }
};

// One account is followed through copy, history and restore. The steps build on each other: the
// password revealed early on is what lets the subtitle show "first-pw" in clear after the restore.
TEST(AccountTileWidget, CopiesShowsAndRestoresThePasswordOfTheAccount) {
    TileFixture f;
    auto* tile = f.tile();
    std::vector<AccountCardKind> kinds;
    for (const auto& [kind, widget] : tile->cardWidgets()) kinds.push_back(kind);
    // No one-time-code stories here, and the account has no code: no code card either way.
    EXPECT_EQ(kinds,
              (std::vector<AccountCardKind>{AccountCardKind::login, AccountCardKind::password, AccountCardKind::advice,
                                            AccountCardKind::link, AccountCardKind::note}));
    ASSERT_NE(tile->passwordSubtitle(), nullptr);
    // One star for each character: "second-pw" has nine.
    EXPECT_EQ(tile->passwordSubtitle()->fullText(), QStringLiteral("*********"));

    auto* card = tile->card(AccountCardKind::password);
    QTest::mouseClick(buttonWithTip(card, QStringLiteral("Show password")), Qt::LeftButton);
    EXPECT_EQ(tile->passwordSubtitle()->fullText(), QStringLiteral("second-pw"));
    QTest::mouseClick(buttonWithTip(card, QStringLiteral("Copy Password")), Qt::LeftButton);
    // Waits for the story to reach the copy service; without this, back() below could be called on
    // an empty vector.
    ASSERT_TRUE(spinUntil([&] { return !f.copies.empty(); }));
    EXPECT_EQ(f.copies.back().text, QStringLiteral("second-pw"));
    EXPECT_TRUE(f.copies.back().sensitive);
    EXPECT_TRUE(f.copies.back().secure);
    ASSERT_TRUE(spinUntil([&] { return !toastTexts(*f.window->app).empty(); }));
    EXPECT_EQ(toastTexts(*f.window->app), std::vector<QString>{"Password copied to clipboard"});

    // The history: oldest first, the current one last and not restorable.
    QTest::mouseClick(tile->historyButton(), Qt::LeftButton);
    // The click puts the history on top of the navigator. The cast gives null if some other page
    // is there.
    auto* history = dynamic_cast<PasswordHistory*>(f.window->navigator().currentPage());
    ASSERT_NE(history, nullptr);
    ASSERT_EQ(history->tiles().size(), 2u);
    EXPECT_TRUE(history->tiles()[0]->restoreButton()->isEnabled());
    EXPECT_FALSE(history->tiles()[1]->restoreButton()->isEnabled());
    // Eight stars for the eight characters of "first-pw". Each entry is obscured by itself, apart
    // from the password already shown on the tile.
    EXPECT_EQ(history->tiles()[0]->subtitle()->text(), QStringLiteral("********"));
    history->tiles()[0]->toggleObscured();
    EXPECT_EQ(history->tiles()[0]->subtitle()->text(), QStringLiteral("first-pw"));

    QTest::mouseClick(history->tiles()[0]->restoreButton(), Qt::LeftButton);
    // Back to one page means the history was closed, so the history pointer must not be used from
    // here on.
    ASSERT_TRUE(spinUntil([&] { return f.window->navigator().pageCount() == 1; }));
    EXPECT_EQ(f.account()->password, QStringLiteral("first-pw"));
    // The card has the restored password before setAccount() is called below.
    EXPECT_EQ(tile->passwordSubtitle()->fullText(), QStringLiteral("first-pw"));
    // The whole list is compared, so the earlier copy toast must be gone by now.
    EXPECT_EQ(toastTexts(*f.window->app), std::vector<QString>{"Account edited"});
    // Giving the tile the list's new state, as the list would, must not bring the old password
    // back.
    tile->setAccount(f.account());
    EXPECT_EQ(tile->viewModel().displayedPassword(), QStringLiteral("first-pw"));
}

// The advice shows the strength the list gives beside the account: a strength arriving for the
// very same account state shows, and the same strength again rebuilds nothing.
TEST(AccountTileWidget, TheAdviceFollowsTheStrengthGivenWithTheAccount) {
    TileFixture f;
    auto* tile = f.tile();
    // Looks the card up again on each call, because setAccount() may have replaced it and a kept
    // pointer could be stale.
    const auto adviceText = [tile] {
        QStringList texts;
        for (const QLabel* label : tile->card(AccountCardKind::advice)->findChildren<QLabel*>()) texts << label->text();
        return texts.join('|');
    };
    // The same state object goes into each setAccount() below, so only the strength differs
    // between the calls.
    const std::shared_ptr<const InternetAccountState> account = f.account().account;
    tile->setAccount({account, std::nullopt});
    const QString unknown = adviceText();
    const DetailedStrength reused{AggStrength::red, 3, EntropicStrength::strong};
    tile->setAccount({account, reused});
    const QWidget* advice = tile->card(AccountCardKind::advice);
    EXPECT_NE(adviceText(), unknown);
    tile->setAccount({account, reused});
    // Comparing the widget's address, not its text, is what shows that nothing was rebuilt.
    EXPECT_EQ(tile->card(AccountCardKind::advice), advice);
    tile->setAccount({account, std::nullopt});
    // Taking the strength away again must give back the first text, so no advice from the red
    // strength may linger.
    EXPECT_EQ(adviceText(), unknown);
}

TEST(AccountTileWidget, TheUrlCopyIsNotSensitive) {
    TileFixture f;
    auto* tile = f.tile();
    QTest::mouseClick(buttonWithTip(tile->card(AccountCardKind::link), QStringLiteral("Copy Url")), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !f.copies.empty(); }));
    EXPECT_EQ(f.copies.back().text, QStringLiteral("https://forum.example"));
    // The password test expects true here; an address is copied without that mark.
    EXPECT_FALSE(f.copies.back().sensitive);
}

TEST(AccountTileWidget, TheCodeCardShowsTheDevicesCodesForAnAccountWithAKey) {
    TileFixture f;
    // No key: no code card, even with the one-time-code stories given.
    auto* plain = f.tile(accountTileWidgets(f.device.env));
    EXPECT_EQ(plain->card(AccountCardKind::totp), nullptr);

    // Sixty seconds, SHA-256 and eight digits all differ from the usual thirty, SHA-1 and six, so
    // a card that ignored the key's own settings would show another code or countdown.
    auto descriptor = TotpUrlDescriptor::fromSecret(QStringLiteral("JBFHX9CSUMMI2IFV"));
    descriptor.period = 60;
    descriptor.algorithm = QStringLiteral("SHA256");
    descriptor.digits = 8;
    InternetAccountValues values{QStringLiteral("Forum"),
                                 QStringLiteral("jane"),
                                 QStringLiteral("second-pw"),
                                 std::nullopt,
                                 descriptor,
                                 {QStringLiteral("https://forum.example")}};
    // Must finish before the next tile() call, which reads the account from the list; the tile
    // built above was made without a key.
    runTask(storyEditInternetAccount(f.device.env, f.accountId, values, {}));
    ASSERT_TRUE(f.account()->totp);
    // 15 seconds into a minute: 45 left by the key's own 60-second period.
    f.network.timers->advance(std::chrono::seconds(15));
    auto* tile = f.tile(accountTileWidgets(f.device.env));
    auto* card = dynamic_cast<TotpCard*>(tile->card(AccountCardKind::totp));
    ASSERT_NE(card, nullptr);
    // The expected code, computed from the same key at the device clock's present time. Its value
    // changes as the timers advance, so it has to be taken at the moment it is compared with.
    const auto codeNow = [&] {
        return groupedTotpCode(TotpStories::generateTotpAt(descriptor, f.device.clock->now().millisecondsSinceEpoch()));
    };
    // Kept from before the clock moves, to compare with the next window's code.
    const QString first = codeNow();
    QTest::mouseClick(card->generateButton(), Qt::LeftButton);
    EXPECT_EQ(card->shownCode(), first);
    EXPECT_EQ(card->shownCode().remove(' ').size(), 8);
    // The countdown shows the whole seconds left plus one: 45 + 1.
    EXPECT_EQ(card->viewModel().countdownSeconds(), 46);
    // The window ends: the next code, for a whole period.
    f.network.timers->advance(std::chrono::seconds(45));
    // Step 2 is the next code, reached without another press: 15 + 45 seconds end the minute.
    EXPECT_EQ(card->viewModel().step(), 2);
    EXPECT_EQ(card->shownCode(), codeNow());
    EXPECT_NE(card->shownCode(), first);
    // A whole period of 60 seconds is left, plus one.
    EXPECT_EQ(card->viewModel().countdownSeconds(), 61);
}

}  // namespace
}  // namespace kelvaro
