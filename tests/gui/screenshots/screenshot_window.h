#pragma once
// A window for a screenshot, with its own loader state and fake timers, which live as long as
// it does. Its home is the vault list of a device without vaults, with a version number as the
// program shows one.

#include "gui/frame/app.h"
#include "gui/pages/vault_list/vault_list_screen.h"

#include "support/fake_clock.h"

#include <memory>

namespace kelvaro {

inline std::unique_ptr<App> screenshotWindow(Observable<LoadingState>** loadingOut = nullptr) {
    auto* loading = new Observable<LoadingState>();
    auto* timers = new testing::FakeTimerFactory();
    auto* vaults = new Observable<std::vector<VaultPublicDescription>>();
    AppOptions options;
    options.loadingState = loading;
    options.timers = timers;
    options.home = [vaults] {
        VaultListViewModel::Dependencies deps;
        deps.vaultList = vaults;
        return new VaultListScreen(std::move(deps), QStringLiteral("6.0.0"));
    };
    auto app = std::make_unique<App>(std::move(options));
    QObject::connect(app.get(), &QObject::destroyed, [loading, timers, vaults] {
        delete loading;
        delete timers;
        delete vaults;
    });
    if (loadingOut) *loadingOut = loading;
    return app;
}

}  // namespace kelvaro
