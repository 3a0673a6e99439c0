// The credentials tab as a person uses it in the window of the composed program: the add menu's
// entries, the creation pages it opens, the tiles of the list and their menus.
#include "app/running_program.h"
#include "app/screenshot_worlds.h"

#include "business_logic/business_to_ui_model/tree/folder_tree_states.h"
#include "business_logic/stories/shared_vaults/shared_vault_stories.h"
#include "business_logic/stories/trusted_contacts/trusted_contact_stories.h"
#include "gui/controls/buttons.h"
#include "gui/controls/search_footer.h"
#include "gui/pages/account_tile/card_parts.h"
#include "gui/pages/account_tile/totp_card.h"
#include "gui/pages/contacts/forgotten_password_config.h"
#include "gui/pages/secure_code/secure_code_screens.h"
#include "gui/pages/sharing/perso_shared_vault_infos_screen.h"

#include <QPushButton>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QWindow>

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

// The texts shown by the visible labels under the widget.
QStringList visibleLabels(QWidget* widget) {
    QStringList texts;
    for (auto* label : widget->findChildren<QLabel*>())
        if (label->isVisible()) texts << label->text();
    return texts;
}

// The window in front, as the one a person types into.
bool activate(RunningProgram& p) {
    p.window->activateWindow();
    // The offscreen platform may leave the window it has focused inactive for the widgets.
    if (QApplication::activeWindow() != p.window.get()) QApplication::setActiveWindow(p.window.get());
    return spinUntil([&] { return QApplication::activeWindow() == p.window.get(); });
}

// Keys as the window receives them: each goes where the focus is when it is typed.
void typeWhereTheFocusIs(const QString& text) {
    QTest::keyClicks(static_cast<QWidget*>(nullptr), text);
}

// Escape where the focus is: in the open menu, else in the window, activated again if the closing
// of a menu left it inactive.
void pressEscape(RunningProgram& p) {
    if (!QApplication::activePopupWidget() && QApplication::activeWindow() != p.window.get()) ASSERT_TRUE(activate(p));
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Escape);
    settle();
}

class CredentialsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        furnish(world);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(p.start());
        unlock(p);
    }

    ProgramWorld world;
    RunningProgram p{world};
};

// A search set by a story (a new connector account's title, say) brings the keyboard to the
// search field, where the person can change or clear it.
TEST_F(CredentialsWindow, ASearchSetFromElsewhereBringsTheFocusToTheSearchField) {
    ASSERT_TRUE(activate(p));
    auto* screen = p.current<VaultScreen>();
    ASSERT_NE(screen, nullptr);
    SearchFooter* footer = nullptr;
    for (auto* each : screen->findChildren<SearchFooter*>())
        if (each->isVisible()) footer = each;
    ASSERT_NE(footer, nullptr);
    screen->settingsButton()->setFocus();
    settle();
    ASSERT_NE(QApplication::focusWidget(), footer->field());

    p.environment().folderTreeStates->setSearch(QStringLiteral("Mailbox"));
    EXPECT_TRUE(spinUntil([&] { return QApplication::focusWidget() == footer->field(); }));
}

// An entry of the add menu is one button, its text as much as its round icon.
TEST_F(CredentialsWindow, AnAddMenuEntryRunsFromItsText) {
    auto* view = credentials(p);
    QWidget* menu = openAddMenu(p);
    ASSERT_NE(menu, nullptr);
    QLabel* text = nullptr;
    for (auto* label : menu->findChildren<QLabel*>())
        if (label->text() == QStringLiteral("Add a secure code")) text = label;
    ASSERT_NE(text, nullptr);
    QTest::mouseClick(text, Qt::LeftButton);
    EXPECT_TRUE(spinUntil([&] { return p.current<SecureCodeCreationScreen>() != nullptr; }));
    EXPECT_FALSE(view->addMenuOpen().value());
}

// In a vault with a folder, the new code's page offers the folder picker once, under its label.
TEST_F(CredentialsWindow, TheNewCodePageNamesItsFolderFieldOnce) {
    ASSERT_TRUE(pressAddEntry(p, AddMenuEntry::secureCode));
    SecureCodeCreationScreen* page = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (page = p.current<SecureCodeCreationScreen>()) != nullptr; }));
    ASSERT_NE(page->form()->folderField(), nullptr);
    EXPECT_EQ(visibleLabels(page).count(QStringLiteral("Create in folder")), 1);
}

