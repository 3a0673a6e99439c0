/*
 * Unlocks one pro vault, online if the server answers and otherwise from the offline copy.
 * createOrUnlockProVault fetches the server's challenges, then either sets up a vault that has no
 * master password yet or tries biometry and the password dialog; after a second unexpected failure
 * it turns to the offline path, which repeats biometry and dialog against the cached data. It
 * stores the story's scope in _scope, which the loader and reporting steps rely on, so it must be
 * the entry point. A candidate password sits in the vault's orchestrator during an attempt and is
 * forgotten when the attempt fails.
 */
#include "business_logic/stories/auth/pro_authentication_process.h"

#include "business_logic/business_state/flags/app_visibility.h"
#include "business_logic/business_state/flags/pro_cache_mode.h"
#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"
#include "business_logic/business_to_ui_model/devices/device_states.h"
#include "business_logic/platform_and_web_services/local_log/local_logger.h"
#include "business_logic/platform_and_web_services/persistors/pro_device_authentication_key_pair_persistor.h"
#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api.h"
#include "business_logic/stories/device_environment/biometric_store.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/pro_vault/pro_vault_offline_cache.h"
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_wiring.h"
#include "business_logic/stories/story_scope.h"
#include "foundation/error_reporting.h"
#include "foundation/exceptions/exceptions.h"

#include <stdexcept>

namespace kelvaro {

namespace {

const QString kCreateOrUnlockTag = QStringLiteral("ProAuthenticationProcess.createOrUnlockProVault");

// Exceptions are reduced to these values so that callers can switch on them outside the catch
// handler, where co_await is allowed again.
enum class Failure {
    wrongPassword,
    authBlocked,
    pendingAdminAuthorization,
    pendingAuthorization,
    revokedByAdmin,
    deviceRevoked,
    newEmailAddress,
    transport,
    other,
};

// The first matching handler wins, so an exception type derived from another one listed here has
// to stand before its base. The pointer must not be null.
Failure classify(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const WrongMasterPasswordException&) {
        return Failure::wrongPassword;
    } catch (const AuthBlockedException&) {
        return Failure::authBlocked;
    } catch (const PendingAdminAuthorizationException&) {
        return Failure::pendingAdminAuthorization;
    } catch (const PendingAuthorizationException&) {
        return Failure::pendingAuthorization;
    } catch (const RevokedByAdminException&) {
        return Failure::revokedByAdmin;
    } catch (const ProDeviceRevokedException&) {
        return Failure::deviceRevoked;
    } catch (const NewEmailAddressException&) {
        return Failure::newEmailAddress;
    } catch (const HttpTransportException&) {
        return Failure::transport;
    } catch (...) {
        return Failure::other;
    }
}

// Gives access to the data an exception carries once classify has named its kind. E must match
// that kind: a failure of another type is not caught here and propagates as itself.
template <typename E>
const E& exceptionOf(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const E& e) {
        return e;
    }
    throw std::logic_error("the failure is not of the expected kind");
}

// Reports the failure; when reporting itself fails, hides the loader first and throws on.
void reportHidingLoaderOnFailure(StoryScope& scope, const QString& tag, const std::exception_ptr& failure) {
    try {
        scope.report(failure, tag);
    } catch (...) {
        scope.hideLoader();
        throw;
    }
}

}  // namespace

// The object has to be owned by a shared_ptr from the start, because its coroutines call
// shared_from_this to stay alive while suspended.
std::shared_ptr<ProAuthenticationProcess> ProAuthenticationProcess::create(
    std::shared_ptr<DeviceEnvironment> environment, std::int64_t vaultIndex, QString unlockText, QString cancelText,
    UnlockCallbacks callbacks, UnlockServices services) {
    return std::make_shared<ProAuthenticationProcess>(Private{}, std::move(environment), vaultIndex,
                                                      std::move(unlockText), std::move(cancelText),
                                                      std::move(callbacks), std::move(services));
}

