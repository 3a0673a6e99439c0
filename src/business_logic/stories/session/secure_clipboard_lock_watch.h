#pragma once
// Clears the secure clipboard when a vault of the device locks, whatever locked it (the user,
// the auto-lock, the session lock, a logout): a copied secret does not outlive its open vault.
// The clipboard is cleared only if it still holds our copy.

#include "foundation/observable.h"

#include <QSet>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace kelvaro {

class DeviceEnvironment;

class SecureClipboardLockWatch {
public:
    using Clear = std::function<QCoro::Task<void>()>;
    // clear: the secure clipboard's by default.
    explicit SecureClipboardLockWatch(const std::shared_ptr<DeviceEnvironment>& environment, Clear clear = {});

private:
    QSet<std::int64_t> _unlockedVaults() const;
    void _onVaultStates();

    std::weak_ptr<DeviceEnvironment> _environment;
    Clear _clear;
    QSet<std::int64_t> _unlocked;
    Subscription _subscription;
};

}  // namespace kelvaro
