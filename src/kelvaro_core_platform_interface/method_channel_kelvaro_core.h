#pragma once
// The companion's implementation on the channel "kelvaro_core_windows": each operation is a
// call of the channel, except the files directory and the three keychain operations, which
// are program code installed at start-up (the lookup of the files directory and the keychain
// wrapper). It also answers the calls that the native side sends back (store-update progress).

#include "kelvaro_core_platform_interface/kelvaro_core_platform.h"
#include "kelvaro_core_platform_interface/message_channel.h"

#include <functional>
#include <memory>

namespace kelvaro {

// The keychain operations that the keychain wrapper implements over this channel. None of
// them raises: every failure comes back in the result.
class KeychainWrapperOperations {
public:
    virtual ~KeychainWrapperOperations() = default;
    virtual QCoro::Task<BiometryUpsertResult> upsertBiometricSecureValue(QString itemName, QString value,
                                                                         QString flavorName) = 0;
    virtual QCoro::Task<BiometryGetResult> retrieveBiometricSecureValue(QString itemName, QString biometricPrompt,
                                                                        QString biometricPromptCancel,
                                                                        QString flavorName) = 0;
    virtual QCoro::Task<KeychainDeleteResult> deleteSecureValue(QString itemName, QString flavorName) = 0;
};

// The files directory of a build flavour, or none when it cannot be determined.
using FilesDirLookup = std::function<QCoro::Task<std::optional<QString>>(QString flavorName)>;

class MethodChannelKelvaroCore : public KelvaroCorePlatform,
                                 public std::enable_shared_from_this<MethodChannelKelvaroCore> {
public:
    // Must be owned by a shared_ptr to receive calls from the native side.
    explicit MethodChannelKelvaroCore(std::shared_ptr<ChannelMessenger> messenger = ChannelMessenger::shared());
    ~MethodChannelKelvaroCore() override;

    // Creates the implementation, makes it the process-wide instance and installs the handler
    // of incoming calls.
    static std::shared_ptr<MethodChannelKelvaroCore> registerWith(
        std::shared_ptr<ChannelMessenger> messenger = ChannelMessenger::shared());

    const MessageChannel& channel() const { return _channel; }

    void setFilesDirLookup(FilesDirLookup lookup) { _filesDirLookup = std::move(lookup); }
    void setKeychainWrapper(std::shared_ptr<KeychainWrapperOperations> wrapper) {
        _keychainWrapper = std::move(wrapper);
    }
    // The store-installation test; without one this is not a store installation.
    void setStoreAppCheck(std::function<bool()> check) { _storeAppCheck = std::move(check); }

    QCoro::Task<std::optional<ChannelMap>> sendNativeRequest(NativeRequest request) override;
    QCoro::Task<std::optional<QString>> getFilesDir(QString flavorName) override;
    QCoro::Task<std::optional<QString>> getDeviceType() override;
    QCoro::Task<void> copySensitiveDataToClipboard(QString text, int secondsToLive) override;
    QCoro::Task<void> clearSensitiveDataFromClipboard() override;
    QCoro::Task<BiometryAvailabilityStatus> getBiometryAvailability() override;
    QCoro::Task<BiometryGetResult> getBiometricSecureItem(QString itemName, QString biometricPrompt,
                                                          QString biometricPromptCancel, QString flavorName) override;
    QCoro::Task<BiometryUpsertResult> upsertBiometricSecureItem(QString itemName, QString value,
                                                                QString flavorName) override;
    QCoro::Task<KeychainDeleteResult> deleteKeychainItem(QString itemName, QString flavorName) override;
    QCoro::Task<QString> encryptToStringWithKey(QString message, QByteArray key) override;
    QCoro::Task<DecryptionResult> decryptStringWithKey(QString encryptedMessage, QByteArray key) override;
    QCoro::Task<HasUpdatesAvailableOnStoreResponse> hasUpdatesAvailableOnStore() override;
    QCoro::Task<StoreUpdateResponse> installWindowsStoreUpdate(StoreUpdateProgressCallback onProgress) override;
    bool isStoreApp() override;

    // The channel's keychain methods, for the keychain wrapper: "getKeychainItem" (no prompt),
    // "upsertBiometricSecureItem" (value as base64) and "getBiometricSecureItem" (after the prompt).
    QCoro::Task<KeychainGetResult> getKeychainItem(QString itemKey);
    QCoro::Task<KeychainUpsertResult> upsertKeychainItem(QString itemKey, QString itemValueBase64);
    QCoro::Task<BiometryGetResult> getBiometricKeychainItem(QString itemKey, QString biometricPrompt,
                                                            QString biometricPromptCancel);

    // Installs (again) the handler of the calls that the native side sends on the channel.
    void installNativeMethodCallHandler();
    // Answers every incoming call with none; "storeUpdateProgress" goes to the update under way.
    void nativeMethodCallHandler(const QString& method, const ChannelValue& arguments);

private:
    MessageChannel _channel;
    std::optional<QString> _filesDir;
    FilesDirLookup _filesDirLookup;
    std::shared_ptr<KeychainWrapperOperations> _keychainWrapper;
    std::function<bool()> _storeAppCheck;
    // One slot: a second update takes it over, and the first one to end empties it.
    StoreUpdateProgressCallback _progressCallback;
};

}  // namespace kelvaro
