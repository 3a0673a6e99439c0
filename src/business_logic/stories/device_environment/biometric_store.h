#pragma once
// Where a device keeps the per-vault biometric copy of the master password: the program's own
// store goes through the companion's biometric keychain (which this desktop reports
// unavailable); simulated devices use a scriptable fake.

#include "kelvaro_core_platform_interface/biometry_results.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>

namespace kelvaro {

class BiometryPersistor;

class BiometricStore {
public:
    virtual ~BiometricStore() = default;
    // Marks the vault as using biometry and stores the password; BiometrySetupException when
    // it cannot be stored (nothing stays behind).
    virtual QCoro::Task<void> setupBiometry(std::int64_t vaultIndex, QString masterPassword) = 0;
    // Forgets the copy and the mark; never fails.
    virtual QCoro::Task<void> unsetupBiometry(std::int64_t vaultIndex) = 0;
    virtual QCoro::Task<bool> hasBiometrySetup(std::int64_t vaultIndex) = 0;
    // Reads the copy behind the system's prompt with the caller's two texts.
    virtual QCoro::Task<BiometryGetResult> getPasswordWithBiometry(std::int64_t vaultIndex, QString prompt,
                                                                   QString cancelText) = 0;
    virtual QCoro::Task<bool> isBiometryAvailable() = 0;
};

// Whether the user confirms who they are with the vault's biometric copy, read behind the system's
// prompt: false when the vault has none or the read does not succeed. The copy read is wiped,
// never compared: a successful biometric check is the confirmation.
QCoro::Task<bool> confirmWithBiometry(std::shared_ptr<BiometricStore> store, std::int64_t vaultIndex, QString prompt,
                                      QString cancelText);

// The companion's biometric keychain and the vault's "USES_BIOMETRY" setting.
class PersistorBiometricStore final : public BiometricStore {
public:
    explicit PersistorBiometricStore(std::shared_ptr<BiometryPersistor> persistor);
    QCoro::Task<void> setupBiometry(std::int64_t vaultIndex, QString masterPassword) override;
    QCoro::Task<void> unsetupBiometry(std::int64_t vaultIndex) override;
    QCoro::Task<bool> hasBiometrySetup(std::int64_t vaultIndex) override;
    QCoro::Task<BiometryGetResult> getPasswordWithBiometry(std::int64_t vaultIndex, QString prompt,
                                                           QString cancelText) override;
    QCoro::Task<bool> isBiometryAvailable() override;

private:
    std::shared_ptr<BiometryPersistor> _persistor;
};

}  // namespace kelvaro
