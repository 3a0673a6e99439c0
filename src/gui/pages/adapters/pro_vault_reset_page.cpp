/*
 * Makes the factory that builds a pro vault's password reset page for a given vault index. The new
 * password is asked on the master-password page, pushed on the same window, and the vault screen
 * is opened through the program's pages. Those are reached through a shared holder of a weak
 * pointer, read when a port is called, so the factory can be made before the pages exist.
 */
#include "gui/pages/adapters/pro_vault_reset_page.h"

#include "gui/frame/navigator.h"
#include "gui/pages/adapters/program_pages.h"
#include "gui/pages/master_password/create_master_password_screen.h"
#include "gui/pages/vault/pro_vault_reset_password_screen.h"
#include "gui/pages/vault_list/vault_list_view_model.h"

namespace kelvaro {

namespace {

// Pages not yet given, pages already gone and a missing window all give nullopt, with nothing
// pushed.
QCoro::Task<std::optional<QString>> chooseResetPassword(WindowServices window, std::weak_ptr<ProgramPages> weak) {
    auto pages = weak.lock();
    auto* navigator = window.navigator();
    if (!pages || !navigator) co_return std::nullopt;
    auto chosen = navigator->pushForResult<QString>(
        pages->createMasterPasswordScreen(qtTrId("master_password_choose_title"), true));
    co_return co_await std::move(chosen);
}

}  // namespace

std::function<Page*(std::int64_t vaultIndex)> proVaultResetPasswordPage(
    std::shared_ptr<DeviceEnvironment> environment, WindowServices window,
    std::shared_ptr<std::weak_ptr<ProgramPages>> pages) {
    return [environment, window, pages](std::int64_t vaultIndex) -> Page* {
        ProVaultResetPasswordPorts ports;
        ports.window = window;
        ports.chooseNewPassword = [window, pages] { return chooseResetPassword(window, *pages); };
        ports.openVaultScreen = [pages] {
            if (auto held = pages->lock()) held->openVaultScreen(VaultScreenOptions{});
        };
        return makeProVaultResetPasswordScreen(environment, vaultIndex, std::move(ports));
    };
}

}  // namespace kelvaro
