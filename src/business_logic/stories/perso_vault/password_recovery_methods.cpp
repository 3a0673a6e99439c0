/*
 * Opens a locked vault with backup keys instead of its master password, and decrypts what a
 * contact hands back. Recovery takes two calls: the first tries the keys on the file's backup
 * line, uses the old password found there to open the content, and returns that content with the
 * key that worked; the second takes both back with a new password and rewrites the file. In
 * between, the decrypted content is held by the caller alone. The last two functions stand apart
 * from the vault file: one opens a one-time transfer from its code, the other searches the copies
 * of a data backup.
 */
#include "business_logic/stories/perso_vault/password_recovery_methods.h"

#include "business_logic/external_models/perso_vault/perso_data_file_content.h"
#include "business_logic/platform_and_web_services/perso_api/kelvaro_api.h"
#include "business_logic/platform_and_web_services/settings/settings_persistors.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "business_logic/services/cryptography/secret_bytes.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/device_environment/vault_file_store.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "foundation/error_reporting.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/json_io.h"

#include <boost/json.hpp>

#include <stdexcept>

namespace kelvaro {

namespace {

// The keys of a key text: the texts of a JSON array of texts, else the whole text.
QStringList keysOf(const QString& keyText) {
    // A single base64 key usually fails to parse and ends in the catch; one made only of digits,
    // such as 1234, parses as a number and reaches the same fallback because it is not an array.
    try {
        const boost::json::value parsed = json::parse(keyText.toStdString());
        if (parsed.is_array()) {
            QStringList keys;
            for (const auto& element : parsed.as_array()) {
                // One element that is not a text discards the keys gathered so far, and the whole
                // input counts as a single key.
                if (!element.is_string()) return {keyText};
                keys.append(json::asString(element));
            }
            // An empty array gives an empty list, so the caller tests nothing and ends with its
            // DecryptionException.
            return keys;
        }
    } catch (...) {
        // Not JSON: one key.
    }
    return {keyText};
}

}  // namespace

QCoro::Task<PasswordRecoveryStories::RecoveredVault> PasswordRecoveryStories::retrieveVaultDataFromPasswordBackupKey(
    std::shared_ptr<DeviceEnvironment> environment, std::int64_t vaultIndex, QString passwordBackupKeys) {
    auto reporter = environment->reporter;
    reporter->addLog(QStringLiteral("retrieveVaultDataFromPasswordBackupKey"));
    auto files = environment->vaultFiles;
    std::optional<QString> text = co_await files->read(vaultIndex);
    if (!text) throw EmptyVaultDataException();
    const PersoDataFileContent content = PersoDataFileContent::fromString(std::move(*text));
    // Without a backup line no key can help, so this fails before the key text is even looked at.
    if (content.encryptedMasterPasswordBackup.isEmpty()) {
        reporter->addLog(QStringLiteral("The encryptedMasterPasswordBackup is empty."));
        throw DecryptionException();
    }
    const QStringList keys = keysOf(passwordBackupKeys);
    reporter->addLog(QString::number(keys.size()) + QStringLiteral(" password backup keys to test."));
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // The logs name a key by its zero-based position, never by its text.
        const QString position = QString::number(i);
        std::optional<SecretBytes> key;
        try {
            key.emplace(SecretBytes::fromBase64(keys[i]));
        } catch (...) {
        }
        // A key that cannot be decoded only loses its turn; the ones after it are still tried.
        if (!key) {
            reporter->addLog(QStringLiteral("The password backup key ") + position +
                             QStringLiteral("  could not be base64 decoded."));
            continue;
        }
        std::optional<QString> oldPassword;
        try {
            DecryptionResult opened =
                KelvaroCryptographyV2::decryptWithSecretKey(content.encryptedMasterPasswordBackup, *key);
            if (opened.authenticationSuccess) oldPassword = std::move(opened.value);
        } catch (...) {
        }
        // Empty both when decryption threw and when it reported a failed authentication: either
        // way the next key gets its turn.
        if (!oldPassword) {
            reporter->addLog(QStringLiteral("Password backup key ") + position +
                             QStringLiteral(" failed to decrypt backup."));
            continue;
        }
        DecryptionResult vault =
            co_await KelvaroCryptographyV2::decryptWithPassword(content.encryptedVaultContent, *oldPassword, reporter);
        oldPassword->fill(QChar(u'\0'));
        // The key goes back exactly as it was given, still in base64, which is the form
        // encryptDataWithNewPassword decodes.
        if (vault.authenticationSuccess && vault.value) co_return RecoveredVault{*vault.value, keys[i]};
        reporter->addLog(QStringLiteral("The password was recovered with key ") + position +
                         QStringLiteral(", but the data could not be decrypted with this password."));
        // The remaining keys are not tried: the line holds one password, so another key that
        // opened it would give the same one.
        throw DecryptionException();
    }
    reporter->addLog(QStringLiteral("No password backup key could decrypt the password backup !"));
    throw DecryptionException();
}

