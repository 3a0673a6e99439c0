// The program used from the keyboard alone, in its own look. On every page and dialog the test
// reaches, each press of Tab moves the focus to a control that shows it: the window grabbed with
// the focus there and again with it taken away differs, around the control, by 3:1 or more in
// at least a line of pixels as long as the control's outline. The stops follow the reading
// order, a dialog keeps Tab among its own controls, Enter presses the focused button or takes
// the dialog's main action, and Escape cancels the dialog.
#include "app/pro_vault_pages.h"
#include "app/screenshot_worlds.h"

#include "gui/controls/password_field.h"
#include "gui/controls/search_footer.h"
#include "gui/dialogs/common_dialogs.h"
#include "gui/pages/account_form/internet_account_form.h"
#include "gui/pages/account_form/internet_account_screens.h"
#include "gui/pages/browser_extension/browser_extension_statuses.h"
#include "gui/pages/contacts/contact_list_view.h"
#include "gui/pages/contacts/new_contact_screens.h"
#include "gui/pages/credentials/credential_filters.h"
#include "gui/pages/master_password/create_master_password_screen.h"
#include "gui/pages/payments/payment_screens.h"
#include "gui/pages/payments/payments_view.h"
#include "gui/pages/secure_code/secure_code_screens.h"
#include "gui/pages/settings/global_settings.h"
#include "gui/pages/sharing/pro_shared_vault_infos_screen.h"
#include "gui/pages/sharing/pro_shared_vault_recipient_addition_screen.h"
#include "gui/pages/unlock/unlock_password_dialog.h"
#include "gui/pages/vault_creation/vault_creation_screens.h"
#include "gui/shell/app_start_error.h"
#include "gui/shell/startup.h"
#include "gui/theme/contrast.h"
#include "gui/theme/keyboard_focus.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>

namespace kelvaro {
namespace {

using namespace testing;

// Pixels as the window shows them.
QImage shot(QWidget* window) {
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QString describe(const QWidget* widget) {
    QString text;
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) text = button->text();
    if (text.isEmpty()) text = widget->toolTip();
    if (text.isEmpty()) text = widget->accessibleName();
    return QString::fromLatin1(widget->metaObject()->className()) + QStringLiteral(" \"") + text + QLatin1Char('"');
}

// Where a control stands on its page as if nothing were scrolled, in `root`'s coordinates.
QRect readingBox(const QWidget* widget, const QWidget* root) {
    QPoint at;
    for (const QWidget* c = widget; c && c != root; c = c->parentWidget()) {
        const QWidget* parent = c->parentWidget();
        const auto* scroll = parent ? qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()) : nullptr;
        if (!(scroll && scroll->viewport() == parent)) at += c->pos();
    }
    return {at, widget->size()};
}

// One place the focus stopped at, and what showed it.
struct Stop {
    QString name;
    QRect reading;
    bool inside = true;  // within the root the round was made in
    int strong = 0;
    int needed = 0;
};

// What the focus draws at the control that has it.
Stop measure(QWidget* window, QWidget* focused, const QWidget* root) {
    Stop stop{describe(focused), readingBox(focused, root), root->isAncestorOf(focused)};
    settle();
    const QImage with = shot(window);
    focused->clearFocus();
    settle();
    const QImage without = shot(window);
    focused->setFocus(Qt::TabFocusReason);
    settle();
    const QRect whole(QPoint(0, 0), with.size());
    const QRect box = QRect(focused->mapTo(window, QPoint(0, 0)), focused->size()) & whole;
    const QRect around = box.adjusted(-6, -6, 6, 6) & whole;
    for (int y = around.top(); y <= around.bottom(); ++y)
        for (int x = around.left(); x <= around.right(); ++x)
            if (contrastRatio(with.pixelColor(x, y), without.pixelColor(x, y)) >= 3.0) ++stop.strong;
    // A line round the control, give or take its rounded corners.
    stop.needed = (box.width() + box.height()) * 2 * 9 / 10;
    return stop;
}

// Presses Tab until the focus comes back to where it first stopped; what each stop showed.
std::vector<Stop> tabAround(QWidget* window, const QWidget* root, int most = 60) {
    std::vector<Stop> stops;
    std::vector<QWidget*> seen;
    for (int i = 0; i < most; ++i) {
        QWidget* from = QApplication::focusWidget();
        QTest::keyClick(from ? from : window, Qt::Key_Tab);
        settle();
        QWidget* focused = QApplication::focusWidget();
        if (!focused) {
            ADD_FAILURE() << "Tab left the focus nowhere";
            break;
        }
        if (!seen.empty() && focused == seen.front()) break;
        if (std::find(seen.begin(), seen.end(), focused) != seen.end()) {
            ADD_FAILURE() << "Tab went round without coming back to " << describe(seen.front()).toStdString();
            break;
        }
        seen.push_back(focused);
        stops.push_back(measure(window, focused, root));
    }
    return stops;
}

// Every stop shows the focus; each control comes after the one before in the reading order
// (lower down, or on the same line further right), the round starting where reading starts. A
// stop that holds others (a scrolling region) is where they are, not before or after them.
void expectShownInReadingOrder(std::vector<Stop> stops) {
    EXPECT_FALSE(stops.empty());
    for (const Stop& stop : stops) EXPECT_GE(stop.strong, stop.needed) << stop.name.toStdString() << " shows no focus";
    std::erase_if(stops, [all = stops](const Stop& region) {
        return std::any_of(all.begin(), all.end(), [&](const Stop& other) {
            return other.reading != region.reading && region.reading.contains(other.reading);
        });
    });
    if (stops.empty()) return;
    const auto first = std::min_element(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) {
        return std::pair(a.reading.top(), a.reading.left()) < std::pair(b.reading.top(), b.reading.left());
    });
    std::rotate(stops.begin(), first, stops.end());
    for (std::size_t i = 1; i < stops.size(); ++i) {
        const QRect a = stops[i - 1].reading, b = stops[i].reading;
        const int middle = b.center().y();
        const bool lower = middle > a.bottom();
        const bool sameLine = middle >= a.top() && middle <= a.bottom();
        EXPECT_TRUE(lower || (sameLine && b.left() >= a.left()))
            << stops[i].name.toStdString() << " comes after " << stops[i - 1].name.toStdString()
            << " out of reading order";
    }
}

