/*
 * Passes each biometric call on to a shared persistor, and builds a yes-or-no check of the user on
 * top of the store interface. Each member coroutine that uses the persistor copies its shared
 * pointer into its own frame before the first wait, so the persistor lives on even if the store is
 * destroyed meanwhile.
 */
#include "business_logic/stories/device_environment/biometric_store.h"

#include "business_logic/platform_and_web_services/keychain/biometry_persistor.h"

namespace kelvaro {

PersistorBiometricStore::PersistorBiometricStore(std::shared_ptr<BiometryPersistor> persistor)
    : _persistor(std::move(persistor)) {}

QCoro::Task<void> PersistorBiometricStore::setupBiometry(std::int64_t vaultIndex, QString masterPassword) {
    auto persistor = _persistor;
    co_await persistor->setupBiometry(vaultIndex, std::move(masterPassword));
}

QCoro::Task<void> PersistorBiometricStore::unsetupBiometry(std::int64_t vaultIndex) {
    auto persistor = _persistor;
    co_await persistor->unsetupBiometry(vaultIndex);
}

QCoro::Task<bool> PersistorBiometricStore::hasBiometrySetup(std::int64_t vaultIndex) {
    auto persistor = _persistor;
    co_return co_await persistor->hasBiometrySetup(vaultIndex);
}

QCoro::Task<BiometryGetResult> PersistorBiometricStore::getPasswordWithBiometry(std::int64_t vaultIndex, QString prompt,
                                                                                QString cancelText) {
    auto persistor = _persistor;
    co_return co_await persistor->getPasswordWithBiometry(vaultIndex, std::move(prompt), std::move(cancelText));
}

QCoro::Task<bool> PersistorBiometricStore::isBiometryAvailable() {
    co_return co_await BiometryPersistor::isBiometryAvailable();
}

QCoro::Task<bool> confirmWithBiometry(std::shared_ptr<BiometricStore> store, std::int64_t vaultIndex, QString prompt,
                                      QString cancelText) {
    // A vault without a copy answers false here, before any prompt appears.
    if (!co_await store->hasBiometrySetup(vaultIndex)) co_return false;
    BiometryGetResult read =
        co_await store->getPasswordWithBiometry(vaultIndex, std::move(prompt), std::move(cancelText));
    // An ok status without a value still counts as not confirmed.
    const bool confirmed = read.status == BiometryGetStatus::ok && read.itemValue.has_value();
    // The wipe depends on the value alone, so a password that came with another status is
    // overwritten too.
    if (read.itemValue) read.itemValue->fill(QChar(u'\0'));
    co_return confirmed;
}

}  // namespace kelvaro
