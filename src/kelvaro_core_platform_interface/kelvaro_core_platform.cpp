/*
 * Holds the process-wide companion implementation and gives the base answers that an
 * implementation inherits where it overrides nothing. The instance lives in one slot behind a
 * mutex: instance() fills an empty slot with the default object, setInstance() replaces what is
 * there, and callers leave with a shared pointer of their own. The lock covers the slot only, so
 * operations on the returned object run outside it.
 */
#include "kelvaro_core_platform_interface/kelvaro_core_platform.h"

#include "kelvaro_core_platform_interface/companion_errors.h"

#include <mutex>

namespace kelvaro {

namespace {

// Made at first use, so a call from another static initializer finds it ready; C++ makes this
// first construction thread-safe.
std::mutex& instanceMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<KelvaroCorePlatform>& instanceSlot() {
    static std::shared_ptr<KelvaroCorePlatform> slot;
    return slot;
}

}  // namespace

KelvaroCorePlatform::~KelvaroCorePlatform() = default;

std::shared_ptr<KelvaroCorePlatform> KelvaroCorePlatform::instance() {
    std::lock_guard lock(instanceMutex());
    auto& slot = instanceSlot();
    // Test and creation share one lock, so two threads making the first call get the same object.
    if (!slot) slot = std::make_shared<KelvaroCorePlatform>();
    return slot;
}

void KelvaroCorePlatform::setInstance(std::shared_ptr<KelvaroCorePlatform> implementation) {
    std::lock_guard lock(instanceMutex());
    // A null leaves the slot empty until the next instance() call. Callers that still hold the
    // previous object keep it alive.
    instanceSlot() = std::move(implementation);
}

// The defaults raise when awaited, as the asynchronous call completes.

QCoro::Task<std::optional<ChannelMap>> KelvaroCorePlatform::sendNativeRequest(NativeRequest) {
    // The co_return below is never reached, but it makes this body a coroutine: the exception is
    // stored in the task instead of leaving the call itself. The other throwing defaults rely on
    // the same arrangement.
    throw UnimplementedOperationError();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> KelvaroCorePlatform::getFilesDir(QString) {
    throw UnimplementedOperationError();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> KelvaroCorePlatform::getDeviceType() {
    throw UnimplementedOperationError();
    co_return std::nullopt;
}

QCoro::Task<void> KelvaroCorePlatform::copySensitiveDataToClipboard(QString, int) {
    throw UnimplementedOperationError();
    co_return;
}

QCoro::Task<void> KelvaroCorePlatform::clearSensitiveDataFromClipboard() {
    throw UnimplementedOperationError();
    co_return;
}

QCoro::Task<BiometryAvailabilityStatus> KelvaroCorePlatform::getBiometryAvailability() {
    throw UnimplementedOperationError();
    co_return BiometryAvailabilityStatus::notAvailable;
}

QCoro::Task<BiometryGetResult> KelvaroCorePlatform::getBiometricSecureItem(QString, QString, QString, QString) {
    throw UnimplementedOperationError();
    co_return BiometryGetResult{};
}

QCoro::Task<BiometryUpsertResult> KelvaroCorePlatform::upsertBiometricSecureItem(QString, QString, QString) {
    throw UnimplementedOperationError();
    co_return BiometryUpsertResult{};
}

QCoro::Task<KeychainDeleteResult> KelvaroCorePlatform::deleteKeychainItem(QString, QString) {
    throw UnimplementedOperationError();
    co_return KeychainDeleteResult{};
}

QCoro::Task<QString> KelvaroCorePlatform::encryptToStringWithKey(QString, QByteArray) {
    throw UnimplementedOperationError();
    co_return QString();
}

QCoro::Task<DecryptionResult> KelvaroCorePlatform::decryptStringWithKey(QString, QByteArray) {
    throw UnimplementedOperationError();
    co_return DecryptionResult{};
}

// Not virtual, so a call through this class ends here whichever implementation is set.
QCoro::Task<QString> KelvaroCorePlatform::encryptWithPassword(QString, QString) {
    throw UnimplementedOperationError();
    co_return QString();
}

QCoro::Task<HasUpdatesAvailableOnStoreResponse> KelvaroCorePlatform::hasUpdatesAvailableOnStore() {
    co_return HasUpdateAvailableOnStoreSuccessResponse{false};
}

QCoro::Task<StoreUpdateResponse> KelvaroCorePlatform::installWindowsStoreUpdate(StoreUpdateProgressCallback) {
    co_return StoreUpdateNoUpdateAvailable{};
}

QCoro::Task<bool> KelvaroCorePlatform::isIOS16OrLess() {
    co_return false;
}

// The base answers true, whereas MethodChannelKelvaroCore answers false as long as it has no check
// to ask.
bool KelvaroCorePlatform::isStoreApp() {
    return true;
}

}  // namespace kelvaro
