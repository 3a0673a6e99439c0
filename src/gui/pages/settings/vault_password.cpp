/*
 * Shows the vault password page: its widgets are built once and then filled, shown or hidden
 * according to the view model's state. The constructor creates the view model, adds the sections
 * from top to bottom and calls _wire last. A click starts an action of the view model, and when
 * that emits changed, _render reads the whole state again, so the click handlers never decide
 * which sections are visible.
 */
#include "gui/pages/settings/vault_password.h"

#include "foundation/async.h"
#include "gui/controls/buttons.h"
#include "gui/controls/icons.h"
#include "gui/controls/panels.h"
#include "gui/dialogs/common_dialogs.h"
#include "gui/frame/readable_width.h"
#include "gui/pages/settings/settings_rows.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvaro {

// This is not a coroutine itself: it hands on the task of showConfirmationDialog unchanged. The
// labels go in as cancel, message, then confirm.
QCoro::Task<bool> showPasswordRemovalConfirmation(DialogHost& host) {
    return showConfirmationDialog(
        host, [] { return qtTrId("dialog_cancel"); }, [] { return qtTrId("vault_password_removal_text"); },
        [] { return qtTrId("vault_password_continue"); },
        ConfirmationOptions{.title = TextFn([] { return qtTrId("vault_password_removal_title"); }),
                            .warningMessage = std::nullopt,
                            .confirmRole = "warning"});
}

VaultPassword::VaultPassword(VaultPasswordPorts ports, std::function<QWidget*()> forgottenPasswordBlock,
                             QWidget* parent)
    : Page(parent) {
    // Created before the sections because _wire and _render dereference it.
    _viewModel = new VaultPasswordViewModel(std::move(ports), this);
    auto* column = addSettingsPageFrame(this, [] { return qtTrId("settings_vault_password"); });
    // This is the scrolled widget that holds the column; the sections take it as their parent so
    // that they scroll with the page.
    auto* body = column->parentWidget();
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    _explanation = new QLabel(body);
    _explanation->setWordWrap(true);
    _explanation->setTextFormat(Qt::PlainText);
    KelvaroThemeData::setRole(_explanation, "body");
    column->addWidget(_explanation);
    _buildDevicesWarning(column, body);
    _buildButtons(column, body);
    _buildBiometry(column, body);
    if (forgottenPasswordBlock) {
        // The factory may be missing or may return null, so _forgotten has to be tested wherever
        // it is used.
        _forgotten = forgottenPasswordBlock();
        if (_forgotten) column->addWidget(_forgotten);
    }
    // Takes up the leftover height, which keeps the sections together at the top.
    column->addStretch();
    _wire();
}

// The devices whose password differs from this one's.
void VaultPassword::_buildDevicesWarning(QVBoxLayout* column, QWidget* body) {
    auto* warningContent = new QWidget();
    auto* warningColumn = new QVBoxLayout(warningContent);
    warningColumn->setContentsMargins(0, 0, 0, 0);
    auto* warningText = new QLabel(warningContent);
    warningText->setWordWrap(true);
    bindText(warningText, [] { return qtTrId("vault_password_devices_warning"); });
    warningColumn->addWidget(warningText);
    _devices = new QLabel(warningContent);
    _devices->setTextFormat(Qt::PlainText);
    _devices->setStyleSheet(QStringLiteral("font-weight: 700;"));
    warningColumn->addWidget(_devices);
    // The warning panel takes 80 % of the readable column, its text the panel's room.
    _warningHolder = new QWidget(body);
    // Multiplying before dividing matters with whole numbers: 4 / 5 alone would be 0, while a
    // width of 700, for example, gives 2800 / 5 = 560.
    auto* warningPlace = new CentredColumnLayout(_warningHolder, kReadableWidth * 4 / 5);
    _warning = new WarningContainer(warningContent, _warningHolder);
    warningPlace->addWidget(_warning);
    column->addWidget(_warningHolder);
}

