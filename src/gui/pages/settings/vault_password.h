#pragma once
// The page "Vault's password & biometry" of the open vault's settings.

#include "gui/frame/navigator.h"
#include "gui/pages/settings/vault_password_view_model.h"

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kelvaro {

class SettingsRow;
class SettingsSwitch;
class WarningContainer;

class DialogHost;

// "Warning": is the password really to be removed? CANCEL or CONTINUE (in amber, a dialog's
// button like any other); true on CONTINUE.
QCoro::Task<bool> showPasswordRemovalConfirmation(DialogHost& host);

class VaultPassword final : public Page {
    Q_OBJECT
public:
    // forgottenPasswordBlock: the forgotten-password procedure block of a personal vault with a
    // password, when the program has it.
    explicit VaultPassword(VaultPasswordPorts ports, std::function<QWidget*()> forgottenPasswordBlock = {},
                           QWidget* parent = nullptr);

    VaultPasswordViewModel& viewModel() { return *_viewModel; }
    QLabel* explanation() const { return _explanation; }
    WarningContainer* devicesWarning() const { return _warning; }
    QLabel* devicesList() const { return _devices; }
    QPushButton* defineButton() const { return _define; }
    QPushButton* editButton() const { return _edit; }
    QPushButton* removeButton() const { return _remove; }
    SettingsRow* biometryRow() const { return _biometry; }
    SettingsSwitch* biometrySwitch() const { return _biometrySwitch; }

private:
    void _buildDevicesWarning(QVBoxLayout* column, QWidget* body);
    void _buildButtons(QVBoxLayout* column, QWidget* body);
    void _buildBiometry(QVBoxLayout* column, QWidget* body);
    void _wire();
    void _render();

    VaultPasswordViewModel* _viewModel;
    QLabel* _explanation;
    QWidget* _warningHolder;
    WarningContainer* _warning;
    QLabel* _devices;
    QPushButton* _define;
    QPushButton* _edit;
    QPushButton* _remove;
    QWidget* _biometryDivider;
    SettingsRow* _biometry;
    SettingsSwitch* _biometrySwitch;
    QWidget* _forgotten = nullptr;
};

}  // namespace kelvaro
