// The pro vault's password reset page, reached from the unlock prompt before any vault is open,
// as the program shows it.
#include "gui/pages/vault/pro_vault_reset_password_screen.h"
#include "gui/screenshots/screenshot_registry.h"

#include "business_logic/business_state/loaders/loaders.h"
#include "gui/frame/app.h"
#include "gui/gui_test_support.h"

#include <QPushButton>

namespace kelvaro::testing {
namespace {
namespace selection_screenshots {

std::unique_ptr<App> emptyApp(std::function<Page*()> home) {
    static Observable<LoadingState> loading;
    static FakeTimerFactory timers;
    AppOptions options;
    options.loadingState = &loading;
    options.timers = &timers;
    options.home = std::move(home);
    return std::make_unique<App>(std::move(options));
}

const ScreenshotRegistration reset(QStringLiteral("pro-vault-reset-password"),
                                   [] { return emptyApp([] { return new ProVaultResetPasswordScreen({}); }); });

const ScreenshotRegistration resetEmpty(QStringLiteral("pro-vault-reset-password-empty-code"), [] {
    auto app = emptyApp([] { return new ProVaultResetPasswordScreen({}); });
    settle();
    if (auto* page = app->findChild<ProVaultResetPasswordScreen*>()) page->verifyButton()->click();
    settle();
    return app;
});

}  // namespace selection_screenshots
}  // namespace
}  // namespace kelvaro::testing
