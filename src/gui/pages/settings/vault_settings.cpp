#include "gui/pages/settings/vault_settings.h"

#include "business_logic/stories/autolock/autolock_delay.h"
#include "foundation/async.h"
#include "gui/controls/icons.h"
#include "gui/pages/settings/settings_rows.h"
#include "gui/pages/vault_list/page_chrome.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace kelvaro {

namespace {

QString durationText(std::int64_t seconds) {
    for (const AutolockDurationOption& option : platformDurationOptions())
        if (option.seconds == seconds) return option.label;
    return QString::number(seconds) + QStringLiteral("s");
}

}  // namespace

VaultSettingsScreen::VaultSettingsScreen(VaultSettingsPorts ports, GlobalSettingsPorts globalPorts, QWidget* parent)
    : Page(parent) {
    _viewModel = new VaultSettingsViewModel(std::move(ports), this);

    auto* column = addSettingsPageFrame(this, [] { return qtTrId("settings_title"); });
    auto* body = column->parentWidget();

    auto addLine = [&](QWidget* line) {
        column->addWidget(line);
        auto* divider = settingsDivider(body);
        column->addWidget(divider);
        return divider;
    };

    _heading = new QLabel(body);
    _heading->setWordWrap(true);
    _heading->setTextFormat(Qt::PlainText);
    _heading->setContentsMargins(16, 12, 16, 12);
    _heading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700; color: #2C5384;"));
    addLine(_heading);

    _password = new SettingsRow([] { return qtTrId("settings_vault_password"); }, {}, body);
    _password->setOnTap([this] { _viewModel->openVaultPassword(); });
    auto* chevron = new QLabel();
    chevron->setPixmap(kelvaroIcon(IconName::chevronRight, KelvaroColors::primary, 24).pixmap(24, 24));
    _password->setTrailing(chevron);
    addLine(_password);

    auto* autolock = new SettingsRow([] { return qtTrId("settings_autolock_title"); },
                                     TextFn([] { return qtTrId("settings_autolock_subtitle"); }), body);
    _autolock = new QComboBox();
    _autolock->setMinimumWidth(96);
    // The list's entries are drawn by the item delegate, which follows each entry's own colour:
    // the combo box's menu-like drawing gave every entry the list's colour, the delays the server
    // refuses included.
    _autolock->setItemDelegate(new QStyledItemDelegate(_autolock));
    autolock->setTrailing(_autolock);
    connect(_autolock, &QComboBox::activated, this,
            [this](int index) { _viewModel->chooseAutolockDelay(_autolock->itemData(index).toLongLong()); });
    column->addWidget(autolock);
    // Why the longest delays cannot be chosen.
    _limitNote = new QLabel(body);
    _limitNote->setWordWrap(true);
    _limitNote->setContentsMargins(16, 0, 16, 10);
    KelvaroThemeData::setRole(_limitNote, "small");
    column->addWidget(_limitNote);
    column->addWidget(settingsDivider(body));

    auto* withSession = new SettingsRow([] { return qtTrId("settings_autolock_with_session"); }, {}, body);
    _withSession = new SettingsSwitch();
    withSession->setTrailing(_withSession);
    connect(_withSession, &SettingsSwitch::clicked, this, [this](bool checked) {
        _withSession->setChecked(_viewModel->state().autolockWithSession);
        _viewModel->setAutolockWithSession(checked);
    });
    withSession->setOnTap([this] { _viewModel->setAutolockWithSession(!_viewModel->state().autolockWithSession); });
    addLine(withSession);

    auto* clipboard = new SettingsRow([] { return qtTrId("settings_secure_clipboard"); }, {}, body);
    _clipboard = new SettingsSwitch();
    clipboard->setTrailing(_clipboard);
    connect(_clipboard, &SettingsSwitch::clicked, this, [this](bool checked) {
        _clipboard->setChecked(_viewModel->state().secureClipboard);
        _viewModel->setSecureClipboard(checked);
    });
    clipboard->setOnTap([this] { _viewModel->setSecureClipboard(!_viewModel->state().secureClipboard); });
    addLine(clipboard);

    _rename = new SettingsRow([] { return qtTrId("settings_rename_vault"); }, {}, body);
    _rename->setOnTap([this] { detach(_viewModel->rename(), QStringLiteral("storyRenamePersoVault")); });
    _renameDivider = addLine(_rename);

    _export = new SettingsRow([] { return qtTrId("settings_export_data"); }, {}, body);
    _export->setOnTap([this] { detach(_viewModel->exportData(), QStringLiteral("storyExportVault")); });
    addLine(_export);

    _delete = new SettingsRow([] { return qtTrId("settings_delete_vault"); }, {}, body);
    _delete->setDanger();
    _delete->setOnTap([this] { detach(_viewModel->deleteVault(), QStringLiteral("storyDeleteUnlockedVault")); });
    addLine(_delete);

    column->addSpacing(24);
    auto* globalHeading = new QLabel(body);
    globalHeading->setContentsMargins(16, 8, 16, 8);
    globalHeading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700; color: #2C5384;"));
    bindText(globalHeading, [] { return qtTrId("settings_global_heading"); });
    column->addWidget(globalHeading);
    const QString version = globalPorts.appVersion;
    _global = new GlobalSettingsView(std::move(globalPorts), body);
    column->addWidget(_global);
    addLegalLinks(column, _global->viewModel(), version, body);
    column->addStretch();

    connect(_viewModel, &VaultSettingsViewModel::changed, this, &VaultSettingsScreen::_render);
    retranslate(this, [this] { _render(); });
}

void VaultSettingsScreen::_render() {
    const VaultSettingsState& state = _viewModel->state();
    _heading->setText(qtTrId("settings_vault_heading") + state.vaultName);

    const QSignalBlocker blocker(_autolock);
    _autolock->clear();
    auto* model = qobject_cast<QStandardItemModel*>(_autolock->model());
    for (const AutolockChoice& choice : state.autolockChoices) {
        _autolock->addItem(choice.label, QVariant::fromValue<qlonglong>(choice.seconds));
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
    _autolock->setCurrentIndex(_autolock->findData(QVariant::fromValue<qlonglong>(state.autolockDelay)));
    _limitNote->setVisible(state.autolockLimit.has_value());
    if (state.autolockLimit)
        _limitNote->setText(qtTrId("settings_autolock_limited").arg(durationText(*state.autolockLimit)));

    _withSession->setChecked(state.autolockWithSession);
    _clipboard->setChecked(state.secureClipboard);
    _rename->setVisible(state.canRename);
    _renameDivider->setVisible(state.canRename);
}

}  // namespace kelvaro