QCoro::Task<void> PasswordRecoveryStories::encryptDataWithNewPassword(std::shared_ptr<DeviceEnvironment> environment,
                                                                      std::int64_t vaultIndex, QString vaultContentJson,
                                                                      QString passwordBackupKey, QString newPassword) {
    environment->reporter->addLog(QStringLiteral("encryptDataWithNewPassword"));
    auto hasPassword = environment->hasPasswordPersistor;
    co_await hasPassword->setHasPassword(vaultIndex, true);
    auto cryptography = environment->cryptography;
    const QString vaultLine = co_await cryptography->encryptWithPassword(vaultContentJson, newPassword, false);
    vaultContentJson.fill(QChar(u'\0'));
    // Text that is not base64 throws here, before the write, so the file keeps its old lines.
    const SecretBytes key = SecretBytes::fromBase64(passwordBackupKey);
    // The new password is sealed under the same backup key, so whoever holds that key can still
    // recover the vault after the change.
    const QString backupLine = cryptography->encryptWithSecretKey(newPassword, key);
    auto files = environment->vaultFiles;
    const QString fileText = PersoDataFileContent{vaultLine, backupLine}.toString();
    // The write comes before the unlock below, since the lines on disk until now were sealed under
    // the old password.
    co_await files->write(vaultIndex, fileText.toUtf8());
    auto vault = environment->personalVault(vaultIndex);
    if (!vault) throw std::out_of_range("no personal vault of that index on the device");
    co_await vault->password().authWithPassword(newPassword);
    co_await vault->password().registerPassword(newPassword);
}

QCoro::Task<QString> readOneTimeTransfer(std::shared_ptr<DeviceEnvironment> environment, QString code,
                                         PhysicalDataTransferType type) {
    const QStringList parts = code.split(QLatin1Char('-'));
    // Checked before any request is made: a code such as 12-AB stops here.
    if (parts.size() != 3) throw std::invalid_argument("a transfer code has three parts");
    auto api = environment->api;
    const QString encrypted = co_await api->getPhysicalTransferEncryptedData(parts[0], parts[1], type);
    // For the code 12-AB-CD the server is asked with 12 and AB, and the password is ABCD; CD is
    // not part of the request, and a wrong CD shows up only as a failed decryption.
    const QString codePassword = parts[1] + parts[2];
    DecryptionResult decrypted =
        co_await KelvaroCryptographyV2::decryptWithPassword(encrypted, codePassword, environment->reporter);
    if (!decrypted.authenticationSuccess || !decrypted.value) throw DecryptionException();
    co_return *decrypted.value;
}

QCoro::Task<std::optional<DataBackupToEncrypt>> openDataBackupWithPassword(DataBackupToRestore backup, QString password,
                                                                           std::shared_ptr<ErrorReporter> reporter) {
    const boost::json::value parsed = json::parse(backup.encryptedDataBackup.toStdString());
    std::optional<DataBackupToEncrypt> kept;
    // There is no early exit, since the last copy that opens must win: if the first and third of
    // three open, the first is kept and then replaced by the third.
    for (const auto& copy : json::asArray(parsed)) {
        DecryptionResult opened =
            co_await KelvaroCryptographyV2::decryptWithPassword(json::asString(copy), password, reporter);
        // A copy sealed under another password is expected here and is skipped, not treated as an
        // error.
        if (!opened.authenticationSuccess || !opened.value) continue;
        const boost::json::value payload = json::parse(opened.value->toStdString());
        opened.value->fill(QChar(u'\0'));
        kept = DataBackupToEncrypt::fromJson(json::asObject(payload));
    }
    co_return kept;
}

}  // namespace kelvaro
