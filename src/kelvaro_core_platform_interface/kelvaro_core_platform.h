#pragma once
// The facade's interface to the native companion. It declares every operation and gives the
// default behaviour: most operations fail with UnimplementedOperationError; the store queries
// answer "no update", and isStoreApp answers true. The process-wide instance is this default
// until the companion's implementation registers itself.

#include "kelvaro_core_platform_interface/biometry_results.h"
#include "kelvaro_core_platform_interface/cryptography_types.h"
#include "kelvaro_core_platform_interface/keychain_results.h"
#include "kelvaro_core_platform_interface/native_request.h"
#include "kelvaro_core_platform_interface/store_update_responses.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace kelvaro {

using StoreUpdateProgressCallback = std::function<void(double progress)>;

class KelvaroCorePlatform {
public:
    KelvaroCorePlatform() = default;
    virtual ~KelvaroCorePlatform();
    KelvaroCorePlatform(const KelvaroCorePlatform&) = delete;
    KelvaroCorePlatform& operator=(const KelvaroCorePlatform&) = delete;

    // The current implementation (the default one, created at first use, until another is set).
    static std::shared_ptr<KelvaroCorePlatform> instance();
    // A null implementation puts the default back.
    static void setInstance(std::shared_ptr<KelvaroCorePlatform> implementation);

    // The answer map of the proxied request, or none.
    virtual QCoro::Task<std::optional<ChannelMap>> sendNativeRequest(NativeRequest request);
    virtual QCoro::Task<std::optional<QString>> getFilesDir(QString flavorName);
    virtual QCoro::Task<std::optional<QString>> getDeviceType();
    virtual QCoro::Task<void> copySensitiveDataToClipboard(QString text, int secondsToLive);
    // Clears a sensitive copy that would expire, if the clipboard still holds it.
    virtual QCoro::Task<void> clearSensitiveDataFromClipboard();
    virtual QCoro::Task<BiometryAvailabilityStatus> getBiometryAvailability();
    virtual QCoro::Task<BiometryGetResult> getBiometricSecureItem(QString itemName, QString biometricPrompt,
                                                                  QString biometricPromptCancel, QString flavorName);
    virtual QCoro::Task<BiometryUpsertResult> upsertBiometricSecureItem(QString itemName, QString value,
                                                                        QString flavorName);
    virtual QCoro::Task<KeychainDeleteResult> deleteKeychainItem(QString itemName, QString flavorName);
    // The key is 64 bytes.
    virtual QCoro::Task<QString> encryptToStringWithKey(QString message, QByteArray key);
    virtual QCoro::Task<DecryptionResult> decryptStringWithKey(QString encryptedMessage, QByteArray key);
    // Not provided by any implementation.
    QCoro::Task<QString> encryptWithPassword(QString message, QString password);
    virtual QCoro::Task<HasUpdatesAvailableOnStoreResponse> hasUpdatesAvailableOnStore();
    virtual QCoro::Task<StoreUpdateResponse> installWindowsStoreUpdate(StoreUpdateProgressCallback onProgress);
    virtual QCoro::Task<bool> isIOS16OrLess();
    // Whether this executable is the store installation.
    virtual bool isStoreApp();
};

}  // namespace kelvaro