// The window has the keyboard (after a biometric prompt the unlock hides it and shows it again:
// it must take the keyboard back).
void activate(RunningProgram& p) {
    settle();
    ASSERT_TRUE(p.window->isActiveWindow());
}

// --- the world and the places in it ---

class Keyboard : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        world = new PersoWorld();
        furnish(*world);
    }
    static void TearDownTestSuite() {
        delete world;
        world = nullptr;
    }
    void SetUp() override {
        if (!world || ::testing::Test::HasFatalFailure()) GTEST_SKIP() << "no world";
    }

    static PersoWorld* world;
    ProgramTheme theme;
};

PersoWorld* Keyboard::world = nullptr;

// A page that makes a vault is reached on a device and network of its own, so that the others
// keep theirs.
struct Place {
    const char* name;
    std::function<void(RunningProgram&)> reach;
    bool ownDevice = false;
};

void openAnnasVault(RunningProgram& p) {
    unlock(p);
}

void onTab(RunningProgram& p, VaultTab tab) {
    unlock(p);
    chooseTab(p, tab);
    p.passTime();
}

// A button reached with Tab and pressed with Enter, as a user without a mouse does.
void pressFromKeyboard(RunningProgram& p, QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    for (int i = 0; i < 60 && QApplication::focusWidget() != button; ++i) {
        QTest::keyClick(p.window->windowHandle(), Qt::Key_Tab);
        settle();
    }
    ASSERT_EQ(QApplication::focusWidget(), button);
    QTest::keyClick(p.window->windowHandle(), Qt::Key_Return);
    settle();
}

void openVaultKinds(RunningProgram& p) {
    pressFromKeyboard(p, p.current<VaultListScreen>()->addVaultButton());
}

void openNewEmptyVault(RunningProgram& p) {
    openVaultKinds(p);
    QTest::mouseClick(p.current<CreateVaultScreen>()->nextButton(), Qt::LeftButton);
    QTest::mouseClick(p.current<CreatePersoVaultScreen>()->nextButton(), Qt::LeftButton);
}

// The new vault's proposal of a password taken, up to the page where it is chosen.
void openChooseMasterPassword(RunningProgram& p) {
    openNewEmptyVault(p);
    auto* virgin = p.current<CreateVirginVaultScreen>();
    QTest::keyClicks(virgin->nameField(), QStringLiteral("Typed"));
    virgin->termsCheckBox()->click();
    QTest::mouseClick(virgin->nextButton(), Qt::LeftButton);
    auto* proposal = dialogOnTop<ConfirmationDialog>(p);
    ASSERT_NE(proposal, nullptr);
    QTest::mouseClick(proposal->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return p.current<CreateMasterPasswordScreen>() != nullptr; }));
}

void openNewSecureCode(RunningProgram& p) {
    unlock(p);
    ASSERT_TRUE(pressAddEntry(p, AddMenuEntry::secureCode));
    ASSERT_NE(pageShown<SecureCodeCreationScreen>(p), nullptr);
}

