/*
 * Forwards static calls to whichever implementation KelvaroCorePlatform holds at that moment. The
 * forwarding tasks follow one pattern: fetch the instance, move the arguments into its method,
 * await the answer and pass it on unchanged. Nothing is caught here, so an
 * UnimplementedOperationError or a companion failure reaches the awaiting caller as it was thrown.
 */
#include "kelvaro_core_platform_interface/kelvaro_platform.h"

namespace kelvaro {

// Each call holds the implementation it started on, so replacing the instance meanwhile
// cannot pull it away.

QCoro::Task<std::optional<ChannelMap>> KelvaroPlatform::sendNativeRequest(NativeRequest request) {
    // The shared pointer sits in the coroutine frame and is released only after the awaited call
    // has ended, since that call may suspend and come back to the members of the implementation.
    auto impl = KelvaroCorePlatform::instance();
    co_return co_await impl->sendNativeRequest(std::move(request));
}

QCoro::Task<std::optional<QString>> KelvaroPlatform::getFilesDir(QString flavorName) {
    auto impl = KelvaroCorePlatform::instance();
    // Taken by value, the parameter also lives in the frame and can be moved on; a reference could
    // dangle once the caller continues after a suspension.
    co_return co_await impl->getFilesDir(std::move(flavorName));
}

QCoro::Task<std::optional<QString>> KelvaroPlatform::getDeviceType() {
    auto impl = KelvaroCorePlatform::instance();
    co_return co_await impl->getDeviceType();
}

QCoro::Task<void> KelvaroPlatform::copySensitiveDataToClipboard(QString text, int secondsToLive) {
    auto impl = KelvaroCorePlatform::instance();
    // There is no answer to pass on, but awaiting still matters: it brings a failure of the copy
    // to the caller.
    co_await impl->copySensitiveDataToClipboard(std::move(text), secondsToLive);
}

QCoro::Task<void> KelvaroPlatform::clearSensitiveDataFromClipboard() {
    auto impl = KelvaroCorePlatform::instance();
    co_await impl->clearSensitiveDataFromClipboard();
}

QCoro::Task<BiometryAvailabilityStatus> KelvaroPlatform::getBiometryAvailability() {
    auto impl = KelvaroCorePlatform::instance();
    co_return co_await impl->getBiometryAvailability();
}

QCoro::Task<BiometryGetResult> KelvaroPlatform::getBiometricSecureItem(QString itemName, QString biometricPrompt,
                                                                       QString biometricPromptCancel,
                                                                       QString flavorName) {
    auto impl = KelvaroCorePlatform::instance();
    // With MethodChannelKelvaroCore as the instance, this leads to its keychain wrapper and not to
    // the message channel.
    co_return co_await impl->getBiometricSecureItem(std::move(itemName), std::move(biometricPrompt),
                                                    std::move(biometricPromptCancel), std::move(flavorName));
}

QCoro::Task<BiometryUpsertResult> KelvaroPlatform::upsertBiometricSecureItem(QString itemName, QString value,
                                                                             QString flavorName) {
    auto impl = KelvaroCorePlatform::instance();
    co_return co_await impl->upsertBiometricSecureItem(std::move(itemName), std::move(value), std::move(flavorName));
}

QCoro::Task<KeychainDeleteResult> KelvaroPlatform::deleteKeychainItem(QString itemName, QString flavorName) {
    auto impl = KelvaroCorePlatform::instance();
    co_return co_await impl->deleteKeychainItem(std::move(itemName), std::move(flavorName));
}

QCoro::Task<QString> KelvaroPlatform::encryptToStringWithKey(QString message, QByteArray key) {
    auto impl = KelvaroCorePlatform::instance();
    co_return co_await impl->encryptToStringWithKey(std::move(message), std::move(key));
}

QCoro::Task<DecryptionResult> KelvaroPlatform::decryptStringWithKey(QString encryptedMessage, QByteArray key) {
    auto impl = KelvaroCorePlatform::instance();
    co_return co_await impl->decryptStringWithKey(std::move(encryptedMessage), std::move(key));
}

QCoro::Task<QString> KelvaroPlatform::encryptWithPassword(QString message, QString password) {
    auto impl = KelvaroCorePlatform::instance();
    // Resolves to the base class body, as the method is not virtual, and so fails with
    // UnimplementedOperationError.
    co_return co_await impl->encryptWithPassword(std::move(message), std::move(password));
}

QCoro::Task<HasUpdatesAvailableOnStoreResponse> KelvaroPlatform::hasUpdatesAvailableOnStore() {
    auto impl = KelvaroCorePlatform::instance();
    co_return co_await impl->hasUpdatesAvailableOnStore();
}

QCoro::Task<StoreUpdateResponse> KelvaroPlatform::installWindowsStoreUpdate(StoreUpdateProgressCallback onProgress) {
    auto impl = KelvaroCorePlatform::instance();
    // The base default drops the callback without calling it and answers that there is no update.
    co_return co_await impl->installWindowsStoreUpdate(std::move(onProgress));
}

QCoro::Task<bool> KelvaroPlatform::isIOS16OrLess() {
    auto impl = KelvaroCorePlatform::instance();
    co_return co_await impl->isIOS16OrLess();
}

QCoro::Task<bool> KelvaroPlatform::isChromeOS() {
    // Answered without asking the instance, so no implementation can change it.
    co_return false;
}

bool KelvaroPlatform::isStoreApp() {
    // The temporary shared pointer lasts to the end of the full expression, which is enough for a
    // call that cannot suspend.
    return KelvaroCorePlatform::instance()->isStoreApp();
}

}  // namespace kelvaro
