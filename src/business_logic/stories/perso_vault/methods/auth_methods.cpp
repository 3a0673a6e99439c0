// Unlocking a personal vault and managing its master password.

#include "business_logic/business_to_ui_model/tree/folder_tree_states.h"
#include "business_logic/external_models/events/decode_failures.h"
#include "business_logic/external_models/perso_vault/perso_data_file_content.h"
#include "business_logic/platform_and_web_services/settings/settings_persistors.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "business_logic/services/cryptography/secret_bytes.h"
#include "business_logic/stories/device_environment/biometric_store.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/device_environment/vault_file_store.h"
#include "business_logic/stories/perso_vault/methods/element_numbering.h"
#include "business_logic/stories/perso_vault/perso_vault_file.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "foundation/async.h"
#include "foundation/background_threads.h"
#include "foundation/error_reporting.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/sync_lock.h"
#include "foundation/thread_heap.h"

#include <sodium.h>

#include <algorithm>
#include <stdexcept>

namespace kelvaro {

namespace {
// Freeing the ciphertext of a large vault gives its pages back to the system, which takes
// milliseconds: the decryption lets go of it on the UI thread, and the last reference, held
// here, never goes there. The worker that reads the vault lets it go before its heap grows for
// the reading, so that the two are never resident together; dropped before that (a wrong
// password, a lock), it goes on a worker.
std::shared_ptr<QByteArray> heldOffTheUiThread(QByteArray ciphertext) {
    return std::shared_ptr<QByteArray>(new QByteArray(std::move(ciphertext)), [](QByteArray* held) {
        if (!held->isNull()) releaseOnWorker(std::move(*held));
        delete held;
    });
}

struct DecryptedVaultText {
    std::optional<MappedBytes> text;
    // The password was right, the content behind it is damaged.
    bool damaged = false;
    std::shared_ptr<QByteArray> ciphertext;
};

// The ciphertext is the file's first line as its bytes, decoded from base64 as it lies.
QCoro::Task<DecryptedVaultText> decryptVaultText(QByteArray ciphertext, QString password,
                                                 std::shared_ptr<ErrorReporter> reporter) {
    DecryptedVaultText decrypted;
    decrypted.ciphertext = heldOffTheUiThread(ciphertext);
    auto decrypting =
        KelvaroCryptographyV2::decryptUtf8WithPassword(std::move(ciphertext), std::move(password), std::move(reporter));
    PasswordOpening opening = co_await std::move(decrypting);
    decrypted.text = std::move(opening.bytes);
    decrypted.damaged = opening.damaged;
    co_return decrypted;
}

// A lock that overtook an operation is no damage to report: it reaches the caller as it is.
void rethrowIfVaultLocked(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const VaultLockedException&) {
        throw;
    } catch (...) {
    }
}
}  // namespace

QCoro::Task<AuthMethods::OpenedFile> AuthMethods::_authenticateWithPassword(QString password, std::uint64_t token) {
    auto self = _vault.shared_from_this();
    auto environment = _vault._environment();
    auto files = environment->vaultFiles;
    std::optional<QByteArray> file = co_await files->readBytes(_vault._publicDescription.index);
    _vault._ensureNoLockSince(token);
    if (!file) throw EmptyVaultDataException();
    // A file whose form shows damage is said so, never taken for a wrong password. Its lines
    // are cut on the worker that checks them, in the file's own buffer: the file's bytes are
    // checked and decrypted as they lie, with no UTF-16 copy of twice their size beside them.
    auto reading = readSoundVaultFile(std::move(*file), environment->reporter);
    file.reset();
    SoundVaultFile content = co_await std::move(reading);
    _vault._ensureNoLockSince(token);
    auto decrypting = decryptVaultText(std::move(content.encryptedVaultContent), password, _vault._reporter);
    DecryptedVaultText decrypted = co_await std::move(decrypting);
    _vault._ensureNoLockSince(token);
    if (decrypted.damaged) throw CorruptedVaultDataException();
    if (!decrypted.text) throw WrongMasterPasswordException();
    if (_biometrySetupPending) {
        // The biometric copy was older than the password: store the one that just worked.
        auto biometry = environment->biometry;
        co_await biometry->setupBiometry(_vault._publicDescription.index, password);
        _vault._ensureNoLockSince(token);
        _biometrySetupPending = false;
    }
    OpenedFile opened{std::move(*decrypted.text), content.encryptedMasterPasswordBackup,
                      std::move(decrypted.ciphertext)};
    co_return opened;
}

