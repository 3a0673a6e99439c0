/*
 * Connects the program to the platform's method channel: it sends screenshot-protection and update
 * calls out and takes session-lock calls in. A lock reported by logind is fed into the same
 * channel and method name as one from the platform. The messenger and the watcher are shared by
 * the whole process, so registering a listener again replaces the earlier watcher.
 */
#include "business_logic/platform_and_web_services/platform_channel/kelvaro_platform_channel.h"

#include "business_logic/platform_and_web_services/platform_channel/logind_session_lock_watcher.h"
#include "business_logic/platform_and_web_services/settings/settings_persistors.h"
#include "foundation/async.h"
#include "foundation/report_to.h"

#include <stdexcept>

namespace kelvaro {

namespace {

// One per process: the platform's channel is the companion's, registered once by the facade, and
// the session's lock is the whole desktop session's, whatever the devices in the process.
std::shared_ptr<ChannelMessenger>& messengerSlot() {
    // Created on first use and returned by reference, so setMessenger can replace it.
    static std::shared_ptr<ChannelMessenger> messenger = ChannelMessenger::shared();
    return messenger;
}

std::unique_ptr<LogindSessionLockWatcher>& watcherSlot() {
    // Stays empty until a listener asks for logind.
    static std::unique_ptr<LogindSessionLockWatcher> watcher;
    return watcher;
}

}  // namespace

void KelvaroPlatformChannel::setMessenger(std::shared_ptr<ChannelMessenger> messenger) {
    // Null restores the shared messenger. Call this before adding the listener: a running watcher
    // keeps pointing at the messenger it was given.
    messengerSlot() = messenger ? std::move(messenger) : ChannelMessenger::shared();
}

MessageChannel KelvaroPlatformChannel::_channel() {
    return MessageChannel(kKelvaroPlatformChannel, messengerSlot());
}

QCoro::Task<void> KelvaroPlatformChannel::disableScreenCapture() {
    // The names are opposites: switching capture off means switching protection on.
    co_await _channel().invokeMethod(QStringLiteral("enableScreenshotProtection"));
}

QCoro::Task<void> KelvaroPlatformChannel::enableScreenCapture() {
    co_await _channel().invokeMethod(QStringLiteral("disableScreenshotProtection"));
}

QCoro::Task<void> KelvaroPlatformChannel::checkForMsiUpdates() {
    co_await _channel().invokeMethod(QStringLiteral("checkForMsiUpdates"));
}

void KelvaroPlatformChannel::addPlatformSessionLockListener(PlatformSessionLockHooks hooks) {
    // Checked before anything changes, so a refused call leaves the earlier listener in place.
    if (!hooks.reporter) throw std::invalid_argument("The session-lock listener has no reporter");
    // Shared ownership keeps the hooks alive for a call that is still suspended.
    auto shared = std::make_shared<const PlatformSessionLockHooks>(std::move(hooks));
    _channel().setMethodCallHandler(
        [shared](QString method, ChannelValue) { return _handleCall(shared, std::move(method)); });

    // Done before the check below, so registering without logind also drops an earlier watcher.
    watcherSlot().reset();
    if (!shared->listenToLogind) return;
    // Weak, so the watcher does not keep a replaced messenger alive.
    std::weak_ptr<ChannelMessenger> messenger = messengerSlot();
    watcherSlot() = std::make_unique<LogindSessionLockWatcher>(
        [messenger] {
            if (auto m = messenger.lock())
                detach(m->callProgram(kKelvaroPlatformChannel, kSessionLockMethod, ChannelValue()),
                       QStringLiteral("LogindSessionLockWatcher.handleLock"));
        },
        shared->reporter);
    watcherSlot()->start();
}

LogindSessionLockWatcher* KelvaroPlatformChannel::sessionLockWatcher() {
    // Non-owning and possibly null; the next registration destroys the watcher it points to.
    return watcherSlot().get();
}

QCoro::Task<ChannelValue> KelvaroPlatformChannel::_handleCall(std::shared_ptr<const PlatformSessionLockHooks> hooks,
                                                              QString method) {
    // Other methods are ignored and get the same empty answer.
    if (method == kSessionLockMethod) co_await _onSessionLock(std::move(hooks));
    co_return ChannelValue();
}

QCoro::Task<void> KelvaroPlatformChannel::_onSessionLock(std::shared_ptr<const PlatformSessionLockHooks> hooks) {
    std::exception_ptr failure;
    try {
        hooks->reporter->addLog(QStringLiteral("Received platformSessionLock notification."));
        const std::optional<std::int64_t> vaultIndex =
            hooks->currentVaultIndex ? hooks->currentVaultIndex() : std::nullopt;
        // Tests for presence, not value: index 0 continues, none stops.
        if (!vaultIndex) co_return;
        if (!hooks->settings) throw std::logic_error("The session-lock listener has no settings store");
        // Only the current vault's setting decides, and then every vault is locked.
        const bool lockWithSession =
            co_await LockWithSessionPersistor(hooks->settings).getShouldAutolockWithSession(*vaultIndex);
        if (!lockWithSession) co_return;
        // Awaited before popToRoot, which is skipped if locking throws.
        if (hooks->lockAll) co_await hooks->lockAll();
        if (hooks->popToRoot) hooks->popToRoot();
    } catch (...) {
        failure = std::current_exception();
    }
    // Failures are reported here instead of reaching the channel's caller.
    if (failure) reportTo(*hooks->reporter, kSessionLockStoryName, failure);
}

}  // namespace kelvaro
