// The master password of a pro vault: its change, the per-device backups that make an
// administrator-approved reset possible, and the reset itself.

#include "business_logic/platform_and_web_services/persistors/pro_device_password_backup_key_pair_persistor.h"
#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api.h"
#include "business_logic/services/cryptography/crypto_errors.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "business_logic/services/cryptography/secret_bytes.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/pro_vault/pro_vault_offline_cache.h"
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/sync_lock.h"

#include <boost/json.hpp>

#include <sodium.h>

#include <algorithm>
#include <utility>

namespace kelvaro {

namespace {

// How often a backup key of this device that a merge dropped is put back before giving up.
constexpr int kBackupKeyAttempts = 3;
// How many "outdated" answers a master-password change reloads after.
constexpr int kChangeOutdatedRetries = 3;

// The UTF-8 array is a second plain copy of the password, so it is wiped once the secret has its
// own bytes. The caller's QString is left as it was.
SecretBytes utf8Secret(const QString& text) {
    QByteArray utf8 = text.toUtf8();
    SecretBytes secret = SecretBytes::copyOf(BytesView(utf8));
    wipe(utf8);
    return secret;
}

// True only for the shape putBackupKey leaves: exactly one entry for the device, in last place,
// with this key. With the list A:k1, B:k2, asking for A and k1 gives false because B is last;
// after putBackupKey the list is B:k2, A:k1 and the answer is true.
bool holdsBackupKey(const RawProVaultContent& content, const QString& deviceId, const QString& publicKey) {
    const auto& list = content.devicePasswordBackupPublicKeyList;
    return std::count_if(list.begin(), list.end(), [&](const auto& entry) { return entry.deviceId == deviceId; }) ==
               1 &&
           !list.empty() && list.back().deviceId == deviceId && list.back().publicKey == publicKey;
}

// Removes each earlier entry of the device before appending, so registering again replaces its key
// and clears duplicates. Entries of other devices keep their order.
void putBackupKey(RawProVaultContent& content, const QString& deviceId, const QString& publicKey) {
    auto& list = content.devicePasswordBackupPublicKeyList;
    std::erase_if(list, [&deviceId](const auto& entry) { return entry.deviceId == deviceId; });
    list.push_back(DevicePasswordBackupPublicKey{deviceId, publicKey});
}

// The body run under the sync lock. The shared pointer and the password are taken by value, so
// they live in the coroutine frame for as long as the upload is suspended.
QCoro::Task<void> newPasswordBody(SyncScope& scope, std::shared_ptr<ProVaultOrchestrator> self, QString password,
                                  int outdatedRetries) {
    co_await self->password().uploadWithNewPassword(scope, std::move(password), outdatedRetries);
}

}  // namespace

// Seals the held password once for each listed device key and sends the backups in one call: three
// listed devices give three backups. It needs an open vault with a held password.
QCoro::Task<void> PasswordResetMethods::registerPasswordBackups() {
    // This object belongs to the vault, so the shared pointer keeps both alive while the coroutine
    // waits. The other coroutines here hold it for the same reason.
    auto self = _vault.shared_from_this();
    if (!_vault._rawProVaultContent || !_masterPassword) throw VaultLockedException();
    const QString password = _heldPassword();
    std::vector<ProPasswordBackup> backups;
    for (const auto& entry : _vault._rawProVaultContent->devicePasswordBackupPublicKeyList)
        backups.push_back(
            ProPasswordBackup{KelvaroCryptographyV2::encryptWithPublicKey(password, entry.publicKey), entry.deviceId});
    auto api = _vault._proApi;
    co_await api->backupPassword(std::move(backups));
}

// False only when the vault's list and this device's store both have a public key and the two are
// equal. A missing entry or a missing stored pair counts as a mismatch, since a backup could then
// not be opened here.
QCoro::Task<bool> PasswordResetMethods::hasMismatchedPublicPasswordBackupKey() {
    auto self = _vault.shared_from_this();
    if (!_vault._rawProVaultContent) throw VaultLockedException();
    std::optional<QString> listed;
    for (const auto& entry : _vault._rawProVaultContent->devicePasswordBackupPublicKeyList) {
        if (entry.deviceId != _vault._publicDescription.deviceId) continue;
        listed = entry.publicKey;
        break;
    }
    auto keyPairs = _vault._services->passwordBackupKeyPairs;
    const auto stored = co_await keyPairs->get(_vault._publicDescription.index);
    co_return !(listed && stored && *listed == stored->publicKey);
}

// Works in a fixed order: the public key reaches the vault's list, then the pair is stored on the
// device, then the password sealed to it is sent. If it stops before the pair is stored, the
// listed and stored keys differ and hasMismatchedPublicPasswordBackupKey answers true next time.
QCoro::Task<void> PasswordResetMethods::registerPasswordBackupForCurrentDevice() {
    auto self = _vault.shared_from_this();
    if (!_vault._rawProVaultContent || !_masterPassword) throw VaultLockedException();
    // Checked again after the waits below: the vault may lock during one, and then its content and
    // password must not be used.
    const std::uint64_t token = _vault._unlockToken();
    const QString deviceId = _vault._publicDescription.deviceId;
    const auto pair = KelvaroCryptographyV2::generateEncryptionKeyPair();
    // The list is plain content, not an event: a merge that adopts another device's newer copy
    // drops it, so it is put back until the uploaded content holds it.
    for (int attempt = 0;; ++attempt) {
        if (!_vault._unlockedSince(token)) throw VaultLockedException();
        // The check comes before the attempt limit, so the result of the last synchronisation
        // still counts. With a limit of 3, passes 0, 1 and 2 each put the key back and
        // synchronise; pass 3 only checks, and throws if the key is still not there.
        if (holdsBackupKey(*_vault._rawProVaultContent, deviceId, pair.publicKey)) break;
        if (attempt == kBackupKeyAttempts) throw PasswordBackupFailedException();
        putBackupKey(*_vault._rawProVaultContent, deviceId, pair.publicKey);
        co_await _vault.synchro()._launchProVaultSynchro(nullptr, false);
    }
    auto keyPairs = _vault._services->passwordBackupKeyPairs;
    co_await keyPairs->set(_vault._publicDescription.index, pair);
    if (!_vault._unlockedSince(token)) throw VaultLockedException();
    // Only this device's backup is sent. The password is read here, after the last wait, so the
    // one sealed is the one held now.
    std::vector<ProPasswordBackup> backups{
        ProPasswordBackup{KelvaroCryptographyV2::encryptWithPublicKey(_heldPassword(), pair.publicKey), deviceId}};
    auto api = _vault._proApi;
    co_await api->backupPassword(std::move(backups));
}

QCoro::Task<void> PasswordResetMethods::registerPasswordBackupIfNeeded(bool needsPasswordBackup) {
    auto self = _vault.shared_from_this();
    std::exception_ptr failure;
    try {
        // When the caller already knows a backup is needed, the comparison is skipped and a new
        // key pair is registered straight away.
        if (needsPasswordBackup || co_await hasMismatchedPublicPasswordBackupKey())
            co_await registerPasswordBackupForCurrentDevice();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) _vault._report(QStringLiteral("ProVaultOrchestrator.registerPasswordBackupForCurrentDevice"), failure);
}

// Runs in two halves. The loop changes nothing held under the old password until the server
// accepts an upload; after that the stamp, the offline copy, the held password and the saved
// queues follow in turn.
QCoro::Task<void> PasswordResetMethods::uploadWithNewPassword(SyncScope& scope, QString newMasterPassword,
                                                              int outdatedRetries) {
    auto self = _vault.shared_from_this();
    auto environment = _vault._environment();
    auto cryptography = environment->cryptography;
    auto services = _vault._services;
    const std::int64_t index = _vault._publicDescription.index;
    if (!_vault._rawProVaultContent || !_masterPassword) throw VaultLockedException();
    const std::uint64_t token = _vault._unlockToken();
    // Read now because setMasterPassword replaces it below, while re-encrypting the shared queues
    // needs both passwords.
    const QString oldPassword = _heldPassword();
    QString encrypted;
    QString newStamp;
    for (int outdated = 0;;) {
        if (!_vault._unlockedSince(token)) throw VaultLockedException();
        if (!_vault._lastUpdatedAt) throw std::logic_error("a pro vault is uploaded before it was loaded");
        // The stamp, the statistics and the JSON text are taken in one go before the pass first
        // waits, so they describe the same content.
        const QString stamp = *_vault._lastUpdatedAt;
        const VaultStats stats = _vault._stats();
        auto sealing =
            cryptography->encryptUtf8WithPassword(_vault._rawProVaultContent->toJsonText(), newMasterPassword, true);
        encrypted = co_await std::move(sealing);
        if (!_vault._unlockedSince(token)) throw VaultLockedException();
        auto api = _vault._proApi;
        // C++ allows no co_await inside a catch handler, so the handler only sets a flag and the
        // reload happens after it.
        bool wasOutdated = false;
        try {
            newStamp = co_await api->updateVaultData(stamp, encrypted, stats);
        } catch (const OutdatedDataException&) {
            wasOutdated = true;
        }
        if (!wasOutdated) break;
        // With 3 retries, the first three outdated answers each lead to a reload and the fourth
        // throws, which makes four uploads at most. With 0, the first one throws.
        if (++outdated > outdatedRetries) throw OutdatedDataException();
        // Another device uploaded meanwhile: its copy is adopted (with what this device has
        // queued replayed onto it) under the old password, then encrypted again.
        co_await _vault.synchro()._launchProVaultSynchro(&scope, false);
    }
    // A vault that locked during the upload does not get the new stamp.
    if (_vault._unlockedSince(token)) _vault._lastUpdatedAt = newStamp;
    // The server holds the new password's text: the offline copy follows even if the vault
    // locked meanwhile, or it would still open with the old password.
    if (_vault._allowedOffline) {
        auto cache = services->offlineCache;
        co_await cache->updateProVaultOfflineCache(*_vault._allowedOffline, newStamp, encrypted, index);
    }
    // Keeps a password from being held again in a vault that has locked. The caller then gets
    // VaultLockedException although the server already has the new password.
    if (!_vault._unlockedSince(token)) throw VaultLockedException();
    setMasterPassword(newMasterPassword);
    if (!_vault._pendingEvents.empty()) {
        // The saved queue must open with the password the vault now has.
        auto store = services->pendingEventsStore;
        co_await store->write(index, _vault._pendingEvents, newMasterPassword);
    }
    // So must the shared vaults' saved queues, if any.
    auto sharedStore = services->pendingEventsStore;
    // The empty callback leaves the queues as they are, so the call serves only to move them from
    // the old password to the new one.
    auto rekeying = sharedStore->changeShared(
        index, oldPassword, newMasterPassword, [](ProPendingEventsStore::SharedQueues&) {}, false);
    co_await std::move(rekeying);
}

// The biometric copy and the backups both read the held password, so they must come after the
// upload has replaced it. An exception from either reaches the caller with the password already
// changed.
QCoro::Task<void> PasswordResetMethods::updateMasterPassword(QString newMasterPassword) {
    auto self = _vault.shared_from_this();
    auto lock = _vault._environment()->syncLock;
    co_await lock->synchronized(nullptr, newPasswordBody, self, newMasterPassword, kChangeOutdatedRetries);
    co_await _vault.biometry()._updateMasterPasswordInKeychain();
    co_await registerPasswordBackups();
}

// Needs neither loaded content nor a held password, so it also works on a locked vault.
QCoro::Task<PasswordResetRequestStatus> PasswordResetMethods::requestPasswordReset() {
    auto self = _vault.shared_from_this();
    auto api = _vault._proApi;
    co_return co_await api->requestPasswordReset();
}

// Leaves the old password held while the vault is still locked. Either
// updateMasterPasswordFromLockedVault must follow to open the vault with it, or clearHeldPassword
// to drop it.
QCoro::Task<void> PasswordResetMethods::verifyResetToken(QString resetToken) {
    auto self = _vault.shared_from_this();
    auto api = _vault._proApi;
    const QString sealed = co_await api->getPasswordBackup(std::move(resetToken));
    auto keyPairs = _vault._services->passwordBackupKeyPairs;
    const auto pair = co_await keyPairs->get(_vault._publicDescription.index);
    // Without the stored private key the backup cannot be opened. The caller gets the same
    // exception as for a failed decryption and has one case to handle.
    if (!pair) throw CannotDecryptBackupData();
    QString oldPassword;
    try {
        oldPassword = KelvaroCryptographyV2::decryptWithPrivateKey(sealed, *pair);
    } catch (const std::exception&) {
        // A backup sealed to another key, or not a sealed box at all.
        throw CannotDecryptBackupData();
    }
    setMasterPassword(oldPassword);
    oldPassword.fill(QChar(u'\0'));
}

PasswordResetMethods::PasswordResetMethods(ProVaultOrchestrator& vault) : _vault(vault) {}

// Defined here because the header only declares SecretBytes, and unique_ptr needs the complete
// type to delete it.
PasswordResetMethods::~PasswordResetMethods() = default;

// The server client and this object must hold the same password, so both are set here and both are
// cleared in clearHeldPassword.
void PasswordResetMethods::setMasterPassword(const QString& password) {
    _vault._proApi->setMasterPassword(password);
    _masterPassword = std::make_unique<SecretBytes>(utf8Secret(password));
}

// An empty result also stands for no password held, so callers that need one test _masterPassword
// first.
QString PasswordResetMethods::_heldPassword() const {
    if (!_masterPassword) return {};
    const auto span = std::as_const(*_masterPassword).span();
    return QString::fromUtf8(reinterpret_cast<const char*>(span.data()), qsizetype(span.size()));
}

// Compares UTF-8 bytes. Lengths are tested first because sodium_memcmp takes a single length for
// both buffers.
bool PasswordResetMethods::_holdsPassword(const QString& candidate) const {
    if (!_masterPassword) return false;
    const SecretBytes other = utf8Secret(candidate);
    const auto held = std::as_const(*_masterPassword).span();
    const auto given = std::as_const(other).span();
    return held.size() == given.size() && sodium_memcmp(held.data(), given.data(), held.size()) == 0;
}

// An open vault still needs its password to synchronise, so callers may use this on any failure
// path without knowing how far the unlock got.
void PasswordResetMethods::clearHeldPassword() {
    if (_vault.isUnlocked()) return;
    _masterPassword.reset();
    _vault._proApi->clearMasterPassword();
}

// Expects the old password to be held already, as verifyResetToken leaves it. The content must be
// loaded before the upload, which otherwise throws VaultLockedException. Failures from loading
// come first in the result, then one from the backups.
QCoro::Task<std::vector<std::exception_ptr>> PasswordResetMethods::updateMasterPasswordFromLockedVault(
    QString newMasterPassword) {
    auto self = _vault.shared_from_this();
    auto api = _vault._proApi;
    co_await api->fullReauth();
    std::vector<std::exception_ptr> errors = co_await _vault.synchro().initVaultData(true);
    auto lock = _vault._environment()->syncLock;
    // The reset's upload is not retried: "outdated" fails it.
    co_await lock->synchronized(nullptr, newPasswordBody, self, newMasterPassword, 0);
    co_await _vault.biometry()._updateMasterPasswordInKeychain();
    // The server has the new password by now, so a failed backup does not fail the reset. A
    // KelvaroException is returned as it is; anything else is reported and returned as
    // PasswordBackupFailedException.
    std::exception_ptr backupFailure;
    try {
        co_await registerPasswordBackups();
    } catch (const KelvaroException&) {
        errors.push_back(std::current_exception());
    } catch (...) {
        backupFailure = std::current_exception();
    }
    if (backupFailure) {
        _vault._report(QStringLiteral("ProVaultOrchestrator.updateMasterPasswordFromLockedVault"), backupFailure);
        errors.push_back(std::make_exception_ptr(PasswordBackupFailedException()));
    }
    co_return errors;
}

}  // namespace kelvaro