void openNewDevice(RunningProgram& p) {
    onTab(p, VaultTab::devices);
    QTest::mouseClick(buttonWithToolTip(p.current<VaultScreen>(), QStringLiteral("Connect a new device")),
                      Qt::LeftButton);
    ASSERT_NE(pageShown<ConnectNewDeviceScreen>(p), nullptr);
}

void openVaultSettingsPage(RunningProgram& p) {
    unlock(p);
    openVaultSettings(p);
}

void openVaultPassword(RunningProgram& p) {
    unlock(p);
    openVaultSettings(p)->passwordRow()->tap();
    settle();
}

TEST_F(Keyboard, EveryStopOfEveryPageShowsTheFocusInReadingOrder) {
    const std::vector<Place> places = {
        {"vault list", [](RunningProgram&) {}},
        {"vault kinds",
         [](RunningProgram& p) { QTest::mouseClick(p.current<VaultListScreen>()->addVaultButton(), Qt::LeftButton); }},
        {"personal vault ways",
         [](RunningProgram& p) {
             QTest::mouseClick(p.current<VaultListScreen>()->addVaultButton(), Qt::LeftButton);
             QTest::mouseClick(p.current<CreateVaultScreen>()->nextButton(), Qt::LeftButton);
         }},
        {"new empty vault",
         [](RunningProgram& p) {
             QTest::mouseClick(p.current<VaultListScreen>()->addVaultButton(), Qt::LeftButton);
             QTest::mouseClick(p.current<CreateVaultScreen>()->nextButton(), Qt::LeftButton);
             QTest::mouseClick(p.current<CreatePersoVaultScreen>()->nextButton(), Qt::LeftButton);
         }},
        // Its Finish takes the focus once the name is typed and the terms accepted.
        {"new empty vault, filled",
         [](RunningProgram& p) {
             openNewEmptyVault(p);
             auto* virgin = p.current<CreateVirginVaultScreen>();
             QTest::keyClicks(virgin->nameField(), QStringLiteral("Typed"));
             virgin->termsCheckBox()->click();
         }},
        {"choose a master password", openChooseMasterPassword, true},
        {"global settings",
         [](RunningProgram& p) { QTest::mouseClick(p.current<VaultListScreen>()->settingsButton(), Qt::LeftButton); }},
        {"credentials", openAnnasVault},
        {"payments", [](RunningProgram& p) { onTab(p, VaultTab::payment); }},
        {"devices", [](RunningProgram& p) { onTab(p, VaultTab::devices); }},
        {"trusted contacts", [](RunningProgram& p) { onTab(p, VaultTab::contacts); }},
        {"new account",
         [](RunningProgram& p) {
             unlock(p);
             ASSERT_TRUE(pressAddEntry(p, AddMenuEntry::account));
             pageShown<InternetAccountCreationScreen>(p);
         }},
        {"expanded account",
         [](RunningProgram& p) {
             unlock(p);
             ASSERT_TRUE(spinUntil([&] { return expandedAccount(p, QStringLiteral("Mailbox")) != nullptr; }));
         }},
        {"new secure code", openNewSecureCode},
        {"new device", openNewDevice},
        {"vault settings", openVaultSettingsPage},
        {"vault password", openVaultPassword},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.name);
        std::optional<ProgramWorld> own;
        if (place.ownDevice) own.emplace();
        RunningProgram p(own ? *own : world->anna);
        ASSERT_TRUE(p.start());
        place.reach(p);
        activate(p);
        ASSERT_FALSE(HasFatalFailure());
        p.passTime();
        ASSERT_EQ(p.dialogs().count(), 0);
        const auto stops = tabAround(p.window.get(), p.navigator().currentPage());
        expectShownInReadingOrder(stops);
    }
}

// --- where the keyboard is when a page opens ---

// The controls Tab stops at on a page, those that hold others (a scrolling region) left out: the
// first in reading order.
QWidget* firstInReadingOrder(Page* page) {
    std::vector<QWidget*> stops;
    for (QWidget* w : page->findChildren<QWidget*>())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(page) && !w->focusProxy())
            stops.push_back(w);
    std::erase_if(stops, [all = stops](const QWidget* holder) {
        return std::any_of(all.begin(), all.end(),
                           [&](const QWidget* w) { return w != holder && holder->isAncestorOf(w); });
    });
    if (stops.empty()) return nullptr;
    return *std::min_element(stops.begin(), stops.end(), [page](const QWidget* a, const QWidget* b) {
        const QRect ra = readingBox(a, page), rb = readingBox(b, page);
        return std::pair(ra.top(), ra.left()) < std::pair(rb.top(), rb.left());
    });
}

