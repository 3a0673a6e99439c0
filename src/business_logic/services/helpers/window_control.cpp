/*
 * One coroutine whose by-value shared_ptr keeps the window alive across both awaits.
 */
#include "business_logic/services/helpers/window_control.h"

namespace kelvaro {

QCoro::Task<void> focusAppWindow(std::shared_ptr<WindowControl> window) {
    co_await window->show();
    co_await window->focus();
}

}  // namespace kelvaro