// The new account's page offers the vault's known logins under the login field; picking one
// fills the field and leaves every field under the row where it was, under the pointer.
TEST_F(CredentialsWindow, PickingALoginSuggestionMovesNoField) {
    ASSERT_TRUE(pressAddEntry(p, AddMenuEntry::account));
    InternetAccountCreationScreen* page = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (page = p.current<InternetAccountCreationScreen>()) != nullptr; }));
    auto* form = page->form();
    settle();
    const auto where = [&](QWidget* widget) { return widget->mapTo(page, QPoint(0, 0)).y(); };
    const int password = where(form->passwordField());
    const int url = where(form->urlRows().front().field);
    QPushButton* known = nullptr;
    for (auto* button : form->loginButtons())
        if (button->text() == QStringLiteral("ann@example.test")) known = button;
    ASSERT_NE(known, nullptr);
    QTest::mouseClick(known, Qt::LeftButton);
    settle();
    EXPECT_EQ(form->loginField()->text(), QStringLiteral("ann@example.test"));
    EXPECT_EQ(where(form->passwordField()), password);
    EXPECT_EQ(where(form->urlRows().front().field), url);

    // A login the vault does not know: no suggestion, and still no move.
    form->loginField()->clear();
    QTest::keyClicks(form->loginField(), QStringLiteral("zed@example.test"));
    settle();
    EXPECT_TRUE(form->loginButtons().empty());
    EXPECT_EQ(where(form->passwordField()), password);
}

// A folder made while an account is open leaves its tile as it was: the password still shown,
// the one-time code still running.
TEST_F(CredentialsWindow, AnOpenTileKeepsItsStateWhenAFolderIsCreated) {
    NewInternetAccount shop{QStringLiteral("Shop"),
                            QStringLiteral("ann"),
                            QStringLiteral("third-Secret-64"),
                            std::nullopt,
                            QStringLiteral("0_0"),
                            TotpUrlDescriptor::fromSecret(QStringLiteral("JBSWY3DPEHPK3PXP")),
                            {}};
    runTask(storyAddInternetAccount(p.program->environment(), shop, {}));
    p.passTime();
    InternetAccountTileContent* content = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (content = expandedAccount(p, QStringLiteral("Shop"))) != nullptr; }));
    auto* reveal = content->card(AccountCardKind::password)->findChild<ObscureTextButton*>();
    ASSERT_NE(reveal, nullptr);
    QTest::mouseClick(reveal, Qt::LeftButton);
    auto* totp = dynamic_cast<TotpCard*>(content->card(AccountCardKind::totp));
    ASSERT_NE(totp, nullptr);
    QTest::mouseClick(totp->generateButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(content->passwordSubtitle()->fullText(), QStringLiteral("third-Secret-64"));
    const QString code = totp->shownCode();
    ASSERT_FALSE(code.isEmpty());

    // "Add a folder" from the add menu, named in its dialog.
    auto* view = credentials(p);
    ASSERT_TRUE(nameNewFolder(p, QStringLiteral("Travel")));
    // No time passes meanwhile: the code's window stays open.
    ASSERT_TRUE(spinUntil([&] {
        settle();
        for (const auto& row : view->viewModel().rows())
            if (row.isFolder && row.element->name == QStringLiteral("Travel")) return true;
        return false;
    }));
    settle();

    auto* shown = view->list()->expandedWidget()->findChild<InternetAccountTileContent*>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown, content);
    EXPECT_EQ(shown->passwordSubtitle()->fullText(), QStringLiteral("third-Secret-64"));
    auto* card = dynamic_cast<TotpCard*>(shown->card(AccountCardKind::totp));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->shownCode(), code);
}