// How many pixels along the outline of the control that holds the keyboard change when it loses
// the keyboard: a frame drawn round it changes them all.
int outlineDrawnForFocus(QWidget* window, QWidget* holder) {
    settle();
    const QImage with = shot(window);
    holder->clearFocus();
    settle();
    const QImage without = shot(window);
    holder->setFocus(Qt::OtherFocusReason);
    settle();
    const QRect box(holder->mapTo(window, QPoint(0, 0)), holder->size());
    const QRect outer = box.adjusted(-4, -4, 4, 4) & with.rect(), inner = box.adjusted(4, 4, -4, -4);
    int changed = 0;
    for (int y = outer.top(); y <= outer.bottom(); ++y)
        for (int x = outer.left(); x <= outer.right(); ++x)
            if (!inner.contains(x, y) && with.pixel(x, y) != without.pixel(x, y)) ++changed;
    return changed;
}

// Keys typed on the keyboard go to the window, which gives them to the widget with the focus.
void typeOnWindow(RunningProgram& p, const QString& text) {
    for (const QChar c : text) QTest::keyClick(p.window->windowHandle(), c.toLatin1());
    settle();
}

// A page reached the way a user reaches it, and the field it is there to be typed in: null when
// the keyboard is to rest at the start of the page; on a device of its own as a place is.
struct PageOpening {
    const char* name;
    std::function<void(RunningProgram&)> reach;
    std::function<QWidget*(RunningProgram&)> field;
    bool ownDevice = false;
};

void addFromTab(RunningProgram& p, VaultTab tab, int entry) {
    onTab(p, tab);
    if (tab == VaultTab::contacts) {
        auto* contacts = tabBody<ContactListView>(p);
        ASSERT_NE(contacts, nullptr);
        QTest::mouseClick(contacts->addButton(), Qt::LeftButton);
        settle();
        ASSERT_NE(contacts->addMenu(), nullptr);
        QTest::mouseClick(contacts->addMenu()->findChildren<QToolButton*>().at(entry), Qt::LeftButton);
    } else {
        chooseAddEntry(tabBody<PaymentsView>(p)->footer(), entry);
    }
    p.passTime();
    ASSERT_NE(pageShown<Page>(p), nullptr);
}

template <typename Screen>
QWidget* titleOf(RunningProgram& p) {
    auto* page = p.current<Screen>();
    return page ? page->form()->title().field : nullptr;
}

// On the page just opened: no frame round it, and the keyboard on its field (null: at its start,
// so that the first Tab goes to its first control in reading order).
void expectOpenedWithTheKeyboardInPlace(RunningProgram& p, const std::function<QWidget*(RunningProgram&)>& field) {
    activate(p);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    p.passTime();
    ASSERT_EQ(p.dialogs().count(), 0);
    Page* page = p.navigator().currentPage();
    QWidget* holder = QApplication::focusWidget();
    ASSERT_NE(holder, nullptr) << "the keyboard is nowhere";

    // A scrolling region or the page itself that holds the keyboard must not draw a frame round
    // the page.
    if (holder->width() > page->width() / 2 && holder->height() > page->height() / 2)
        EXPECT_LT(outlineDrawnForFocus(p.window.get(), holder), holder->width() + holder->height())
            << describe(holder).toStdString() << " draws a frame round the page";

    if (field) {
        auto* line = qobject_cast<QLineEdit*>(field(p));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(holder, line) << describe(holder).toStdString() << " has the keyboard";
        const QString before = line->text();
        typeOnWindow(p, QStringLiteral("Typed7"));
        EXPECT_EQ(line->text(), before + QStringLiteral("Typed7"));
    } else {
        QTest::keyClick(p.window->windowHandle(), Qt::Key_Tab);
        settle();
        QWidget* first = firstInReadingOrder(page);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), first)
            << "the first Tab went to "
            << (QApplication::focusWidget() ? describe(QApplication::focusWidget()).toStdString() : "nothing")
            << ", not to " << describe(first).toStdString();
    }
}

