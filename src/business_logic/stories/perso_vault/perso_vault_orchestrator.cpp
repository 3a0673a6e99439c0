/*
 * Holds the unlocked content of one personal vault and drives its passage between locked and
 * unlocked. A lock publishes the locked state at once, then queues a turn on the device's
 * synchronisation lock, where files that are behind are saved within a time limit before the
 * content is wiped. Each wipe raises a lock count, and operations that took the count as a token
 * compare it later to learn that a lock overtook them. The saving itself belongs to the vault's
 * file object and to its shared vaults; the code here decides when they run and what happens when
 * they fail or take too long.
 */
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"

#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_to_ui_model/tree/folder_tree_states.h"
#include "business_logic/external_models/perso_vault/perso_data_file_content.h"
#include "business_logic/platform_and_web_services/settings/settings_persistors.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "business_logic/services/cryptography/secret_bytes.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/device_environment/vault_file_store.h"
#include "business_logic/stories/perso_shared_vault/perso_shared_vault_orchestrator.h"
#include "business_logic/stories/perso_vault/folded_contents.h"
#include "business_logic/stories/session/shown_vault_release.h"
#include "foundation/async.h"
#include "foundation/background_threads.h"
#include "foundation/clock.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/next_turn.h"
#include "foundation/report_to.h"
#include "foundation/sync_lock.h"

#include <sodium.h>

#include <chrono>
#include <coroutine>
#include <functional>
#include <optional>
#include <stdexcept>

namespace kelvaro {

// Built on the first call and kept for the whole run, so callers may hold the reference.
const QString& noPasswordValue() {
    static const QString value = QStringLiteral("9173");
    return value;
}

namespace {
// Overwrites the characters of a text we own before it is dropped.
// (A copy still held elsewhere keeps its own characters: fill() detaches first.)
void wipeText(std::optional<QString>& text) {
    // The optional ends without a value, so a caller that needs an empty password must put one
    // back, as _wipe does.
    if (text) text->fill(QChar(u'\0'));
    text.reset();
}

// The longest a lock waits for the save it tries before it wipes the vault: a disk that hangs
// must not keep a locked vault's content in memory, nor every synchronisation waiting.
constexpr std::chrono::seconds kLockSaveBound{15};

// A task's answer or, once the delay has passed, false; the task goes on by itself.
struct BoundedAnswer {
    // The coroutine suspended on the answer; null before it suspends and again once it was
    // resumed.
    std::coroutine_handle<> waiter;
    // Empty until the task or the timer answers, whichever is first; it does not change
    // afterwards.
    std::optional<bool> answer;
    std::unique_ptr<TimerHandle> delay;

