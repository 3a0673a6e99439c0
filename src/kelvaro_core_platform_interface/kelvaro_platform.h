/*
 * Offers the companion operations as static calls, so that callers need neither an object nor the
 * instance lookup. Except for isChromeOS, whose answer is fixed, the calls look up the
 * KelvaroCorePlatform instance anew, so a replaced implementation serves the next call with no
 * change at the caller.
 */
#pragma once
// The static facade through which the program reaches the current companion implementation.

#include "kelvaro_core_platform_interface/kelvaro_core_platform.h"

namespace kelvaro {

class KelvaroPlatform {
public:
    // No state is kept here, so there is nothing to construct.
    KelvaroPlatform() = delete;

    static QCoro::Task<std::optional<ChannelMap>> sendNativeRequest(NativeRequest request);
    static QCoro::Task<std::optional<QString>> getFilesDir(QString flavorName);
    static QCoro::Task<std::optional<QString>> getDeviceType();
    static QCoro::Task<void> copySensitiveDataToClipboard(QString text, int secondsToLive);
    static QCoro::Task<void> clearSensitiveDataFromClipboard();
    static QCoro::Task<BiometryAvailabilityStatus> getBiometryAvailability();
    static QCoro::Task<BiometryGetResult> getBiometricSecureItem(QString itemName, QString biometricPrompt,
                                                                 QString biometricPromptCancel, QString flavorName);
    static QCoro::Task<BiometryUpsertResult> upsertBiometricSecureItem(QString itemName, QString value,
                                                                       QString flavorName);
    static QCoro::Task<KeychainDeleteResult> deleteKeychainItem(QString itemName, QString flavorName);
    static QCoro::Task<QString> encryptToStringWithKey(QString message, QByteArray key);
    // A text that fails authentication comes back as a value; other failures raise when awaited.
    static QCoro::Task<DecryptionResult> decryptStringWithKey(QString encryptedMessage, QByteArray key);
    static QCoro::Task<QString> encryptWithPassword(QString message, QString password);
    static QCoro::Task<HasUpdatesAvailableOnStoreResponse> hasUpdatesAvailableOnStore();
    static QCoro::Task<StoreUpdateResponse> installWindowsStoreUpdate(StoreUpdateProgressCallback onProgress);
    static QCoro::Task<bool> isIOS16OrLess();
    static QCoro::Task<bool> isChromeOS();
    // Answers at once, with no task to await.
    static bool isStoreApp();
};

}  // namespace kelvaro
