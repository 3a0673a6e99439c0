#pragma once
// A window for a screenshot, with its own loader state and fake timers, which live as long as
// it does.

#include "gui/frame/app.h"

#include "support/fake_clock.h"

#include <memory>

namespace kelvaro {

inline std::unique_ptr<App> screenshotWindow(Observable<LoadingState>** loadingOut = nullptr) {
    auto* loading = new Observable<LoadingState>();
    auto* timers = new testing::FakeTimerFactory();
    AppOptions options;
    options.loadingState = loading;
    options.timers = timers;
    auto app = std::make_unique<App>(std::move(options));
    QObject::connect(app.get(), &QObject::destroyed, [loading, timers] {
        delete loading;
        delete timers;
    });
    if (loadingOut) *loadingOut = loading;
    return app;
}

}  // namespace kelvaro