TEST_F(Keyboard, EveryPageOpensWithTheKeyboardOnItsFieldOrAtItsStartWithoutAFrameAroundIt) {
    const std::vector<PageOpening> openings = {
        {"vault list", [](RunningProgram&) {}, {}},
        {"vault kinds", openVaultKinds, {}},
        {"personal vault ways",
         [](RunningProgram& p) {
             openVaultKinds(p);
             pressFromKeyboard(p, p.current<CreateVaultScreen>()->nextButton());
         },
         {}},
        {"new empty vault", openNewEmptyVault,
         [](RunningProgram& p) -> QWidget* { return p.current<CreateVirginVaultScreen>()->nameField(); }},
        {"choose a master password", openChooseMasterPassword,
         [](RunningProgram& p) -> QWidget* {
             return p.current<CreateMasterPasswordScreen>()->passwordField()->field();
         },
         true},
        {"email verification",
         [](RunningProgram& p) {
             auto company = addCompany(p.world);
             company->settings.deviceAccessMode = FakeProServer::DeviceAccessMode::adminApproval;
             auto* address = openAddressPage(p);
             ASSERT_NE(address, nullptr);
             auto* email = submitAddress(p, address, kCompanyUrl);
             ASSERT_NE(email, nullptr);
             submitEmail(p, email, kCompanyUser);
             ASSERT_NE(p.current<EmailConfirmationScreen>(), nullptr);
         },
         [](RunningProgram& p) -> QWidget* { return p.current<EmailConfirmationScreen>()->codeField(); }, true},
        {"global settings",
         [](RunningProgram& p) { QTest::mouseClick(p.current<VaultListScreen>()->settingsButton(), Qt::LeftButton); },
         {}},
        {"credentials", openAnnasVault,
         [](RunningProgram& p) -> QWidget* { return credentials(p)->footer()->field(); }},
        {"payments", [](RunningProgram& p) { onTab(p, VaultTab::payment); },
         [](RunningProgram& p) -> QWidget* { return tabBody<PaymentsView>(p)->footer()->field(); }},
        {"new account",
         [](RunningProgram& p) {
             unlock(p);
             ASSERT_TRUE(pressAddEntry(p, AddMenuEntry::account));
             pageShown<InternetAccountCreationScreen>(p);
         },
         [](RunningProgram& p) -> QWidget* {
             return p.current<InternetAccountCreationScreen>()->form()->titleField();
         }},
        {"new secure code", openNewSecureCode, titleOf<SecureCodeCreationScreen>},
        {"new credit card", [](RunningProgram& p) { addFromTab(p, VaultTab::payment, 0); },
         titleOf<CreditCardCreationScreen>},
        {"new IBAN", [](RunningProgram& p) { addFromTab(p, VaultTab::payment, 1); }, titleOf<IbanCreationScreen>},
        {"new trusted contact", [](RunningProgram& p) { addFromTab(p, VaultTab::contacts, 1); },
         [](RunningProgram& p) -> QWidget* { return p.current<NewContactScreen>()->contactNameField(); }},
        {"new device", openNewDevice, {}},
        {"vault settings", openVaultSettingsPage, {}},
        {"vault password", openVaultPassword, {}},
    };
    for (const auto& opening : openings) {
        SCOPED_TRACE(opening.name);
        std::optional<ProgramWorld> own;
        if (opening.ownDevice) own.emplace();
        RunningProgram p(own ? *own : world->anna);
        ASSERT_TRUE(p.start());
        opening.reach(p);
        expectOpenedWithTheKeyboardInPlace(p, opening.field);
    }
}

// The search of a pro shared folder's new recipients is there to be typed in.
TEST_F(Keyboard, TheRecipientsSearchOfAProSharedFolderOpensWithTheKeyboard) {
    ProWorld pro;
    furnish(pro, false);
    ASSERT_FALSE(HasFatalFailure());
    RunningProgram p(pro.world);
    ASSERT_TRUE(startPro(p, pro));
    unlockWith(p, kMasterPassword);
    openAccesses(p, QStringLiteral("Team"));
    auto* accesses = p.current<ProSharedVaultInfosScreen>();
    ASSERT_NE(accesses, nullptr);
    ASSERT_TRUE(spinUntil([&] {
        p.passTime();
        return accesses->viewModel().state().status != ProSharedVaultInfosState::Status::loading;
    }));
    QTest::mouseClick(accesses->addButton(), Qt::LeftButton);
    ASSERT_NE(pageShown<ProSharedVaultRecipientAdditionScreen>(p), nullptr);
    expectOpenedWithTheKeyboardInPlace(p, [](RunningProgram& p) -> QWidget* {
        return p.current<ProSharedVaultRecipientAdditionScreen>()->searchField();
    });
}

// A page opened over another, and the control of that other page that is to have the keyboard
// once the user leaves the page above with Escape.
struct Return {
    const char* name;
    std::function<QWidget*(RunningProgram&)> openAbove;
};

