#pragma once
// What the widget tests share: a window with fake timers and its own loading state, a way
// to start a coroutine and look at its answer later, and event-loop turns without sleeping.

#include "qstring_printer.h"

#include "gui/frame/app.h"
#include "gui/frame/navigator.h"
#include "gui/l10n/localization.h"
#include "gui/pages/vault_list/vault_list_screen.h"
#include "support/fake_clock.h"

#include <QCoreApplication>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace kelvaro::testing {

// Lets queued work (answers of dialogs and pages, deferred deletions) run.
inline void settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The answer of a coroutine started by a test, once it has come.
template <typename T>
struct Outcome {
    bool done = false;
    std::optional<T> value;
};

template <typename T>
QCoro::Task<void> collectInto(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome) {
    outcome->value = co_await std::move(task);
    outcome->done = true;
}

template <typename T>
std::shared_ptr<Outcome<T>> start(QCoro::Task<T>&& task) {
    auto outcome = std::make_shared<Outcome<T>>();
    collectInto(std::move(task), outcome);
    return outcome;
}

inline std::shared_ptr<Outcome<bool>> start(QCoro::Task<void>&& task) {
    auto outcome = std::make_shared<Outcome<bool>>();
    [](QCoro::Task<void> t, std::shared_ptr<Outcome<bool>> o) -> QCoro::Task<void> {
        co_await std::move(t);
        o->value = true;
        o->done = true;
    }(std::move(task), outcome);
    return outcome;
}

// The interface in a language for the life of the guard, English afterwards.
class LanguageGuard {
public:
    explicit LanguageGuard(Language language) { Localization::instance().setLanguage(language); }
    ~LanguageGuard() { Localization::instance().setLanguage(Language::en); }
    LanguageGuard(const LanguageGuard&) = delete;
    LanguageGuard& operator=(const LanguageGuard&) = delete;
};

// A window as the program builds it, with its own loader state and fake timers (or the given
// ones: Qt's, as the program runs).
struct TestWindow {
    Observable<std::vector<VaultPublicDescription>> noVaults;
    Observable<LoadingState> loading;
    FakeTimerFactory timers;
    std::unique_ptr<App> app;

    // Without a home of the test's own, the vault list of a device without vaults, as the
    // program's own home.
    // services: what the wiring made before the window was built reaches it through.
    explicit TestWindow(std::function<Page*()> home = {}, TimerFactory* windowTimers = nullptr,
                        WindowServices services = {}) {
        Localization::instance().setLanguage(Language::en);
        AppOptions options;
        options.home = home ? std::move(home) : [this]() -> Page* {
            VaultListViewModel::Dependencies deps;
            deps.vaultList = &noVaults;
            return new VaultListScreen(std::move(deps), QStringLiteral("6.0.0"));
        };
        options.loadingState = &loading;
        options.timers = windowTimers ? windowTimers : &timers;
        options.window = std::move(services);
        app = std::make_unique<App>(std::move(options));
        app->resize(1024, 720);
        app->show();
        settle();
    }
    ~TestWindow() {
        app.reset();
        settle();
    }
    Navigator& navigator() { return app->navigator(); }
    DialogHost& dialogs() { return app->navigator().dialogs(); }
    // The navigator and toasts of the window, for wiring that holds no widget.
    const WindowServices& services() const { return app->windowServices(); }
};

}  // namespace kelvaro::testing
