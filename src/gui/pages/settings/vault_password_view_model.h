#pragma once
// The page "Vault's password & biometry": define, change or remove the open vault's master
// password and switch biometric unlocking, each behind the user's confirmation where it
// weakens or replaces the protection.

#include "business_logic/business_state/state_roots/current_vault.h"
#include "business_logic/stories/setup/master_password_stories.h"
#include "foundation/observable.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace kelvaro {

struct VaultPasswordPorts {
    std::function<std::optional<CurrentVault>()> currentVault;
    // Read, not followed: the page redraws itself after it changes the password.
    std::function<bool(const CurrentVault&)> hasPassword;
    Observable<bool>* biometryEnabled = nullptr;
    Observable<QStringList>* devicesWithDifferentPassword = nullptr;
    std::vector<std::function<Subscription(std::function<void()>)>> watch;
    // Whether this device can unlock with biometry (read once at start-up).
    std::function<bool()> biometryAvailable;

    // The shared define-password sequence; it calls the completion after a success.
    std::function<void(std::function<void()> completion)> definePassword;
    // storyAuthenticateToUpdateMasterPassword with the page's texts and password dialog.
    std::function<QCoro::Task<bool>()> authenticate;
    std::function<QCoro::Task<bool>()> confirmRemoval;
    std::function<QCoro::Task<void>(RemoveMasterPasswordCallbacks)> removePassword;
    using BiometryChange = std::function<QCoro::Task<void>(std::function<void(std::exception_ptr)> onError,
                                                           std::function<void()> onSuccess)>;
    BiometryChange enableBiometry;
    BiometryChange disableBiometry;
    // Whether the page is still on top (checked after each wait for the user).
    std::function<bool()> isShown;
    std::function<void(QString)> successToast;
    std::function<void(QString)> errorToast;
};

struct VaultPasswordState {
    bool hasVault = false;
    bool isPro = false;
    bool hasPassword = false;
    bool showBiometry = false;
    bool biometryEnabled = false;
    QStringList devicesWithDifferentPassword;
    bool operator==(const VaultPasswordState&) const = default;

    bool showsDefine() const { return hasVault && !hasPassword; }
    bool showsEdit() const { return hasPassword; }
    // Only a personal vault's password can be removed; the forgotten-password block shows with it.
    bool showsRemove() const { return !isPro && hasPassword; }
    bool showsDevicesWarning() const { return showsRemove() && !devicesWithDifferentPassword.isEmpty(); }
};

class VaultPasswordViewModel final : public QObject {
    Q_OBJECT
public:
    explicit VaultPasswordViewModel(VaultPasswordPorts ports, QObject* parent = nullptr);

    const VaultPasswordState& state() const { return _state; }
    void refresh();
    // What the page says of the password, in the current language.
    QString explanation() const;

    void definePassword();
    QCoro::Task<void> editPassword();
    QCoro::Task<void> removePassword();
    // Asks for biometric unlocking on or off.
    QCoro::Task<void> setBiometry(bool enabled);
    // A tap on the biometry line asks for the other value.
    QCoro::Task<void> toggleBiometry();

signals:
    void changed();

private:
    bool _shown() const { return !_ports.isShown || _ports.isShown(); }

    VaultPasswordPorts _ports;
    VaultPasswordState _state;
    std::vector<Subscription> _subscriptions;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace kelvaro