TEST_F(Keyboard, LeavingAPageGivesTheKeyboardBackToTheControlThatOpenedItOrToThePagesField) {
    const std::vector<Return> returns = {
        {"a set-up page's Continue",
         [](RunningProgram& p) -> QWidget* {
             openVaultKinds(p);
             QWidget* next = p.current<CreateVaultScreen>()->nextButton();
             pressFromKeyboard(p, p.current<CreateVaultScreen>()->nextButton());
             return next;
         }},
        {"the vault list's settings",
         [](RunningProgram& p) -> QWidget* {
             QToolButton* settings = p.current<VaultListScreen>()->settingsButton();
             pressFromKeyboard(p, settings);
             return settings;
         }},
        // The entry that opened the page went with its menu.
        {"an entry of the add menu",
         [](RunningProgram& p) -> QWidget* {
             unlock(p);
             QWidget* search = credentials(p)->footer()->field();
             EXPECT_TRUE(pressAddEntry(p, AddMenuEntry::account));
             pageShown<InternetAccountCreationScreen>(p);
             return search;
         }},
    };
    for (const auto& r : returns) {
        SCOPED_TRACE(r.name);
        RunningProgram p(world->anna);
        ASSERT_TRUE(p.start());
        activate(p);
        QWidget* expected = r.openAbove(p);
        ASSERT_FALSE(HasFatalFailure());
        Page* above = p.navigator().currentPage();
        QTest::keyClick(p.window->windowHandle(), Qt::Key_Escape);
        settle();
        p.passTime();
        ASSERT_NE(p.navigator().currentPage(), above);
        EXPECT_EQ(QApplication::focusWidget(), expected)
            << (QApplication::focusWidget() ? describe(QApplication::focusWidget()).toStdString() : "nothing")
            << " has the keyboard";
    }
}

// --- the dialogs ---

// A dialog reached the way a user reaches it, and what its main action and its cancelling do.
struct DialogCase {
    const char* name;
    ProgramWorld& (*world)(PersoWorld&);
    std::function<void(RunningProgram&)> open;
    // What Enter, pressed where the dialog put the focus, does (after `beforeEnter`).
    std::function<void(RunningProgram&)> beforeEnter;
    std::function<bool(RunningProgram&)> mainTaken;
    std::function<bool(RunningProgram&)> cancelled;
};

ProgramWorld& annas(PersoWorld& w) {
    return w.anna;
}
ProgramWorld& carlas(PersoWorld& w) {
    return w.carla;
}

void openVaultMenuDelete(RunningProgram& p) {
    auto* tile = p.current<VaultListScreen>()->tiles().front();
    QTest::mouseClick(tile->menuButton(), Qt::LeftButton);
    settle();
    chooseInMenu(qtTrId("vault_list_menu_delete"));
}

// The folder the last run made for itself.
QString& lastFolder() {
    static QString name;
    return name;
}

// A folder of its own for each run that changes it.
QString newFolder(RunningProgram& p) {
    static int made = 0;
    const QString name = QStringLiteral("Drafts %1").arg(++made);
    runTask(storyCreateFolder(p.program->environment(), name, QStringLiteral("0_0"), {}));
    p.passTime();
    return name;
}

// What a story changes shows once the servers have answered, the vault file is saved (on a
// worker) and the list is drawn again.
bool eventually(RunningProgram& p, const std::function<bool()>& shown) {
    return spinUntil([&] {
        p.passTime();
        return shown();
    });
}

bool noDialog(RunningProgram& p) {
    settle();
    return p.dialogs().count() == 0;
}

