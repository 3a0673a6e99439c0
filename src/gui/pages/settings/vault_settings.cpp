/*
 * Builds the settings page out of rows and dividers and keeps them in step with the view model.
 * The builders create the widgets, then _wire connects them: input goes to the view model, and its
 * changed signal comes back to _render, which fills the widgets from the state. The screen puts
 * this view and the program's settings in one column, and owns the view model they are built
 * around.
 */
#include "gui/pages/settings/vault_settings.h"

#include "foundation/async.h"
#include "gui/controls/icons.h"
#include "gui/pages/settings/autolock_with_session_preference.h"
#include "gui/pages/settings/settings_rows.h"
#include "gui/pages/vault_list/page_chrome.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace kelvaro {

VaultSettingsView::VaultSettingsView(VaultSettingsViewModel& viewModel, QWidget* parent)
    : QWidget(parent), _viewModel(&viewModel) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The order of these calls is the order on the page. _wire must come last, because it uses the
    // widgets the builders create.
    _buildHeading(column, this);
    _buildAutolock(column, this);
    _buildSwitches(column, this);
    _buildVaultActions(column, this);
    _wire();
}

VaultSettingsScreen::VaultSettingsScreen(VaultSettingsPorts ports, GlobalSettingsPorts globalPorts, QWidget* parent)
    : Page(parent) {
    // Made before the view, which keeps a plain pointer to it. As a child of the page it is
    // deleted with the page.
    _viewModel = new VaultSettingsViewModel(std::move(ports), this);

    auto* column = addSettingsPageFrame(this, [] { return qtTrId("settings_title"); });
    // The rows need the widget that carries the column as their parent, not the page itself.
    auto* body = column->parentWidget();
    _vault = new VaultSettingsView(*_viewModel, body);
    column->addWidget(_vault);
    _buildGlobal(column, body, std::move(globalPorts));
    // The stretch takes the spare height, so the rows stay together at the top.
    column->addStretch();
}

// A row of the page followed by its divider, which is returned.
QWidget* VaultSettingsView::_addLine(QVBoxLayout* column, QWidget* body, QWidget* line) {
    column->addWidget(line);
    auto* divider = settingsDivider(body);
    column->addWidget(divider);
    return divider;
}

// The vault's name, then the row that opens its password page.
void VaultSettingsView::_buildHeading(QVBoxLayout* column, QWidget* body) {
    _heading = new QLabel(body);
    _heading->setWordWrap(true);
    // The vault's name is free text: as plain text, a name like "<b>x</b>" is shown as typed
    // instead of being read as markup.
    _heading->setTextFormat(Qt::PlainText);
    _heading->setContentsMargins(16, 12, 16, 12);
    _heading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700; color: #2C5384;"));
    _addLine(column, body, _heading);

    _password = new SettingsRow([] { return qtTrId("settings_vault_password"); }, {}, body);
    auto* chevron = new QLabel();
    chevron->setPixmap(kelvaroIcon(IconName::chevronRight, KelvaroColors::primary, 24).pixmap(24, 24));
    _password->setTrailing(chevron);
    _addLine(column, body, _password);
}

// The auto-lock delay and, under it, why the longest delays cannot be chosen.
void VaultSettingsView::_buildAutolock(QVBoxLayout* column, QWidget* body) {
    auto* autolock = new SettingsRow([] { return qtTrId("settings_autolock_title"); },
                                     TextFn([] { return qtTrId("settings_autolock_subtitle"); }), body);
    _autolock = new QComboBox();
    _autolock->setMinimumWidth(96);
    // Drawn by the item delegate, each entry keeps its own colour, the delays the server refuses
    // included.
    KelvaroThemeData::dropDownTheme(_autolock);
    autolock->setTrailing(_autolock);
    // Added without _addLine, because the note belongs to this row and the divider has to come
    // after both.
    column->addWidget(autolock);
    _limitNote = new QLabel(body);
    _limitNote->setWordWrap(true);
    _limitNote->setContentsMargins(16, 0, 16, 10);
    KelvaroThemeData::setRole(_limitNote, "small");
    column->addWidget(_limitNote);
    column->addWidget(settingsDivider(body));
}

// Locking with the system session, and the secure clipboard.
void VaultSettingsView::_buildSwitches(QVBoxLayout* column, QWidget* body) {
    // It gets the view model itself, so _wire and _render do nothing for it.
    _withSession = new AutolockWithSessionPreference(*_viewModel, body);
    _addLine(column, body, _withSession);

    _clipboardRow = new SettingsRow([] { return qtTrId("settings_secure_clipboard"); }, {}, body);
    _clipboard = new SettingsSwitch();
    _clipboardRow->setTrailing(_clipboard);
    _addLine(column, body, _clipboardRow);
}