// A shared folder's owner who has invited someone who has not accepted yet, and so has no
// trusted contact: the contact picker of the accesses page says so, and where invitations are made.
TEST_F(CredentialsWindow, TheContactPickerOfASharedFolderSaysWhenThereIsNoTrustedContact) {
    const auto env = p.program->environment();
    bool invited = false;
    ContactCodeCallbacks invitation;
    invitation.onSuccess = [&](PhysicalDataTransferDTO) { invited = true; };
    runTask(storyInviteNewTrustedContact(env, QStringLiteral("Bob"), std::nullopt, QStringLiteral("Home"), invitation));
    ASSERT_TRUE(invited);
    SharedVaultStories stories(SharedVaultStories::fromEnvironment(env));
    SharedVaultStories::CreatePersoFolderCallbacks create;
    create.askDetails = [](QString) -> QCoro::Task<std::optional<SharedVaultStories::SharedFolderDetails>> {
        co_return SharedVaultStories::SharedFolderDetails{QStringLiteral("Family"), QStringLiteral("Home")};
    };
    runTask(stories.storyCreatePersoSharedVaultFolder(create));
    p.passTime();

    auto* view = credentials(p);
    int row = -1;
    ASSERT_TRUE(spinUntil([&] {
        const auto& rows = view->viewModel().rows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].isFolder && rows[i].element->name == QStringLiteral("Family") && rows[i].accessesButton)
                row = int(i);
        return row >= 0;
    }));
    view->list()->scrollTo(view->list()->model()->index(row, 0));
    settle();
    QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {}, view->list()->geometryOf(row).accesses.center());
    PersoSharedVaultInfosScreen* page = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (page = p.current<PersoSharedVaultInfosScreen>()) != nullptr; }));
    QTest::mouseClick(page->addButton(), Qt::LeftButton);
    TrustedContactPicker* picker = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (picker = dynamic_cast<TrustedContactPicker*>(p.dialogs().top())); }));
    EXPECT_TRUE(picker->emptyText()->isVisible());
    EXPECT_TRUE(picker->emptyText()->text().contains(QStringLiteral("Trusted contacts tab")));
    EXPECT_EQ(picker->list()->count(), 1);  // the invitation not accepted yet may still be chosen
}

// A row's menu opened near the search bar opens upwards: the round add button never shares its
// place.
TEST_F(CredentialsWindow, ARowMenuNearTheSearchBarStaysClearOfTheAddButton) {
    for (int i = 0; i < 10; ++i) {
        NewInternetAccount more{QStringLiteral("Site %1").arg(i),
                                QStringLiteral("ann"),
                                QStringLiteral("Secret-%1-x").arg(i),
                                std::nullopt,
                                QStringLiteral("0_0"),
                                std::nullopt,
                                {}};
        runTask(storyAddInternetAccount(p.program->environment(), more, {}));
    }
    p.passTime();
    auto* view = credentials(p);
    ASSERT_TRUE(spinUntil([&] { return view->viewModel().rows().size() >= 13u; }));
    settle();
    // The lowest row shown whole.
    int last = -1;
    for (int i = 0; i < int(view->viewModel().rows().size()); ++i) {
        const QRect rect = view->list()->visualRect(view->list()->model()->index(i, 0));
        if (rect.bottom() <= view->list()->viewport()->height()) last = i;
    }
    ASSERT_GE(last, 0);
    const QRect dots = view->list()->geometryOf(last).menu;
    ASSERT_FALSE(dots.isEmpty());
    const QRect add(view->footer()->addButton()->mapToGlobal(QPoint(0, 0)), view->footer()->addButton()->size());
    ASSERT_LT(add.top() - view->list()->viewport()->mapToGlobal(dots.bottomLeft()).y(), 200)
        << "the row is near the bar";
    QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {}, dots.center());
    ASSERT_TRUE(spinUntil([&] { return view->openMenu() && view->openMenu()->isVisible(); }));
    const QRect menu = view->openMenu()->geometry();
    EXPECT_FALSE(menu.intersects(add)) << menu.y() << "+" << menu.height() << " over " << add.y();
    EXPECT_LE(menu.bottom(), view->footer()->mapToGlobal(QPoint(0, 0)).y());
    view->openMenu()->close();
}

