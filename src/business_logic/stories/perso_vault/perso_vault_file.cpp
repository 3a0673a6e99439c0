// The saves of a personal vault's file: one at a time, each of the content as it is when its
// turn comes, and the retries of one that failed.

#include "business_logic/stories/perso_vault/perso_vault_file.h"

#include "business_logic/external_models/perso_vault/perso_data_file_content.h"
#include "business_logic/platform_and_web_services/files/worker_io.h"
#include "business_logic/platform_and_web_services/settings/settings_persistors.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/device_environment/vault_file_store.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "foundation/async.h"
#include "foundation/background_threads.h"
#include "foundation/error_reporting.h"
#include "foundation/exceptions/exceptions.h"

#include <cstring>
#include <stdexcept>

namespace kelvaro {

namespace {
// From this many events on, the vault's text is written by a worker: it copies only the events
// that the text kept from the last save lacks, a fraction of writing megabytes of text.
constexpr std::size_t kTextOnAWorkerFrom = 2000;

// "format", a capital letter, three digits and "-": the tag of a format, written by a version
// newer than this one when it is none of ours.
bool isTagOfAnotherFormat(QLatin1StringView text) {
    if (text.size() < 11 || !text.startsWith(QLatin1String("format")) || text[10].unicode() != '-') return false;
    if (text[6].unicode() < 'A' || text[6].unicode() > 'Z') return false;
    for (qsizetype i = 7; i < 10; ++i)
        if (text[i].unicode() < '0' || text[i].unicode() > '9') return false;
    const QLatin1StringView tag = text.first(10);
    return tag != QLatin1String("formatP002") && tag != QLatin1String("formatP003") &&
           tag != QLatin1String("formatK002");
}

// What a worker seals into the file's bytes: a text made already, or the snapshot it writes the
// text from.
struct SealingJob {
    std::shared_ptr<const PasswordTextKey> key;
    QByteArray nonce;
    // What follows the sealed text in the file: the line break and the backup line.
    QByteArray tail;
    QByteArray text;
    std::optional<PersoContentTextCache::Snapshot> snapshot;
    std::optional<PersoContentTextCache::Written> written;
    // A buffer the file's bytes may take.
    QByteArray room;

