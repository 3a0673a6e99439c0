// The trusted-contacts tab, the new-contact pages, the backup-to-restore pages, their dialogs
// and the forgotten-password block in each of their states, as the screenshot program shows
// them.
#include "gui/pages/contacts/contact_code_pages.h"
#include "gui/pages/contacts/contact_list_view.h"
#include "gui/pages/contacts/contacts_wiring.h"
#include "gui/pages/contacts/forgotten_password_config.h"
#include "gui/pages/contacts/new_contact_screens.h"
#include "gui/screenshots/screenshot_registry.h"

#include "gui/dialogs/common_dialogs.h"
#include "gui/frame/app.h"
#include "gui/gui_test_support.h"
#include "gui/screenshots/screenshot_window.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvaro {
namespace {
namespace contacts_screenshots_test {

ContactPtr sample(const char* name, bool pending, bool myData, bool hisData, bool myPassword, bool hisPassword) {
    return std::make_shared<const TrustedContactState>(
        TrustedContactState::Fields{QStringLiteral("id-") + QString::fromUtf8(name), QString::fromUtf8(name), pending,
                                    myData, hisData, myPassword, hisPassword});
}

ContactList sampleContacts() {
    return {sample("Michel Dupont", false, true, true, false, true), sample("Ann", true, false, false, false, false),
            sample("Bob", false, false, false, true, false)};
}

const InvitationPage kInvitation{QStringLiteral("Michel"), QStringLiteral("Jean"),
                                 QStringLiteral("b3c5a2f1-Xk29Lm7Q-p8Rt4Wz2"), DateTime::local(2026, 3, 4, 17, 5)};
const ContactCodePage kCodePage{QStringLiteral("Michel"), QStringLiteral("d81e77c4-Ab12Cd34-Ef56Gh78"),
                                DateTime::local(2026, 3, 4, 17, 5)};

// The page with a body of its own, pushed over the vault list; what it reads lives as long.
template <typename Body>
std::unique_ptr<App> withBody(std::shared_ptr<Observable<ContactList>> contacts, std::function<Body*(QWidget*)> make,
                              std::function<void(Body*)> after = {}) {
    auto app = screenshotWindow();
    auto* page = new Page();
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    Body* body = make(page);
    column->addWidget(body);
    if (body->sizePolicy().verticalPolicy() == QSizePolicy::Maximum) column->addStretch(1);
    QObject::connect(page, &QObject::destroyed, [contacts] {});
    app->navigator().push(page);
    testing::settle();
    if (after) {
        // Once the window has its size, as a press would.
        QTimer::singleShot(0, body, [body, after] { QTimer::singleShot(0, body, [body, after] { after(body); }); });
    }
    return app;
}

std::unique_ptr<App> contactsTab(ContactList list, bool hasPassword, std::function<void(ContactListView*)> after = {}) {
    auto contacts = std::make_shared<Observable<ContactList>>(std::move(list));
    return withBody<ContactListView>(
        contacts,
        [contacts, hasPassword](QWidget* parent) {
            ContactListViewModel::Dependencies d;
            d.contacts = contacts.get();
            d.shouldShowPasswordBackupWarning = [hasPassword](const ContactList& l) {
                return hasPassword && std::none_of(l.begin(), l.end(),
                                                   [](const ContactPtr& c) { return c->hasMyMasterPasswordBackup; });
            };
            return new ContactListView(std::move(d), parent);
        },
        std::move(after));
}

const ScreenshotRegistration emptyTab(QStringLiteral("contacts-empty"), [] { return contactsTab({}, true); });

const ScreenshotRegistration listed(QStringLiteral("contacts-list"),
                                    [] { return contactsTab(sampleContacts(), true); });

const ScreenshotRegistration addMenu(QStringLiteral("contacts-add-menu"), [] {
    return contactsTab({}, false, [](ContactListView* view) { view->addButton()->click(); });
});

const ScreenshotRegistration tileMenu(QStringLiteral("contacts-tile-menu"), [] {
    return contactsTab(sampleContacts(), true,
                       [](ContactListView* view) { view->tiles().front()->menuButton()->click(); });
});

const ScreenshotRegistration pendingMenu(QStringLiteral("contacts-tile-menu-pending"), [] {
    return contactsTab(sampleContacts(), true,
                       [](ContactListView* view) { view->tiles().at(1)->menuButton()->click(); });
});

template <typename Screen>
std::unique_ptr<App> showPage(Screen* screen, std::function<void(Screen&)> prepare = {}) {
    auto app = screenshotWindow();
    app->navigator().push(screen);
    testing::settle();
    if (prepare) prepare(*screen);
    testing::settle();
    return app;
}

const ScreenshotRegistration newContact(QStringLiteral("contacts-new"), [] {
    NewContactViewModel::Dependencies d;
    d.myName = QStringLiteral("Jean");
    return showPage(new NewContactScreen(std::move(d)));
});

const ScreenshotRegistration newContactTaken(QStringLiteral("contacts-new-name-taken"), [] {
    NewContactViewModel::Dependencies d;
    d.myName = QStringLiteral("Jean");
    d.contacts = [] { return sampleContacts(); };
    return showPage<NewContactScreen>(new NewContactScreen(std::move(d)), [](NewContactScreen& screen) {
        QTest::keyClicks(screen.contactNameField(), QStringLiteral("Bob"));
        screen.nextButton()->click();
    });
});

const ScreenshotRegistration invitation(QStringLiteral("contacts-invitation"), [] {
    return showPage(new NewContactQRScreen(kInvitation, QStringLiteral("app.kelvaro.com"), [] {}));
});

const ScreenshotRegistration scan(QStringLiteral("contacts-scan-refused"), [] {
    return showPage<NewContactScanScreen>(new NewContactScanScreen({}), [](NewContactScanScreen& screen) {
        QTest::keyClicks(screen.codeField(), QStringLiteral("b3c5a2f1-Xk29Lm7-p8Rt4Wz2"));
        screen.validateButton()->click();
    });
});

const ScreenshotRegistration setName(QStringLiteral("contacts-set-name"), [] {
    NewContactSetNameViewModel::Dependencies d;
    d.data = TrustedContactData{QStringLiteral("k"), QStringLiteral("Jean"), QStringLiteral("r"), std::nullopt};
    return showPage(new NewContactSetNameScreen(std::move(d)));
});

const ScreenshotRegistration restoreData(QStringLiteral("contacts-restore-data"),
                                         [] { return showPage(new ContactBackupToRestoreScreen(kCodePage, [] {})); });

const ScreenshotRegistration restorePassword(QStringLiteral("contacts-restore-password"), [] {
    return showPage(new ContactMasterPasswordToRestoreScreen(kCodePage, [] {}));
});

std::unique_ptr<App> dialogOverTab(ConfirmationDialog* dialog) {
    auto app = contactsTab(sampleContacts(), true);
    app->navigator().dialogs().show(dialog);
    testing::settle();
    return app;
}

const ScreenshotRegistration entrust(QStringLiteral("contacts-entrust-dialog"), [] {
    return dialogOverTab(contactQuestionDialog(ContactQuestion::entrustDataBackup, QStringLiteral("Bob")));
});

const ScreenshotRegistration identity(QStringLiteral("contacts-identity-dialog"), [] {
    return dialogOverTab(contactQuestionDialog(ContactQuestion::identity, QStringLiteral("Michel Dupont")));
});

const ScreenshotRegistration version(QStringLiteral("contacts-version-dialog"), [] {
    return dialogOverTab(contactQuestionDialog(ContactQuestion::appVersion, QStringLiteral("Michel Dupont")));
});

std::unique_ptr<App> forgottenBlock(ContactList list,
                                    std::function<void(PersonalForgottenPasswordConfig*)> after = {}) {
    auto contacts = std::make_shared<Observable<ContactList>>(std::move(list));
    return withBody<PersonalForgottenPasswordConfig>(
        contacts,
        [contacts](QWidget* parent) {
            ForgottenPasswordConfigViewModel::Dependencies d;
            d.contacts = contacts.get();
            auto* block = new PersonalForgottenPasswordConfig(std::move(d), parent);
            block->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
            return block;
        },
        std::move(after));
}

const ScreenshotRegistration forgottenNone(QStringLiteral("contacts-forgotten-cannot-activate"), [] {
    return forgottenBlock({sample("Ann", true, false, false, false, false)});
});

const ScreenshotRegistration forgottenOff(QStringLiteral("contacts-forgotten-not-activated"), [] {
    return forgottenBlock({sample("Ann", false, false, false, false, false)});
});

const ScreenshotRegistration forgottenOn(QStringLiteral("contacts-forgotten-activated"),
                                         [] { return forgottenBlock(sampleContacts()); });

const ScreenshotRegistration picker(QStringLiteral("contacts-picker"), [] {
    auto app = forgottenBlock({sample("Ann", false, false, false, false, false)});
    app->navigator().dialogs().show(new TrustedContactPicker(
        {sample("Ann", false, false, false, false, false), sample("Bob", false, false, false, false, false)}));
    testing::settle();
    return app;
});

const ScreenshotRegistration deactivation(QStringLiteral("contacts-forgotten-deactivation-dialog"), [] {
    auto app = forgottenBlock(sampleContacts());
    app->navigator().dialogs().show(forgottenPasswordDeactivationDialog(QStringLiteral("Bob")));
    testing::settle();
    return app;
});

}  // namespace contacts_screenshots_test
}  // namespace
}  // namespace kelvaro
