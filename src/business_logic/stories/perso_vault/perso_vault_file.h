#pragma once
// The file of a personal vault: the saves of its unlocked content under the master password,
// their order, and what follows a save that failed. Owned by its vault, whose content it writes.

#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/external_models/perso_vault/perso_content_writer.h"
#include "business_logic/external_models/perso_vault/perso_data_file_content.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>

class QThreadPool;

namespace kelvaro {

class AsyncMutex;
class DeviceEnvironment;
class ErrorReporter;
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
    // Encrypts the content's UTF-8 text (wiped once sealed) and writes the file. With a token, a
    // lock that came during the encryption stops it before the file is touched
    // (VaultLockedException).
    QCoro::Task<void> writeFile(QByteArray json, QString password, QString backupLine,
                                std::optional<std::uint64_t> token = std::nullopt);
    // Held by every write of the file: whoever holds it knows no save runs meanwhile.
    const std::shared_ptr<AsyncMutex>& writeLock() const { return _fileLock; }

private:
    friend class PersoVaultOrchestrator;

    // The content's text as it is now; a large vault's is written by a worker.
    QCoro::Task<QByteArray> _contentText();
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

    PersoVaultOrchestrator& _vault;
};

// What the form of a vault file's text shows damaged, or none: two lines, the first a password
// text, the second empty or a secret-key text, each as the writers make it. Says nothing of the
// password; names a line and a field, never a value. A first line in a format this version does
// not know is no damage: BadCryptoFormatException (a newer version wrote it).
std::optional<QString> vaultFileDamage(QStringView text);
// The same on a worker (a large vault's file is megabytes long); a damaged file is logged to the
// reporter and throws CorruptedVaultDataException.
QCoro::Task<void> ensureVaultFileSound(QString text, std::shared_ptr<ErrorReporter> reporter);
// As ensureVaultFileSound, then the sound file's two lines, cut on the worker too.
QCoro::Task<PersoDataFileContent> readSoundVaultFile(QString text, std::shared_ptr<ErrorReporter> reporter);

// The workers that write a personal vault's text and count its passwords.
QThreadPool& persoVaultTextPool();

// A timer's try of a save that failed (the file names the file in the log line): failing again,
// it is only logged, as its first failure was reported.
QCoro::Task<void> retryFailedSave(QCoro::Task<void> save, std::weak_ptr<DeviceEnvironment> environment, QString file);

}  // namespace kelvaro