TEST_F(Keyboard, DialogsKeepTabAmongTheirControlsEnterTakesTheMainActionEscapeCancels) {
    const std::vector<DialogCase> cases = {
        {"unlock", annas,
         [](RunningProgram& p) {
             QTest::mouseClick(p.current<VaultListScreen>()->tiles().front(), Qt::LeftButton);
             dialogOnTop<UnlockPasswordDialog>(p);
         },
         [](RunningProgram&) { QTest::keyClicks(QApplication::focusWidget(), kVaultPassword); },
         [](RunningProgram& p) { return spinUntil([&] { return credentials(p) && p.dialogs().count() == 0; }); },
         [](RunningProgram& p) { return noDialog(p) && p.current<VaultListScreen>(); }},
        {"Deletion forbidden",
         annas,
         [](RunningProgram& p) {
             unlock(p);
             openRowMenu(p, QStringLiteral("Cloud console"), false);
             chooseInMenu(qtTrId("credential_menu_delete"));
             dialogOnTop<InformationDialog>(p);
         },
         {},
         [](RunningProgram& p) { return noDialog(p) && rowOf(p, QStringLiteral("Cloud console"), false) >= 0; },
         [](RunningProgram& p) { return noDialog(p); }},
        {"folder deletion, in French",
         annas,
         [](RunningProgram& p) {
             Localization::instance().setLanguage(Language::fr);
             unlock(p);
             const QString name = newFolder(p);
             lastFolder() = name;
             openRowMenu(p, name, true);
             chooseInMenu(qtTrId("credential_menu_delete"));
             auto* dialog = dialogOnTop<ConfirmationDialog>(p);
             ASSERT_NE(dialog, nullptr);
             EXPECT_EQ(dialog->frame().titleLabel()->text(), QStringLiteral("Supprimer ce dossier\u00A0?"));
         },
         {},
         [](RunningProgram& p) {
             return eventually(p, [&] { return noDialog(p) && rowOf(p, lastFolder(), true) < 0; });
         },
         [](RunningProgram& p) {
             p.passTime();
             return noDialog(p) && rowOf(p, lastFolder(), true) >= 0;
         }},
        {"folder name", annas,
         [](RunningProgram& p) {
             unlock(p);
             const QString name = newFolder(p);
             lastFolder() = name;
             openRowMenu(p, name, true);
             chooseInMenu(qtTrId("folder_menu_rename"));
             dialogOnTop<TextEditDialog>(p);
         },
         [](RunningProgram&) { QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" renamed")); },
         [](RunningProgram& p) {
             return eventually(
                 p, [&] { return noDialog(p) && rowOf(p, lastFolder() + QStringLiteral(" renamed"), true) >= 0; });
         },
         [](RunningProgram& p) {
             p.passTime();
             return noDialog(p) && rowOf(p, lastFolder(), true) >= 0;
         }},
        {"new folder", annas,
         [](RunningProgram& p) {
             unlock(p);
             ASSERT_TRUE(pressAddEntry(p, AddMenuEntry::folder));
             dialogOnTop<FolderCreationDialog>(p);
         },
         [](RunningProgram&) { QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Typed with keys")); },
         [](RunningProgram& p) {
             return eventually(p,
                               [&] { return noDialog(p) && rowOf(p, QStringLiteral("Typed with keys"), true) >= 0; });
         },
         [](RunningProgram& p) { return noDialog(p); }},
        {"filters",
         annas,
         [](RunningProgram& p) {
             unlock(p);
             QTest::mouseClick(credentials(p)->filtersButton(), Qt::LeftButton);
             dialogOnTop<CredentialFilters>(p);
         },
         {},
         [](RunningProgram& p) { return noDialog(p); },
         [](RunningProgram& p) { return noDialog(p); }},
        {"browser extensions",
         annas,
         [](RunningProgram& p) {
             QTest::mouseClick(p.current<VaultListScreen>()->browserExtensionButton(), Qt::LeftButton);
             dialogOnTop<BrowserExtensionStatusesDialog>(p);
         },
         {},
         {},
         [](RunningProgram& p) { return noDialog(p); }},
        {"vault removal",
         carlas,
         openVaultMenuDelete,
         {},
         [](RunningProgram& p) {
             return eventually(p, [&] { return noDialog(p) && p.current<VaultListScreen>()->tiles().empty(); });
         },
         [](RunningProgram& p) {
             p.passTime();
             return noDialog(p) && p.current<VaultListScreen>()->tiles().size() == 1;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = [&](const std::function<void(RunningProgram&)>& act,
                             const std::function<bool(RunningProgram&)>& expect, const char* what) {
            SCOPED_TRACE(what);
            LanguageGuard english(Language::en);
            RunningProgram p(c.world(*world));
            ASSERT_TRUE(p.start());
            c.open(p);
            ASSERT_FALSE(HasFatalFailure());
            activate(p);
            DialogBase* dialog = p.dialogs().top();
            ASSERT_NE(dialog, nullptr);
            act(p);
            EXPECT_TRUE(expect(p));
        };
        // Tab goes round the dialog's own controls, each showing the focus, in reading order.
        run(
            [&](RunningProgram& p) {
                DialogBase* dialog = p.dialogs().top();
                const auto stops = tabAround(p.window.get(), dialog);
                for (const auto& stop : stops)
                    EXPECT_TRUE(stop.inside) << stop.name.toStdString() << " is not in the dialog";
                expectShownInReadingOrder(stops);
            },
            [](RunningProgram& p) { return p.dialogs().count() == 1; }, "Tab");
        run([](RunningProgram&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }, c.cancelled,
            "Escape");
        if (c.mainTaken)
            run(
                [&](RunningProgram& p) {
                    if (c.beforeEnter) c.beforeEnter(p);
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                },
                c.mainTaken, "Enter");
    }
}

// Enter and Space press the focused button, on a page and in a dialog (where Enter on another
// button than the main one presses that button).
TEST_F(Keyboard, EnterAndSpacePressTheFocusedButton) {
    RunningProgram p(world->anna);
    ASSERT_TRUE(p.start());
    activate(p);
    auto* list = p.current<VaultListScreen>();
    list->settingsButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list->settingsButton(), Qt::Key_Return);
    EXPECT_NE(pageShown<SettingsScreen>(p), nullptr);
    p.navigator().popToRoot();
    settle();
    list->browserExtensionButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list->browserExtensionButton(), Qt::Key_Space);
    EXPECT_NE(dialogOnTop<BrowserExtensionStatusesDialog>(p), nullptr);
    p.dialogs().cancelAll();
    settle();

    unlock(p);
    activate(p);
    const QString name = newFolder(p);
    openRowMenu(p, name, true);
    chooseInMenu(qtTrId("credential_menu_delete"));
    auto* confirmation = dialogOnTop<ConfirmationDialog>(p);
    ASSERT_NE(confirmation, nullptr);
    confirmation->cancelButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(confirmation->cancelButton(), Qt::Key_Return);
    p.passTime();
    EXPECT_EQ(p.dialogs().count(), 0);
    EXPECT_GE(rowOf(p, name, true), 0) << "Enter on CANCEL deleted the folder";
}

