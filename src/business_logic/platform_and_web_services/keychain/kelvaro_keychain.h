#pragma once
// The program's entry to the companion's biometric keychain, always for the production flavour.

#include "kelvaro_core_platform_interface/biometry_results.h"
#include "kelvaro_core_platform_interface/keychain_results.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace kelvaro {

class KelvaroKeychain {
public:
    KelvaroKeychain() = delete;

    inline static const QString kFlavorName = QStringLiteral("prod");

    static QCoro::Task<BiometryUpsertResult> upsertBiometricSecureItem(QString itemName, QString value);
    // Shows the biometric prompt with the caller's texts when a value is stored.
    static QCoro::Task<BiometryGetResult> getBiometricSecureItem(QString itemName, QString biometricPrompt,
                                                                 QString biometricPromptCancel);
    static QCoro::Task<KeychainDeleteResult> deleteKeychainItem(QString itemName);
};

}  // namespace kelvaro
