/*
 * Builds the program's widgets for real, drives them with clicks, keystrokes and changed
 * observables, then reads back their properties, their geometry or the pixels they draw. Most
 * tests walk a table of cases, and a few call pure functions for colours, ratios and menu
 * positions. Reading usually follows a call to settle(), because layouts and texts may need the
 * event loop to run after a show or a change. Delays are tested on a fake clock or by moving an
 * animation's time by hand, so nothing waits for real milliseconds. The Localization instance and
 * the ClipboardButton copier are shared by the whole process, so a test that changes one has to
 * put it back before it ends.
 */
#include "gui_test_support.h"

#include "business_logic/business_state/element_states/internet_account_state.h"
#include "gui/controls/buttons.h"
#include "gui/controls/elided_label.h"
#include "gui/controls/formatters.h"
#include "gui/controls/icons.h"
#include "gui/controls/menu_entries.h"
#include "gui/controls/panels.h"
#include "gui/controls/password_field.h"
#include "gui/controls/popup_menu.h"
#include "gui/controls/qr_code_view.h"
#include "gui/controls/search_footer.h"
#include "gui/controls/strength_display.h"
#include "gui/controls/suggestion_row.h"
#include "gui/controls/sync_button.h"
#include "gui/frame/readable_width.h"
#include "gui/l10n/localization.h"
#include "gui/notifications/kelvaro_notifications.h"
#include "gui/notifications/toast_overlay.h"
#include "gui/pages/account_tile/account_tile_wiring.h"
#include "gui/pages/browser_extension/browser_extension_statuses.h"
#include "gui/pages/browser_extension/browser_pages_world.h"
#include "gui/pages/contacts/contacts_wiring.h"
#include "gui/pages/pairing/physical_data_transfer_code_input.h"
#include "gui/pages/pro_setup/pro_setup_screens.h"
#include "gui/pages/totp/new_totp_scan_screen.h"
#include "gui/pages/vault_creation/create_vault_scaffold.h"
#include "gui/pages/vault_list/vault_list_screen.h"
#include "gui/theme/contrast.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <cmath>

