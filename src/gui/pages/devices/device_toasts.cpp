/*
 * Wraps a toast function in callbacks for stories; each callback owns its copy and does nothing
 * when that function is empty.
 */
#include "gui/pages/devices/device_toasts.h"

namespace kelvaro {

std::function<void()> doneToast(ToastFn toast) {
    return [toast = std::move(toast)] {
        if (toast) toast(qtTrId("devices_done"));
    };
}

std::function<void(QString)> revokeFailedToast(ToastFn toast) {
    return [toast = std::move(toast)](QString deviceName) {
        if (toast) toast(qtTrId("device_list_revoke_device_error").arg(deviceName));
    };
}

}  // namespace kelvaro