struct AuthMethods::ParsedContent {
    std::optional<RawPersoVaultContent> content;
    std::optional<PersoVaultFile::ContentAsRead> asRead;
    // The fold the state comes from, kept for the rebuilds that follow.
    std::optional<PersoVaultLogFold> logFold;
    std::shared_ptr<const PersoVaultStateUnlocked> state;
    std::optional<PasswordOccurrences> occurrences;
    std::optional<FolderTreeStates::TreeMadeAhead> tree;
    // The decrypted text is no vault content: a damaged file, not a fault of the program.
    std::exception_ptr unreadable;
    std::exception_ptr failure;
    // What the reading and the fold passed over, for the vault's reporter.
    DecodeFailures passedOver;
};

QCoro::Task<void> AuthMethods::_load(OpenedFile opened, QString password, QString tag, std::uint64_t token) {
    auto self = _vault.shared_from_this();
    // Already open (two unlocks at once): the content in memory is newer than the file.
    if (_vault._rawContent) {
        opened.json.reset();
        co_return;
    }
    // Parsing and folding a large vault take longer than a frame: a worker does both. It reads
    // the text through the holder, so that whatever copies the task makes of its callable there
    // is one text, which the worker wipes once parsed.
    auto text = std::make_shared<MappedBytes>(std::move(opened.json));
    auto parse = [text, ciphertext = std::move(opened.ciphertext), counts = _vault.accountChecks().emptyCounts(),
                  rootName = rootFolderName()] {
        if (ciphertext) *ciphertext = QByteArray();
        auto parsed = std::make_shared<ParsedContent>();
        const CollectingDecodeFailures collecting(parsed->passedOver);
        const HeapRoom room = growThisWorkersHeap(RawPersoVaultContent::openingHeapBytes(text->size()));
        try {
            parsed->content.emplace(RawPersoVaultContent::fromJsonString(text->view()));
            parsed->asRead.emplace(PersoVaultFile::ContentAsRead::of(*parsed->content));
            // A file older than what the device made since (a backup, a save that failed)
            // holds a counter behind its own ids, and may queue a creation whose id the log
            // gave another element meanwhile.
            RawPersoVaultContent& read = *parsed->content;
            raiseElementCounter(read);
            renumberTakenCreations(read.eventQueue, read.eventList, [&read] { return nextPersonalElementId(read); });
        } catch (...) {
            parsed->unreadable = std::current_exception();
        }
        try {
            if (!parsed->content) throw CorruptedVaultDataException();
            const RawPersoVaultContent& content = *parsed->content;
            parsed->logFold.emplace();
            parsed->state = parsed->logFold->fold(content.eventList, content.eventQueue,
                                                  std::vector<std::pair<QString, std::vector<KelvaroEvent>>>{});
            // The passwords are counted on another thread while this one makes the tree: both
            // only read the state.
            QFuture<PasswordOccurrences> counting = countPasswordsAside(parsed->state, counts);
            const PersoVaultStateUnlocked& state = *parsed->state;
            parsed->tree = FolderTreeStates::makeTreeAhead(parsed->state, state.folders, state.internetAccounts,
                                                           state.secureCodes, state.connectorAccounts, rootName);
            parsed->occurrences.emplace(counting.takeResult());
        } catch (...) {
            parsed->failure = std::current_exception();
        }
        // Wiped here too: should nobody await the worker any more, the text still goes.
        text->reset();
        return parsed;
    };
    // What shows the vault once open is made on the UI thread: it is readied while the worker
    // parses. The background pool does that, not the parsing worker's, so that the thread that
    // read the file parses it, in the room the file's text left in its heap. The room is held
    // until the vault is shown or the unlock fails.
    const HeapRoom showingRoom = prepareToShowLargeWork(RawPersoVaultContent::showingHeapBytes(text->size()));
    auto parsing = onWorker(std::move(parse));
    const std::shared_ptr<ParsedContent> parsed = co_await std::move(parsing);
    text->reset();
    parsed->passedOver.reportTo(*_vault._reporter);
    if (parsed->unreadable) {
        // What failed names a key and a type, never a value.
        _vault._environment()->reporter->addLog(tag + QStringLiteral(": the vault content cannot be read: ") +
                                                describeError(parsed->unreadable));
        throw CorruptedVaultDataException();
    }
    if (parsed->failure) {
        _vault._report(tag, parsed->failure);
        throw CorruptedVaultDataException();
    }
    // A lock that came while the worker ran wins; an unlock that finished meanwhile holds content
    // at least as new as the file.
    _vault._ensureNoLockSince(token);
    if (_vault._rawContent) co_return;

    std::exception_ptr failure;
    bool loaded = false;
    try {
        const std::size_t listed = parsed->content->eventList.size();
        const std::size_t queued = parsed->content->eventQueue.size();
        _vault.setUnlockedContent(std::move(*parsed->content), password, opened.encryptedMasterPasswordBackup);
        parsed->content.reset();
        _vault.file().noteFileHolds(std::move(*parsed->asRead), password, opened.encryptedMasterPasswordBackup);
        _vault.publisher()._logFold = std::move(*parsed->logFold);
        parsed->logFold.reset();
        loaded = true;
        auto refresh = _vault.sharing()._refreshSharedVaultList();
        // A refresh that did not wait let nothing change the content meanwhile.
        const bool waited = !refresh.isReady();
        co_await std::move(refresh);
        _vault._ensureUnlockedSince(token);
        _vault.contacts()._refreshTrustedContactList();
        // Without shared vaults the state folded on the worker is the whole state; with them
        // the shared vaults' events are folded in here.
        if (!waited && _vault.sharing().sharedVaultOrchestrators.empty() &&
            _vault._rawContent->eventList.size() == listed && _vault._rawContent->eventQueue.size() == queued) {
            _vault.accountChecks().offerCounts(parsed->state, std::move(parsed->occurrences));
            _vault._environment()->folderTreeStates->offerTree(std::move(*parsed->tree));
            _vault.publisher()._publishFolded(parsed->state);
        } else {
            _vault.publisher()._rebuildFullState();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    // Nothing of a failed unlock stays loaded.
    if (loaded && _vault._lockCount == token) _vault._wipe();
    rethrowIfVaultLocked(failure);
    _vault._report(tag, failure);
    throw CorruptedVaultDataException();
}

QCoro::Task<void> AuthMethods::authWithPassword(QString password) {
    auto self = _vault.shared_from_this();
    co_await _afterPendingWipe();
    const auto token = _vault._lockCount;
    OpenedFile opened = co_await _authenticateWithPassword(password, token);
    co_await _load(std::move(opened), std::move(password), QStringLiteral("perso_vault.authWithPassword"), token);
}

QCoro::Task<void> AuthMethods::authWithoutPassword() {
    auto self = _vault.shared_from_this();
    auto environment = _vault._environment();
    co_await _afterPendingWipe();
    const auto token = _vault._lockCount;
    auto hasPasswordSetting = environment->hasPasswordPersistor;
    const bool userPassword = co_await hasPasswordSetting->hasPassword(_vault._publicDescription.index);
    _vault._ensureNoLockSince(token);
    if (userPassword) throw WrongMasterPasswordException();
    OpenedFile opened = co_await _authenticateWithPassword(noPasswordValue(), token);
    co_await _load(std::move(opened), noPasswordValue(), QStringLiteral("perso_vault.authWithoutPassword"), token);
}

QCoro::Task<void> AuthMethods::authenticateWithBiometry(QString prompt, QString cancelText, bool skip) {
    if (skip) throw BiometricCancelledByUserException();
    auto self = _vault.shared_from_this();
    auto environment = _vault._environment();
    auto biometry = environment->biometry;
    co_await _afterPendingWipe();
    const auto token = _vault._lockCount;
    const std::int64_t index = _vault._publicDescription.index;
    if (!co_await biometry->hasBiometrySetup(index)) throw BiometryNotUsedException();
    BiometryGetResult read =
        co_await biometry->getPasswordWithBiometry(index, std::move(prompt), std::move(cancelText));
    switch (read.status) {
        case BiometryGetStatus::ok:
            break;
        case BiometryGetStatus::cancelledByUser:
            throw BiometricCancelledByUserException();
        case BiometryGetStatus::failedAuth:
            throw BiometricFailedAuthException();
        case BiometryGetStatus::lockout:
            throw BiometricLockoutException();
        case BiometryGetStatus::securityUpdateRequired:
            throw BiometricSecurityUpdateRequiredException();
        case BiometryGetStatus::deviceBusy:
            throw BiometricDeviseBusyException();
        case BiometryGetStatus::missingDevice:
            throw BiometricMissingDeviceException();
        case BiometryGetStatus::notEnrolled:
            co_await biometry->unsetupBiometry(index);
            throw BiometricNotEnrolledException();
        case BiometryGetStatus::disabledByPolicy:
            co_await biometry->unsetupBiometry(index);
            throw BiometricDisabledByPolicyException();
        case BiometryGetStatus::otherError:
            throw BiometricOtherException(read.error.value_or(QString()));
    }
    // "ok" without a value: the mark says biometry but no copy is stored.
    if (!read.itemValue) throw BiometricOkButCorruptException();
    const QString password = *read.itemValue;
    read.itemValue->fill(QChar(u'\0'));
    _vault._ensureNoLockSince(token);

    auto files = environment->vaultFiles;
    std::optional<QByteArray> file = co_await files->readBytes(index);
    _vault._ensureNoLockSince(token);
    if (!file) throw WrongMasterPasswordException();
    auto reading = readSoundVaultFile(std::move(*file), environment->reporter);
    file.reset();
    SoundVaultFile content = co_await std::move(reading);
    _vault._ensureNoLockSince(token);
    auto decrypting = decryptVaultText(std::move(content.encryptedVaultContent), password, _vault._reporter);
    DecryptedVaultText decrypted = co_await std::move(decrypting);
    _vault._ensureNoLockSince(token);
    if (decrypted.damaged) throw CorruptedVaultDataException();
    if (!decrypted.text) {
        // The password changed since the copy was stored: the next password unlock stores it again.
        _biometrySetupPending = true;
        throw BiometricFailedDecryptionException();
    }
    OpenedFile opened{std::move(*decrypted.text), content.encryptedMasterPasswordBackup,
                      std::move(decrypted.ciphertext)};
    co_await _load(std::move(opened), password, QStringLiteral("PersoVaultOrchestrator.authenticateWithBiometry"),
                   token);
}

QCoro::Task<void> AuthMethods::registerPassword(QString newPassword) {
    co_await _changeMasterPassword(std::move(newPassword), true);
}

QCoro::Task<void> AuthMethods::removePassword() {
    co_await _changeMasterPassword(noPasswordValue(), false);
}

QCoro::Task<void> AuthMethods::_changeMasterPassword(QString newPassword, bool registering) {
    auto self = _vault.shared_from_this();
    auto environment = _vault._environment();
    const auto token = _vault._lockCount;
    _vault._ensureUnlockedSince(token);
    const QString tag = registering ? QStringLiteral("PersoVaultOrchestrator.registerPassword")
                                    : QStringLiteral("PersoVaultOrchestrator.removePassword");
    const std::int64_t index = _vault._publicDescription.index;
    const QString oldPassword = *_masterPassword;
    const QString oldBackup = encryptedMasterPasswordBackup();
    // Computed before anything changes: a vault without a backup key fails here untouched.
    const QString newBackup = [&] {
        const SecretBytes key = SecretBytes::fromBase64(_getLastPasswordBackupKey());
        return environment->cryptography->encryptWithSecretKey(newPassword, key);
    }();
    const KelvaroEvent event =
        MasterPasswordUpdate{_vault._rawContent->metadata.currentDeviceIndex, newPassword, environment->clock->now()};

    std::exception_ptr failure;
    if (registering) {
        // The contacts' backups open with the new password before the change is made. The change
        // is queued only once nothing can abort it: a synchronisation meanwhile must not send it.
        try {
            const std::vector<TrustedContactCache> contacts = _vault.contacts().trustedContacts();
            for (const auto& contact : contacts) {
                if (!contact.myDataBackup) continue;
                co_await _vault.dataBackups()._createDataBackupWithContact(contact.contactRelationshipID,
                                                                           contact.secretKey, newPassword);
                _vault._ensureUnlockedSince(token);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            rethrowIfVaultLocked(failure);
            _vault._report(tag, failure);
            throw PasswordChangeAbortedForBackupError();
        }
    }

    {
        // Held until the memory holds the new password: a save waiting for the file would
        // otherwise write it again under the old one.
        auto fileLock = _vault.file().writeLock();
        auto guard = co_await fileLock->lock();
        QByteArray newJson;
        QByteArray oldJson;
        try {
            _vault._ensureUnlockedSince(token);
            // Both contents at the same instant: the new one to write, the old one to put back
            // should the has-password setting fail.
            oldJson = _vault._rawContent->toJsonText();
            // Written with the change, held in memory only once it stands (no suspension here).
            auto& queue = _vault._rawContent->eventQueue;
            queue.push_back(event);
            try {
                newJson = _vault._rawContent->toJsonText();
            } catch (...) {
                queue.pop_back();
                throw;
            }
            queue.pop_back();
            co_await _vault.file().writeFile(newJson, newPassword, newBackup, token);
        } catch (...) {
            failure = std::current_exception();
        }
        wipe(newJson);
        if (failure) {
            wipe(oldJson);
            std::rethrow_exception(failure);
        }
        // The file is under the new password from here; the setting follows it.
        auto hasPasswordSetting = environment->hasPasswordPersistor;
        try {
            co_await hasPasswordSetting->setHasPassword(index, newPassword != noPasswordValue());
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            // The setting on disk still tells the old story: the file goes back to the old password.
            std::exception_ptr rollbackFailure;
            try {
                co_await _vault.file().writeFile(oldJson, oldPassword, oldBackup);
                co_await hasPasswordSetting->setHasPassword(index, oldPassword != noPasswordValue());
            } catch (...) {
                rollbackFailure = std::current_exception();
            }
            wipe(oldJson);
            if (rollbackFailure) _vault._report(tag, rollbackFailure);
            std::rethrow_exception(failure);
        }
        wipe(oldJson);
        // The change is saved. A lock that came meanwhile took the memory: nothing left to update.
        if (_vault._lockCount != token || !_vault._rawContent) co_return;
        _vault._rawContent->eventQueue.push_back(event);
        _masterPassword = newPassword;
        _encryptedMasterPasswordBackup = newBackup;
    }

    if (registering) {
        try {
            co_await _vault.biometry()._updateMasterPasswordInKeychain();
        } catch (...) {
            // The store undoes a copy it could not write; the password change itself stands.
            failure = std::current_exception();
        }
        if (failure) {
            _vault._report(tag, failure);
            failure = nullptr;
        }
    } else {
        detach(_vault.biometry().setupAuthenticationWithoutBiometrics(), tag);
        const std::vector<TrustedContactCache> contacts = _vault.contacts().trustedContacts();
        for (const auto& contact : contacts) {
            if (!contact.myDataBackup) continue;
            co_await _vault.dataBackups()._createDataBackupWithContact(contact.contactRelationshipID,
                                                                       contact.secretKey);
            _vault._ensureUnlockedSince(token);
        }
    }
    if (_vault._lockCount != token) co_return;
    co_await _vault.synchro().launchDeviceSynchro(nullptr);
}

AuthMethods::AuthMethods(PersoVaultOrchestrator& vault) : _vault(vault) {
    auto key = std::make_shared<SecretBytes>(crypto_generichash_KEYBYTES);
    randombytes_buf(key->data(), key->size());
    _digestKey = std::move(key);
}

QByteArray AuthMethods::_digest(const QString& text) const {
    return keyedDigest(*_digestKey, text);
}

QCoro::Task<void> AuthMethods::_afterPendingWipe() {
    if (!_vault._wipePending) co_return;
    auto self = _vault.shared_from_this();
    auto environment = _vault._environment();
    // The lock is FIFO: an empty turn queued now runs after the wipe.
    auto turn = environment->syncLock->synchronized(nullptr, [](SyncScope&) -> QCoro::Task<void> { co_return; });
    co_await std::move(turn);
}

const QString& AuthMethods::encryptedMasterPasswordBackup() const {
    if (!_encryptedMasterPasswordBackup)
        throw std::logic_error("the password backup is read before the vault was opened");
    return *_encryptedMasterPasswordBackup;
}

bool AuthMethods::checkPassword(const QString& password) const {
    if (!_vault._rawContent || !_masterPassword) return false;
    const QByteArray given = _digest(password);
    const QByteArray expected = _digest(*_masterPassword);
    return sodium_memcmp(given.constData(), expected.constData(), std::size_t(expected.size())) == 0;
}

bool AuthMethods::hasPassword() const {
    if (!_masterPassword) throw std::logic_error("the master password is read before the vault was opened");
    return *_masterPassword != noPasswordValue();
}

QString AuthMethods::_getLastPasswordBackupKey() const {
    auto keyOf = [](const KelvaroEvent& event) -> const QString* {
        const auto* generation = std::get_if<PasswordBackupKeyGenerationEvent>(&event.variant());
        return generation ? &generation->passwordBackupKey : nullptr;
    };
    if (_vault._rawContent) {
        const auto& queue = _vault._rawContent->eventQueue;
        for (auto it = queue.rbegin(); it != queue.rend(); ++it) {
            if (const QString* key = keyOf(*it)) return *key;
        }
        const auto& list = _vault._rawContent->eventList;
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            if (const QString* key = keyOf(it->second)) return *key;
        }
    }
    throw std::logic_error("Password backup key should have been set.");
}

}  // namespace kelvaro
