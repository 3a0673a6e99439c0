// The unfolded internet account of a blind recipient of a shared vault, as the screenshot
// program shows it.
#include "gui/dialogs/common_dialogs.h"
#include "gui/frame/app.h"
#include "gui/pages/account_tile/account_tile_wiring.h"
#include "gui/pages/account_tile/internet_account_tile_content.h"
#include "gui/pages/account_tile/password_history.h"
#include "gui/screenshots/screenshot_registry.h"

#include "gui/gui_test_support.h"
#include "gui/screenshots/screenshot_window.h"
#include "support/fake_clock.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace kelvaro {
namespace {
namespace account_tile_screenshots {

// Builds one internet account tile from fixed data and registers it as a named screenshot. The
// account comes with a strength beside it, tileShot() puts its tile in a bordered box on a white
// page, and the registration calls tileShot() when the picture is wanted. Codes, seconds left and
// access level are constants, so they do not vary between runs. The second address is much longer
// than the first, to show how the link card copes with it.
ShownInternetAccount account(AggStrength level) {
    return {InternetAccountState::make(
                {.id = QStringLiteral("a1"),
                 .name = QStringLiteral("Forum"),
                 .urls = {QStringLiteral("https://forum.example.com/login"),
                          QStringLiteral(
                              "https://a-very-long-subdomain.of-a-very-long-domain-name.example.com/and/a/long/path")},
                 .login = QStringLiteral("jane.doe@example.com"),
                 .password = QStringLiteral("correct-horse-battery"),
                 .note = QStringLiteral("Security question: first pet"),
                 .totp = TotpUrlDescriptor::fromSecret(QStringLiteral("JBFHX9CSUMMI2IFV"))}),
            DetailedStrength{level, 2, EntropicStrength::medium}};
}

// The tile's box as the list draws it, on a white page.
std::unique_ptr<QWidget> tileShot(AccessLevel level, AggStrength strength, bool reveal) {
    // The caller owns the page, and the box and the tile hang below it as Qt children.
    auto page = std::make_unique<QWidget>();
    page->setObjectName(QStringLiteral("shotPage"));
    // The #shotPage selector keeps the white background on this one widget; a bare rule would also
    // apply to its children.
    page->setStyleSheet(QStringLiteral("#shotPage { background: white; }"));
    // Made on the heap because the returned page still holds the tile it is given to, after this
    // function has ended.
    auto* timers = new testing::FakeTimerFactory();
    QObject::connect(page.get(), &QObject::destroyed, [timers] { delete timers; });
    auto* column = new QVBoxLayout(page.get());
    column->setContentsMargins(48, 16, 16, 16);
    auto* box = new QFrame(page.get());
    box->setObjectName(QStringLiteral("tileBox"));
    // Selected by name for the same reason: otherwise widgets inside the box could draw the border
    // too.
    box->setStyleSheet(QStringLiteral("#tileBox { border: 2px solid #2C5384; border-radius: 4px; }"));
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(2, 2, 2, 2);
    AccountTileDependencies deps;
    // Answers the same level whatever account is asked about; the other dependencies keep their
    // defaults, as nothing is clicked.
    deps.accessLevel = [level](const QString&) { return level; };
    AccountTileWidgets widgets;
    widgets.totpCodes.generateTotp = [](const TotpUrlDescriptor&) { return QStringLiteral("492039"); };
    widgets.totpCodes.remainingTotpSeconds = [](const TotpUrlDescriptor&) { return 17; };
    widgets.timers = timers;
    auto* content = new InternetAccountTileContent(account(strength), std::move(deps), widgets, box);
    boxColumn->addWidget(content);
    // Shows the password in clear and presses the code button. The cast gives null when the tile
    // has no code card, as for a blind recipient, and the press is then skipped.
    if (reveal) {
        content->viewModel().passwordObscured().setValue(false);
        if (auto* totp = dynamic_cast<TotpCard*>(content->card(AccountCardKind::totp))) totp->viewModel().onGenerate();
    }
    column->addWidget(box);
    // Takes up the spare height, so the box stays at the top at its own size.
    column->addStretch(1);
    return page;
}

// Constructed before main() runs, when no QApplication exists and a widget cannot be made. A
// function is registered for that reason, and it builds the tile only when called. Blind access
// replaces the password, code and note cards by their forbidden versions and leaves the advice
// out.
const ScreenshotRegistration blind(QStringLiteral("account-tile-blind"),
                                   [] { return tileShot(AccessLevel::BlindAccess, AggStrength::green, false); });

}  // namespace account_tile_screenshots
}  // namespace
}  // namespace kelvaro
