#pragma once
// The toasts both device lists show when a story ends: "Done", and the failed revocation
// with the device's name.

#include <QString>

#include <functional>

namespace kelvaro {

using ToastFn = std::function<void(QString)>;

std::function<void()> doneToast(ToastFn toast);
std::function<void(QString deviceName)> revokeFailedToast(ToastFn toast);

}  // namespace kelvaro