// _scope is set on entry to createOrUnlockProVault; before that there is no loader to drive, and
// the call throws instead of dereferencing null.
void ProAuthenticationProcess::_showLoader() {
    if (!_scope) throw std::logic_error("the unlock's loader is used outside its story");
    _scope->showLoader();
}

void ProAuthenticationProcess::_hideLoader() {
    if (!_scope) throw std::logic_error("the unlock's loader is used outside its story");
    _scope->hideLoader();
}

ProAuthenticationProcess::ProAuthenticationProcess(Private, std::shared_ptr<DeviceEnvironment> environment,
                                                   std::int64_t vaultIndex, QString unlockText, QString cancelText,
                                                   UnlockCallbacks callbacks, UnlockServices services)
    : vaultIndex(vaultIndex),
      unlockText(std::move(unlockText)),
      cancelText(std::move(cancelText)),
      _environment(std::move(environment)),
      _callbacks(std::move(callbacks)),
      _services(std::move(services)) {}

// For steps that cannot go on without the vault. Code that has to cope with a removed vault, such
// as _forgetCandidate, calls proVaultOrchestrator itself and tests for null.
std::shared_ptr<ProVaultOrchestrator> ProAuthenticationProcess::_vault() const {
    auto vault = proVaultOrchestrator(*_environment, vaultIndex);
    if (!vault) throw std::logic_error("no pro vault has that index");
    return vault;
}

QStringList ProAuthenticationProcess::_vaultDescriptors() const {
    const auto description = _vault()->publicDescription();
    return QStringList{description.config.bankName, description.email};
}

// Called after failed or cancelled attempts, so it has to accept any state. A vault that has been
// removed has nothing to clear, and one that is unlocked keeps its password because it is in use.
void ProAuthenticationProcess::_forgetCandidate() const {
    auto vault = proVaultOrchestrator(*_environment, vaultIndex);
    if (!vault || vault->isUnlocked()) return;
    // The empty value replaces (and wipes) the candidate the orchestrator kept; the client then
    // holds none at all.
    vault->password().setMasterPassword(QString());
    vault->proApi()->clearMasterPassword();
}

// A revocation found while fetching the challenges removes the vault there and again in
// createOrUnlockProVault, which receives the same exception. The service therefore has to accept
// an index that is already gone.
QCoro::Task<void> ProAuthenticationProcess::_removeVault() {
    auto self = shared_from_this();
    auto remove = _services.deleteProVaultFromVaultListAndLocalData;
    co_await remove(vaultIndex);
}

void ProAuthenticationProcess::_writeLocalLog(const QString& line) const {
    _environment->localLogger->write(line);
}

void ProAuthenticationProcess::_onError(UiStoryOnSelectVaultForUnlockErrors error) const {
    if (_callbacks.onError) _callbacks.onError(error);
}