namespace kelvaro {
namespace {

using namespace std::chrono_literals;
using testing::settle;

// The advice depends on all three inputs together. Red with 3 duplicates and medium entropy reads
// "somewhat weak but reused 3 times", while red with 4 duplicates and weak entropy reads "very
// weak and also reused 4 times". An unknown level gives one fixed sentence in which the 3
// duplicates of its case do not appear.
TEST(Strength, AdviceByLevelDuplicatesAndEntropy) {
    struct Case {
        AggStrength agg;
        int duplicates;
        EntropicStrength entropy;
        const char* english;
    };
    const std::vector<Case> cases = {
        {AggStrength::unknown, 3, EntropicStrength::weak,
         "The password strength could not be evaluated. Please contact us."},
        {AggStrength::green, 0, EntropicStrength::strong,
         "The password associated with this account is strong and unique. That's perfect!"},
        {AggStrength::orange, 0, EntropicStrength::medium,
         "The password associated with this account is somewhat weak (but no reused). It would be better to change "
         "it."},
        {AggStrength::orange, 1, EntropicStrength::medium,
         "The password associated with this account is somewhat weak and reused 1 times. It would be better to change "
         "it."},
        {AggStrength::orange, 2, EntropicStrength::strong,
         "The password associated with this account is strong but reused 2 times. It would be better to change it."},
        {AggStrength::red, 0, EntropicStrength::weak,
         "The password associated with this account is very weak (but not reused). We advise you to change it as soon "
         "as possible."},
        {AggStrength::red, 4, EntropicStrength::weak,
         "The password associated with this account is very weak and also reused 4 times. We advise you to change it "
         "as soon as possible."},
        {AggStrength::red, 3, EntropicStrength::medium,
         "The password associated with this account is somewhat weak but reused 3 times. We advise you to change it as "
         "soon as possible."},
        {AggStrength::red, 5, EntropicStrength::strong,
         "The password associated with this account is strong but reused 5 times. We advise you to change it as soon "
         "as possible."},
    };
    for (const auto& c : cases) {
        const DetailedStrength s{c.agg, c.duplicates, c.entropy};
        EXPECT_EQ(DetailedStrengthX::description(s), QString::fromUtf8(c.english)) << s.toString().toStdString();
    }
    // The language belongs to the whole process, and other tests compare English texts. The check
    // that follows is an EXPECT and not an ASSERT, so even when it fails the line that puts
    // English back still runs.
    Localization::instance().setLanguage(Language::fr);
    EXPECT_EQ(DetailedStrengthX::description({AggStrength::orange, 2, EntropicStrength::strong}),
              QString::fromUtf8("Le mot de passe associé à ce compte est fort mais réutilisé 2 fois. Il serait "
                                "préférable de le changer."));
    Localization::instance().setLanguage(Language::en);

    // Only the level is given here: the colours are checked with the duplicates and the entropy
    // left at their defaults. Green has a transparent background, so it shows whatever lies behind
    // it.
    EXPECT_EQ(DetailedStrengthX::bgColor({AggStrength::red}), KelvaroColors::error);
    EXPECT_EQ(DetailedStrengthX::textColor({AggStrength::orange}), QColor(Qt::white));
    EXPECT_EQ(DetailedStrengthX::bgColor({AggStrength::green}), QColor(Qt::transparent));
    EXPECT_EQ(DetailedStrengthX::textColor({AggStrength::unknown}), KelvaroColors::primary);
}

// Without the codecs module the QR code cannot be drawn: the view says so, and tries again when
// its page is shown again rather than staying empty for good.
TEST(QrCode, AMissingEncoderIsSaidAndTriedAgainWhenShownAgain) {
    bool missing = true;
    int attempts = 0;
    QWidget page;
    auto* view = new QrCodeView(QStringLiteral("kelvaro://pair/abc"), 200, &page, [&](const QString&) {
        ++attempts;
        if (missing) throw std::runtime_error("module missing");
        // A plain white picture is enough, because the checks ask whether the view holds an image
        // and not what is drawn on it.
        QImage image(21, 21, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    });
    page.show();
    settle();
    EXPECT_TRUE(view->failed());
    EXPECT_TRUE(view->image().isNull());
    // The count is remembered rather than expected to be 1: the test fixes what happens after the
    // first failure, not how many attempts were made while the page was first shown and settled.
    const int failedAttempts = attempts;

    missing = false;
    // The encoder would succeed from here on, so a view that tried again on every paint would stop
    // being failed. Both the flag and the attempt count must stand still, which keeps a missing
    // module from being asked for at each repaint.
    view->update();
    settle();
    EXPECT_TRUE(view->failed()) << "a repaint alone does not load the module";
    EXPECT_EQ(attempts, failedAttempts);

    // Hiding and showing the parent page is what sends the view a new show event, and that event
    // is its cue to try again. The view itself is never hidden directly.
    page.hide();
    page.show();
    settle();
    EXPECT_FALSE(view->failed());
    EXPECT_FALSE(view->image().isNull());

    page.hide();
    page.show();
    settle();
    // One attempt more than the failed ones: the success after the first reshow. The second reshow
    // must reuse the image already held, so it adds nothing to the count.
    EXPECT_EQ(attempts, failedAttempts + 1) << "a code drawn once is not made again";
}

TEST(Icons, FolderColoursAndCredentialPictures) {
    struct Case {
        const char* id;
        bool sharedVault;
        bool disabled;
        FolderIconLook expected;
    };
    // Three rules meet here. An id with a vault prefix, such as "sv3/5", turns the folder from
    // primary to secondary; the shared flag changes the picture to folderShared; and disabled
    // replaces either colour while leaving the picture as it was.
    const std::vector<Case> cases = {
        {"5", false, false, {IconName::folder, KelvaroColors::primary}},
        {"sv3/5", false, false, {IconName::folder, KelvaroColors::secondary}},
        {"sv3/0_0", true, false, {IconName::folderShared, KelvaroColors::secondary}},
        {"sv3/0_0", true, true, {IconName::folderShared, KelvaroColors::disabled}},
        {"5", false, true, {IconName::folder, KelvaroColors::disabled}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(folderIconLook(QString::fromLatin1(c.id), c.sharedVault, c.disabled), c.expected) << c.id;
    // Nothing but the id is set on this account, so this is the picture a credential gets when it
    // says nothing more about itself.
    const auto account = InternetAccountState::make({.id = QStringLiteral("1")});
    EXPECT_EQ(credentialIcon(*account), IconName::website);
}

TEST(Icons, EachNameDrawsAPictureOfItsOwn) {
    // One picture per meaning: two names drawing the same shape cannot be told apart.
    std::vector<std::pair<int, QImage>> drawn;
    // The loop covers the values from 0 to restart. An icon added after restart in the enumeration
    // is tested only once this bound is moved to it.
    for (int n = 0; n <= int(IconName::restart); ++n) {
        const QImage image = iconPixmap(IconName(n), KelvaroColors::primary, 24).toImage();
        EXPECT_FALSE(image.isNull());
        // A shape the renderer refuses leaves the picture empty.
        bool inked = false;
        // Both loops stop at the first pixel that is not fully transparent. A picture can be
        // non-null, with its full size, and still hold nothing, which is why the null check above
        // is not enough.
        for (int y = 0; y < image.height() && !inked; ++y)
            for (int x = 0; x < image.width() && !inked; ++x) inked = qAlpha(image.pixel(x, y)) != 0;
        EXPECT_TRUE(inked) << n << " draws nothing";
        // Each picture is compared with all those drawn before it, so every pair is met once.
        // Colour and size are the same for all of them, which leaves the shape as the one thing
        // that can tell two apart.
        for (const auto& [other, picture] : drawn) EXPECT_NE(image, picture) << n << " draws as " << other;
        drawn.emplace_back(n, image);
    }
}

TEST(MenuEntries, TextsLineUpWhateverTheIconAndDangerIsRed) {
    struct Case {
        const char* name;
        std::vector<MenuEntryLook> entries;
    };
    // A look written as {} has no icon, is not a danger and can be chosen. The first case mixes
    // entries with and without an icon, since that is where texts would stop lining up if each
    // entry kept room for its own icon alone.
    const std::vector<Case> cases = {
        {"icons on some entries", {{IconName::edit}, {}, {IconName::trash, true}}},
        {"no icon at all", {{}, {}, {std::nullopt, true}}},
        {"every entry red with its icon", {{IconName::edit, true, 48}, {IconName::trash, true, 48}}},
        {"an entry that cannot be chosen now", {{IconName::person}, {IconName::logout, false, 40, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        QMenu menu(&window);
        for (const auto& look : c.entries)
            addMenuEntry(
                &menu, QStringLiteral("Entry"), [] {}, look);
        // The positions are read from a menu that is open, after it has been laid out with all its
        // entries: whether room is kept for icons depends on the whole menu and not on one entry.
        menu.popup(QPoint(0, 0));
        settle();
        const auto actions = menu.actions();
        const int left = menuEntryTextLeft(actions.first());
        for (int i = 0; i < int(actions.size()); ++i) {
            EXPECT_EQ(menuEntryTextLeft(actions[i]), left) << i;
            // The order of the tests is the rule: an entry that cannot be chosen is grey even if
            // it is dangerous, then danger gives red, and the rest are primary.
            const QColor expected = !c.entries[i].enabled ? KelvaroColors::disabled
                                    : c.entries[i].danger ? KelvaroColors::error
                                                          : KelvaroColors::primary;
            EXPECT_EQ(menuEntryColour(actions[i]), expected);
            EXPECT_EQ(actions[i]->isEnabled(), c.entries[i].enabled);
        }
        // Without an icon anywhere, no room is kept for one.
        const bool anyIcon =
            std::any_of(c.entries.begin(), c.entries.end(), [](auto& e) { return e.icon.has_value(); });
        // Two booleans are compared, so the check works both ways: the text must start beyond 24
        // px when some entry has an icon, and at 24 px or less when none has.
        EXPECT_EQ(left > 24, anyIcon) << left;
        menu.close();
    }

    // The vault list's menu is one of them: its red word after the red icon, in the language
    // shown.
    QWidget list;
    auto* tile = VaultTile::make(PersoVaultPublicDescription{1, QStringLiteral("Home")}, {}, {}, &list);
    tile->setGeometry(50, 20, 400, 45);
    // With this attribute Qt lays the widget out and counts it as visible without putting a window
    // on the screen, so positions and clicks work as usual.
    list.setAttribute(Qt::WA_DontShowOnScreen);
    list.resize(600, 400);
    list.show();
    for (const auto& [language, text] : {std::pair(Language::en, "Delete"), std::pair(Language::fr, "Supprimer")}) {
        SCOPED_TRACE(text);
        // The language is set before the click, because the words checked below are those of the
        // menu that this click opens.
        LanguageGuard shownIn(language);
        tile->menuButton()->click();
        settle();
        QAction* entry = tile->deleteAction();
        // ASSERT and not EXPECT, since the next lines use the pointer and a missing entry must end
        // the test here.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->text(), QString::fromUtf8(text));
        EXPECT_EQ(menuEntryColour(entry), KelvaroColors::error);
        EXPECT_GT(menuEntryTextLeft(entry), 24);
        // Under the dots, its right edge on theirs.
        auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(open, nullptr);
        const QRect dots(tile->menuButton()->mapToGlobal(QPoint(0, 0)), tile->menuButton()->size());
        // QRect's right() and bottom() are the last pixel inside the rectangle. Equal right edges
        // therefore align exactly, and a top at bottom() + 1 means the menu touches the button
        // without covering it: for dots from y 20 to 49, the menu starts at 50.
        EXPECT_EQ(open->geometry().right(), dots.right());
        EXPECT_EQ(open->geometry().top(), dots.bottom() + 1);
        // Closed and settled before the next language, so that the next click opens a menu of its
        // own and activePopupWidget() cannot return this one.
        open->close();
        settle();
    }
}

TEST(OfflineWarningTest, ShowsOnlyInAProVaultOfflineOrFromItsCache) {
    struct Case {
        std::optional<CurrentVault> vault;
        bool online;
        bool cache;
        bool shown;
    };
    // The rule behind the table: the vault must be a pro one, and the program must be offline or
    // reading from its cache. Being offline changes nothing for a personal vault, and with no
    // vault open nothing is shown even when both other conditions hold.
    const std::vector<Case> cases = {
        {CurrentVault{1, false}, false, false, false}, {CurrentVault{1, false}, true, true, false},
        {CurrentVault{2, true}, true, false, false},   {CurrentVault{2, true}, false, false, true},
        {CurrentVault{2, true}, true, true, true},     {std::nullopt, false, true, false},
    };
    for (const auto& c : cases) {
        // The warning is given a pointer to this observable, so the observable is declared first
        // and is destroyed after it.
        Observable<bool> online(c.online);
        OfflineWarning warning({[&] { return c.vault; }, &online, [&] { return c.cache; }, {}});
        EXPECT_EQ(warning.isShown(), c.shown) << c.online << c.cache;
    }
    Observable<bool> online(true);
    OfflineWarning warning({[] { return std::optional(CurrentVault{2, true}); }, &online, [] { return false; }, {}});
    EXPECT_FALSE(warning.isShown());
    // Nothing but the observable changes here, and no event loop runs before the check: the
    // warning has to follow the connection by itself, at once. The vault and the cache are
    // functions it can ask again at that moment.
    online.setValue(false);
    EXPECT_TRUE(warning.isShown());

    // Shown in a window: the two lines stand in a centred box 95 % of the window's width, which
    // follows the window.
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* shown = new OfflineWarning({[] {
                                          return std::optional(CurrentVault{2, true});
                                      },
                                      &online,
                                      [] { return false; },
                                      {}},
                                     &window);
    column->addWidget(shown);
    column->addStretch();
    for (const int width : {1000, 600}) {
        window.resize(width, 400);
        window.show();
        QCoreApplication::processEvents();
        // geometry() is relative to the box's parent, so it is moved by the warning's own position
        // to give coordinates in the window.
        const QRect box = shown->textBox()->geometry().translated(shown->mapTo(&window, QPoint()));
        // At 1000 px the box must be 950 px wide, at 600 px it must be 570 px, give or take one
        // pixel for rounding. The window shrinks between the two passes, so a box that kept its
        // first width would fail the second.
        EXPECT_NEAR(box.width(), width * 0.95, 1) << width;
        // The pixels of a 1000 px window run from 0 to 999, so its middle is 499.5. QRect gives
        // its centre in whole pixels, and the tolerance of 1 takes up the half.
        EXPECT_NEAR(box.center().x(), (width - 1) / 2.0, 1) << width;
    }
}

TEST(SyncButtonTest, FollowsStateAndConnectivity) {
    // The button watches both observables and its action writes to the counter, so all three are
    // declared before it and outlive it.
    Observable<SyncState> state(SyncState::success);
    Observable<bool> online(true);
    int forced = 0;
    SyncButton button([&] { ++forced; }, state, online);
    struct Case {
        SyncState state;
        bool online;
        const char* tooltip;
        bool pressable;
        bool turning;
    };
    // Being offline wins over the state: a syncing or failed vault then shows the same tooltip,
    // does not turn and cannot be pressed. Online, syncing is the one state that refuses a press,
    // while a failed or unsaved vault can be tried again.
    const std::vector<Case> cases = {
        {SyncState::syncing, true, "Synchronising", false, true},
        {SyncState::success, true, "Synchronised", true, false},
        {SyncState::failure, true, "Retry synchronization", true, false},
        {SyncState::notSaved, true, "Not saved on this computer", true, false},
        {SyncState::failure, false, "No network connection", false, false},
        {SyncState::syncing, false, "No network connection", false, false},
    };
    for (const auto& c : cases) {
        // The two values are set one after the other, so the button passes through a mix of the
        // old and the new case. Only its look after the second change is checked.
        state.setValue(c.state);
        online.setValue(c.online);
        SCOPED_TRACE(c.tooltip);
        EXPECT_EQ(button.toolTip(), QString::fromUtf8(c.tooltip));
        EXPECT_EQ(button.isTurning(), c.turning);
        // The counter runs through all the cases, so each press is measured by the difference it
        // makes. A refused press must leave it unchanged.
        const int before = forced;
        button.click();
        EXPECT_EQ(forced - before, c.pressable ? 1 : 0);
    }
}

// A code is set in the fixed-width font, in which l, I and 1 read apart; the text around it is not.
TEST(CodeFont, ACodeIsFixedWidthAndTheTextAroundItIsNot) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* plain = new QLineEdit(&window);
    auto* code = new QLineEdit(&window);
    // One field is turned into a code field by hand, while the transfer input below gets no such
    // call and has to set the font of its inner field itself.
    showAsCode(code);
    auto* transfer = new PhysicalDataTransferCodeInput(&window);
    for (QWidget* w : std::initializer_list<QWidget*>{plain, code, transfer}) column->addWidget(w);
    window.show();
    settle();
    // In a fixed-width font, three narrow letters take the room of three wide ones.
    const auto fixedWidth = [](const QWidget* w) {
        // The font is read after the window has been shown, because Qt may still change a widget's
        // font when it prepares it for its first show. Comparing two widths tests the font that is
        // really used, whatever its family name.
        const QFontMetrics metrics(w->font());
        return metrics.horizontalAdvance(QStringLiteral("lI1")) == metrics.horizontalAdvance(QStringLiteral("MWM"));
    };
    EXPECT_FALSE(fixedWidth(plain));
    EXPECT_TRUE(fixedWidth(code));
    EXPECT_TRUE(fixedWidth(transfer->field()));
}

TEST(SearchFooterTest, SearchesOnce200MsAfterTheLastKeystrokeAndClears) {
    // Declared before the footer, which is given a pointer to it. Time moves only through
    // advance(), so the edge between 199 and 200 ms can be hit exactly.
    testing::FakeTimerFactory timers;
    std::vector<QString> searches;
    int clears = 0;
    SearchFooter::Options options;
    options.onSearch = [&](const QString& text) { searches.push_back(text); };
    options.onClear = [&] { ++clears; };
    options.timers = &timers;
    SearchFooter footer(std::move(options));
    EXPECT_EQ(footer.field()->placeholderText(), QStringLiteral("Search in my list"));
    // The keys fall at 0, 150 and 300 ms. A delay counted from the first key would end at 200 ms
    // and search for "ab"; because each key starts the wait again, the search is due at 500 ms,
    // with 499 ms still silent.
    QTest::keyClick(footer.field(), Qt::Key_A);
    timers.advance(150ms);
    QTest::keyClick(footer.field(), Qt::Key_B);
    timers.advance(150ms);
    QTest::keyClick(footer.field(), Qt::Key_C);
    timers.advance(199ms);
    EXPECT_TRUE(searches.empty());
    timers.advance(1ms);
    EXPECT_EQ(searches, std::vector<QString>{QStringLiteral("abc")});

    // Text has been typed and searched by now, yet the clear button is still hidden: it follows
    // what the caller says through setSearchActive(), not the contents of the field.
    EXPECT_TRUE(footer.clearButton()->isHidden());
    footer.setSearchActive(true);
    EXPECT_FALSE(footer.clearButton()->isHidden());
    QTest::keyClick(footer.field(), Qt::Key_D);
    footer.clearButton()->click();  // also drops the pending search
    // Far more than the 200 ms wait. The search count below stays at 1, which shows that neither
    // the "d" that was pending nor the emptying of the field leads to a search; the caller hears
    // of the clearing through onClear alone.
    timers.advance(1s);
    EXPECT_EQ(footer.field()->text(), QString());
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(searches.size(), 1u);
}

// The field's pill is one even line: nowhere along it, and above all not where its round ends
// meet its straight edges, is the border darker than the border's own colour.
TEST(SearchFooterTest, ThePillsBorderIsEvenWhereItsEndsMeetItsEdges) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* footer = new SearchFooter({}, &window);
    column->addWidget(footer);
    window.resize(600, 120);
    window.show();
    settle();
    QLineEdit* field = footer->field();
    // The footer takes the focus when it is shown, so it is taken away again before the picture is
    // made. The border under test is that of the field at rest.
    field->clearFocus();
    settle();
    const QImage image = field->grab().toImage();
    // The border band: two rows at the top and bottom, two columns at each end.
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // The corners outside the round ends fall in this band too. They do no harm as long as
            // they are lighter than the border, because only the darkest value is kept.
            const bool band = y < 2 || y >= image.height() - 2 || x < 2 || x >= image.width() - 2;
            if (band) darkest = std::min(darkest, qGray(image.pixel(x, y)));
        }
    // qGray weighs the channels as (11 r + 16 g + 5 b) / 32. For 150, 169 and 194 that gives 166,
    // so no pixel of the band may be darker than 160. Two strokes laid over each other at a joint
    // would show up as a darker spot.
    const int border = qGray(QColor(0x96, 0xA9, 0xC2).rgb());
    EXPECT_GE(darkest, border - 6) << "darkest " << darkest << ", border " << border;
}

TEST(SearchFooterTest, TakesTheFocusWhenShownAndWhenTheCallersSearchChanges) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* other = new QLineEdit(&window);
    column->addWidget(other);
    SearchFooter::Options options;
    // The initial text also counts as the search being followed: a later followSearch() with the
    // same "Mail" is no change and must not pull the focus away from another field.
    options.initialText = QStringLiteral("Mail");
    auto* footer = new SearchFooter(std::move(options), &window);
    column->addWidget(footer);
    window.show();
    // QApplication::focusWidget() is null as long as none of the program's windows is active, so
    // showing the window is not enough for the focus checks.
    window.activateWindow();
    settle();
    EXPECT_EQ(QApplication::focusWidget(), footer->field());

    other->setFocus();
    footer->followSearch(QStringLiteral("Mail"));  // the same search: the focus stays
    EXPECT_EQ(QApplication::focusWidget(), other);
    // A search set from elsewhere (a new connector account's title, say) brings the focus back;
    // the field keeps what was typed in it.
    footer->followSearch(QStringLiteral("Bank"));
    EXPECT_EQ(QApplication::focusWidget(), footer->field());
    EXPECT_EQ(footer->field()->text(), QStringLiteral("Mail"));
}

TEST(SearchFooterTest, AddMenuFollowsTheCallersFlag) {
    QWidget window;
    Observable<bool> open(false);
    int taps = 0;
    SearchFooter::Options options;
    // The flag belongs to the caller and is shared both ways: the add button writes to it, and the
    // menu is shown or hidden by its value. It must outlive the use the footer makes of it.
    options.addMenuOpen = &open;
    options.addEntries = {{[] { return QStringLiteral("Account"); }, QIcon(), [&] { ++taps; }}};
    auto* footer = new SearchFooter(std::move(options), &window);
    footer->addButton()->click();
    EXPECT_TRUE(open.value());
    // The window is never shown in this test, so isVisible() would be false for open and closed
    // alike. isHidden() tells whether the menu itself has been hidden, whatever its window does.
    EXPECT_FALSE(footer->addMenu()->isHidden());
    auto buttons = footer->addMenu()->findChildren<QToolButton*>();
    // Checked before the first element is used. One entry was given, so one tool button must be in
    // the menu; choosing it both runs its action and closes the menu.
    ASSERT_EQ(buttons.size(), 1);
    buttons[0]->click();
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(open.value());
    EXPECT_TRUE(footer->addMenu()->isHidden());
}

TEST(SearchFooterTest, ClearFadesIn100MsAndAddQuarterTurnsIn150Ms) {
    QWidget window;
    Observable<bool> open(false);
    SearchFooter::Options options;
    options.addMenuOpen = &open;
    options.addEntries = {{[] { return QStringLiteral("Account"); }, QIcon(), [] {}}};
    auto* footer = new SearchFooter(std::move(options), &window);
    window.resize(600, 200);
    window.show();
    QPushButton* clear = footer->clearButton();
    const auto opacity = [&] { return footer->clearOpacity(); };

    struct Step {
        bool active;
        double opacity;
        bool hiddenAtEnd;
    };
    // Fade in, fade out, then in again. The third step checks that a button hidden at the end of a
    // fade out comes back, with its clicks restored, when the search starts again.
    for (const Step step : {Step{true, 1.0, false}, Step{false, 0.0, true}, Step{true, 1.0, false}}) {
        SCOPED_TRACE(step.active);
        footer->setSearchActive(step.active);
        QVariantAnimation* fade = footer->clearFade();
        // Read straight after the call, before any event is handled, so the fade must start inside
        // setSearchActive() and still be at its beginning.
        ASSERT_EQ(fade->state(), QAbstractAnimation::Running);
        EXPECT_EQ(fade->duration(), 100);
        EXPECT_EQ(fade->endValue().toDouble(), step.opacity);
        // Shown from the start of the fade in, to the end of the fade out; clickable only while active.
        EXPECT_FALSE(clear->isHidden());
        // With this attribute the button stays on show while clicks go to whatever lies beneath
        // it. A button that is fading out therefore cannot clear a second time, although it is
        // still partly visible.
        EXPECT_EQ(clear->testAttribute(Qt::WA_TransparentForMouseEvents), !step.active);
        // Moving the time to the end finishes the animation on the spot, along with whatever is
        // tied to its finish, such as hiding the button. No real time has to pass.
        fade->setCurrentTime(fade->duration());
        EXPECT_EQ(opacity(), step.opacity);
        EXPECT_EQ(clear->isHidden(), step.hiddenAtEnd);
    }

    QVariantAnimation* turn = footer->addTurn();
    // One animation serves both directions: its end values are swapped, 0 to 1 on opening and 1 to
    // 0 on closing, and it runs forwards each time. The second click has to find the first turn
    // finished, which the jump to 150 ms sees to.
    for (const bool opened : {true, false}) {
        SCOPED_TRACE(opened);
        footer->addButton()->click();
        ASSERT_EQ(open.value(), opened);
        ASSERT_EQ(turn->state(), QAbstractAnimation::Running);
        EXPECT_EQ(turn->duration(), 150);
        EXPECT_EQ(turn->startValue().toDouble(), opened ? 0.0 : 1.0);
        EXPECT_EQ(turn->endValue().toDouble(), opened ? 1.0 : 0.0);
        if (opened) {
            // Half way, the button is half turned and the menu is already there.
            turn->setCurrentTime(75);
            // 75 of 150 ms must give exactly half of the turn. The menu is already shown by then,
            // so it does not wait for the button to finish turning.
            EXPECT_DOUBLE_EQ(turn->currentValue().toDouble(), 0.5);
            EXPECT_FALSE(footer->addMenu()->isHidden());
        }
        turn->setCurrentTime(150);
        EXPECT_EQ(turn->state(), QAbstractAnimation::Stopped);
    }
}

TEST(ButtonsTest, ObscureButtonTogglesTheCallersFlag) {
    // Both buttons hold the same flag, which lives in the caller. A click on the labelled one
    // flips it from true to false, and the tooltip then names the next action, "Hide".
    Observable<bool> obscured(true);
    ObscureTextButton withLabel(obscured, 20, TextFn([] { return QStringLiteral("password"); }));
    ObscureTextButton withoutLabel(obscured);
    EXPECT_EQ(withLabel.toolTip(), QStringLiteral("Show password"));
    withLabel.click();
    EXPECT_FALSE(obscured.value());
    EXPECT_EQ(withLabel.toolTip(), QStringLiteral("Hide password"));
    EXPECT_EQ(withoutLabel.toolTip(), QString());
    Localization::instance().setLanguage(Language::fr);
    // The tooltip is rewritten in place when the language changes. The word "password" stays
    // English because the label function above returns the same text in every language; the
    // sentence around it is what gets translated.
    EXPECT_EQ(withLabel.toolTip(), QStringLiteral("Cacher le password"));
    Localization::instance().setLanguage(Language::en);
}

TEST(ButtonsTest, CopyButtonToastsTheOutcome) {
    testing::TestWindow window;
    bool fail = false;
    std::vector<std::pair<QString, bool>> copies;
    // The copier is a static hook for all clipboard buttons. The value is taken by copy, not by
    // reference, since a coroutine's parameters have to stay valid for as long as it runs.
    ClipboardButton::setCopier([&](QString value, bool sensitive) -> QCoro::Task<void> {
        if (fail) throw std::runtime_error("clipboard busy");
        copies.emplace_back(value, sensitive);
        co_return;
    });
    // Returns an empty text when there is no toast, so a missing message fails the comparison
    // instead of reading the last element of an empty list.
    const auto lastToast = [&] {
        const auto toasts = window.app->toasts().toasts();
        return toasts.empty() ? QString() : static_cast<KelvaroToastWidget*>(toasts.back())->text();
    };
    // Declared after the window, so it is destroyed first and removes itself from the page that
    // becomes its parent. In the other order the page would try to delete an object that lives on
    // the stack.
    ClipboardButton copy(
        QStringLiteral("s3cret"), [] { return QStringLiteral("Password"); }, true);
    // Its toasts show in the window it is in.
    copy.setParent(window.navigator().currentPage());
    EXPECT_EQ(copy.toolTip(), QStringLiteral("Copy Password"));
    copy.click();
    settle();
    EXPECT_EQ(copies, (std::vector<std::pair<QString, bool>>{{QStringLiteral("s3cret"), true}}));
    EXPECT_EQ(lastToast(), QStringLiteral("Password copied to clipboard"));
    // The throw comes before the copy is recorded, and the exception must end as a toast of its
    // own instead of leaving the click handler.
    fail = true;
    copy.click();
    settle();
    EXPECT_EQ(lastToast(), QStringLiteral("Could not copy content to clipboard."));
    ClipboardButton missing(
        std::nullopt, [] { return QStringLiteral("Code"); }, true,
        TextFn([] { return QStringLiteral("Copy the code"); }));
    // The copier works again before this click. If the count of copies stays at 1, it is because
    // the button has no value to copy and not because the copier failed.
    fail = false;
    missing.click();
    settle();
    EXPECT_EQ(copies.size(), 1u);  // nothing to copy: nothing done, nothing said
    // The copier refers to fail and copies, which are about to go out of scope, so it must be
    // dropped before the test returns.
    ClipboardButton::setCopier({});
}

// The bar at a page's foot: on a narrow and on a wide window, the way back starts and the main
// action ends the page's readable column, and the main action keeps its one shape: 40 px high,
// 200 px wide for a short label, as wide as a long one needs, never stretched.
TEST(ButtonsTest, TheMainActionEndsTheFootBarInItsOneShape) {
    struct Case {
        int windowWidth;
        const char* label;
    };
    // The label "OK" is far narrower than the minimum width, and the long one is there to need
    // more than it. The 1400 px window gives the column room to be narrower than the page.
    const std::vector<Case> cases = {{800, "OK"}, {1400, "OK"}, {800, "Send data and create account, then connect"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.windowWidth);
        QWidget page;
        auto* column = new QVBoxLayout(&page);
        column->setContentsMargins(0, 0, 0, 0);
        // The stretch takes up all the height above, which pushes the bar to the foot of the page.
        // The margins are zero so that the column's edges can be worked out from the window's
        // width alone.
        column->addStretch(1);
        QPushButton* main = addMainActionBar(column, &page, [label = c.label] { return QString::fromUtf8(label); });
        // The button sits two levels below the bar. If that nesting changes, the cast gives null
        // and the assertion below ends the test before the bar is used.
        auto* bar = qobject_cast<MainActionBar*>(main->parentWidget()->parentWidget());
        ASSERT_NE(bar, nullptr);
        auto* back = new QPushButton(QStringLiteral("Back"));
        bar->setBack(back);
        page.resize(c.windowWidth, 600);
        page.show();
        settle();

        // The column is as wide as the window up to kReadableWidth, then stops growing and is
        // centred. On a window no wider than that limit, columnLeft is 0.
        const int columnWidth = std::min(c.windowWidth, kReadableWidth);
        const int columnLeft = (c.windowWidth - columnWidth) / 2;
        const QRect mainRect(main->mapTo(&page, QPoint(0, 0)), main->size());
        const QRect backRect(back->mapTo(&page, QPoint(0, 0)), back->size());
        EXPECT_EQ(mainRect.height(), KelvaroThemeData::kMainActionHeight);
        EXPECT_GE(mainRect.width(), KelvaroThemeData::kMainActionMinimumWidth);
        EXPECT_LT(mainRect.width(), columnWidth / 2 + 200) << "stretched across the column";
        EXPECT_GE(mainRect.width(), main->fontMetrics().horizontalAdvance(main->text()));
        // Both buttons keep 24 px from the column's edges, and the extra 1 is there because
        // right() is the last pixel inside. For a column filling an 800 px window, the action must
        // end at 775 and the way back start at 24.
        EXPECT_EQ(mainRect.right(), columnLeft + columnWidth - 24 - 1);
        EXPECT_EQ(backRect.left(), columnLeft + 24);
        EXPECT_EQ(bar->geometry().bottom(), page.height() - 1);
        EXPECT_EQ(bar->mainAction(), main);
    }
}

TEST(PasswordFieldTest, RevealsAndEstimatesOnlyAfterAPause) {
    testing::FakeTimerFactory timers;
    std::vector<QString> estimated;
    PasswordField::Options options;
    options.label = [] { return QStringLiteral("password"); };
    options.timers = &timers;
    options.estimator = [&](const QString& password) {
        estimated.push_back(password);
        return PasswordStrengthEstimate{password.size() > 8 ? 4 : 1,
                                        password.size() > 8 ? QString() : QStringLiteral("Too short")};
    };
    PasswordField field(std::move(options));
    EXPECT_EQ(field.field()->echoMode(), QLineEdit::Password);
    field.revealButton()->click();
    EXPECT_EQ(field.field()->echoMode(), QLineEdit::Normal);

    QTest::keyClicks(field.field(), QStringLiteral("abc"));
    EXPECT_TRUE(estimated.empty());  // nothing on the keystroke path
    timers.advance(150ms);
    EXPECT_EQ(estimated, std::vector<QString>{QStringLiteral("abc")});
    EXPECT_EQ(field.shownEstimate(), std::optional(PasswordStrengthEstimate{1, QStringLiteral("Too short")}));
    // These letters are added to the "abc" already there, making "abcdefghij". Seven keys in a row
    // lead to a single further estimate, which brings the count to 2.
    QTest::keyClicks(field.field(), QStringLiteral("defghij"));
    timers.advance(150ms);
    EXPECT_EQ(estimated.size(), 2u);
    EXPECT_EQ(field.shownEstimate()->score, 4);
    // Emptying the field removes the estimate at once, without waiting for the pause. The second
    // that passes afterwards shows that an empty password is not sent to the estimator either.
    field.field()->clear();
    EXPECT_FALSE(field.shownEstimate().has_value());
    timers.advance(1s);
    EXPECT_EQ(estimated.size(), 2u);
}

TEST(PasswordFieldTest, TheProgramsEstimatorScoresAndAdvises) {
    const auto estimate = defaultStrengthEstimator()(QStringLiteral("password"));
    EXPECT_EQ(estimate.score, 0);
    EXPECT_FALSE(estimate.warning.isEmpty());
    EXPECT_EQ(defaultStrengthEstimator()(QStringLiteral("x7#Kq9!vLp2$wZ4m")).score, 4);
}

TEST(ElidedLabelTest, CutsWithAnEllipsisAndShowsTheWholeTextAsTooltip) {
    QWidget holder;
    auto* label = new ElidedLabel(&holder, &holder);
    holder.resize(800, 100);
    // Shown before any resizing, because Qt sends the resize event at once to a visible widget but
    // puts it off for a hidden one. The checks below read the label straight after resize().
    holder.show();
    const QString text = QStringLiteral("Acme Industries - jean.dupont@acme-industries.example");
    label->setFullText(text);
    // Measured in the label's own font, so the two widths tried below are too small and large
    // enough whatever font the machine uses.
    const int whole = label->fontMetrics().horizontalAdvance(text);

    label->resize(whole / 2, 20);
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), whole / 2);
    // The tooltip is looked for on the holder and not on the label: the whole text appears when
    // the mouse is anywhere over the holder.
    EXPECT_EQ(holder.toolTip(), text);
    // Cutting changes what text() returns and nothing else. The whole text is kept, which is what
    // allows the label to show it again once it gets wider.
    EXPECT_EQ(label->fullText(), text);

    // Room enough again: the whole text, and no tooltip repeating it.
    label->resize(whole + 10, 20);
    EXPECT_EQ(label->text(), text);
    EXPECT_TRUE(holder.toolTip().isEmpty());
}

// The contrast as the guidelines measure it, against figures published with them (and those an
// outside review measured on this program's colours).
TEST(Contrast, MatchesTheGuidelinesFigures) {
    struct Case {
        QColor a, b;
        double ratio;
    };
    // The ratio is (lighter + 0.05) / (darker + 0.05) in relative luminance. White on black gives
    // 1.05 / 0.05 = 21, the highest possible, and a colour against itself gives 1, the lowest.
    const std::vector<Case> cases{
        {Qt::white, Qt::black, 21.0},
        {QColor(0x00, 0xAB, 0xA9), Qt::white, 2.84},
        {QColor(0xB0, 0x00, 0x20), Qt::black, 2.87},
        {QColor(0x0C, 0x84, 0x90), QColor(0x00, 0xAB, 0xA9), 1.57},
        {QColor(0xB0, 0xBA, 0xC8), Qt::white, 1.96},
        {QColor(0x2C, 0x53, 0x84), Qt::white, 7.84},
        {Qt::white, Qt::white, 1.0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(contrastRatio(c.a, c.b), c.ratio, 0.01)
            << c.a.name().toStdString() << " " << c.b.name().toStdString();
        // The order of the two colours must not matter: the function has to find out by itself
        // which one is the lighter.
        EXPECT_DOUBLE_EQ(contrastRatio(c.a, c.b), contrastRatio(c.b, c.a));
    }
}

// The strongest contrast between a pixel of the image and the colour of its background.
double strongestAgainst(const QImage& image, const QColor& background) {
    // 1 is the ratio of two equal colours, so an image with nothing drawn on its background
    // returns 1 and fails each check for 4.5. The strongest pixel stands for the text because
    // smoothed edges are blends of text and background, with less contrast than the letters
    // themselves.
    double best = 1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            best = std::max(best, contrastRatio(image.pixelColor(x, y), background));
    return best;
}

// The colours the program's parts fix, as drawn, and the texts drawn on them readable: a pro
// vault's button is amber and a personal one dark blue, with texts on them at 4.5:1; the
// captions of text buttons (a dialog's CANCEL, "Add a vault") read at 4.5:1 on white; an amber
// button ("Reset") is amber behind its caption; the error sign's mark reads on its red; the
// disabled scan button looks as every disabled button does.
TEST(DrawnColours, PartsColoursAndReadableTexts) {
    ProVaultPublicDescription pro;
    pro.index = 2;
    pro.email = QStringLiteral("alice@corp.test");
    pro.config.bankName = QStringLiteral("Corp");
    PersoVaultPublicDescription perso{1, QStringLiteral("Home")};
    const auto shown = [](QWidget* widget, QSize size) {
        widget->setAttribute(Qt::WA_DontShowOnScreen);
        widget->resize(size);
        widget->show();
        settle();
        return widget->grab().toImage();
    };
    const QColor amber(0xF6, 0xA4, 0x00), darkBlue(0x2C, 0x53, 0x84), white(Qt::white);
    struct Fill {
        const char* name;
        std::function<QWidget*()> make;
        QSize size;
        QPoint backgroundAt;
        QColor background;
    };
    // Each backgroundAt must fall on the fill and away from the caption and the rounded corners.
    // That is why the vaults are read near their top edge and the buttons near their left one.
    const std::vector<Fill> fills{
        {"pro vault", [&] { return VaultTile::make(pro, {}, {}); }, {500, 52}, {250, 4}, amber},
        {"personal vault", [&] { return VaultTile::make(perso, {}, {}); }, {500, 45}, {250, 4}, darkBlue},
        {"amber dialog button",
         [] {
             auto* b = new QPushButton(QStringLiteral("RESET"));
             KelvaroThemeData::setRole(b, "warning");
             return b;
         },
         {120, 36},
         {4, 18},
         amber},
        {"dialog button",
         [] {
             // On a dialog's white.
             auto* card = new QWidget();
             card->setAutoFillBackground(true);
             auto* b = new QPushButton(QStringLiteral("CANCEL"), card);
             KelvaroThemeData::setRole(b, "text");
             // The button covers the whole card, which is given the same 120 by 36 size, so the
             // point read for the background lies within the button. The card is what is returned:
             // deleting it deletes the button too.
             b->setGeometry(0, 0, 120, 36);
             return card;
         },
         {120, 36},
         {4, 18},
         white},
    };
    for (const auto& c : fills) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> widget(c.make());
        const QImage image = shown(widget.get(), c.size);
        // name() gives the colour as #rrggbb, which leaves out alpha and the way the pixel is
        // stored. Two QColor objects can differ in those and still look the same.
        EXPECT_EQ(image.pixelColor(c.backgroundAt).name(), c.background.name());
        EXPECT_GE(strongestAgainst(image, c.background), 4.5);
    }

    // "Add a vault": its caption, right of the teal badge.
    QWidget page;
    page.setAutoFillBackground(true);
    auto* add = new TextButtonWithIcon([] {}, [] { return QStringLiteral("Add a vault"); }, &page);
    add->setGeometry(QRect(QPoint(0, 0), add->sizeHint()));
    const QImage addImage = shown(&page, add->sizeHint());
    // The first 56 px are cut off, so that nothing drawn in the badge can answer for a caption
    // that is too pale.
    EXPECT_GE(strongestAgainst(addImage.copy(56, 0, addImage.width() - 56, addImage.height()), white), 4.5);

    // The error sign's mark, in the middle of its red disc.
    const QImage error = iconPixmap(IconName::error, KelvaroColors::error, 64).toImage();
    // The point lies on the centre column, 6 px above the middle of the 64 px picture, where the
    // mark is drawn. If the mark moved away from it, the pixel would be the red of the disc and
    // the ratio 1.
    EXPECT_GE(contrastRatio(error.pixelColor(32, 26), KelvaroColors::error), 4.5);

    // The scan button beside a disabled main action: one grey.
    QRButtonPlaceholder scan;
    MainActionButton next([] { return QStringLiteral("Next"); });
    next.setEnabled(false);
    // The two buttons are compared with each other and not with a fixed grey, so the theme may
    // change its grey as long as both follow. Nothing here disables the scan button: it must look
    // that way from the start.
    EXPECT_EQ(shown(&scan, {110, 40}).pixelColor(3, 20).name(), shown(&next, {200, 40}).pixelColor(3, 20).name());

    // The dialogs' buttons the screens want amber are the amber button, its caption readable,
    // never a caption coloured by hand on the white.
    const struct {
        const char* name;
        std::function<ConfirmationDialog*()> make;
    } amberButtons[] = {
        {"insecure address: PROCEED", [] { return insecureLinkDialog(); }},
        {"contact's identity: THIS IS ANNA, PROCEED",
         [] { return contactQuestionDialog(ContactQuestion::identity, QStringLiteral("Anna")); }},
        {"forgotten-password procedure off: PROCEED",
         [] { return forgottenPasswordDeactivationDialog(QStringLiteral("Anna")); }},
    };
    for (const auto& c : amberButtons) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ConfirmationDialog> dialog(c.make());
        shown(dialog.get(), dialog->sizeHint());
        QPushButton* button = dialog->confirmButton();
        // Only the button's part of the dialog is taken. With the rest in the picture, the
        // dialog's dark text on white could pass the contrast check in place of the caption.
        const QImage image = dialog->grab(QRect(button->mapTo(dialog.get(), QPoint(0, 0)), button->size())).toImage();
        EXPECT_EQ(image.pixelColor(4, image.height() / 2).name(), amber.name());
        EXPECT_GE(strongestAgainst(image, amber), 4.5);
    }

