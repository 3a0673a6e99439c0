#pragma once
// The biometric keychain of the program's own values. Each value is encrypted under one
// application key (64 random bytes) that only the companion's keychain holds, and written to
// "KEYCHAIN_PROTECTED_<item name>.txt" in the flavour's files directory. The key is read without
// a prompt to store a value, and only after a successful biometric prompt to read one back.
// No operation raises: every failure comes back in the result.

#include "foundation/async.h"
#include "kelvaro_core_platform_interface/method_channel_kelvaro_core.h"

#include <memory>

namespace kelvaro {

class KeychainWrapper final : public KeychainWrapperOperations, public std::enable_shared_from_this<KeychainWrapper> {
public:
    inline static const QString kAppKeyItem = QStringLiteral("KELVARO_BIOMETRIC_APP_KEY");
    static constexpr int kAppKeyBytes = 64;

    inline static const QString kNullAppKeyError =
        QStringLiteral("WINDOWS KEYCHAIN WRAPPER ERROR: BiometricAppKey was null while protected value was not!");
    inline static const QString kUndecryptableError = QStringLiteral(
        "WINDOWS KEYCHAIN WRAPPER ERROR: the protected value could not be authenticated or decrypted. This is very "
        "unexpected.");

    // The channel implementation whose keychain methods and key cipher it uses, and the lookup
    // of a flavour's files directory. Must be owned by a shared_ptr.
    KeychainWrapper(std::weak_ptr<MethodChannelKelvaroCore> core, FilesDirLookup filesDir);

    // Creates a wrapper and makes it the channel implementation's keychain.
    static std::shared_ptr<KeychainWrapper> installInto(const std::shared_ptr<MethodChannelKelvaroCore>& core,
                                                        FilesDirLookup filesDir);

    // "KEYCHAIN_PROTECTED_<item name>.txt"; the program's other files carry a prefix, these do not.
    static QString protectedValueFileName(const QString& itemName);

    QCoro::Task<BiometryUpsertResult> upsertBiometricSecureValue(QString itemName, QString value,
                                                                 QString flavorName) override;
    QCoro::Task<BiometryGetResult> retrieveBiometricSecureValue(QString itemName, QString biometricPrompt,
                                                                QString biometricPromptCancel,
                                                                QString flavorName) override;
    QCoro::Task<KeychainDeleteResult> deleteSecureValue(QString itemName, QString flavorName) override;

private:
    std::shared_ptr<MethodChannelKelvaroCore> _lockCore() const;
    QCoro::Task<QString> _protectedValuePath(QString itemName, QString flavorName);
    // The application key, created when the keychain holds none. Serialised, so two first
    // writes at the same moment cannot each create a key (the value written under the replaced
    // one would never decrypt again).
    QCoro::Task<QByteArray> _applicationKey(std::shared_ptr<MethodChannelKelvaroCore> core);

    std::weak_ptr<MethodChannelKelvaroCore> _core;
    FilesDirLookup _filesDir;
    AsyncMutex _keyLock;
};

}  // namespace kelvaro
