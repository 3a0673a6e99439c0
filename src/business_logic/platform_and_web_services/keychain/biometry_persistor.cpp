#include "business_logic/platform_and_web_services/keychain/biometry_persistor.h"

#include "business_logic/platform_and_web_services/keychain/kelvaro_keychain.h"
#include "business_logic/platform_and_web_services/settings/simple_storage.h"
#include "foundation/async.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/report_to.h"
#include "kelvaro_core_platform_interface/kelvaro_platform.h"

#include <stdexcept>

namespace kelvaro {

namespace {
QString flagKey(std::int64_t vaultIndex) {
    return SimpleStorage::buildKeyForVault(vaultIndex, BiometryPersistor::kUsesBiometryName);
}
}  // namespace

BiometryPersistor::BiometryPersistor(std::shared_ptr<SimpleStorage> settings, std::shared_ptr<ErrorReporter> reporter)
    : _settings(std::move(settings)), _reporter(std::move(reporter)) {
    if (!_reporter) throw std::invalid_argument("BiometryPersistor: no reporter");
}

QString BiometryPersistor::itemNameOf(std::int64_t vaultIndex) {
    return QStringLiteral("vault") + QString::number(vaultIndex) + QStringLiteral(".PASSWORD");
}

QCoro::Task<void> BiometryPersistor::setupBiometry(std::int64_t vaultIndex, QString masterPassword) {
    if (masterPassword.isEmpty()) throw BiometrySetupException();
    auto settings = _settings;
    auto reporter = _reporter;
    const BiometryUpsertResult result =
        co_await KelvaroKeychain::upsertBiometricSecureItem(itemNameOf(vaultIndex), std::move(masterPassword));
    // The flag follows a stored password only: a failed store, or a quit before the undo below
    // ends, must not leave a vault that claims biometry without a password behind it.
    if (result.status == BiometryUpsertStatus::ok) {
        co_await settings->set(flagKey(vaultIndex), boost::json::value(true));
        co_return;
    }
    reportTo(*reporter, QStringLiteral("biometryPersistor.setupBiometry"),
             std::make_exception_ptr(BiometrySetupException(result.error)));
    // A store that failed over an earlier setup leaves a password that may no longer be the
    // vault's: the vault goes without biometry.
    detach(_unsetup(settings, vaultIndex), QStringLiteral("biometryPersistor.unsetupBiometry"));
    throw BiometrySetupException();
}

QCoro::Task<void> BiometryPersistor::unsetupBiometry(std::int64_t vaultIndex) {
    co_await _unsetup(_settings, vaultIndex);
}

QCoro::Task<void> BiometryPersistor::_unsetup(std::shared_ptr<SimpleStorage> settings, std::int64_t vaultIndex) {
    // A vault that never had biometry has no file: the failed deletion changes nothing.
    co_await KelvaroKeychain::deleteKeychainItem(itemNameOf(vaultIndex));
    co_await settings->set(flagKey(vaultIndex), boost::json::value(false));
}

QCoro::Task<bool> BiometryPersistor::hasBiometrySetup(std::int64_t vaultIndex) {
    auto settings = _settings;
    co_return (co_await settings->getBool(flagKey(vaultIndex))).value_or(false);
}

QCoro::Task<BiometryGetResult> BiometryPersistor::getPasswordWithBiometry(std::int64_t vaultIndex,
                                                                          QString biometricPrompt,
                                                                          QString biometricPromptCancel) {
    return KelvaroKeychain::getBiometricSecureItem(itemNameOf(vaultIndex), std::move(biometricPrompt),
                                                   std::move(biometricPromptCancel));
}

QCoro::Task<bool> BiometryPersistor::isBiometryAvailable() {
    co_return co_await KelvaroPlatform::getBiometryAvailability() == BiometryAvailabilityStatus::availableAndEnrolled;
}

}  // namespace kelvaro