// Rename, export and delete.
void VaultSettingsView::_buildVaultActions(QVBoxLayout* column, QWidget* body) {
    _rename = new SettingsRow([] { return qtTrId("settings_rename_vault"); }, {}, body);
    // The divider is kept so that _render can hide it with the row. Otherwise a pro vault, which
    // has no rename row, would show two dividers in succession.
    _renameDivider = _addLine(column, body, _rename);
    _export = new SettingsRow([] { return qtTrId("settings_export_data"); }, {}, body);
    _addLine(column, body, _export);
    _delete = new SettingsRow([] { return qtTrId("settings_delete_vault"); }, {}, body);
    _delete->setDanger();
    _addLine(column, body, _delete);
}

// The program's settings and the legal links, under their own heading.
void VaultSettingsScreen::_buildGlobal(QVBoxLayout* column, QWidget* body, GlobalSettingsPorts globalPorts) {
    column->addSpacing(24);
    auto* globalHeading = new QLabel(body);
    globalHeading->setContentsMargins(16, 8, 16, 8);
    globalHeading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700; color: #2C5384;"));
    bindText(globalHeading, [] { return qtTrId("settings_global_heading"); });
    column->addWidget(globalHeading);
    // Copied first, because the next line moves globalPorts away and the legal links still need
    // the version.
    const QString version = globalPorts.appVersion;
    _global = new GlobalSettingsView(std::move(globalPorts), body);
    column->addWidget(_global);
    addLegalLinks(column, _global->viewModel(), version, body);
}

void VaultSettingsView::_wire() {
    _password->setOnTap([this] { _viewModel->openVaultPassword(); });
    // activated is emitted only for a choice made by the user, not when _render sets the index.
    // The delay travels as the entry's data, so the labels can change freely.
    connect(_autolock, &QComboBox::activated, this,
            [this](int index) { _viewModel->chooseAutolockDelay(_autolock->itemData(index).toLongLong()); });
    // A switch shows the stored value until the story has changed it.
    connect(_clipboard, &SettingsSwitch::clicked, this, [this](bool checked) {
        // The click has already turned the switch, so it is put back first. With true stored, a
        // click gives checked = false: the switch returns to true, false is requested, and _render
        // shows it once the stored value has changed.
        _clipboard->setChecked(_viewModel->state().secureClipboard);
        _viewModel->setSecureClipboard(checked);
    });
    _clipboardRow->setOnTap([this] { _viewModel->toggleSecureClipboard(); });
    _rename->setOnTap([this] { detach(_viewModel->rename(), QStringLiteral("storyRenamePersoVault")); });
    _export->setOnTap([this] { detach(_viewModel->exportData(), QStringLiteral("storyExportVault")); });
    _delete->setOnTap([this] { detach(_viewModel->deleteVault(), QStringLiteral("storyDeleteUnlockedVault")); });
    connect(_viewModel, &VaultSettingsViewModel::changed, this, &VaultSettingsView::_render);
    // The heading and the limit note are translated when _render sets them, so a change of
    // language has to run it again.
    retranslate(this, [this] { _render(); });
}

void VaultSettingsView::_render() {
    const VaultSettingsState& state = _viewModel->state();
    _heading->setText(_viewModel->heading());

    // Clearing, filling and selecting would each report an index change; the box stays silent
    // until the function returns.
    const QSignalBlocker blocker(_autolock);
    _autolock->clear();
    // A combo box uses a QStandardItemModel unless given another model. If the cast fails, the
    // entries are still listed, only without their colour, font and disabled state.
    auto* model = qobject_cast<QStandardItemModel*>(_autolock->model());
    for (const AutolockChoice& choice : state.autolockChoices) {
        _autolock->addItem(choice.label, QVariant::fromValue<qlonglong>(choice.seconds));
        // The entry just added is the last one: after the third addItem the count is 3 and its row
        // is 2.
        QStandardItem* item = model ? model->item(_autolock->count() - 1) : nullptr;
        if (!item) continue;
        if (!choice.enabled) {
            item->setEnabled(false);
            item->setForeground(QColor(0x2C, 0x53, 0x84, 51));  // 20 % opacity
        }
        if (choice.isDefault) {
            QFont bold = _autolock->font();
            bold.setBold(true);
            item->setFont(bold);
        }
    }
    // A delay that is not among the choices gives -1, which leaves the box without a selection.
    // The value is wrapped in the same type as in addItem so that the two compare equal.
    _autolock->setCurrentIndex(_autolock->findData(QVariant::fromValue<qlonglong>(state.autolockDelay)));
    const std::optional<QString> limitNote = _viewModel->autolockLimitNote();
    _limitNote->setVisible(limitNote.has_value());
    if (limitNote) _limitNote->setText(*limitNote);

    _clipboard->setChecked(state.secureClipboard);
    _rename->setVisible(state.canRename);
    _renameDivider->setVisible(state.canRename);
}

}  // namespace kelvaro