// Escape closes what is open above the vault screen, one thing at a time, and only then locks
// the vault.
TEST_F(CredentialsWindow, EscapeClosesWhatIsOpenBeforeItLeavesTheVault) {
    struct Case {
        const char* name;
        std::function<bool(RunningProgram&)> open;
        std::function<bool(RunningProgram&)> isOpen;
    };
    const std::vector<Case> cases{
        {"the add menu", [](RunningProgram& p) { return openAddMenu(p) != nullptr; },
         [](RunningProgram& p) { return credentials(p)->addMenuOpen().value(); }},
        {"a dialog opened from the add menu",
         [](RunningProgram& p) {
             return pressAddEntry(p, AddMenuEntry::folder) &&
                    spinUntil([&] { return dynamic_cast<FolderCreationDialog*>(p.dialogs().top()) != nullptr; });
         },
         [](RunningProgram& p) { return p.dialogs().count() > 0; }},
        {"a row's menu",
         [](RunningProgram& p) {
             auto* view = credentials(p);
             QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {}, view->list()->geometryOf(0).menu.center());
             return spinUntil([&] { return view->openMenu() && view->openMenu()->isVisible(); });
         },
         [](RunningProgram& p) { return credentials(p)->openMenu() && credentials(p)->openMenu()->isVisible(); }},
    };
    auto* screen = p.current<VaultScreen>();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(activate(p));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Where a person who just opened the vault types: the search field.
        credentials(p)->footer()->field()->setFocus();
        settle();
        ASSERT_TRUE(c.open(p));
        ASSERT_TRUE(c.isOpen(p));
        pressEscape(p);
        ASSERT_EQ(p.current<VaultScreen>(), screen) << "the vault was left";
        ASSERT_NE(credentials(p), nullptr);
        EXPECT_FALSE(c.isOpen(p));
    }
    // Nothing open: Escape is the way back, which locks the vault.
    pressEscape(p);
    EXPECT_TRUE(spinUntil([&] { return p.current<VaultListScreen>() != nullptr; }));
}

// The new account's page from the add menu, in the window in front.
void openNewAccountForm(RunningProgram& p, InternetAccountForm*& form) {
    ASSERT_TRUE(activate(p));
    ASSERT_TRUE(pressAddEntry(p, AddMenuEntry::account));
    InternetAccountCreationScreen* page = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (page = p.current<InternetAccountCreationScreen>()) != nullptr; }));
    form = page->form();
    settle();
}

// On a new account's page: a password typed, then a click where the address field stood before
// the typing, and the address typed at once. The feedback on the password (a warning, the
// suggestions while the field has the focus) comes and goes as it is typed and may land after
// the click; none of it may move the field away from the pointer or the keys.
void typePasswordThenClickTheAddress(RunningProgram& p, const QString& password,
                                     const std::function<void()>& letThePausePass) {
    InternetAccountForm* form = nullptr;
    ASSERT_NO_FATAL_FAILURE(openNewAccountForm(p, form));
    QLineEdit* address = form->urlRows().front().field;
    const QPoint at = address->mapTo(p.window.get(), address->rect().center());
    QTest::mouseClick(form->passwordField(), Qt::LeftButton);
    settle();
    // The advice on the empty password, shown with the focus, covers no key's way either.
    EXPECT_EQ(address->mapTo(p.window.get(), address->rect().center()), at);
    // A few keys at a time, as a person types.
    for (qsizetype i = 0; i < password.size(); i += 3) {
        typeWhereTheFocusIs(password.mid(i, 3));
        settle();
    }
    ASSERT_EQ(form->passwordField()->text(), password);
    QTest::mouseClick(p.window->windowHandle(), Qt::LeftButton, {}, at);
    typeWhereTheFocusIs(QStringLiteral("https://"));
    letThePausePass();
    typeWhereTheFocusIs(QStringLiteral("bank.example.test"));
    settle();
    EXPECT_EQ(address->text(), QStringLiteral("https://bank.example.test"));
    EXPECT_EQ(address->mapTo(p.window.get(), address->rect().center()), at);
    EXPECT_EQ(form->passwordField()->text(), password);
}

// Passwords whose feedback differs along the typing: a common one (a warning, then suggestions),
// and one long enough to be weighed only once the typing pauses.
const QStringList& passwordsWithFeedback() {
    static const QStringList all{QStringLiteral("password1"), QStringLiteral("qwerty"), QString(44, QLatin1Char('a'))};
    return all;
}

TEST_F(CredentialsWindow, AClickAtTheAddressFieldRightAfterThePasswordTakesEveryKey) {
    for (const QString& password : passwordsWithFeedback()) {
        SCOPED_TRACE(password.toStdString());
        typePasswordThenClickTheAddress(p, password, [&] {
            p.world.network.timers->advance(std::chrono::milliseconds(200));
            settle();
        });
        ASSERT_FALSE(HasFatalFailure());
        p.navigator().popPage(p.navigator().currentPage());
        settle();
    }
}

