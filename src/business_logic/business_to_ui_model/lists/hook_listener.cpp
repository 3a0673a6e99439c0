/*
 * Merges change notifications into one queued rebuild, through a state that can outlive the
 * listener.
 */
#include "business_logic/business_to_ui_model/lists/hook_listener.h"

#include <QMetaObject>

namespace kelvaro {

HookListener::HookListener(QObject* screen, std::function<void()> rebuild)
    : _screen(screen), _state(std::make_shared<State>(screen, std::move(rebuild))) {}

HookListener::~HookListener() {
    for (const auto& subscription : _subscriptions) delete subscription.data();
    // A queued call still owns the state; with this emptied it does nothing.
    _state->rebuild = nullptr;
}

void HookListener::State::schedule() {
    if (pending || !screen) return;
    pending = true;
    QMetaObject::invokeMethod(
        screen.data(),
        [self = shared_from_this()] {
            // Lowered first, so a change during the rebuild queues another.
            self->pending = false;
            if (self->rebuild) self->rebuild();
        },
        Qt::QueuedConnection);
}

}  // namespace kelvaro
