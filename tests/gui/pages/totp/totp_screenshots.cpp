// The one-time-password set-up page: empty, with a key typed, and with a key it refuses.
#include "gui/pages/totp/new_totp_scan_screen.h"

#include "gui/gui_test_support.h"
#include "gui/screenshots/screenshot_registry.h"
#include "gui/screenshots/screenshot_window.h"

#include <QLineEdit>
#include <QTest>

namespace kelvaro {
namespace {
namespace totp_screenshots {

// Builds the one-time-password page in a screenshot window for the registrations below, which
// differ only in the text typed and in whether validation runs. The page is pushed before any key
// is sent, so the field is in the window by then, and validation comes last so that it judges the
// typed text.
std::unique_ptr<QWidget> setUpPage(const QString& typed, bool validate) {
    auto app = screenshotWindow();
    auto* page = new NewTotpScanScreen();
    app->navigator().push(page);
    if (!typed.isEmpty()) QTest::keyClicks(page->keyField(), typed);
    if (validate) page->viewModel().validate();
    return app;
}

const ScreenshotRegistration empty(QStringLiteral("totp-setup"), [] { return setUpPage(QString(), false); });

const ScreenshotRegistration typed(QStringLiteral("totp-setup-typed"),
                                   [] { return setUpPage(QStringLiteral("JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP"), false); });

// The closing 0 lies outside the Base32 alphabet of A to Z and 2 to 7.
const ScreenshotRegistration refused(QStringLiteral("totp-setup-refused"),
                                     [] { return setUpPage(QStringLiteral("JBSWY3DPEHPK3PX0"), true); });

// Nothing is typed here, so validation meets an empty field.
const ScreenshotRegistration required(QStringLiteral("totp-setup-required"), [] { return setUpPage(QString(), true); });

}  // namespace totp_screenshots
}  // namespace
}  // namespace kelvaro
