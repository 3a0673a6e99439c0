#pragma once
// The file of a personal vault: the saves of its unlocked content under the master password,
// their order, and what follows a save that failed. Owned by its vault, whose content it writes.

#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/external_models/perso_vault/perso_content_writer.h"
#include "business_logic/external_models/perso_vault/perso_data_file_content.h"
#include "business_logic/services/cryptography/secret_bytes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QThreadPool;

namespace kelvaro {

class AsyncMutex;
class DeviceEnvironment;
class ErrorReporter;
class PasswordTextKey;
class PersoVaultOrchestrator;

class PersoVaultFile {
public:
    // indicators: the device's, which show that the file is behind after a failed save.
    PersoVaultFile(PersoVaultOrchestrator& vault, std::shared_ptr<DeviceIndicators> indicators);
    PersoVaultFile(const PersoVaultFile&) = delete;
    PersoVaultFile& operator=(const PersoVaultFile&) = delete;

    // Writes the vault file under the master password, then the has-password setting. Does
    // nothing while locked. Writes of the vault file by this object never overlap, and
    // each saves the content as it is when its turn comes. After a failure the synchronisation
    // indicator shows that the vault is not saved on this computer until a save succeeds; the
    // next device synchronisation saves again, whatever it exchanged, and so does a timer a
    // few times, at growing intervals.
    QCoro::Task<void> persist();
    // Whether the last save of the unlocked content failed: the file is behind the memory.
    bool fileBehind() const { return _failedSave.fileBehind(); }
    // Whether the text of a save is kept (none while locked).
    bool holdsContentText() const { return _contentTexts.holdsText(); }
    // Whether the key of the saves is kept (none while locked).
    bool holdsSealingKey() const { return _sealingKey.has_value(); }
    // Encrypts the content's UTF-8 text (wiped once sealed) and writes the file. With a token, a
    // lock that came during the encryption stops it before the file is touched
    // (VaultLockedException).
    QCoro::Task<void> writeFile(QByteArray json, QString password, QString backupLine,
                                std::optional<std::uint64_t> token = std::nullopt);
    // Derives the key of the saves in the background, once the vault holds its content and
    // password: the first change after an unlock then saves without waiting for it. A save that
    // comes meanwhile waits for that key rather than derive another.
    void deriveKeyAhead();
    // Held by every write of the file: whoever holds it knows no save runs meanwhile.
    const std::shared_ptr<AsyncMutex>& writeLock() const { return _fileLock; }

    // The content as the file holds it, taken where the file was read, before anything changed
    // it (on a worker: it copies the queue, sharing its texts).
    struct ContentAsRead {
        std::uint64_t listStamp = 0;
        std::size_t listSize = 0;
        std::vector<KelvaroEvent> queue;
        PersoVaultMetadata metadata = PersoVaultMetadata::virgin();
        static ContentAsRead of(const RawPersoVaultContent& content);
    };
    // The vault was just opened from its file under this password and backup line: until the
    // first write, a save of that same content writes nothing. A synchronisation that fails
    // (every one offline) saves after each unlock; rewriting an unchanged file cost the time
    // of a write and kept the text of a large vault in memory for the next save.
    void noteFileHolds(ContentAsRead content, const QString& password, const QString& backupLine);

private:
    friend class PersoVaultOrchestrator;

    // The file's bytes: the content as it is now, sealed under the password's key, and the
    // backup line. A worker writes a large vault's text (from the text kept from the last save)
    // and seals it in the buffer of the file.
    QCoro::Task<QByteArray> _sealedContent(QString password, QString backupLine);
    // The key of the saves under that password: derived once after an unlock (ahead of the
    // first save) or a change of password, then kept until the vault locks. A key derives in a
    // fraction of a second on purpose; every save paying for it again held the loader that long.
    QCoro::Task<std::shared_ptr<const PasswordTextKey>> _keyFor(QString password, std::uint64_t token);
    QCoro::Task<void> _deriveKeyAhead();
    // The decrypted content's text, the key and the spare buffer go when the vault locks.
    void _forgetUnlockedData();
    void _forgetFileAsRead();
    // The outcome of a save of the unlocked content.
    // failure: what the save raised, null when it saved.
    void _noteSave(std::exception_ptr failure);
    void _forgetSaveFailure();

    std::shared_ptr<AsyncMutex> _fileLock;
    // Whether the last save of the unlocked content failed (the file is behind the memory), and
    // what follows from it until a save succeeds.
    FailedSaveRetries _failedSave;
    // The event list's text of the last save written by a worker: the next save writes only
    // what the list gained since. Decrypted content, so it goes when the vault locks.
    PersoContentTextCache _contentTexts;
    // The key of the saves, and the password it comes from. Like the password, held while the
    // vault is open.
    struct SealingKey {
        SecretBytes password;  // its UTF-8
        std::shared_ptr<const PasswordTextKey> key;
    };
    std::optional<SealingKey> _sealingKey;
    // What the file holds while it is still as it was read, with the password and the backup
    // line it was opened with; none from the first write on.
    struct FileAsRead {
        ContentAsRead content;
        SecretBytes password;  // its UTF-8
        QString backupLine;
        bool holds(const RawPersoVaultContent& now, const QString& password, const QString& backupLine) const;
    };
    std::optional<FileAsRead> _fileAsRead;
    // The buffer of the last file written, in which the next save seals its text: the file of
    // a large vault is tens of megabytes, whose pages cost more to be first written than to be
    // sealed. It holds ciphertext only.
    QByteArray _spareFile;

    PersoVaultOrchestrator& _vault;
};

// What the form of a vault file shows damaged, or none: two lines, the first a password text,
// the second empty or a secret-key text, each as the writers make it (ASCII). The bytes are
// checked as they lie: a byte past 127 where base64 is expected is damage. Says nothing of the
// password; names a line and a field, never a value. A first line in a format this version does
// not know is no damage: BadCryptoFormatException (a newer version wrote it).
std::optional<QString> vaultFileDamage(QByteArrayView file);
// The same on a worker (a large vault's file is megabytes long); a damaged file is logged to the
// reporter and throws CorruptedVaultDataException.
QCoro::Task<void> ensureVaultFileSound(QByteArray file, std::shared_ptr<ErrorReporter> reporter);
// A sound file's two lines: the vault content as the file's bytes, the backup line as text.
struct SoundVaultFile {
    QByteArray encryptedVaultContent;
    QString encryptedMasterPasswordBackup;
};
// As ensureVaultFileSound of the file's bytes, then its two lines, cut on the worker too.
QCoro::Task<SoundVaultFile> readSoundVaultFile(QByteArray file, std::shared_ptr<ErrorReporter> reporter);

// The workers that check a personal vault's file text and count its passwords, giving way to
// the UI thread (a save, which the user waits for, does not run there).
QThreadPool& persoVaultTextPool();

// A timer's try of a save that failed (the file names the file in the log line): failing again,
// it is only logged, as its first failure was reported.
QCoro::Task<void> retryFailedSave(QCoro::Task<void> save, std::weak_ptr<DeviceEnvironment> environment, QString file);

}  // namespace kelvaro
