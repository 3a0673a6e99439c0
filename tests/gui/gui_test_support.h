#pragma once
// What the widget tests share: a window with fake timers and its own loading state, a way
// to start a coroutine and look at its answer later, and event-loop turns without sleeping.

#include "qstring_printer.h"

#include "gui/frame/app.h"
#include "gui/frame/navigator.h"
#include "gui/l10n/localization.h"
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
    Observable<LoadingState> loading;
    FakeTimerFactory timers;
    std::unique_ptr<App> app;

    explicit TestWindow(std::function<Page*()> home = {}, TimerFactory* windowTimers = nullptr) {
        Localization::instance().setLanguage(Language::en);
        AppOptions options;
        options.home = std::move(home);
        options.loadingState = &loading;
        options.timers = windowTimers ? windowTimers : &timers;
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
};

}  // namespace kelvaro::testing
