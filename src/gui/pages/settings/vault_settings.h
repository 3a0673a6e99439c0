/*
 * Declares the view of the vault's own settings and the page around it. The view works on a view
 * model it is given, while the page creates that view model, embeds the view and adds the
 * program's settings below. The accessors hand out the inner widgets, the page's own ones mostly
 * by forwarding to the view.
 */
#pragma once
// The open vault's settings page: the vault's own settings (VaultSettingsView), then the
// program's settings and the legal links.

#include "gui/frame/navigator.h"
#include "gui/pages/settings/autolock_with_session_preference.h"
#include "gui/pages/settings/global_settings.h"
#include "gui/pages/settings/vault_settings_view_model.h"

class QComboBox;
class QLabel;
class QVBoxLayout;

namespace kelvaro {

class SettingsRow;
class SettingsSwitch;

// The vault's own settings, each line followed by a divider: the heading with its name, the
// password page, the auto-lock delay, locking with the session, the secure clipboard, rename
// (personal vaults), export and delete.
class VaultSettingsView final : public QWidget {
    Q_OBJECT
public:
    // Keeps a pointer to viewModel without owning it, so the view model must stay alive as long as
    // the view is used.
    VaultSettingsView(VaultSettingsViewModel& viewModel, QWidget* parent = nullptr);

    QLabel* heading() const { return _heading; }
    SettingsRow* passwordRow() const { return _password; }
    QComboBox* autolockBox() const { return _autolock; }
    QLabel* autolockLimitNote() const { return _limitNote; }
    AutolockWithSessionPreference* autolockWithSession() const { return _withSession; }
    // Calls into the preference widget inline, which is why its header is included and not just
    // its name declared.
    SettingsSwitch* autolockWithSessionSwitch() const { return _withSession->switchButton(); }
    SettingsSwitch* secureClipboardSwitch() const { return _clipboard; }
    SettingsRow* renameRow() const { return _rename; }
    SettingsRow* exportRow() const { return _export; }
    SettingsRow* deleteRow() const { return _delete; }

private:
    QWidget* _addLine(QVBoxLayout* column, QWidget* body, QWidget* line);
    // The four builders run once, from the constructor, and set the widget pointers below, which
    // have no initial value.
    void _buildHeading(QVBoxLayout* column, QWidget* body);
    void _buildAutolock(QVBoxLayout* column, QWidget* body);
    void _buildSwitches(QVBoxLayout* column, QWidget* body);
    void _buildVaultActions(QVBoxLayout* column, QWidget* body);
    // To be called once, after the builders: a second call would connect the signals twice, and
    // one click would then start two changes.
    void _wire();
    // Sets the widgets from the whole state rather than from a difference, so it can be run at any
    // time after the builders.
    void _render();

    VaultSettingsViewModel* _viewModel;
    QLabel* _heading;
    SettingsRow* _password;
    QComboBox* _autolock;
    QLabel* _limitNote;
    AutolockWithSessionPreference* _withSession;
    // Row and switch are kept apart because both react: a tap on the row turns the stored value
    // over, a click on the switch asks for the value clicked.
    SettingsRow* _clipboardRow;
    SettingsSwitch* _clipboard;
    SettingsRow* _rename;
    QWidget* _renameDivider;
    SettingsRow* _export;
    SettingsRow* _delete;
};

// The full page. It owns the view model through Qt's parent link, and the widgets it forwards to
// exist once its constructor has finished.
class VaultSettingsScreen final : public Page {
    Q_OBJECT
public:
    VaultSettingsScreen(VaultSettingsPorts ports, GlobalSettingsPorts globalPorts, QWidget* parent = nullptr);

    VaultSettingsViewModel& viewModel() { return *_viewModel; }
    VaultSettingsView* vaultSettings() const { return _vault; }
    QLabel* heading() const { return _vault->heading(); }
    SettingsRow* passwordRow() const { return _vault->passwordRow(); }
    QComboBox* autolockBox() const { return _vault->autolockBox(); }
    QLabel* autolockLimitNote() const { return _vault->autolockLimitNote(); }
    SettingsSwitch* autolockWithSessionSwitch() const { return _vault->autolockWithSessionSwitch(); }
    SettingsSwitch* secureClipboardSwitch() const { return _vault->secureClipboardSwitch(); }
    SettingsRow* renameRow() const { return _vault->renameRow(); }
    SettingsRow* exportRow() const { return _vault->exportRow(); }
    SettingsRow* deleteRow() const { return _vault->deleteRow(); }
    GlobalSettingsView* globalSettings() const { return _global; }

private:
    // Takes the ports by value because they are moved on into the global settings view.
    void _buildGlobal(QVBoxLayout* column, QWidget* body, GlobalSettingsPorts globalPorts);

    VaultSettingsViewModel* _viewModel;
    VaultSettingsView* _vault;
    GlobalSettingsView* _global;
};

}  // namespace kelvaro
