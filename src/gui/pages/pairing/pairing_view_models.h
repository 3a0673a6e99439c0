#pragma once
// The logic of the pages that take a one-time code another party produced: pairing this device
// with a personal vault of another device, restoring a vault from a trusted contact's backup,
// and replacing a forgotten master password with the keys a trusted contact hands back.

#include "business_logic/stories/setup/perso_pairing_stories.h"
#include "business_logic/stories/setup/perso_vault_recovery_stories.h"
#include "gui/pages/pairing/physical_data_transfer_code_input.h"
#include "gui/pages/vault_list/vault_list_view_model.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace kelvaro {

// The password dialog with its message and the check of its entries: the accepted password, or
// none when cancelled.
using AskPasswordWithMessage = std::function<QCoro::Task<std::optional<QString>>(QString message, PasswordCheck check)>;

struct TransferCodeFormState {
    QString name;
    QString code;
    // Shown under their fields: the name's as typed, the code's once submitted.
    std::optional<QString> nameError;
    std::optional<QString> codeError;
    // A story runs: another submit is ignored.
    bool busy = false;
    bool operator==(const TransferCodeFormState&) const = default;
};

// What the three pages share: the fields, their checks and the toasts.
class TransferCodeViewModel : public QObject {
    Q_OBJECT
public:
    struct Common {
        // Exact match against the personal vaults' names.
        std::function<bool(const QString&)> isVaultNameTaken;
        std::function<void(QString)> errorToast;
        std::function<void(QString)> successToast;
        std::function<void()> popToRoot;
        std::function<void()> back;
        std::function<void(VaultScreenOptions)> openVaultScreen;
        // Runs the work after the next frame.
        std::function<void(std::function<void()>)> afterFrame;
        // Whether the page is the one shown.
        std::function<bool()> isShown;
    };

    const TransferCodeFormState& state() const { return _state; }
    bool hasName() const { return _withName; }

    void setName(const QString& name);
    void setCode(const QString& code);
    void onBackPressed();

signals:
    void changed();

protected:
    explicit TransferCodeViewModel(Common common, QObject* parent);

    // Checks every field, shows their errors; true when the form can be sent (and marks it busy).
    bool _startSubmit();
    void _endSubmit();

    Common _common;
    TransferCodeFormState _state;
    bool _codeSubmitted = false;
    bool _withName = true;

private:
    std::optional<QString> _nameError(const QString& name) const;
};

class VaultPairingViewModel final : public TransferCodeViewModel {
    Q_OBJECT
public:
    using CheckCode = std::function<QCoro::Task<void>(QString code, QString name, CheckPairingCodeCallbacks)>;
    struct Dependencies {
        Common common;
        CheckCode checkCode;
        AskPasswordWithMessage askPassword;
    };
    // code: the field's first content (a device-pairing link's).
    VaultPairingViewModel(Dependencies dependencies, QString code, QObject* parent = nullptr);

    // "Continue", and Enter in the code field: checks the form, then checkCode with the field's code.
    QCoro::Task<void> onContinuePressed();
    // Runs the pairing with the code and the typed name, and shows its outcome.
    QCoro::Task<void> checkCode(QString code);
    // A scanned pairing link: its code replaces the field's; false when it is not one.
    bool onScanned(const std::optional<QString>& scanned);

private:
    Dependencies _d;
};

class RecoverVaultViewModel final : public TransferCodeViewModel {
    Q_OBJECT
public:
    using SubmitCode =
        std::function<QCoro::Task<void>(QString code, QString name, SubmitPersoVaultRecoveryCodeCallbacks)>;
    struct Dependencies {
        Common common;
        SubmitCode submitCode;
        AskPasswordWithMessage askPassword;
    };
    explicit RecoverVaultViewModel(Dependencies dependencies, QObject* parent = nullptr);

    // "Finish", and Enter in the code field: checks the form, then checkCode with the field's code.
    QCoro::Task<void> onFinishPressed();
    // Runs the recovery with the code and the typed name, and shows its outcome.
    QCoro::Task<void> checkCode(QString code);

private:
    Dependencies _d;
};

class ForgottenPasswordViewModel final : public TransferCodeViewModel {
    Q_OBJECT
public:
    using SubmitCode = std::function<QCoro::Task<void>(QString code, std::int64_t vaultIndex,
                                                       SubmitPersoPasswordForgottenCodeCallbacks)>;
    struct Dependencies {
        Common common;
        std::int64_t vaultIndex = 0;
        SubmitCode submitCode;
        // The new master password, typed twice under the program's rules; none when left.
        std::function<QCoro::Task<std::optional<QString>>()> chooseNewPassword;
    };
    explicit ForgottenPasswordViewModel(Dependencies dependencies, QObject* parent = nullptr);

    // "Validate", and Enter in the code field: checks the form, then onValidatePressed.
    QCoro::Task<void> submit();
    // Runs the password recovery with the field's code and the page's vault, and shows its outcome.
    QCoro::Task<void> onValidatePressed();

private:
    Dependencies _d;
};

}  // namespace kelvaro