// The same with the pages on Qt's own timers, as the program runs them: the estimate that
// waits for a pause lands while the address is typed.
TEST(CredentialsWindowOnQtTimers, AClickAtTheAddressFieldRightAfterThePasswordTakesEveryKey) {
    ProgramWorld world;
    furnish(world);
    ASSERT_FALSE(HasFatalFailure());
    RunningProgram p(world);
    auto seams = p.seams();
    seams.pageTimers = &qtTimerFactory();
    ASSERT_TRUE(p.start(std::move(seams)));
    unlock(p);
    for (const QString& password : passwordsWithFeedback()) {
        SCOPED_TRACE(password.toStdString());
        typePasswordThenClickTheAddress(p, password, [&] {
            auto* page = p.current<InternetAccountCreationScreen>();
            ASSERT_NE(page, nullptr);
            // The weighing of the whole password, after its pause.
            const auto weighed = [&] {
                return !page->form()->warningLabel()->text().isEmpty() || password.size() <= 40;
            };
            spinUntil(weighed);
            settle();
        });
        ASSERT_FALSE(HasFatalFailure());
        p.navigator().popPage(p.navigator().currentPage());
        settle();
    }
}

// A password typed in a rush and the address field clicked at once: the feedback under the
// password is final as the last key lands, so the field is still where it was clicked when the
// address is typed, and it takes every key.
TEST_F(CredentialsWindow, KeysTypedRightAfterThePasswordAllReachTheNextField) {
    InternetAccountForm* form = nullptr;
    ASSERT_NO_FATAL_FAILURE(openNewAccountForm(p, form));
    QLineEdit* address = form->urlRows().front().field;
    QTest::mouseClick(form->passwordField(), Qt::LeftButton);
    typeWhereTheFocusIs(QStringLiteral("first-Secret-81"));
    settle();
    // Clicked through the window where the field is drawn, as the pointer finds it.
    const QPoint at = address->mapTo(p.window.get(), address->rect().center());
    QTest::mouseClick(p.window->windowHandle(), Qt::LeftButton, {}, at);
    typeWhereTheFocusIs(QStringLiteral("https://"));
    p.world.network.timers->advance(std::chrono::milliseconds(200));
    settle();
    EXPECT_EQ(address->mapTo(p.window.get(), address->rect().center()), at);
    typeWhereTheFocusIs(QStringLiteral("mail.example.test"));
    settle();
    EXPECT_EQ(form->passwordField()->text(), QStringLiteral("first-Secret-81"));
    EXPECT_EQ(address->text(), QStringLiteral("https://mail.example.test"));
    EXPECT_TRUE(address->hasFocus());
}

// A search typed in the list's field shows the amber Clear pill at the field's end, drawn as the
// window is drawn; pressing it empties the field.
TEST(CredentialsSearch, ATypedSearchShowsTheClearPillWhichEmptiesTheField) {
    const ProgramTheme theme;
    ProgramWorld world;
    furnish(world);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    RunningProgram p{world};
    ASSERT_TRUE(p.start());
    unlock(p);
    auto* screen = p.current<VaultScreen>();
    ASSERT_NE(screen, nullptr);
    SearchFooter* footer = nullptr;
    for (auto* each : screen->findChildren<SearchFooter*>())
        if (each->isVisible()) footer = each;
    ASSERT_NE(footer, nullptr);
    EXPECT_FALSE(footer->clearButton()->isVisible());
    QTest::keyClicks(footer->field(), QStringLiteral("zz"));
    p.passTime();
    ASSERT_TRUE(spinUntil([&] { return footer->clearButton()->isVisible(); }));
    const QRect field(footer->field()->mapTo(p.window.get(), QPoint(0, 0)), footer->field()->size());
    const QRect clear(footer->clearButton()->mapTo(p.window.get(), QPoint(0, 0)), footer->clearButton()->size());
    EXPECT_TRUE(field.contains(clear));
    const QImage shown = grabWithPopups(*p.window);
    int amber = 0;
    for (int y = clear.top(); y <= clear.bottom(); ++y)
        for (int x = clear.left(); x <= clear.right(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            amber += c.red() > 200 && c.green() > 130 && c.green() < 190 && c.blue() < 60;
        }
    EXPECT_GT(amber, clear.width() * clear.height() / 3);
    QTest::mouseClick(footer->clearButton(), Qt::LeftButton);
    p.passTime();
    EXPECT_TRUE(footer->field()->text().isEmpty());
}

}  // namespace
}  // namespace kelvaro::testing
