// The first upload of a pro vault and its device and website calls to the server.
#include "business_logic/stories/pro_vault/setup/pro_vault_server.h"

#include "business_logic/platform_and_web_services/persistors/pro_device_key_pair_persistor.h"
#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"
#include "foundation/exceptions/exceptions.h"

#include <stdexcept>

namespace kelvaro {

// This and the four calls below take the api into a local before suspending, and touch nothing of
// the vault afterwards.
QCoro::Task<void> ProVaultServer::checkDevice(QString code) {
    auto api = _vault._proApi;
    co_await api->checkDevice(std::move(code));
}

QCoro::Task<std::vector<WebsiteConfig>> ProVaultServer::getUrlList() {
    auto api = _vault._proApi;
    co_return co_await api->getUrlList();
}

QCoro::Task<std::vector<ProAuthorizedDevice>> ProVaultServer::getAuthorizedDevices() {
    auto api = _vault._proApi;
    co_return co_await api->getAuthorizedDevices();
}

QCoro::Task<void> ProVaultServer::revokeDeviceAuthenticated(QString deviceId) {
    auto api = _vault._proApi;
    co_await api->revokeAnyDeviceWhithFullAuthentication(std::move(deviceId));
}

QCoro::Task<void> ProVaultServer::renameDevice(QString deviceId, QString newName) {
    auto api = _vault._proApi;
    co_await api->renameDevice(std::move(deviceId), std::move(newName));
}

// Builds the empty content, encrypts it, uploads it with the signed challenge, and only then fills
// in the vault's fields. An exception before the upload completes leaves the vault without
// content.
QCoro::Task<void> ProVaultServer::setupVirginData(DeviceChallenge challenge, QString masterPassword) {
    auto self = _vault.shared_from_this();
    auto environment = _vault._environment();
    auto services = _vault._services;
    const std::int64_t index = _vault._publicDescription.index;
    _vault.password().setMasterPassword(masterPassword);
    const auto sharing = KelvaroCryptographyV2::generateEncryptionKeyPair();
    auto backupPairs = services->passwordBackupKeyPairs;
    const auto backupPair = co_await backupPairs->get(index);
    // submitEmail stored this pair under the same index, so a missing one is a broken enrolment
    // and not a case to recover from.
    if (!backupPair) throw std::logic_error("the pro vault's password-backup key pair is missing");
    // Held only once the server has it: a failed first upload leaves no half-open vault.
    RawProVaultContent content = RawProVaultContent::empty(_vault._publicDescription.deviceId, backupPair->publicKey,
                                                           SharingKeyPair{sharing.publicKey, sharing.privateKey});
    // Taken before the encryption and the upload, both of which suspend, so that a lock during
    // either is noticed afterwards.
    const std::uint64_t token = _vault._unlockToken();
    auto cryptography = environment->cryptography;
    auto sealing = cryptography->encryptUtf8WithPassword(content.toJsonText(), masterPassword, true);
    const QString encrypted = co_await std::move(sealing);
    auto signingPairs = services->authenticationKeyPairs;
    const auto signingPair = co_await signingPairs->get(index);
    if (!signingPair) throw std::logic_error("the pro vault's device key pair is missing");
    // The server received the public half of this pair with the access request, so the signature
    // ties the upload to the enrolled device.
    const QString signedChallenge =
        KelvaroCryptographyV2::signWithPrivateKey(challenge.deviceChallenge, signingPair->privateKey);
    auto api = _vault._proApi;
    // Of the new sharing pair only the public key is passed openly; the private one was put into
    // the content before encryption.
    const auto added = co_await api->addProVaultData(signedChallenge, encrypted, sharing.publicKey);
    // The lock count is compared directly while there is no content yet; _unlockedSince takes over
    // once it is in place.
    if (_vault._lockCount != token) throw VaultLockedException();
    _vault._rawProVaultContent.emplace(std::move(content));
    _vault._lastUpdatedAt = added.lastUpdatedAt;
    _vault._allowedOffline = added.allowedOffline;
    if (services->applyServerAutolockDelays)
        co_await services->applyServerAutolockDelays(added.defaultAutolockDelay, added.maxAutolockDelay, index);
    // Applying the delays may suspend, so the vault can be locked again by now. The upload has
    // succeeded, hence a quiet return and no exception.
    if (!_vault._unlockedSince(token)) co_return;
    _vault.rebuildFullState();
    if (services->registerPasswordBackups) co_await services->registerPasswordBackups(self);
}

}  // namespace kelvaro
