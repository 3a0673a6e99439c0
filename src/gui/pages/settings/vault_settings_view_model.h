#pragma once
// The open vault's settings page logic: its auto-lock delay (within a pro server's maximum),
// locking with the system session, the secure clipboard, renaming, export and removal. The
// page stores nothing: every value comes from the stories' observables.

#include "business_logic/business_state/state_roots/current_vault.h"
#include "business_logic/services/csv/export_structure.h"
#include "business_logic/stories/csv/export_vault.h"
#include "business_logic/stories/setup/perso_vault_setup_stories.h"
#include "business_logic/stories/setup/vault_removal_stories.h"
#include "foundation/observable.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kelvaro {

// What the page reaches outside itself. The observables and stories are required; a question
// left empty answers "cancelled".
struct VaultSettingsPorts {
    std::function<std::optional<CurrentVault>()> currentVault;
    std::function<QString()> vaultName;
    Observable<std::int64_t>* autolockDelay = nullptr;
    Observable<std::int64_t>* autolockMaxDelay = nullptr;
    Observable<bool>* autolockWithSession = nullptr;
    Observable<bool>* secureClipboard = nullptr;
    // Other values whose change may change the page (the current vault, its name).
    std::vector<std::function<Subscription(std::function<void()>)>> watch;

    std::function<QCoro::Task<void>(std::int64_t seconds)> setAutolockDelay;
    std::function<QCoro::Task<void>(bool)> setAutolockWithSession;
    std::function<QCoro::Task<void>(bool)> setSecureClipboard;
    std::function<bool(const QString&)> isVaultNameTaken;
    std::function<QCoro::Task<void>(QString newName, std::int64_t vaultIndex, RenamePersoVaultCallbacks)> renameVault;
    std::function<QCoro::Task<void>(QString saveDialogTitle, ExportVaultCallbacks)> exportVault;
    std::function<QCoro::Task<void>(DeleteUnlockedVaultCallbacks)> deleteVault;

    // The text dialog for the new name (initial value, validator); none when cancelled.
    std::function<QCoro::Task<std::optional<QString>>(QString current,
                                                      std::function<std::optional<QString>(const QString&)>)>
        askNewName;
    std::function<QCoro::Task<bool>(bool isPro)> confirmDeletion;
    std::function<QCoro::Task<std::optional<ExportFormat>>()> chooseExportFormat;
    std::function<QCoro::Task<std::optional<QString>>(QString title, QString fileName, QString extension)>
        chooseSavePath;
    std::function<QCoro::Task<void>()> showExportNotAllowed;

    std::function<void()> openVaultPassword;
    std::function<void()> popToRoot;
    std::function<void(QString)> successToast;
    std::function<void(QString)> errorToast;
    std::function<void(QString)> infoToast;
};

struct AutolockChoice {
    QString label;
    std::int64_t seconds = 0;
    bool enabled = true;
    bool isDefault = false;  // drawn in bold
    bool operator==(const AutolockChoice&) const = default;
};

struct VaultSettingsState {
    bool hasVault = false;
    bool isPro = false;
    QString vaultName;
    std::vector<AutolockChoice> autolockChoices;
    std::int64_t autolockDelay = 0;
    // The pro server's maximum when it forbids some choices, else none.
    std::optional<std::int64_t> autolockLimit;
    bool autolockWithSession = false;
    bool secureClipboard = true;
    bool canRename = false;
    bool operator==(const VaultSettingsState&) const = default;
};

class VaultSettingsViewModel final : public QObject {
    Q_OBJECT
public:
    explicit VaultSettingsViewModel(VaultSettingsPorts ports, QObject* parent = nullptr);

    const VaultSettingsState& state() const { return _state; }
    void refresh();

    // The auto-lock choices within a maximum.
    static std::vector<AutolockChoice> autolockChoices(std::int64_t maxDelay);
    // A delay as the choices name it; one that is not a choice, in seconds.
    static QString durationLabel(std::int64_t seconds);

    // In the current language.
    QString heading() const;
    // Why the longest delays cannot be chosen; none when all can.
    std::optional<QString> autolockLimitNote() const;

    void chooseAutolockDelay(std::int64_t seconds);
    void setAutolockWithSession(bool value);
    void setSecureClipboard(bool value);
    // A tap on a switch's row turns it over.
    void toggleAutolockWithSession();
    void toggleSecureClipboard();
    void openVaultPassword();
    // The stories outlive the page: each runs with copies of the ports it needs.
    QCoro::Task<void> rename();
    QCoro::Task<void> exportData();
    QCoro::Task<void> deleteVault();

signals:
    void changed();

private:
    VaultSettingsPorts _ports;
    VaultSettingsState _state;
    std::vector<Subscription> _subscriptions;
};

}  // namespace kelvaro