    void give(bool value) {
        // The first answer wins. If the timer gives false at 15 s and the task ends with true at
        // 20 s, the second call returns here, and the coroutine is not resumed twice.
        if (answer) return;
        answer = value;
        // The handle is cleared before resuming, since the resumed coroutine may run to its end
        // inside this call. With no waiter yet, the stored answer is found by await_ready.
        if (auto resumed = std::exchange(waiter, nullptr)) resumed.resume();
    }
};

struct BoundedAnswerAwaiter {
    std::shared_ptr<BoundedAnswer> bounded;
    bool await_ready() const noexcept { return bounded->answer.has_value(); }
    void await_suspend(std::coroutine_handle<> h) { bounded->waiter = h; }
    bool await_resume() {
        // The timer's callback holds this struct and the struct holds the timer's handle: dropping
        // the handle ends that mutual hold as soon as the answer is in.
        bounded->delay.reset();
        return *bounded->answer;
    }
};

// Shares ownership of the answer, so a task that outlasts the wait still has somewhere to put it.
// A task that throws gives no answer, and the wait then ends with the timer's false.
QCoro::Task<void> answerInto(std::shared_ptr<BoundedAnswer> bounded, QCoro::Task<bool> task) {
    const bool answer = co_await std::move(task);
    bounded->give(answer);
}

// A false means either that the task answered false or that the delay passed; the caller can't
// tell which from the result alone. A QCoro task starts when it is created, so the work is already
// under way when the timer is set.
QCoro::Task<bool> answerWithin(TimerFactory& timers, std::chrono::milliseconds delay, QCoro::Task<bool> task) {
    auto bounded = std::make_shared<BoundedAnswer>();
    bounded->delay = timers.singleShot(delay, [bounded] { bounded->give(false); });
    detach(answerInto(bounded, std::move(task)), QStringLiteral("PersoVaultOrchestrator.lock"));
    co_return co_await BoundedAnswerAwaiter{bounded};
}
}  // namespace

std::shared_ptr<PersoVaultOrchestrator> PersoVaultOrchestrator::create(std::shared_ptr<DeviceEnvironment> environment,
                                                                       PersoVaultPublicDescription description) {
    // The object must be owned by a shared_ptr from the start, because locking calls
    // shared_from_this().
    auto orchestrator =
        std::make_shared<PersoVaultOrchestrator>(Private{}, std::move(environment), std::move(description));
    // The occurrence count runs first so that every other listener reads it up to date.
    const std::weak_ptr<PersoVaultOrchestrator> weak = orchestrator;
    // The listeners are stored in the vault itself: capturing a shared_ptr would make it keep
    // itself alive, hence the weak one.
    orchestrator->_ownListeners.push_back(orchestrator->subscribe([weak] {
        if (auto self = weak.lock()) self->accountChecks().followPublishedState();
    }));
    orchestrator->_ownListeners.push_back(orchestrator->subscribe([weak] {
        auto self = weak.lock();
        if (!self) return;
        if (auto environment = self->_weakEnvironment.lock()) environment->roots->vaultStateDidUpdate();
    }));
    return orchestrator;
}

// Fills the fields directly rather than through setUnlockedContent, so no key is derived ahead for
// the empty password. The published state stays the locked one, as nothing is published here.
std::shared_ptr<PersoVaultOrchestrator> PersoVaultOrchestrator::virgin(std::shared_ptr<DeviceEnvironment> environment,
                                                                       PersoVaultPublicDescription description) {
    auto orchestrator = create(std::move(environment), std::move(description));
    orchestrator->_rawContent.emplace(RawPersoVaultContent::virgin());
    orchestrator->_auth->_masterPassword = QString();
    orchestrator->_contacts->_trustedContacts.emplace();
    orchestrator->_auth->_encryptedMasterPasswordBackup = QString();
    return orchestrator;
}

PersoVaultOrchestrator::PersoVaultOrchestrator(Private, std::shared_ptr<DeviceEnvironment> environment,
                                               PersoVaultPublicDescription description)
    : Observable<PersoVaultState>(PersoVaultStateLocked::make()),
      AutolockedVault(environment->timers, environment->reporter),
      _weakEnvironment(environment),
      _reporter(environment->reporter),
      _publicDescription(std::move(description)),
      _auth(std::make_unique<AuthMethods>(*this)),
      _biometry(std::make_unique<BiometryMethods>(*this)),
      _synchro(std::make_unique<PersoSynchroMethods>(*this)),
      _devices(std::make_unique<PersoVaultDevices>(*this)),
      _pairing(std::make_unique<PairingMethods>(*this)),
      _events(std::make_unique<PersoEventMethods>(*this)),
      _contacts(std::make_unique<TrustedContactMethods>(*this)),
      _passwordBackups(std::make_unique<PasswordBackupMethods>(*this)),
      _dataBackups(std::make_unique<DataBackupMethods>(*this)),
      _sharing(std::make_unique<SharedVaultMethods>(*this)),
      _importExport(std::make_unique<PersoImportExportMethods>(*this)),
      _accountChecks(std::make_unique<AccountPasswordMethods>(*this)),
      _file(std::make_unique<PersoVaultFile>(*this, environment->indicators)),
      _publisher(std::make_unique<PersoVaultStatePublisher>(*this)) {}

// The members are destroyed after this body, so the password can still be reached and overwritten
// here.
PersoVaultOrchestrator::~PersoVaultOrchestrator() {
    wipeText(_auth->_masterPassword);
}

// Follows the published state, not the content: once a lock is asked this gives null, while
// _rawContent may still be there waiting for its save and wipe.
std::shared_ptr<const PersoVaultStateUnlocked> PersoVaultOrchestrator::unlockedState() const {
    const auto* unlocked = std::get_if<std::shared_ptr<const PersoVaultStateUnlocked>>(&value());
    return unlocked ? *unlocked : nullptr;
}

std::optional<std::int64_t> PersoVaultOrchestrator::currentDeviceIndex() const {
    if (!_rawContent) return std::nullopt;
    return _rawContent->metadata.currentDeviceIndex;
}

// The reference is good only until the next wipe or setUnlockedContent, so it must not be kept
// across a co_await without checking the lock token again.
RawPersoVaultContent& PersoVaultOrchestrator::mutableRawContent() {
    if (!_rawContent) throw VaultLockedException();
    return *_rawContent;
}

// Copies the events, those of the list first and then those still queued: 3 in the list and 2 in
// the queue give 5, the queued ones last. Empty when the vault holds no content.
std::vector<KelvaroEvent> PersoVaultOrchestrator::_allVaultEvents() const {
    std::vector<KelvaroEvent> events;
    if (!_rawContent) return events;
    events.reserve(_rawContent->eventList.size() + _rawContent->eventQueue.size());
    for (const auto& [index, event] : _rawContent->eventList) events.push_back(event);
    events.insert(events.end(), _rawContent->eventQueue.begin(), _rawContent->eventQueue.end());
    return events;
}

// Returns before the content is gone; lockAndWait is for callers that need the wipe to be over.
void PersoVaultOrchestrator::lock(SyncScope* parent) {
    _lock(parent, true);
}

void PersoVaultOrchestrator::_lock(SyncScope* parent, bool saveFirst) {
    auto environment = _weakEnvironment.lock();
    // Without the environment there is no synchronisation lock to wait for and no way to save, so
    // the wipe happens on the spot.
    if (!environment) {
        _wipe();
        return;
    }
    // The flag tells _wipe that the screens were already hidden, and keeps a second lock asked
    // before that wipe from publishing again.
    if (_rawContent && !_wipePending) {
        _wipePending = true;
        _publisher->_publishLocked();
    }
    // The turn runs detached, so the vault is passed as a shared_ptr that keeps it alive until the
    // wipe. The coroutine lambda takes parameters rather than captures: parameters live in the
    // coroutine's frame, captures would die with the lambda.
    detach(environment->syncLock->synchronized(
               parent,
               [](SyncScope&, std::shared_ptr<PersoVaultOrchestrator> self, bool saveFirst) -> QCoro::Task<void> {
                   if (saveFirst) {
                       auto saving = self->_saveBeforeWipe();
                       co_await std::move(saving);
                   }
                   self->_wipe();
               },
               shared_from_this(), saveFirst),
           QStringLiteral("PersoVaultOrchestrator.lock"));
}

namespace {
// Saves the files that are behind, the vault's own first; whether every one is saved.
QCoro::Task<bool> saveFilesBehind(std::shared_ptr<PersoVaultOrchestrator> vault,
                                  std::vector<std::shared_ptr<PersoSharedVaultOrchestrator>> sharedVaults,
                                  std::shared_ptr<ErrorReporter> reporter) {
    // Keeps the first failure only. A file that fails doesn't stop the next ones from being tried.
    std::exception_ptr failure;
    if (vault->file().fileBehind()) {
        try {
            co_await vault->file().persist();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    for (const auto& shared : sharedVaults) {
        try {
            co_await shared->_persistSharedVault();
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    // Reported when it first failed.
    if (failure)
        reporter->addLog(QStringLiteral("A vault could not be saved before its lock: ") + describeError(failure));
    co_return failure == nullptr;
}
}  // namespace

QCoro::Task<void> PersoVaultOrchestrator::_saveBeforeWipe() {
    auto self = shared_from_this();
    // An earlier turn may have wiped the content already, in which case nothing is left to save.
    if (!_rawContent) co_return;
    std::vector<std::shared_ptr<PersoSharedVaultOrchestrator>> sharedBehind;
    for (const auto& [id, source] : _sharing->sharedVaultOrchestrators)
        if (auto shared = std::dynamic_pointer_cast<PersoSharedVaultOrchestrator>(source);
            shared && shared->fileBehind())
            sharedBehind.push_back(std::move(shared));
    // The usual case: no file is behind, so the lock goes straight to the wipe.
    if (!_file->fileBehind() && sharedBehind.empty()) co_return;
    auto environment = _environment();
    // answerWithin takes the factory by reference; this copy keeps it alive across the wait.
    auto timers = environment->timers;
    // Told that its changes are lost, the user is told otherwise when the save ends after all.
    auto told = std::make_shared<bool>(false);
    // Everything is passed by value because this task may still run after the time limit, when
    // _saveBeforeWipe has returned and its locals are gone.
    auto saveAll = [](std::shared_ptr<PersoVaultOrchestrator> vault,
                      std::vector<std::shared_ptr<PersoSharedVaultOrchestrator>> sharedVaults,
                      std::shared_ptr<ErrorReporter> reporter, std::shared_ptr<DeviceIndicators> indicators,
                      std::shared_ptr<bool> told) -> QCoro::Task<bool> {
        const bool saved = co_await saveFilesBehind(vault, std::move(sharedVaults), std::move(reporter));
        if (saved && *told) indicators->withdrawVaultChangesLostAtLock(vault->publicDescription().name);
        co_return saved;
    };
    // The list is copied, not moved, since it is read again below to count what stayed unsaved.
    auto saving = answerWithin(*timers, kLockSaveBound,
                               saveAll(self, sharedBehind, environment->reporter, environment->indicators, told));
    if (co_await std::move(saving)) co_return;
    // What the lock takes away with the content: the changes that no server holds either.
    std::size_t unsent = _file->fileBehind() && _rawContent ? _rawContent->eventQueue.size() : 0;
    // Only files still behind count. If the vault's own save succeeded and one shared vault failed
    // with 3 queued events, the total is 3.
    for (const auto& shared : sharedBehind)
        if (shared->fileBehind() && shared->rawContent()) unsent += shared->rawContent()->eventQueue.size();
    // A file can be behind with an empty queue: no unsent change is lost then, and the user is
    // told nothing.
    if (unsent == 0) co_return;
    environment->reporter->addLog(QStringLiteral("The vault locks with changes saved nowhere: ") +
                                  QString::number(unsent));
    *told = true;
    environment->indicators->noteVaultChangesLostAtLock(_publicDescription.name);
}

// The shared vaults are collected before the lock is asked, because _wipe clears the map they are
// found in.
QCoro::Task<void> PersoVaultOrchestrator::lockAndWait(SyncScope* parent) {
    auto self = shared_from_this();
    auto environment = _weakEnvironment.lock();
    std::vector<std::shared_ptr<PersoSharedVaultOrchestrator>> sharedVaults;
    for (const auto& [id, source] : _sharing->sharedVaultOrchestrators)
        if (auto shared = std::dynamic_pointer_cast<PersoSharedVaultOrchestrator>(source))
            sharedVaults.push_back(std::move(shared));
    // Nothing is saved first: the vault is going, and its files with it.
    _lock(parent, false);
    // In this case _lock has wiped the vault before returning, and there is no queue to wait on.
    if (!environment) co_return;
    // The lock is FIFO: an empty turn queued after the wipe ends after it, and after the
    // synchronisation the wipe waited for.
    auto turn = environment->syncLock->synchronized(parent, [](SyncScope&) -> QCoro::Task<void> { co_return; });
    co_await std::move(turn);
    // A save that began before the wipe (a timer's) still writes what it took: its end is
    // awaited too, the shared vaults' included.
    auto fileLock = _file->writeLock();
    // The guard is held to the end of the function, so no write of the vault's file starts while
    // the shared vaults are awaited.
    auto guard = co_await fileLock->lock();
    for (const auto& shared : sharedVaults) {
        auto saved = shared->afterSaveUnderWay();
        co_await std::move(saved);
    }
}

void PersoVaultOrchestrator::_wipe() {
    // Raised even if the vault holds no content, so that an unlock still under way is refused when
    // it checks its token.
    ++_lockCount;
    // Hidden when the lock was asked; hiding again would undo what the screens did since.
    const bool hidden = std::exchange(_wipePending, false);
    // Its decrypted events are freed right after, on a worker: thousands of them take a while.
    if (_rawContent) releaseOnWorker(std::move(*_rawContent));
    // An optional whose value was moved out still counts as filled; without this reset the vault
    // would pass for unlocked.
    _rawContent.reset();
    _file->_forgetSaveFailure();
    wipeText(_auth->_masterPassword);
    _auth->_masterPassword = QString();
    _auth->_biometrySetupPending = false;
    // Other holders may keep a shared vault alive after the map is cleared, so each is told to
    // forget its failed save while it can still be reached.
    for (const auto& [id, shared] : _sharing->sharedVaultOrchestrators)
        if (auto persoShared = std::dynamic_pointer_cast<PersoSharedVaultOrchestrator>(shared))
            persoShared->forgetFailedSave();
    _sharing->sharedVaultOrchestrators.clear();
    _contacts->_trustedContacts.emplace();
    _auth->_encryptedMasterPasswordBackup = QString();
    _accountChecks->forget();
    // A kept fold's states are shared with the published one: the last of each goes wherever
    // its last holder lets it go.
    releaseOnWorker(std::exchange(_publisher->_logFold, PersoVaultLogFold()));
    _file->_forgetUnlockedData();
    if (auto environment = _weakEnvironment.lock()) environment->folderTreeStates->forgetTreeAhead();
    // Reached unhidden when no lock had published beforehand, as when the environment is gone.
    if (!hidden) _publisher->_publishLocked();
}

// Replaces whatever was held before, and publishes nothing itself.
void PersoVaultOrchestrator::setUnlockedContent(RawPersoVaultContent content, QString masterPassword,
                                                QString encryptedMasterPasswordBackup) {
    _rawContent.emplace(std::move(content));
    // What was noted of the previous file no longer describes this content. noteFileHolds must
    // therefore come after this call, or its note is dropped here.
    _file->_forgetFileAsRead();
    wipeText(_auth->_masterPassword);
    _auth->_masterPassword = std::move(masterPassword);
    _auth->_encryptedMasterPasswordBackup = std::move(encryptedMasterPasswordBackup);
    if (!_contacts->_trustedContacts) _contacts->_trustedContacts.emplace();
    // Last, since the derivation needs both the content and the password in place.
    _file->deriveKeyAhead();
}

std::shared_ptr<DeviceEnvironment> PersoVaultOrchestrator::_environment() const {
    auto environment = _weakEnvironment.lock();
    if (!environment) throw std::logic_error("the vault's device environment is gone");
    return environment;
}

// For work on unlocked content. With a token of 4, a lock followed by a new unlock leaves content
// present but a count of 5, so the old work still stops.
void PersoVaultOrchestrator::_ensureUnlockedSince(std::uint64_t token) const {
    if (!_rawContent || _lockCount != token) throw VaultLockedException();
}

// Unlike the check above, this doesn't ask for content, which an unlock under way doesn't have
// yet.
void PersoVaultOrchestrator::_ensureNoLockSince(std::uint64_t token) const {
    // An unlock that a lock overtook must not bring the wiped content back.
    if (_lockCount != token) throw VaultLockedException();
}

void PersoVaultOrchestrator::_report(const QString& tag, std::exception_ptr error) const {
    reportTo(*_reporter, tag, std::move(error));
}

// The same key and text give the same digest, so texts can be compared without keeping them. The
// UTF-8 copy made here is wiped; the caller's text is untouched.
QByteArray keyedDigest(const SecretBytes& key, const QString& text) {
    QByteArray utf8 = text.toUtf8();
    QByteArray out(crypto_generichash_BYTES, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(out.data()), std::size_t(out.size()),
                       reinterpret_cast<const unsigned char*>(utf8.constData()), std::size_t(utf8.size()), key.data(),
                       key.size());
    wipe(utf8);
    return out;
}

}  // namespace kelvaro
