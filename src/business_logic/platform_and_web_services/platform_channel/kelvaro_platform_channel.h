#pragma once
// The channel of the application's own runner ("kelvaro_platform_channel"): screen-capture
// protection, the installer-update check, and the notice that the user's session was locked.

#include "kelvaro_core_platform_interface/message_channel.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace kelvaro {

class ErrorReporter;
class LogindSessionLockWatcher;
class SimpleStorage;

// What the session-lock listener needs from the layers above.
struct PlatformSessionLockHooks {
    // The index of the vault the screens show; none when no vault is open.
    std::function<std::optional<std::int64_t>()> currentVaultIndex;
    // Where the vault's "AUTOLOCK_WITH_SESSION" setting is read.
    std::shared_ptr<SimpleStorage> settings;
    // Locks every vault.
    std::function<QCoro::Task<void>()> lockAll;
    // Pops the pages back to the vault list; does nothing while the navigator is not mounted.
    std::function<void()> popToRoot;
    // Whether logind's Lock signal feeds the channel (Linux; off in tests).
    bool listenToLogind = true;
    // The reporter of the device whose vaults are locked (required): the notices and the
    // listener's failures go there.
    std::shared_ptr<ErrorReporter> reporter;
};

class KelvaroPlatformChannel {
public:
    KelvaroPlatformChannel() = delete;

    inline static const QString kSessionLockMethod = QStringLiteral("platformSessionLock");
    inline static const QString kSessionLockStoryName =
        QStringLiteral("KelvaroPlatformChannel.addPlatformSessionLockListener");

    // Screen captures off (sends "enableScreenshotProtection").
    static QCoro::Task<void> disableScreenCapture();
    // Screen captures allowed (sends "disableScreenshotProtection").
    static QCoro::Task<void> enableScreenCapture();
    // The installer's own update check, left wholly to the runner (sends "checkForMsiUpdates").
    static QCoro::Task<void> checkForMsiUpdates();

    // Installs the handler of "platformSessionLock": when the current vault's setting says so,
    // every vault is locked and the screens return to the vault list. Failures are reported,
    // never propagated, and the listener stays. A second installation replaces the first.
    // std::invalid_argument without a reporter.
    static void addPlatformSessionLockListener(PlatformSessionLockHooks hooks);
    // The logind feed started by the listener, if any.
    static LogindSessionLockWatcher* sessionLockWatcher();

    // The messenger the channel talks through (the process's by default).
    static void setMessenger(std::shared_ptr<ChannelMessenger> messenger);

private:
    static MessageChannel _channel();
    static QCoro::Task<ChannelValue> _handleCall(std::shared_ptr<const PlatformSessionLockHooks> hooks, QString method);
    static QCoro::Task<void> _onSessionLock(std::shared_ptr<const PlatformSessionLockHooks> hooks);
};

}  // namespace kelvaro