    ~SealingJob() { wipe(text); }
};

struct Sealed {
    QByteArray file;
    // The text written from a snapshot, its list's text to keep (the rest is wiped).
    std::optional<PersoContentTextCache::Written> written;
};

void writeText(SealingJob& job) {
    if (!job.snapshot) return;
    job.written = PersoContentTextCache::write(std::move(*job.snapshot));
    // The copies of the decrypted events go here, not on the UI thread.
    job.snapshot.reset();
}

// Wipes the decrypted text it holds when the scope ends, however it ends.
struct WipedAtExit {
    QByteArray& text;
    ~WipedAtExit() { wipe(text); }
};

Sealed seal(SealingJob& job) {
    Sealed sealed;
    if (!job.snapshot && !job.written) {
        sealed.file = KelvaroCryptographyV2::sealUtf8WithPasswordTextKey(
            *job.key, job.nonce, std::size_t(job.text.size()),
            [&](char* out) { std::memcpy(out, job.text.constData(), std::size_t(job.text.size())); }, job.tail);
        return sealed;
    }
    writeText(job);
    PersoContentTextCache::Written& written = *job.written;
    {
        const WipedAtExit wiped{written.rest};
        sealed.file = KelvaroCryptographyV2::sealUtf8WithPasswordTextKey(
            *job.key, job.nonce, written.size(), [&](char* out) { written.copyTo(out); }, job.tail,
            std::move(job.room));
    }
    sealed.written = std::move(written);
    return sealed;
}

bool samePassword(const SecretBytes& held, const QString& password) {
    QByteArray utf8 = password.toUtf8();
    const bool same = held.sameBytes(BytesView(utf8));
    wipe(utf8);
    return same;
}

}  // namespace

QThreadPool& persoVaultTextPool() {
    static QThreadPool* const pool = newBackgroundPool();
    return *pool;
}

PersoVaultFile::PersoVaultFile(PersoVaultOrchestrator& vault, std::shared_ptr<DeviceIndicators> indicators)
    : _fileLock(std::make_shared<AsyncMutex>()), _failedSave(std::move(indicators)), _vault(vault) {}

QCoro::Task<void> PersoVaultFile::persist() {
    if (!_vault._rawContent) co_return;
    auto self = _vault.shared_from_this();
    auto fileLock = _fileLock;
    auto guard = co_await fileLock->lock();
    // Locked while an earlier write ran: the wipe took the content, there is nothing to save.
    if (!_vault._rawContent) co_return;
    if (!_vault._auth->_masterPassword || !_vault._auth->_encryptedMasterPasswordBackup)
        throw std::logic_error("the vault is saved before it has a master password");
    // The snapshot is the vault as it is now; it is written even if a lock comes meanwhile,
    // so that what the user had queued is not lost.
    const QString password = *_vault._auth->_masterPassword;
    const auto token = _vault._lockCount;
    std::exception_ptr failure;
    try {
        const QString backupLine = *_vault._auth->_encryptedMasterPasswordBackup;
        const bool unchanged =
            _fileAsRead && !fileBehind() && _fileAsRead->holds(*_vault._rawContent, password, backupLine);
        if (!unchanged) {
            _forgetFileAsRead();
            auto sealing = _sealedContent(password, backupLine);
            QByteArray file = co_await std::move(sealing);
            auto files = _vault._environment()->vaultFiles;
            // A copy, which the writer lets go once written: this one is then the next save's
            // buffer.
            co_await files->write(_vault._publicDescription.index, file);
            constexpr qsizetype kKeptFrom = 1 << 20;
            if (_vault._lockCount == token && file.size() >= kKeptFrom && file.isDetached())
                _spareFile = std::move(file);
        }
        auto environment = _vault._environment();
        const auto hasPasswordSetting = environment->hasPasswordPersistor;
        // Every synchronisation saves; the settings file is written only when this changes.
        auto recording =
            hasPasswordSetting->setHasPassword(_vault._publicDescription.index, password != noPasswordValue());
        co_await std::move(recording);
    } catch (...) {
        failure = std::current_exception();
    }
    // A save that failed (a full disk) is made again at the next synchronisation, even one that
    // brings nothing new, and by the timer.
    if (_vault._lockCount == token) _noteSave(failure);
    if (failure) std::rethrow_exception(failure);
}

void PersoVaultFile::_noteSave(std::exception_ptr failure) {
    auto environment = _vault._weakEnvironment.lock();
    if (!environment) return;
    const std::weak_ptr<PersoVaultOrchestrator> weak = _vault.weak_from_this();
    _failedSave.noteSave(std::move(failure), *environment->timers, [weak] {
        if (auto self = weak.lock(); self && self->file().fileBehind())
            detach(retryFailedSave(self->file().persist(), self->_weakEnvironment, QStringLiteral("The vault file")),
                   QStringLiteral("PersoVaultOrchestrator.retrySave"));
    });
}

void PersoVaultFile::_forgetSaveFailure() {
    _failedSave.forget();
}

namespace {

QString backupLineOf(QByteArrayView file, qsizetype lineBreak) {
    return QString::fromUtf8(file.sliced(lineBreak + 1));
}

}  // namespace

std::optional<QString> vaultFileDamage(QByteArrayView file) {
    const QLatin1StringView text(file.data(), file.size());
    const qsizetype lineBreak = text.indexOf(QLatin1Char('\n'));
    if (lineBreak < 0) return QStringLiteral("one line only");
    if (text.indexOf(QLatin1Char('\n'), lineBreak + 1) >= 0) return QStringLiteral("more than two lines");
    const QLatin1StringView content = text.first(lineBreak);
    if (auto problem = KelvaroCryptographyV2::passwordTextFormProblem(content)) {
        if (isTagOfAnotherFormat(content)) throw BadCryptoFormatException();
        return QStringLiteral("line 1: ") + QString::fromStdString(*problem);
    }
    // The writers may leave the backup line empty.
    const QString backup = backupLineOf(file, lineBreak);
    if (!backup.isEmpty())
        if (auto problem = KelvaroCryptographyV2::secretKeyTextFormProblem(backup))
            return QStringLiteral("line 2: ") + QString::fromStdString(*problem);
    return std::nullopt;
}

namespace {
SoundVaultFile cutLines(QByteArray file) {
    const qsizetype lineBreak = file.indexOf('\n');
    QString backup = backupLineOf(file, lineBreak);
    // The vault content is most of the file: it keeps the file's own buffer, cut at the line
    // break, rather than a copy beside it.
    file.truncate(lineBreak);
    return SoundVaultFile{std::move(file), std::move(backup)};
}

// The file checked, and cut into its lines when sound, on a worker: a large vault's file is
// megabytes long. The bytes stay the worker's: what it gives back comes out of the future
// rather than as a copy of the one the future keeps, so no buffer of the file is ever shared
// when the lines are cut, nor freed on the caller's thread.
QCoro::Task<std::optional<SoundVaultFile>> checkOnWorker(QByteArray file, bool cut,
                                                         std::shared_ptr<ErrorReporter> reporter) {
    struct Checked {
        std::optional<SoundVaultFile> lines;
        std::optional<QString> damage;
    };
    QFuture<Checked> checking = runGivingWay(persoVaultTextPool(), [file = std::move(file), cut]() mutable {
        Checked checked;
        checked.damage = vaultFileDamage(file);
        if (!checked.damage && cut) checked.lines = cutLines(std::move(file));
        file = QByteArray();
        return checked;
    });
    auto finished = whenFinished(checking);
    co_await finished;
    Checked checked = checking.takeResult();
    if (!checked.damage) co_return std::move(checked.lines);
    reporter->addLog(QStringLiteral("The vault file is damaged: ") + *checked.damage);
    throw CorruptedVaultDataException();
}
}  // namespace

QCoro::Task<void> ensureVaultFileSound(QByteArray file, std::shared_ptr<ErrorReporter> reporter) {
    co_await checkOnWorker(std::move(file), false, std::move(reporter));
}

QCoro::Task<SoundVaultFile> readSoundVaultFile(QByteArray file, std::shared_ptr<ErrorReporter> reporter) {
    std::optional<SoundVaultFile> lines = co_await checkOnWorker(std::move(file), true, std::move(reporter));
    co_return std::move(*lines);
}

QCoro::Task<void> retryFailedSave(QCoro::Task<void> save, std::weak_ptr<DeviceEnvironment> weakEnvironment,
                                  QString file) {
    std::exception_ptr failure;
    try {
        co_await std::move(save);
    } catch (...) {
        failure = std::current_exception();
    }
    // Reported when it first failed: a try that fails again is only logged.
    if (failure)
        if (auto environment = weakEnvironment.lock())
            environment->reporter->addLog(file + QStringLiteral(" could not be saved again: ") +
                                          describeError(failure));
}

QCoro::Task<QByteArray> PersoVaultFile::_sealedContent(QString password, QString backupLine) {
    auto self = _vault.shared_from_this();
    const auto token = _vault._lockCount;
    auto job = std::make_shared<SealingJob>();
    job->tail = PersoDataFileContent::utf8AfterVaultContent(backupLine);
    // The content as it is now, taken before anything is awaited: a lock during the key's
    // derivation does not lose what was queued.
    const RawPersoVaultContent& content = *_vault._rawContent;
    if (content.eventList.size() + content.eventQueue.size() < kTextOnAWorkerFrom) {
        job->text = content.toJsonText();
    } else {
        job->snapshot.emplace(_contentTexts.snapshot(content));
        job->room = std::exchange(_spareFile, QByteArray());
    }
    auto keying = _keyFor(password, token);
    // The key to derive first (the first save after an unlock or a new password): a worker
    // writes the text meanwhile.
    std::optional<QCoro::Task<void>> writing;
    if (job->snapshot && !keying.isReady()) writing.emplace(fileWorkOnWorker([job] { writeText(*job); }));
    std::exception_ptr failure;
    try {
        job->key = co_await std::move(keying);
    } catch (...) {
        failure = std::current_exception();
    }
    // The worker is done with the job before anything else touches it.
    if (writing) co_await std::move(*writing);
    if (failure) std::rethrow_exception(failure);
    job->nonce = _vault._environment()->cryptography->drawPasswordTextNonce();
    // The user waits for the save behind the loader: its worker does not give way to the
    // background work.
    auto sealing = fileWorkOnWorker([job] { return seal(*job); });
    Sealed sealed = co_await std::move(sealing);
    // A lock meanwhile wiped the kept text: what this save wrote is not kept either.
    if (sealed.written && _vault._lockCount == token && _vault._rawContent) _contentTexts.keep(*sealed.written);
    co_return std::move(sealed.file);
}

QCoro::Task<std::shared_ptr<const PasswordTextKey>> PersoVaultFile::_keyFor(QString password, std::uint64_t token) {
    // A copy: QCoro's co_return moves from an lvalue that is not const.
    if (_sealingKey && samePassword(_sealingKey->password, password))
        co_return std::shared_ptr<const PasswordTextKey>(_sealingKey->key);
    auto self = _vault.shared_from_this();
    auto cryptography = _vault._environment()->cryptography;
    auto deriving = cryptography->derivePasswordTextKey(password);
    std::shared_ptr<const PasswordTextKey> key = co_await std::move(deriving);
    // Kept for the unlocked period it was derived in only: a lock meanwhile took the password.
    if (_vault._lockCount == token && _vault._rawContent) {
        QByteArray utf8 = password.toUtf8();
        _sealingKey = SealingKey{SecretBytes::copyOf(BytesView(utf8)), key};
        wipe(utf8);
    }
    co_return key;
}

void PersoVaultFile::deriveKeyAhead() {
    detach(_deriveKeyAhead(), QStringLiteral("PersoVaultFile.deriveKeyAhead"));
}

QCoro::Task<void> PersoVaultFile::_deriveKeyAhead() {
    auto self = _vault.shared_from_this();
    auto fileLock = _fileLock;
    auto guard = co_await fileLock->lock();
    if (!_vault._rawContent || !_vault._auth->_masterPassword || _vault._weakEnvironment.expired()) co_return;
    std::exception_ptr failure;
    try {
        auto keying = _keyFor(*_vault._auth->_masterPassword, _vault._lockCount);
        co_await std::move(keying);
    } catch (...) {
        failure = std::current_exception();
    }
    // The first save derives it again, and says so if it fails too.
    if (failure) _vault._report(QStringLiteral("PersoVaultFile.deriveKeyAhead"), failure);
}

PersoVaultFile::ContentAsRead PersoVaultFile::ContentAsRead::of(const RawPersoVaultContent& content) {
    return {content.eventList.historyStamp(), content.eventList.size(), content.eventQueue, content.metadata};
}

void PersoVaultFile::noteFileHolds(ContentAsRead content, const QString& password, const QString& backupLine) {
    QByteArray utf8 = password.toUtf8();
    _fileAsRead.emplace(FileAsRead{std::move(content), SecretBytes::copyOf(BytesView(utf8)), backupLine});
    wipe(utf8);
}

bool PersoVaultFile::FileAsRead::holds(const RawPersoVaultContent& now, const QString& nowPassword,
                                       const QString& nowBackupLine) const {
    // A list that only grew keeps its stamp; any other change to it gives it a new one. The
    // queue's events share their texts with those read, which compare at once.
    return now.eventList.historyStamp() == content.listStamp && now.eventList.size() == content.listSize &&
           now.metadata == content.metadata && nowBackupLine == backupLine && now.eventQueue == content.queue &&
           samePassword(password, nowPassword);
}

void PersoVaultFile::_forgetFileAsRead() {
    if (_fileAsRead) releaseOnWorker(*std::exchange(_fileAsRead, std::nullopt));
}

void PersoVaultFile::_forgetUnlockedData() {
    _forgetFileAsRead();
    _contentTexts.clear();
    // Guarded memory is wiped, unprotected and unmapped when freed, system calls that the UI
    // thread paid for in the middle of a lock: a worker frees the key and password right after.
    if (_sealingKey) releaseOnWorker(*std::exchange(_sealingKey, std::nullopt));
    if (!_spareFile.isNull()) releaseOnWorker(std::exchange(_spareFile, QByteArray()));
}

QCoro::Task<void> PersoVaultFile::writeFile(QByteArray json, QString password, QString backupLine,
                                            std::optional<std::uint64_t> token) {
    auto self = _vault.shared_from_this();
    _forgetFileAsRead();
    auto job = std::make_shared<SealingJob>();
    job->text = std::move(json);
    job->tail = PersoDataFileContent::utf8AfterVaultContent(backupLine);
    auto keying = _keyFor(password, token.value_or(_vault._lockCount));
    job->key = co_await std::move(keying);
    auto environment = _vault._environment();
    job->nonce = environment->cryptography->drawPasswordTextNonce();
    auto sealing = fileWorkOnWorker([job] { return seal(*job); });
    Sealed sealed = co_await std::move(sealing);
    if (token) _vault._ensureUnlockedSince(*token);
    auto files = environment->vaultFiles;
    co_await files->write(_vault._publicDescription.index, std::move(sealed.file));
}

}  // namespace kelvaro
