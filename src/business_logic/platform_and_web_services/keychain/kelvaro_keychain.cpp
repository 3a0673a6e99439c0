/*
 * Passes the three keychain operations on to KelvaroPlatform, adding kFlavorName as the last
 * argument so that callers cannot choose another flavour. No function here is a coroutine: each
 * hands back the platform's own task, whose result reaches the awaiting caller unchanged, and no
 * state is kept.
 */
#include "business_logic/platform_and_web_services/keychain/kelvaro_keychain.h"

#include "kelvaro_core_platform_interface/kelvaro_platform.h"

namespace kelvaro {

QCoro::Task<BiometryUpsertResult> KelvaroKeychain::upsertBiometricSecureItem(QString itemName, QString value) {
    return KelvaroPlatform::upsertBiometricSecureItem(std::move(itemName), std::move(value), kFlavorName);
}

QCoro::Task<BiometryGetResult> KelvaroKeychain::getBiometricSecureItem(QString itemName, QString biometricPrompt,
                                                                       QString biometricPromptCancel) {
    return KelvaroPlatform::getBiometricSecureItem(std::move(itemName), std::move(biometricPrompt),
                                                   std::move(biometricPromptCancel), kFlavorName);
}

QCoro::Task<KeychainDeleteResult> KelvaroKeychain::deleteKeychainItem(QString itemName) {
    return KelvaroPlatform::deleteKeychainItem(std::move(itemName), kFlavorName);
}

}  // namespace kelvaro
