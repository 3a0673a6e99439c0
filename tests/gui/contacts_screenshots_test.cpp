// The pages of a new contact (naming it, typing its code), the pages that show a code drawn afresh
// each time (an invitation, a backup handed back) and the page that names the contact an invitation
// came from, as the screenshot program shows them.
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

// The lambdas below read these constants without capturing them, which works because they sit at
// namespace scope. Fixed codes and times keep the pictures from varying between runs.
const InvitationPage kInvitation{QStringLiteral("Michel"), QStringLiteral("Jean"),
                                 QStringLiteral("b3c5a2f1-Xk29Lm7Q-p8Rt4Wz2"), DateTime::local(2026, 3, 4, 17, 5)};
const ContactCodePage kCodePage{QStringLiteral("Michel"), QStringLiteral("d81e77c4-Ab12Cd34-Ef56Gh78"),
                                DateTime::local(2026, 3, 4, 17, 5)};

// Pushes the page onto the navigator of a new window and hands that window back. The caller must
// hold the returned pointer while the page is on show. The screen arrives as a raw pointer and is
// not deleted here.
template <typename Screen>
std::unique_ptr<App> showPage(Screen* screen, std::function<void(Screen&)> prepare = {}) {
    auto app = screenshotWindow();
    app->navigator().push(screen);
    testing::settle();
    // Calling an empty std::function would throw, so the default is tested first. The page has
    // settled before this hook touches it, and settles again so that the hook's changes are in
    // place on return.
    if (prepare) prepare(*screen);
    testing::settle();
    return app;
}

const ScreenshotRegistration invitation(QStringLiteral("contacts-invitation"), [] {
    return showPage(new NewContactQRScreen(kInvitation, QStringLiteral("app.kelvaro.com"), [] {}));
});

const ScreenshotRegistration newContact(QStringLiteral("contacts-new-contact"), [] {
    NewContactViewModel::Dependencies d;
    // Only the name is filled in, so the page is fit for showing, not for pressing its buttons.
    d.myName = QStringLiteral("Jean");
    return showPage(new NewContactScreen(std::move(d)));
});

const ScreenshotRegistration scan(QStringLiteral("contacts-scan"), [] {
    return showPage(new NewContactScanScreen(NewContactScanViewModel::Dependencies{}));
});

const ScreenshotRegistration setName(QStringLiteral("contacts-set-name"), [] {
    NewContactSetNameViewModel::Dependencies d;
    // The second field is the name the page proposes, so Jean stands in its field.
    d.data = TrustedContactData{QStringLiteral("k"), QStringLiteral("Jean"), QStringLiteral("r"), std::nullopt};
    return showPage(new NewContactSetNameScreen(std::move(d)));
});

// Shares kCodePage with the next registration, so both pages carry the same name, code and time.
const ScreenshotRegistration restoreData(QStringLiteral("contacts-restore-data"),
                                         [] { return showPage(new ContactBackupToRestoreScreen(kCodePage, [] {})); });

const ScreenshotRegistration restorePassword(QStringLiteral("contacts-restore-password"), [] {
    return showPage(new ContactMasterPasswordToRestoreScreen(kCodePage, [] {}));
});

}  // namespace contacts_screenshots_test
}  // namespace
}  // namespace kelvaro