// Counts the times a window is hidden.
class HideCounter final : public QObject {
public:
    explicit HideCounter(QWidget* window) { window->installEventFilter(this); }
    int hides = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide) ++hides;
        return false;
    }
};

// The unlock hides the window and shows it again only after the system's biometric prompt (which
// leaves the fields unwritable): a personal or pro vault without biometry, as every vault of this
// build, goes to its password dialog with the window never hidden; after a prompt the window is
// back, with the keyboard in the dialog's field.
TEST_F(Keyboard, TheUnlockHidesTheWindowOnlyAfterABiometricPrompt) {
    ProgramWorld company;
    const auto server = addCompany(company);
    {
        RunningProgram p(company);
        ASSERT_TRUE(p.start());
        std::int64_t index = -1;
        setUpProVault(p, *server, index);
        ASSERT_FALSE(HasFatalFailure());
        QTest::mouseClick(p.current<VaultScreen>()->lockButton(), Qt::LeftButton);
        p.passTime();
    }
    const struct {
        const char* name;
        ProgramWorld& world;
        bool biometry;
        int hides;
    } cases[] = {
        {"personal, no biometry", world->anna, false, 0},
        {"personal, prompt cancelled", world->anna, true, 1},
        {"pro, no biometry", company, false, 0},
        {"pro, prompt cancelled", company, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunningProgram p(c.world);
        ASSERT_TRUE(p.start());
        activate(p);
        auto* tile = p.current<VaultListScreen>()->tiles().front();
        const std::int64_t index = std::visit([](const auto& vault) { return vault.index; }, tile->vault());
        if (c.biometry) {
            p.biometry->copies[index] = kVaultPassword;
            p.biometry->script.push_back({BiometryGetStatus::cancelledByUser, std::nullopt, std::nullopt});
        }
        HideCounter counter(p.window.get());
        QTest::mouseClick(tile, Qt::LeftButton);
        auto* prompt = dialogOnTop<UnlockPasswordDialog>(p);
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(p.biometry->prompts, c.biometry ? 1 : 0);
        EXPECT_EQ(counter.hides, c.hides);
        EXPECT_TRUE(p.window->isVisible());
        activate(p);
        EXPECT_EQ(QApplication::focusWidget(), prompt->passwordField()->field());
    }
}

// The page shown when the program cannot start is used from the keyboard too: Tab shows the
// focus on its button, and Enter presses it.
TEST(KeyboardOnTheStartError, TabShowsTheQuitButtonAndEnterPressesIt) {
    ProgramTheme theme;
    const StartupFailure failure{QStringLiteral("initAppVersionCache"), QStringLiteral("broken"), QString(),
                                 std::make_exception_ptr(std::runtime_error("broken"))};
    QMainWindow window;
    window.resize(800, 600);
    AppStartErrorTranslatedMessage* page = AppStartError::run(window, failure, QStringLiteral("help@kelvaro.test"));
    // The test's own process goes on.
    QObject::disconnect(page, &AppStartErrorTranslatedMessage::quitRequested, qApp, nullptr);
    window.show();
    settle();
    ASSERT_TRUE(window.isActiveWindow());
    const auto stops = tabAround(&window, page);
    ASSERT_FALSE(stops.empty());
    expectShownInReadingOrder(stops);
    QSignalSpy quit(page, &AppStartErrorTranslatedMessage::quitRequested);
    page->quitButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(page->quitButton(), Qt::Key_Return);
    EXPECT_EQ(quit.count(), 1);
}

}  // namespace
}  // namespace kelvaro