// The section's actions under its text, side by side from its left edge: define, or change and
// remove.
void VaultPassword::_buildButtons(QVBoxLayout* column, QWidget* body) {
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    // Buttons land in the row in the order of the calls. Hidden widgets take no room in a layout,
    // so showing only some of them leaves no gap.
    auto button = [&](TextFn text, const char* role) {
        auto* b = new MainActionButton(std::move(text), body, role);
        row->addWidget(b);
        return b;
    };
    _define = button([] { return qtTrId("vault_password_define"); }, "filled");
    _edit = button([] { return qtTrId("vault_password_edit"); }, "filled");
    _remove = button([] { return qtTrId("vault_password_remove"); }, "caution");
    row->addStretch(1);
    column->addLayout(row);
}

// Biometric unlocking, under a divider.
void VaultPassword::_buildBiometry(QVBoxLayout* column, QWidget* body) {
    _biometryDivider = settingsDivider(body);
    column->addWidget(_biometryDivider);
    _biometry = new SettingsRow([] { return qtTrId("vault_password_biometry"); }, {}, body);
    _biometry->setLeadingIcon(IconName::fingerprint, KelvaroColors::primary);
    // No parent is needed here, as setTrailing makes the switch a child of the row.
    _biometrySwitch = new SettingsSwitch();
    _biometry->setTrailing(_biometrySwitch);
    column->addWidget(_biometry);
}

void VaultPassword::_wire() {
    connect(_define, &QPushButton::clicked, this, [this] { _viewModel->definePassword(); });
    // A click handler can't await, so the task goes to detach with a name for the action.
    connect(_edit, &QPushButton::clicked, this,
            [this] { detach(_viewModel->editPassword(), QStringLiteral("VaultPassword.edit")); });
    connect(_remove, &QPushButton::clicked, this,
            [this] { detach(_viewModel->removePassword(), QStringLiteral("VaultPassword.remove")); });
    // The switch shows the stored value until the story has changed it.
    connect(_biometrySwitch, &SettingsSwitch::clicked, this, [this](bool checked) {
        // Qt has already flipped the switch, so checked is the wanted value and this puts the
        // stored one back. With biometry off, a click gives checked = true, the switch returns to
        // off, setBiometry(true) starts, and the switch turns on once _render finds the new value
        // in the state.
        _biometrySwitch->setChecked(_viewModel->state().biometryEnabled);
        detach(_viewModel->setBiometry(checked), QStringLiteral("VaultPassword.biometry"));
    });
    // A tap on the row carries no checked value, unlike a click on the switch, so the view model
    // is asked to toggle.
    _biometry->setOnTap([this] { detach(_viewModel->toggleBiometry(), QStringLiteral("VaultPassword.biometry")); });
    connect(_viewModel, &VaultPasswordViewModel::changed, this, &VaultPassword::_render);
    // The explanation is set as finished text in _render, not through bindText like the other
    // labels, so retranslation has to run _render.
    retranslate(this, [this] { _render(); });
}

void VaultPassword::_render() {
    const VaultPasswordState& state = _viewModel->state();
    _explanation->setText(_viewModel->explanation());
    // The holder is hidden rather than the panel inside it, so the column closes up completely.
    _warningHolder->setVisible(state.showsDevicesWarning());
    // One device per line: "A" and "B" become two lines, and an empty list gives an empty text.
    _devices->setText(state.devicesWithDifferentPassword.join(QLatin1Char('\n')));
    _define->setVisible(state.showsDefine());
    _edit->setVisible(state.showsEdit());
    _remove->setVisible(state.showsRemove());
    _biometryDivider->setVisible(state.showBiometry);
    _biometry->setVisible(state.showBiometry);
    // setChecked does not emit clicked, so showing the state here never starts a biometry change.
    _biometrySwitch->setChecked(state.biometryEnabled);
    // The forgotten-password block follows the same condition as the remove button.
    if (_forgotten) _forgotten->setVisible(state.showsRemove());
}

}  // namespace kelvaro