// Returns true once the vault is open and false when the user cancelled or was told why it cannot
// be opened. isRetrying marks the second and last online attempt, which this method starts itself.
QCoro::Task<bool> ProAuthenticationProcess::createOrUnlockProVault(StoryScope& scope, bool isRetrying) {
    auto self = shared_from_this();
    // A plain pointer to the caller's object: the scope must outlive this coroutine and the
    // dialogs it awaits. The retry stores the same address again.
    _scope = &scope;
    _environment->reporter->addLog(QStringLiteral("ProAuthenticationProcess.createOrUnlockProVault"));
    _showLoader();
    bool result = false;
    std::exception_ptr failure;
    try {
        const AuthenticationChallenges challenges = co_await _getProVaultChallenges(vaultIndex);
        // The server has answered, so cache mode left over from an earlier offline unlock is
        // switched off before any data is loaded.
        _environment->roots->proCacheMode.value = false;
        // A device challenge alone means there is no master password to check yet: the user
        // chooses one and the vault is set up with it. The loader is hidden while the dialog is
        // open. Cancelling leaves result false without a failure, so neither the retry nor the
        // offline path follows.
        if (const auto* device = std::get_if<DeviceChallenge>(&challenges)) {
            _hideLoader();
            auto ask = _callbacks.askNewMasterPassword(true);
            const std::optional<QString> password = co_await std::move(ask);
            if (password) {
                _showLoader();
                auto vault = _vault();
                co_await vault->setupVirginData(*device, *password);
                auto devices = _environment->deviceStates;
                co_await devices->fetchProDevices();
                _hideLoader();
                result = true;
            }
        } else {
            result = co_await _tryAllAuthMethods(std::get<DeviceAndPasswordChallenge>(challenges));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        // A cancelled dialog may follow refused candidates, so the last one is dropped here too.
        if (!result) _forgetCandidate();
        co_return result;
    }
    _forgetCandidate();
    // These four kinds are final answers about the account or the device. They return at once,
    // without a report, a retry or the offline copy; the last would otherwise let a revoked device
    // in.
    switch (classify(failure)) {
        case Failure::pendingAdminAuthorization:
            _hideLoader();
            _onError(UiStoryOnSelectVaultForUnlockErrors::pendingAdminAuthorization);
            co_return false;
        case Failure::pendingAuthorization:
            _hideLoader();
            if (_callbacks.onPendingAuthorization) _callbacks.onPendingAuthorization(vaultIndex);
            co_return false;
        case Failure::revokedByAdmin:
            _hideLoader();
            _onError(UiStoryOnSelectVaultForUnlockErrors::deactivatedByAdmin);
            co_return false;
        case Failure::deviceRevoked:
            co_await _removeVault();
            _hideLoader();
            _onError(UiStoryOnSelectVaultForUnlockErrors::deviceRevoked);
            co_return false;
        default:
            break;
    }
    // Each unexpected failure is reported, the first as well as the one after the retry. The first
    // leads to a refresh of the vault's configuration, in case outdated settings caused it, and to
    // one more run with isRetrying set, so there are at most two online attempts.
    _scope->report(failure, kCreateOrUnlockTag);
    if (!isRetrying) {
        if (auto vault = proVaultOrchestrator(*_environment, vaultIndex)) {
            auto refresh = _services.updateProVaultConfig(vault);
            co_await std::move(refresh);
        }
        co_return co_await createOrUnlockProVault(scope, true);
    }
    // Decides who tells the user. With a transport failure and no offline copy,
    // _unlockProVaultOffline raises connectionIssue and no toast follows; with another failure and
    // no copy, it stays silent and the toast below speaks.
    const bool transport = classify(failure) == Failure::transport;
    const bool unlocked = co_await _unlockProVaultOffline(transport);
    // A transport failure was already told (no offline copy) or is answered by the copy; any
    // other failure is shown whatever the copy gave.
    if (!transport && _callbacks.showErrorToast) _callbacks.showErrorToast(asKelvaroException(failure));
    _hideLoader();
    co_return unlocked;
}

// Asks the server how this device must authenticate, following changes of the account's e-mail
// address on the way. Other failures are thrown on to createOrUnlockProVault, after any local
// clean-up they call for.
QCoro::Task<AuthenticationChallenges> ProAuthenticationProcess::_getProVaultChallenges(std::int64_t index) {
    auto self = shared_from_this();
    for (int emailChanges = 0;; ++emailChanges) {
        std::exception_ptr failure;
        try {
            auto services = _environment->proVaultServices;
            if (!services) throw std::logic_error("the device has no pro vault services");
            auto keyPairs = services->authenticationKeyPairs;
            const auto keyPair = co_await keyPairs->get(index);
            // A device without its key pair cannot authenticate, so this is treated exactly like a
            // revocation by the server, including the removal of the vault below.
            if (!keyPair) throw ProDeviceRevokedException();
            // Fetched anew in each round, because _updateEmail registers a new orchestrator and
            // the old one's client would still ask with the old address.
            auto api = _vault()->proApi();
            co_return co_await api->getAuthenticationChallenges();
        } catch (...) {
            failure = std::current_exception();
        }
        // Inside this switch, continue starts the next round of the loop, while break leads to the
        // rethrow below.
        switch (classify(failure)) {
            case Failure::newEmailAddress:
                // Bounds the loop if the server keeps naming new addresses. With a limit of 2, two
                // changes are followed and a third is thrown on.
                if (emailChanges >= kMaxEmailChanges) break;
                {
                    auto update = _updateEmail(index, exceptionOf<NewEmailAddressException>(failure).newEmailAddress);
                    co_await std::move(update);
                    continue;
                }
            // The offline copy goes first, so that a user deactivated by the administrator cannot
            // open the vault without the server later.
            case Failure::revokedByAdmin: {
                auto cache = _environment->proVaultServices->offlineCache;
                co_await cache->removeOfflineCache(index);
                break;
            }
            case Failure::deviceRevoked:
                co_await _removeVault();
                break;
            default:
                break;
        }
        std::rethrow_exception(failure);
    }
}

// Works in a fixed order: the new address is written to the vault list, the orchestrator is
// rebuilt from the updated description, and the list's state is recomputed last, when both are in
// place. An index that is not in the list changes no description and registers nothing.
QCoro::Task<void> ProAuthenticationProcess::_updateEmail(std::int64_t index, QString newEmailAddress) {
    auto self = shared_from_this();
    auto list = _environment->vaultListOrchestrator;
    VaultListOrchestrator::ListChange change = [index, newEmailAddress](const PersistableVaultList& current) {
        PersistableVaultList next = current;
        for (auto& description : next.proVaultList)
            if (description.index == index) description.email = newEmailAddress;
        return next;
    };
    auto write = list->changeRawVaultList(std::move(change));
    co_await std::move(write);
    for (const auto& description : list->rawVaultList().proVaultList) {
        if (description.index != index) continue;
        // A new orchestrator, so that its server client asks with the new address.
        list->registerProVaultOrchestrator(index, _environment->proVaultOrchestratorFactory(description));
    }
    list->recomputeState();
}

// Tries the password stored behind biometry, then falls through to the dialog. A biometric refusal
// goes to the local log and an exception is reported, but neither ends the unlock.
QCoro::Task<bool> ProAuthenticationProcess::_tryAllAuthMethods(DeviceAndPasswordChallenge challenge) {
    auto self = shared_from_this();
    _showLoader();
    bool unlocked = false;
    std::exception_ptr failure;
    try {
        const BiometryAuthResult biometric = co_await _getMasterPasswordWithBiometrics();
        if (const auto* read = std::get_if<BiometryAuthSuccess>(&biometric)) {
            _environment->reporter->addLog(QStringLiteral("Biometry authorization success"));
            // The stored password takes the same path as a typed one, so it can be refused by the
            // server just the same.
            const CheckPasswordResult check = co_await _checkMasterPasswordCandidate(read->password);
            _hideLoader();
            std::visit(
                [&](const auto& answer) {
                    using A = std::decay_t<decltype(answer)>;
                    if constexpr (std::is_same_v<A, CheckPasswordSuccess>) {
                        unlocked = true;
                    } else if constexpr (std::is_same_v<A, CheckPasswordFailed>) {
                        // Remembered until a password works. If the master password was changed
                        // elsewhere, the stored one is refused here, the user types the new one in
                        // the dialog, and _unlockProVaultWithPassword then renews the biometric
                        // entry and clears the flag.
                        biometricPasswordOutdated = true;
                        _onError(UiStoryOnSelectVaultForUnlockErrors::outdatedBiometricPassword);
                    } else if constexpr (std::is_same_v<A, CheckPasswordTemporized>) {
                        biometricPasswordOutdated = true;
                        _onError(UiStoryOnSelectVaultForUnlockErrors::outdatedBiometricPasswordTemporized);
                    } else {
                        // A new alternative added to CheckPasswordResult stops the build here
                        // instead of being handled silently as an error.
                        static_assert(std::is_same_v<A, CheckPasswordError>);
                        if (_callbacks.showErrorToast) _callbacks.showErrorToast(answer.exception);
                    }
                },
                check);
        } else if (const auto* failed = std::get_if<BiometryAuthFail>(&biometric)) {
            _writeLocalLog(QStringLiteral("Biometry authorization failed with status ") +
                           QLatin1String(toName(failed->status)));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (unlocked) co_return true;
    if (failure) {
        _scope->report(failure, QStringLiteral("_tryAllAuthMethods"));
        _hideLoader();
    }
    co_return co_await _attemptUnlockingProVaultWithPassword(std::move(challenge));
}

// Returns the stored password or the status of a refused prompt; exceptions pass to the caller,
// once the window has been restored.
QCoro::Task<BiometryAuthResult> ProAuthenticationProcess::_getMasterPasswordWithBiometrics() {
    auto self = shared_from_this();
    // As for a personal vault: the window is hidden and shown again only after the system's
    // prompt, which a vault without biometry never shows.
    bool prompts = false;
    if (auto biometry = _environment->biometry) prompts = co_await biometry->hasBiometrySetup(vaultIndex);
    // Filled inside the try and read after it. It is optional because the result must outlive the
    // block; when no failure was caught it holds a value, so the dereference at the end is valid.
    std::optional<BiometryAuthResult> result;
    std::exception_ptr failure;
    try {
        auto read = _services.proAuthenticateWithBiometry(_vault(), unlockText, cancelText);
        result = co_await std::move(read);
    } catch (...) {
        failure = std::current_exception();
    }
    if (prompts) co_await hackFixWindowsTextInputWritabilityAfterWindowsHello(_environment->appWindow);
    if (failure) std::rethrow_exception(failure);
    co_return std::move(*result);
}

// Online and offline unlocking share this dialog and differ in the check it calls for a candidate.
// The callbacks capture self, which keeps the process alive as long as the dialog holds them. The
// check itself unlocks the vault, so all that counts afterwards is whether a password came back.
QCoro::Task<bool> ProAuthenticationProcess::_showPrompt(bool offline, bool canShowForgotten) {
    auto self = shared_from_this();
    PasswordPromptRequest request;
    request.vaultIndex = vaultIndex;
    request.isPro = true;
    request.vaultDescriptors = _vaultDescriptors();
    request.canShowForgotten = canShowForgotten;
    if (offline) {
        request.onCheckPassword = [self](QString candidate) {
            return self->_checkMasterPasswordCandidateOffline(std::move(candidate));
        };
    } else {
        request.onCheckPassword = [self](QString candidate) {
            return self->_checkMasterPasswordCandidate(std::move(candidate));
        };
    }
    auto prompt = _callbacks.showPasswordPrompt(std::move(request));
    const std::optional<QString> accepted = co_await std::move(prompt);
    co_return accepted.has_value();
}

QCoro::Task<bool> ProAuthenticationProcess::_attemptUnlockingProVaultWithPassword(
    DeviceAndPasswordChallenge challenge) {
    auto self = shared_from_this();
    _hideLoader();
    _environment->reporter->addLog(QStringLiteral("show master password prompt"));
    // The dialog may offer the way out for a forgotten password if the server holds a backup of
    // it.
    co_return co_await _showPrompt(false, challenge.hasPasswordBackup);
}

// Serves both the dialog and the biometric path. It unlocks online, translates the failure into an
// answer the caller can show, and hides the loader before answering.
QCoro::Task<CheckPasswordResult> ProAuthenticationProcess::_checkMasterPasswordCandidate(QString candidate) {
    auto self = shared_from_this();
    _showLoader();
    std::exception_ptr failure;
    try {
        const auto errors = co_await _unlockProVaultWithPassword(vaultIndex, std::move(candidate));
        // These errors were collected while the vault's data was loaded. They do not undo the
        // unlock, so they are logged and the check still succeeds.
        for (const auto& error : errors)
            _writeLocalLog(QStringLiteral("unlockProVaultWithPassword error: ") + describeError(error));
        auto devices = _environment->deviceStates;
        co_await devices->fetchProDevices();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        _hideLoader();
        co_return CheckPasswordSuccess{};
    }
    // Done before any answer is given, so that a refused password is not kept while the dialog
    // waits for the next one.
    _forgetCandidate();
    switch (classify(failure)) {
        case Failure::wrongPassword:
            _environment->reporter->addLog(QStringLiteral("_checkMasterPasswordCandidate WrongMasterPassword"));
            _hideLoader();
            co_return CheckPasswordFailed{};
        case Failure::authBlocked:
            _environment->reporter->addLog(QStringLiteral("_checkMasterPasswordCandidate AuthBlocked"));
            _hideLoader();
            // The dialog gets the time of the next permitted try from the exception.
            co_return CheckPasswordTemporized{exceptionOf<AuthBlockedException>(failure).nextRetryDate};
        case Failure::deviceRevoked: {
            _environment->reporter->addLog(QStringLiteral("_checkMasterPasswordCandidate Revoked"));
            // A failing removal is held back until the loader is hidden, and then replaces the
            // revocation as the error that leaves this method.
            std::exception_ptr removal;
            try {
                co_await _removeVault();
            } catch (...) {
                removal = std::current_exception();
            }
            _hideLoader();
            if (removal) std::rethrow_exception(removal);
            co_return CheckPasswordError{asKelvaroException(failure)};
        }
        default:
            break;
    }
    reportHidingLoaderOnFailure(*_scope, QStringLiteral("_checkMasterPasswordCandidate"), failure);
    _hideLoader();
    co_return CheckPasswordError{asKelvaroException(failure)};
}

// Opens the vault with the server's consent and returns the errors met while loading its data. A
// refused password shows up as an exception instead, so a returned list, even a long one, means
// that authentication succeeded.
QCoro::Task<std::vector<std::exception_ptr>> ProAuthenticationProcess::_unlockProVaultWithPassword(std::int64_t index,
                                                                                                   QString password) {
    auto self = shared_from_this();
    auto vault = proVaultOrchestrator(*_environment, index);
    if (!vault) throw std::logic_error("no pro vault has that index");
    // Held by the orchestrator (it decrypts with it) and by its client (it answers the
    // server's password challenge with it).
    vault->password().setMasterPassword(password);
    auto api = vault->proApi();
    co_await api->fullReauth();
    // Placed after the reauthentication on purpose: the server has accepted the password by now,
    // so a wrong one cannot end up behind biometry. If the setup throws, the flag stays set and
    // the next successful password tries again.
    if (biometricPasswordOutdated) {
        auto setup = _services.setupProAuthenticationWithBiometrics(vault);
        co_await std::move(setup);
        biometricPasswordOutdated = false;
    }
    co_return co_await vault->synchro().initVaultData(true);
}

// Opens the cached copy, by biometry first and by the dialog if that yields no answer. Without a
// copy it returns false and raises connectionIssue just for a transport failure, since the caller
// shows a toast for the others.
QCoro::Task<bool> ProAuthenticationProcess::_unlockProVaultOffline(bool isTransportFailure) {
    auto self = shared_from_this();
    _environment->reporter->addLog(QStringLiteral("trying _unlockProVaultOffline"));
    auto services = _environment->proVaultServices;
    auto cache = services->offlineCache;
    if (!co_await cache->hasOfflineCache(vaultIndex)) {
        if (isTransportFailure) _onError(UiStoryOnSelectVaultForUnlockErrors::connectionIssue);
        co_return false;
    }
    _environment->roots->proCacheMode.value = true;
    _showLoader();
    // Three states: true or false is the answer of an attempt with the biometric password and is
    // returned without a dialog; no value means that biometry was refused or something threw, and
    // the dialog follows.
    std::optional<bool> outcome;
    std::exception_ptr failure;
    try {
        const BiometryAuthResult biometric = co_await _getMasterPasswordWithBiometrics();
        if (const auto* read = std::get_if<BiometryAuthSuccess>(&biometric)) {
            const auto [unlocked, errors] = co_await _unlockProVaultWithPasswordOffline(vaultIndex, read->password);
            for (const auto& error : errors)
                _writeLocalLog(QStringLiteral("unlockProVaultWithPassword error: ") + describeError(error));
            _hideLoader();
            _environment->indicators->syncLoaderFailure();
            outcome = unlocked;
        } else if (const auto* failed = std::get_if<BiometryAuthFail>(&biometric)) {
            _writeLocalLog(QStringLiteral("Biometry auth failed with status ") + QLatin1String(toName(failed->status)));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (outcome) {
        // False without an exception means the copy had disappeared by the time it was read, so
        // asking for a password would not help.
        if (!*outcome) _forgetCandidate();
        co_return *outcome;
    }
    // A stored password that does not open the copy arrives here as well. The candidate is dropped
    // and the failure reported before the user is asked to type one.
    if (failure) {
        _forgetCandidate();
        _scope->report(failure, QStringLiteral("_unlockProVaultOffline"));
    }
    co_return co_await _unlockProVaultOfflineWithPassword();
}

QCoro::Task<bool> ProAuthenticationProcess::_unlockProVaultOfflineWithPassword() {
    auto self = shared_from_this();
    _hideLoader();
    // The forgotten-password option is off in the offline dialog.
    co_return co_await _showPrompt(true, false);
}

// The offline counterpart of _checkMasterPasswordCandidate. It neither fetches the device list nor
// removes a vault, and besides exceptions it has to handle an attempt that ends with false.
QCoro::Task<CheckPasswordResult> ProAuthenticationProcess::_checkMasterPasswordCandidateOffline(QString candidate) {
    auto self = shared_from_this();
    _showLoader();
    std::exception_ptr failure;
    bool unlocked = false;
    try {
        const auto opened = co_await _unlockProVaultWithPasswordOffline(vaultIndex, std::move(candidate));
        for (const auto& error : opened.second)
            _writeLocalLog(QStringLiteral("unlockProVaultWithPasswordOffline error: ") + describeError(error));
        unlocked = opened.first;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure && unlocked) {
        _hideLoader();
        co_return CheckPasswordSuccess{};
    }
    _forgetCandidate();
    if (!failure) {
        _hideLoader();
        // No exception exists when the copy is gone, so the error answer carries none.
        co_return CheckPasswordError{};
    }
    switch (classify(failure)) {
        case Failure::wrongPassword:
            _hideLoader();
            co_return CheckPasswordFailed{};
        case Failure::authBlocked:
            _hideLoader();
            co_return CheckPasswordTemporized{exceptionOf<AuthBlockedException>(failure).nextRetryDate};
        default:
            break;
    }
    reportHidingLoaderOnFailure(*_scope, QStringLiteral("_checkMasterPasswordCandidateOffline"), failure);
    _hideLoader();
    co_return CheckPasswordError{asKelvaroException(failure)};
}

// The flag tells whether there was a copy to open, and the list holds the errors met while loading
// it. A failure to open it leaves as an exception, which the callers classify or report.
QCoro::Task<std::pair<bool, std::vector<std::exception_ptr>>>
ProAuthenticationProcess::_unlockProVaultWithPasswordOffline(std::int64_t index, QString password) {
    auto self = shared_from_this();
    auto vault = proVaultOrchestrator(*_environment, index);
    if (!vault) throw std::logic_error("no pro vault has that index");
    // Set before the copy is opened, because the orchestrator decrypts with it. There is no
    // reauthentication and no renewal of the biometric entry here, as no server confirms the
    // password.
    vault->password().setMasterPassword(password);
    auto cache = _environment->proVaultServices->offlineCache;
    auto copy = co_await cache->readOfflineCache(index);
    // The copy was there when _unlockProVaultOffline asked, but it can vanish while the dialog is
    // open, so its absence is an ordinary result.
    if (!copy) co_return std::pair<bool, std::vector<std::exception_ptr>>{false, {}};
    auto errors = co_await vault->synchro().initVaultDataOffline(std::move(*copy));
    co_return std::pair<bool, std::vector<std::exception_ptr>>{true, std::move(errors)};
}

}  // namespace kelvaro
