/*
 * Shows one settings line whose switch mirrors the view-model: clicks and taps only request a
 * change, and the new value reaches the switch through the changed signal and _render.
 */
#include "gui/pages/settings/autolock_with_session_preference.h"

#include "gui/pages/settings/settings_rows.h"
#include "gui/pages/settings/vault_settings_view_model.h"

#include <QVBoxLayout>

namespace kelvaro {

AutolockWithSessionPreference::AutolockWithSessionPreference(VaultSettingsViewModel& viewModel, QWidget* parent)
    : QWidget(parent), _viewModel(viewModel) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _row = new SettingsRow([] { return qtTrId("settings_autolock_with_session"); }, {}, this);
    _switch = new SettingsSwitch();
    _row->setTrailing(_switch);
    column->addWidget(_row);
    // The switch shows the stored value until the story has changed it.
    connect(_switch, &SettingsSwitch::clicked, this, [this](bool checked) {
        // The click has already flipped the switch, so it is set back first. With false stored,
        // checked arrives as true: the switch returns to off and true is requested.
        _switch->setChecked(_viewModel.state().autolockWithSession);
        _viewModel.setAutolockWithSession(checked);
    });
    _row->setOnTap([this] { _viewModel.toggleAutolockWithSession(); });
    connect(&_viewModel, &VaultSettingsViewModel::changed, this, &AutolockWithSessionPreference::_render);
    _render();
}

void AutolockWithSessionPreference::_render() {
    _switch->setChecked(_viewModel.state().autolockWithSession);
}

}  // namespace kelvaro
