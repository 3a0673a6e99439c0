#pragma once
// The line that locks the vault together with the system session: a switch showing the stored
// value; turning it, or tapping anywhere on the line, stores the opposite through the story.

#include <QWidget>

namespace kelvaro {

class SettingsRow;
class SettingsSwitch;
class VaultSettingsViewModel;

class AutolockWithSessionPreference final : public QWidget {
    Q_OBJECT
public:
    explicit AutolockWithSessionPreference(VaultSettingsViewModel& viewModel, QWidget* parent = nullptr);

    SettingsRow* row() const { return _row; }
    SettingsSwitch* switchButton() const { return _switch; }

private:
    void _render();

    VaultSettingsViewModel& _viewModel;
    SettingsRow* _row;
    SettingsSwitch* _switch;
};

}  // namespace kelvaro
