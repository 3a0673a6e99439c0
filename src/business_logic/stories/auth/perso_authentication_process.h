#pragma once
// One unlock of one personal vault: the password-less mode first, then biometry, then the
// master-password dialog. Made for one unlock and dropped afterwards.

#include "business_logic/stories/auth/unlock_callbacks.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>

namespace kelvaro {

class DeviceEnvironment;
class PersoVaultOrchestrator;
class StoryScope;

class PersoAuthenticationProcess : public std::enable_shared_from_this<PersoAuthenticationProcess> {
    struct Private {};

public:
    using ShowPasswordPrompt = decltype(UnlockCallbacks::showPasswordPrompt);

    static std::shared_ptr<PersoAuthenticationProcess> create(std::shared_ptr<DeviceEnvironment> environment,
                                                              std::int64_t vaultIndex, QString unlockText,
                                                              QString cancelText,
                                                              ShowPasswordPrompt showPasswordPrompt);
    PersoAuthenticationProcess(Private, std::shared_ptr<DeviceEnvironment> environment, std::int64_t vaultIndex,
                               QString unlockText, QString cancelText, ShowPasswordPrompt showPasswordPrompt);

    // True when the vault is unlocked, false when the user cancelled the dialog. A failure of
    // the password-less attempt other than a refused password is thrown on. The loader and the
    // reports are those of the unlock story's scope, which outlives the dialog.
    QCoro::Task<bool> tryAllAuthMethods(StoryScope& scope);

    const std::int64_t vaultIndex;
    const QString unlockText;
    const QString cancelText;

private:
    // True when the dialog gave back a password (the vault is then unlocked).
    QCoro::Task<bool> _unlockPersoVaultWithPassword(StoryScope& scope);
    // Throws on any biometric failure.
    QCoro::Task<void> _unlockPersoVaultWithBiometrics();
    // The vault file is there, can be read and has the form of a vault file (it is not
    // decrypted): EmptyVaultDataException when it is missing, UnreadableVaultFileException when
    // something else stands in its place, CorruptedVaultDataException when its form is damaged.
    QCoro::Task<void> _ensureVaultFileReadable();
    // The dialog's check of one candidate; never throws unless reporting itself fails.
    QCoro::Task<CheckPasswordResult> _checkMasterPasswordCandidate(QString candidate, StoryScope& scope);

    std::shared_ptr<PersoVaultOrchestrator> _vault() const;

    std::shared_ptr<DeviceEnvironment> _environment;
    ShowPasswordPrompt _showPasswordPrompt;
};

}  // namespace kelvaro
