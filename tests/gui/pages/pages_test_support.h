#pragma once
// What the tests of the vault list's pages share: waiting for work that crosses worker
// threads (bounded by time, never sleeping), and the toasts on screen.

#include "gui/frame/app.h"
#include "gui/notifications/kelvaro_notifications.h"
#include "gui/notifications/toast_overlay.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <utility>
#include <vector>

namespace kelvaro::testing {

template <typename F>
bool spinUntil(F condition) {
    QDeadlineTimer deadline(std::chrono::seconds(30));
    while (!condition() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return condition();
}

// The page on top of the window's navigator as a P, or null.
template <typename P, typename Window>
P* current(Window& window) {
    return dynamic_cast<P*>(window.navigator().currentPage());
}

inline std::vector<QString> toastTexts(App& app) {
    std::vector<QString> texts;
    for (auto* toast : app.toasts().toasts())
        if (auto* t = dynamic_cast<KelvaroToastWidget*>(toast)) texts.push_back(t->text());
    return texts;
}

// Texts shown as toasts while the recorder lives, when no window shows them.
struct ToastRecorder {
    std::vector<QString> errors;
    std::vector<QString> successes;
    std::function<void(QString)> error() {
        return [this](QString text) { errors.push_back(std::move(text)); };
    }
    std::function<void(QString)> success() {
        return [this](QString text) { successes.push_back(std::move(text)); };
    }
};

// A story that runs until the test lets it go.
struct Gate {
    bool open = false;
    QCoro::Task<void> wait() {
        while (!open) co_await Yield{};
    }
    struct Yield {
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
        }
        void await_resume() noexcept {}
    };
};

}  // namespace kelvaro::testing
