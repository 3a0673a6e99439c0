#pragma once
// One unlock of one pro vault. It asks the company's server for this device's challenges and
// follows the answer: a device without vault data sets up a new vault with a new master
// password; a device with data is unlocked with the password kept behind biometry, else with a
// typed one; a pending, deactivated or revoked device is told to the screen; any other failure
// refreshes the server configuration and tries once more, then opens the offline copy.
//
// A candidate password that does not open the vault is never left in the vault's server
// client, so a later session renewal cannot send it.

#include "business_logic/external_models/pro_server/authentication_challenges.h"
#include "business_logic/stories/auth/unlock_callbacks.h"
#include "business_logic/stories/auth/unlock_services.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

namespace kelvaro {

class DeviceEnvironment;
class ProVaultOrchestrator;
class StoryScope;

class ProAuthenticationProcess : public std::enable_shared_from_this<ProAuthenticationProcess> {
    struct Private {};

public:
    // New e-mail address answers followed one after the other before the answer counts as a
    // failure: an address that keeps moving must not loop for ever.
    static constexpr int kMaxEmailChanges = 3;

    static std::shared_ptr<ProAuthenticationProcess> create(std::shared_ptr<DeviceEnvironment> environment,
                                                            std::int64_t vaultIndex, QString unlockText,
                                                            QString cancelText, UnlockCallbacks callbacks,
                                                            UnlockServices services);
    ProAuthenticationProcess(Private, std::shared_ptr<DeviceEnvironment> environment, std::int64_t vaultIndex,
                             QString unlockText, QString cancelText, UnlockCallbacks callbacks,
                             UnlockServices services);

    // True when the vault is unlocked (or newly set up). The loader shown around its dialogs and
    // work is the story's (the scope's); the scope outlives the call.
    QCoro::Task<bool> createOrUnlockProVault(StoryScope& scope, bool isRetrying = false);

    const std::int64_t vaultIndex;
    const QString unlockText;
    const QString cancelText;
    bool biometricPasswordOutdated = false;

private:
    QCoro::Task<AuthenticationChallenges> _getProVaultChallenges(std::int64_t vaultIndex);
    QCoro::Task<void> _updateEmail(std::int64_t vaultIndex, QString newEmailAddress);
    QCoro::Task<bool> _tryAllAuthMethods(DeviceAndPasswordChallenge challenge);
    QCoro::Task<BiometryAuthResult> _getMasterPasswordWithBiometrics();
    QCoro::Task<bool> _attemptUnlockingProVaultWithPassword(DeviceAndPasswordChallenge challenge);
    QCoro::Task<CheckPasswordResult> _checkMasterPasswordCandidate(QString candidate);
    // The failures of shared vaults that did not prevent the unlock.
    QCoro::Task<std::vector<std::exception_ptr>> _unlockProVaultWithPassword(std::int64_t vaultIndex, QString password);

    // The offline road.
    QCoro::Task<bool> _unlockProVaultOffline(bool isTransportFailure);
    QCoro::Task<bool> _unlockProVaultOfflineWithPassword();
    QCoro::Task<CheckPasswordResult> _checkMasterPasswordCandidateOffline(QString candidate);
    // (unlocked, failures of shared vaults); not unlocked when there is no offline copy.
    QCoro::Task<std::pair<bool, std::vector<std::exception_ptr>>> _unlockProVaultWithPasswordOffline(
        std::int64_t vaultIndex, QString password);

    // The loader of the story that runs the unlock.
    void _showLoader();
    void _hideLoader();

    // The vault's orchestrator as the vault list holds it now (an e-mail change replaces it).
    std::shared_ptr<ProVaultOrchestrator> _vault() const;
    QStringList _vaultDescriptors() const;
    QCoro::Task<bool> _showPrompt(bool offline, bool canShowForgotten);
    // Drops a candidate that did not open the vault, here and in its server client.
    void _forgetCandidate() const;
    QCoro::Task<void> _removeVault();
    void _writeLocalLog(const QString& line) const;
    void _onError(UiStoryOnSelectVaultForUnlockErrors error) const;

    std::shared_ptr<DeviceEnvironment> _environment;
    UnlockCallbacks _callbacks;
    UnlockServices _services;
    // The scope of the story that runs this unlock, kept by createOrUnlockProVault (a process
    // serves one unlock, inside that story).
    StoryScope* _scope = nullptr;
};

}  // namespace kelvaro
