/*
 * Keeps each protected value as an encrypted text file, all under one application key that lives
 * in the companion's keychain. Storing fetches or creates that key, encrypts and writes the file;
 * retrieving reads the file first, then obtains the key through the biometric prompt and decrypts.
 * Deleting removes only the file. The three public operations turn exceptions into a failed
 * result, and a core that has gone away is reported the same way.
 */
#include "business_logic/platform_and_web_services/keychain/keychain_wrapper.h"

#include "business_logic/platform_and_web_services/files/file_io.h"
#include "foundation/base64.h"
#include "foundation/error_reporting.h"
#include "kelvaro_core_platform_interface/companion_errors.h"

#include <QDir>
#include <QFile>

#include <sodium.h>

#include <cerrno>
#include <stdexcept>

namespace kelvaro {

namespace {

// sodium_memzero is used because an ordinary fill of a buffer about to be freed may be optimised
// away. data() detaches a shared QByteArray, so only this holder's bytes are cleared.
void wipe(QByteArray& bytes) {
    if (!bytes.isEmpty()) sodium_memzero(bytes.data(), size_t(bytes.size()));
}

QByteArray newApplicationKey() {
    // sodium_init answers 1 when the library is already initialised, so only a negative result is
    // a failure.
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
    QByteArray key(KeychainWrapper::kAppKeyBytes, Qt::Uninitialized);
    randombytes_buf(key.data(), size_t(key.size()));
    return key;
}

QString failureText(const std::exception_ptr& failure) {
    return describeError(failure);
}

}  // namespace

// The core is held weakly, so this object does not keep it alive.
KeychainWrapper::KeychainWrapper(std::weak_ptr<MethodChannelKelvaroCore> core, FilesDirLookup filesDir)
    : _core(std::move(core)), _filesDir(std::move(filesDir)) {}

std::shared_ptr<KeychainWrapper> KeychainWrapper::installInto(const std::shared_ptr<MethodChannelKelvaroCore>& core,
                                                              FilesDirLookup filesDir) {
    auto wrapper = std::make_shared<KeychainWrapper>(core, std::move(filesDir));
    core->setKeychainWrapper(wrapper);
    return wrapper;
}

// "vault3.PASSWORD" gives "KEYCHAIN_PROTECTED_vault3.PASSWORD.txt".
QString KeychainWrapper::protectedValueFileName(const QString& itemName) {
    return QStringLiteral("KEYCHAIN_PROTECTED_") + itemName + QStringLiteral(".txt");
}

// The returned pointer keeps the core alive for as long as the caller holds it, which must span
// the awaits that use it.
std::shared_ptr<MethodChannelKelvaroCore> KeychainWrapper::_lockCore() const {
    auto core = _core.lock();
    if (!core) throw std::runtime_error("The companion is not available");
    return core;
}

QCoro::Task<QString> KeychainWrapper::_protectedValuePath(QString itemName, QString flavorName) {
    // The item name becomes part of a path: it must stay a bare file name.
    if (itemName.isEmpty() || itemName.contains(u'/') || itemName.contains(u'\\') || itemName.contains(QChar(0)) ||
        itemName == QLatin1String("..") || itemName == QLatin1String("."))
        throw std::invalid_argument("Invalid keychain item name");
    // The copy lives in the coroutine frame, so the lookup stays valid while its task is awaited.
    // A lookup that is unset and one that answers none fail alike.
    auto lookup = _filesDir;
    if (!lookup) throw std::runtime_error("Files dir not found");
    const auto dir = co_await lookup(std::move(flavorName));
    if (!dir) throw std::runtime_error("Files dir not found");
    co_return QDir(*dir).filePath(protectedValueFileName(itemName));
}

QCoro::Task<QByteArray> KeychainWrapper::_applicationKey(std::shared_ptr<MethodChannelKelvaroCore> core) {
    // Held until the function ends, across both the read and the creation. Otherwise two first
    // stores could each find no key and create one, and the value encrypted under the overwritten
    // key could not be read again.
    auto guard = co_await _keyLock.lock();
    const KeychainGetResult stored = co_await core->getKeychainItem(kAppKeyItem);
    // A failed read must not pass for an absent key, or a new key would be written over the
    // existing one.
    if (!stored.success) throw CompanionError(stored.error.value_or(QStringLiteral("null")));
    if (stored.itemValue) {
        auto key = base64Decode(*stored.itemValue);
        // Never replaced: the values of the other vaults are encrypted under it.
        if (!key) throw std::runtime_error("The stored application key is not base64 text");
        co_return *key;
    }
    QByteArray key = newApplicationKey();
    // The key is handed out only once it is stored; a value encrypted under an unstored key would
    // be lost.
    const KeychainUpsertResult created = co_await core->upsertKeychainItem(kAppKeyItem, base64Encode(key));
    if (created.status != KeychainUpsertStatus::ok) {
        wipe(key);
        throw CompanionError(created.error.value_or(QStringLiteral("null")));
    }
    co_return key;
}

QCoro::Task<BiometryUpsertResult> KeychainWrapper::upsertBiometricSecureValue(QString itemName, QString value,
                                                                              QString flavorName) {
    // Keeps this object, and with it _keyLock, alive until the coroutine ends, even if its owner
    // lets go during an await.
    auto self = shared_from_this();
    std::exception_ptr failure;
    try {
        auto core = _lockCore();
        QByteArray key = co_await _applicationKey(core);
        QString encrypted;
        std::exception_ptr encryptFailure;
        // The failure is held back so that the key is wiped on both outcomes before it is rethrown
        // to the outer handler.
        try {
            encrypted = co_await core->encryptToStringWithKey(value, key);
        } catch (...) {
            encryptFailure = std::current_exception();
        }
        wipe(key);
        if (encryptFailure) std::rethrow_exception(encryptFailure);
        const QString path = co_await _protectedValuePath(itemName, flavorName);
        // The last step, so a failure in the key or the encryption leaves an earlier stored value
        // as it was.
        writeTextAtomically(path, encrypted);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) co_return BiometryUpsertResult{BiometryUpsertStatus::error, failureText(failure)};
    co_return BiometryUpsertResult{BiometryUpsertStatus::ok, std::nullopt};
}

QCoro::Task<BiometryGetResult> KeychainWrapper::retrieveBiometricSecureValue(QString itemName, QString biometricPrompt,
                                                                             QString biometricPromptCancel,
                                                                             QString flavorName) {
    auto self = shared_from_this();
    std::exception_ptr failure;
    try {
        auto core = _lockCore();
        // The path and file come before the prompt, so a bad name or unreadable file fails without
        // asking the user for anything.
        const QString path = co_await _protectedValuePath(itemName, flavorName);
        const auto content = readTextIfExists(path);
        // Nothing stored: no prompt at all.
        if (!content || content->isEmpty()) co_return BiometryGetResult{BiometryGetStatus::ok, {}, {}};

        const BiometryGetResult prompted =
            co_await core->getBiometricKeychainItem(kAppKeyItem, biometricPrompt, biometricPromptCancel);
        // The prompt's own outcome goes back unchanged, so the caller can tell it from the errors
        // made here.
        if (prompted.status != BiometryGetStatus::ok) co_return prompted;
        // An ok without a value already means "nothing stored", so a missing key must be an error:
        // the file exists but cannot be decrypted.
        if (!prompted.itemValue) co_return BiometryGetResult{BiometryGetStatus::otherError, {}, kNullAppKeyError};

        // Unlike _applicationKey, this path never creates a key, as a new one could not decrypt
        // the existing file.
        auto key = base64Decode(*prompted.itemValue);
        if (!key) throw std::runtime_error("The application key is not base64 text");
        DecryptionResult decrypted;
        std::exception_ptr decryptFailure;
        try {
            decrypted = co_await core->decryptStringWithKey(*content, *key);
        } catch (...) {
            decryptFailure = std::current_exception();
        }
        // Wiped before the failure is rethrown or the result examined, so every way out below
        // leaves with the key cleared.
        wipe(*key);
        if (decryptFailure) std::rethrow_exception(decryptFailure);
        // A wrong key or altered text arrives as a flag, not an exception; without this check the
        // result would be returned as ok.
        if (!decrypted.authenticationSuccess)
            co_return BiometryGetResult{BiometryGetStatus::otherError, {}, kUndecryptableError};
        co_return BiometryGetResult{BiometryGetStatus::ok, decrypted.value, {}};
    } catch (...) {
        failure = std::current_exception();
    }
    co_return BiometryGetResult{BiometryGetStatus::otherError, {}, failureText(failure)};
}

// The application key stays in the keychain because the other items are encrypted under it.
QCoro::Task<KeychainDeleteResult> KeychainWrapper::deleteSecureValue(QString itemName, QString flavorName) {
    auto self = shared_from_this();
    std::exception_ptr failure;
    try {
        const QString path = co_await _protectedValuePath(itemName, flavorName);
        QFile file(path);
        // A missing file is a failed result, not a success. The message carries the bare file
        // name, not the full path.
        if (!file.exists())
            throw std::runtime_error(("No such file: " + protectedValueFileName(itemName)).toStdString());
        // Cleared so that fileErrorReason is not given an errno left by an earlier call.
        errno = 0;
        if (!file.remove())
            throw FileAccessError(QStringLiteral("delete"), path, fileErrorReason(errno, file.errorString(), path));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) co_return KeychainDeleteResult{false, failureText(failure)};
    co_return KeychainDeleteResult{true, std::nullopt};
}

}  // namespace kelvaro