    // A connected browser: the check mark teal, "Connected" in a colour that reads on white.
    testing::BrowserPagesWorld browsers;
    browsers.launcher->installed = {BrowserApp::firefox};
    browsers.stories->browserChannelSessionsNotifier.setValue({{BrowserApp::firefox, QStringLiteral("s-1")}});
    QWidget card;
    card.setAutoFillBackground(true);
    auto* statuses = new BrowserExtensionStatuses(browsers.ports(), &card);
    statuses->resize(400, 300);
    shown(&card, {400, 300});
    QLabel* connected = nullptr;
    // The label may appear some time after the widget is shown, so the search is repeated until
    // one is found. It must be visible as well as have the right text, and a timeout ends the test
    // before the pointer is used.
    ASSERT_TRUE(spinUntil([&] {
        for (auto* label : statuses->findChildren<QLabel*>())
            if (label->isVisible() && label->text() == QStringLiteral("Connected")) connected = label;
        return connected != nullptr;
    }));
    const QImage status = card.grab(QRect(connected->mapTo(&card, QPoint(0, 0)), connected->size())).toImage();
    EXPECT_GE(strongestAgainst(status, white), 4.5);
    // And the button under the list, whose caption reads on its fill.
    QPushButton* unlisted = nullptr;
    for (auto* button : statuses->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Connect an unlisted browser")) unlisted = button;
    ASSERT_NE(unlisted, nullptr);
    const QImage caption = card.grab(QRect(unlisted->mapTo(&card, QPoint(0, 0)), unlisted->size())).toImage();
    // The fill is read from the button itself, 4 px from its left edge, so this check does not tie
    // the button to one colour. It holds for any fill its caption can be read on.
    EXPECT_GE(strongestAgainst(caption, caption.pixelColor(4, caption.height() / 2)), 4.5);
}

// Text drawn on amber, and amber text, as the widgets draw it: the strongest pixel against the
// background (read in a corner) must reach 4.5:1. White on the plain amber is about 2:1.
TEST(Panels, TextOnAmberAndAmberTextCanBeRead) {
    struct Case {
        const char* name;
        std::function<QWidget*()> make;
        QPoint backgroundAt;
    };
    const auto button = [](const char* role, const char* text) {
        auto* b = new QPushButton(QString::fromLatin1(text));
        KelvaroThemeData::setRole(b, role);
        return b;
    };
    // The five points lie near an edge, on the fill and off the text. Should one land on a letter,
    // the ratio would be measured from the text's colour to the fill and could pass for the wrong
    // reason.
    const std::vector<Case> cases = {
        {"warning on a page",
         [] { return warningTile([] { return QStringLiteral("DANGER! one device only"); }); },
         {2, 2}},
        {"clear pill", [&] { return button("clear", "Clear"); }, {24, 3}},
        {"amber main action", [&] { return button("caution", "Remove the password"); }, {3, 3}},
        {"amber dialog button", [&] { return button("warning", "CONTINUE"); }, {3, 3}},
        // The "PRO" of a pro vault's bar and of the vault choice, as on the vault list's button.
        {"PRO label", [] { return new ProVaultLabel(); }, {3, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> widget(c.make());
        widget->setAttribute(Qt::WA_DontShowOnScreen);
        // At least 200 by 40, larger if the widget asks for more, so that every point in the table
        // lies inside the picture.
        widget->resize(widget->sizeHint().expandedTo(QSize(200, 40)));
        widget->show();
        const QImage image = widget->grab().toImage();
        // The background is whatever the widget draws at that point. This test is about reading
        // the text, so a change of amber fails it only if the contrast drops below 4.5.
        const QColor background = image.pixelColor(c.backgroundAt);
        EXPECT_GE(strongestAgainst(image, background), 4.5) << background.name().toStdString();
    }

    // The badges of the vault kinds: white on the dark blue, dark on the amber.
    for (const QColor& badge : {KelvaroColors::primary, KelvaroColors::amber}) {
        SCOPED_TRACE(badge.name().toStdString());
        CreateVaultSetupRadio radio([] { return QStringLiteral("PRO vault"); }, [] { return QStringLiteral("Yours"); },
                                    badge, [] {});
        radio.setAttribute(Qt::WA_DontShowOnScreen);
        radio.resize(400, 120);
        radio.show();
        settle();
        QLabel* title = nullptr;
        for (auto* label : radio.findChildren<QLabel*>())
            if (label->text() == QStringLiteral("PRO vault")) title = label;
        ASSERT_NE(title, nullptr);
        const QImage image = radio.grab(QRect(title->mapTo(&radio, QPoint(0, 0)), title->size())).toImage();
        // The title label must carry the badge's colour up to 3 px from its left edge. This also
        // makes sure that the contrast below is measured against a colour that is really behind
        // the text.
        EXPECT_EQ(image.pixelColor(3, image.height() / 2).name(), badge.name());
        EXPECT_GE(strongestAgainst(image, badge), 4.5);
    }
}

TEST(Panels, WarningStripesFollowTheWidth) {
    // One pair of stripes for each 10 px of width, rounded to the nearest whole number: 814 gives
    // 81.4 and so 81.
    EXPECT_EQ(WarningContainer::stripePairs(800), 80);
    EXPECT_EQ(WarningContainer::stripePairs(815), 82);  // 81.5 rounds away from zero
    EXPECT_EQ(WarningContainer::stripePairs(814), 81);
}

// The stripes of the panel's frame run at 45° on a wide panel too, each about 5 px across.
TEST(Panels, WarningStripesRunAtFortyFiveDegreesAcrossAWidePanel) {
    WarningContainer panel(new QLabel(QStringLiteral("Careful")));
    panel.setAttribute(Qt::WA_DontShowOnScreen);
    panel.resize(400, 120);
    panel.show();
    const QImage image = panel.grab().toImage();
    // Amber or not, on either side of the stripes' edges that the gradient's table softens.
    const auto amber = [&](int x, int y) { return image.pixelColor(x, y).blue() < 128; };
    // amber() looks at the blue channel alone, which is 0 in the amber itself. The pale pixels of
    // the white box would count as not amber, so the loops stay inside the frame above it.
    int changes = 0, samples = 0, crossings = 0;
    for (int x = 20; x < 380; ++x) {
        // Within the 20 px frame above the white box, one step right and one up stays on a stripe.
        for (int y = 1; y < 19; ++y, ++samples) crossings += amber(x, y) != amber(x + 1, y - 1);
        changes += amber(x, 10) != amber(x + 1, 10);
    }
    // The loops take 360 columns by 18 rows, or 6480 samples, so fewer than 129 may change colour.
    // Moving along a 45° stripe should meet no edge at all; the allowance is for steps that start
    // on a softened edge.
    EXPECT_LT(crossings, samples / 50);
    // 40 pairs over the panel's width: a pair every 10 px along the slope, 14 px along a row.
    EXPECT_GE(changes, 48);
    // 360 px at about 14.1 px a pair is 25.5 pairs. Each has two changes of colour, which makes
    // 51, and the bounds leave 3 on either side.
    EXPECT_LE(changes, 54);
}

// A row's menu button near the bottom: the menu opens above the button, not over its own row.
TEST(PopupMenu, AButtonsMenuOpensUnderItOrAboveItNeverOverIt) {
    const QRect window(0, 0, 800, 600);
    const QSize menu(120, 160);
    struct Case {
        const char* name;
        QRect button;
        QPoint expected;
    };
    // The right edges align: 740 + 32 - 120 = 652. Under the first button the menu would run from
    // 132 to 292, which fits in 600. Under the second it would reach 532 + 160 = 692, so it goes
    // above instead, at 500 - 160 = 340.
    const std::vector<Case> cases{
        {"room below: under it, right edges aligned", {740, 100, 32, 32}, {652, 132}},
        {"near the bottom: above it", {740, 500, 32, 32}, {652, 340}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint at = menuPositionAtButton(window, menu, c.button);
        EXPECT_EQ(at, c.expected);
        // The menu may touch the button but not share a pixel with it. In the second case it ends
        // at row 499 and the button starts at row 500.
        EXPECT_FALSE(QRect(at, menu).intersects(c.button));
    }
}

TEST(PopupMenu, OpensInsideTheWindowLeftOfOrAboveThePointNearAnEdge) {
    const QRect window(100, 50, 800, 600);  // right edge 899, bottom edge 649
    struct Case {
        const char* name;
        QSize menu;
        QPoint wanted;
        QPoint expected;
    };
    // On each axis the menu starts at the wanted point if it fits, and otherwise ends there: 850 +
    // 200 passes 900, so x becomes 850 - 200 = 650. The result is then held inside the window,
    // which turns 200 - 700 = -500 into the top edge, 50, and an x of 20 into 100.
    const std::vector<Case> cases{
        {"room everywhere", {200, 100}, {300, 200}, {300, 200}},
        {"at the right edge: opens to the left", {200, 100}, {850, 200}, {650, 200}},
        {"near the bottom: opens upwards", {200, 100}, {300, 600}, {300, 500}},
        {"in the corner: both", {200, 100}, {895, 645}, {695, 545}},
        {"taller than the window: from its top", {200, 700}, {300, 200}, {300, 50}},
        {"left of the window: brought in", {200, 100}, {20, 200}, {100, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(menuPositionInside(window, c.menu, c.wanted), c.expected);
    }
}

// The scan button beside the fields a QR code could fill: off on this computer, it stands in
// line with its field and as high, and its tooltip and a line under the field say why, in the
// user's language.
TEST(ScanControl, StandsInLineWithItsFieldAndSaysWhyItIsOff) {
    // The texts are compared character for character, including the no-break space French puts
    // before a colon. The two lists differ in their last word: a code in one, an address in the
    // other.
    const std::vector<std::pair<Language, QString>> forACode{
        {Language::en, QStringLiteral("Scanning a QR code is not available on this computer: type or paste the code.")},
        {Language::fr,
         QStringLiteral("La lecture d'un QR code n'est pas disponible sur cet ordinateur\u00A0: saisissez "
                        "ou collez le code.")},
    };
    const std::vector<std::pair<Language, QString>> forAnAddress{
        {Language::en,
         QStringLiteral("Scanning a QR code is not available on this computer: type or paste the address.")},
        {Language::fr,
         QStringLiteral("La lecture d'un QR code n'est pas disponible sur cet ordinateur\u00A0: saisissez "
                        "ou collez l'adresse.")},
    };
    struct Case {
        const char* name;
        std::function<QWidget*()> make;
        std::function<QPushButton*(QWidget*)> scan;
        std::function<QLineEdit*(QWidget*)> field;
        // A reference to one of the two lists above, not a copy, so those lists must outlive the
        // cases.
        const std::vector<std::pair<Language, QString>>& reasons;
    };
    const std::vector<Case> cases{
        {"transfer code", [] { return new PhysicalDataTransferCodeInput(); },
         [](QWidget* w) { return static_cast<PhysicalDataTransferCodeInput*>(w)->scanButton(); },
         [](QWidget* w) { return static_cast<PhysicalDataTransferCodeInput*>(w)->field(); }, forACode},
        {"one-time-password key", [] { return new NewTotpScanScreen(); },
         [](QWidget* w) { return static_cast<NewTotpScanScreen*>(w)->scanButton(); },
         [](QWidget* w) { return static_cast<NewTotpScanScreen*>(w)->keyField(); }, forACode},
        {"pro set-up address", [] { return new CreateProVaultScreen({}); },
         [](QWidget* w) { return w->findChild<QRButtonPlaceholder*>(); },
         [](QWidget* w) { return static_cast<CreateProVaultScreen*>(w)->urlField(); }, forAnAddress},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> widget(c.make());
        widget->resize(700, 400);
        widget->show();
        settle();
        QPushButton* scan = c.scan(widget.get());
        QLineEdit* field = c.field(widget.get());
        // The third case looks the button up by its type, which gives null when the screen has
        // none, so the pointer is checked before it is used.
        ASSERT_NE(scan, nullptr);
        EXPECT_FALSE(scan->isEnabled());
        const QRect scanBox(scan->mapTo(widget.get(), QPoint(0, 0)), scan->size());
        const QRect fieldBox(field->mapTo(widget.get(), QPoint(0, 0)), field->size());
        // Equal tops and equal bottoms make the two boxes both aligned and of the same height. The
        // scan button must also end to the left of where the field begins.
        EXPECT_EQ(scanBox.top(), fieldBox.top());
        EXPECT_EQ(scanBox.bottom(), fieldBox.bottom());
        EXPECT_LT(scanBox.right(), fieldBox.left());
        for (const auto& [language, reason] : c.reasons) {
            Localization::instance().setLanguage(language);
            settle();
            EXPECT_EQ(scan->toolTip(), reason);
            // The reason has to be on show exactly once. Hidden labels are passed over, and a
            // label left in the previous language does not match, so the same widget must have
            // changed its text in place.
            int shown = 0;
            for (auto* label : widget->findChildren<QLabel*>())
                if (label->isVisible() && label->text() == reason) ++shown;
            EXPECT_EQ(shown, 1);
        }
        // Each list ends with French, so English is put back before the next widget is built, and
        // for the tests that come after.
        Localization::instance().setLanguage(Language::en);
    }
}

// A row of more suggestions than fit: it shows whole chips only, the arrows walk through every
// chip once, and a chip pressed hands on its own position. A row whose chips fit has no arrows.
TEST(SuggestionRow, ShowsWholeChipsAndItsArrowsReachEveryOne) {
    QStringList labels;
    for (int i = 0; i < 40; ++i) labels << QStringLiteral("Website number %1").arg(i);
    std::vector<int> pressed;
    SuggestionRow row([&](int i) { pressed.push_back(i); });
    // Forty chips of this length cannot fit in 520 px, so the row needs its arrows. At the start
    // the forward one is visible, and the back one is disabled.
    row.resize(520, SuggestionRow::kHeight);
    row.show();
    row.setLabels(labels);
    settle();
    ASSERT_TRUE(row.forwardButton()->isVisible());
    EXPECT_FALSE(row.backButton()->isEnabled());

    const auto boxOf = [&](QWidget* w) { return QRect(w->mapTo(&row, QPoint(0, 0)), w->size()); };
    std::vector<QString> seen;
    // Every page shows at least one chip, which the assertion below makes sure of, so 40 pages are
    // enough for 40 labels. The bound also ends the test if an arrow stays enabled without moving
    // the row on.
    for (int page = 0; page < 40; ++page) {
        const auto shown = row.shownButtons();
        ASSERT_FALSE(shown.empty());
        for (auto* chip : shown) {
            // Whole, inside the row and clear of the arrows.
            const QRect box = boxOf(chip);
            EXPECT_TRUE(row.rect().contains(box)) << chip->text().toStdString();
            EXPECT_LT(box.right(), boxOf(row.forwardButton()).left());
            // With the back arrow visible, a chip may start no further left than the arrow's last
            // pixel. With it hidden, the product is 0 and the condition becomes left > -1, the
            // row's own edge.
            EXPECT_GT(box.left(), boxOf(row.backButton()).right() * (row.backButton()->isVisible() ? 1 : 0) - 1);
            seen.push_back(chip->text());
        }
        if (!row.forwardButton()->isEnabled()) break;
        QTest::mouseClick(row.forwardButton(), Qt::LeftButton);
        settle();
    }
    // Chips were collected page after page, so equal lists mean that none was skipped at a page's
    // end, none was shown on two pages, and the order was kept.
    EXPECT_EQ(QStringList(seen.begin(), seen.end()), labels);
    EXPECT_TRUE(row.backButton()->isEnabled());

    // Back to the start, then the last chip shown pressed.
    while (row.backButton()->isEnabled()) {
        // The way back ends when the arrow turns itself off, so this loop depends on the button
        // being disabled at the first chip. The check after it confirms that the row has really
        // reached position 0.
        QTest::mouseClick(row.backButton(), Qt::LeftButton);
        settle();
    }
    EXPECT_EQ(row.firstShown(), 0);
    const auto first = row.shownButtons();
    // With at least two chips, the last one has a position other than 0, so a row that handed on 0
    // for every press would be caught. On the first page, a chip's position equals its place among
    // those shown: the last of four hands on 3.
    ASSERT_GE(first.size(), 2u);
    QTest::mouseClick(first.back(), Qt::LeftButton);
    EXPECT_EQ(pressed, std::vector<int>{int(first.size()) - 1});

    // Two short logins fit: no arrows.
    row.setLabels({QStringLiteral("ann@example.test"), QStringLiteral("bob@example.test")});
    // The new labels replace all forty. Both arrows must now be hidden and not merely disabled,
    // since there is nowhere to go and the chips can use the room.
    settle();
    EXPECT_FALSE(row.forwardButton()->isVisible());
    EXPECT_FALSE(row.backButton()->isVisible());
    EXPECT_EQ(row.shownButtons().size(), 2u);
}

}  // namespace
}  // namespace kelvaro
