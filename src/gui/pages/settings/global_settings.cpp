/*
 * Builds the list of program settings, the legal links below it and the page that joins the two.
 * GlobalSettingsView creates its rows once and hands their taps to its view-model; _render then
 * shows or hides the optional ones and sets the capture switch from the state. SettingsScreen
 * passes the list's view-model on to addLegalLinks, so links and list work through the same ports.
 */
#include "gui/pages/settings/global_settings.h"

#include "foundation/async.h"
#include "gui/controls/panels.h"
#include "gui/pages/settings/privacy_policy_link.h"
#include "gui/pages/settings/settings_rows.h"
#include "gui/pages/settings/tos_link.h"
#include "gui/pages/vault_list/page_chrome.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelvaro {

GlobalSettingsView::GlobalSettingsView(GlobalSettingsPorts ports, QWidget* parent) : QWidget(parent) {
    _viewModel = new GlobalSettingsViewModel(std::move(ports), this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(settingsDivider(this));
    // Adds a row with a divider under it and, when line is given, records both, so that _render
    // can hide them together and no stray divider stays behind. Support and release notes pass
    // nullptr because they are not hidden.
    auto add = [&](SettingsRow* row, std::vector<QWidget*>* line) {
        column->addWidget(row);
        auto* divider = settingsDivider(this);
        column->addWidget(divider);
        if (line) *line = {row, divider};
        return row;
    };

    _rating = add(new SettingsRow([] { return qtTrId("settings_rate_app"); }, {}, this), &_ratingLine);
    _rating->setOnTap([this] { _viewModel->rate(); });

    _screenCapture =
        add(new SettingsRow([] { return qtTrId("settings_prevent_screenshots"); }, {}, this), &_captureLine);
    _captureSwitch = new SettingsSwitch();
    _screenCapture->setTrailing(_captureSwitch);
    // The switch shows the story's state only: a cancelled choice puts it back.
    connect(_captureSwitch, &SettingsSwitch::clicked, this, [this](bool checked) {
        // Set back before the task starts, so the switch keeps showing the protection as on while
        // the duration is being asked, and a cancelled dialog has nothing to undo.
        _captureSwitch->setChecked(_viewModel->state().preventScreenCapture);
        detach(_viewModel->setPreventScreenCapture(checked), QStringLiteral("ScreenCapturePreferenceWidget"));
    });
    _screenCapture->setOnTap([this] {
        // A tap on the row carries no wanted value, so the opposite of the current state is
        // requested.
        detach(_viewModel->setPreventScreenCapture(!_viewModel->state().preventScreenCapture),
               QStringLiteral("ScreenCapturePreferenceWidget"));
    });

    _support = add(new SettingsRow([] { return qtTrId("support_title"); }, {}, this), nullptr);
    _support->setOnTap([this] { _viewModel->contactSupport(); });
    _releaseNotes = add(new SettingsRow([] { return qtTrId("settings_release_notes"); }, {}, this), nullptr);
    _releaseNotes->setOnTap([this] { _viewModel->releaseNotes(); });
    _updates = add(new SettingsRow([] { return qtTrId("settings_search_updates"); }, {}, this), &_updatesLine);
    _updates->setOnTap([this] { _viewModel->searchForUpdates(); });
    column->addSpacing(128);

    connect(_viewModel, &GlobalSettingsViewModel::changed, this, &GlobalSettingsView::_render);
    // The view-model filled its state in its constructor, before changed was connected. Without
    // this call the optional rows would all start visible, whatever the ports offer.
    _render();
}

void GlobalSettingsView::_render() {
    const GlobalSettingsState& state = _viewModel->state();
    for (QWidget* w : _ratingLine) w->setVisible(state.showRating);
    for (QWidget* w : _captureLine) w->setVisible(state.showScreenCapture);
    for (QWidget* w : _updatesLine) w->setVisible(state.showUpdates);
    _captureSwitch->setChecked(state.preventScreenCapture);
}

// The widgets belong to parent, and the returned struct merely points at them. The link callbacks
// keep a plain pointer to the view-model, so it has to be alive whenever a link is used.
LegalLinks addLegalLinks(QVBoxLayout* column, GlobalSettingsViewModel& viewModel, const QString& appVersion,
                         QWidget* parent) {
    LegalLinks links;
    auto* model = &viewModel;
    links.privacyPolicy = new PrivacyPolicyLink([model] { model->privacyPolicy(); }, parent);
    links.termsOfService = new TermsOfServiceLink([model] { model->termsOfService(); }, parent);
    column->addWidget(links.privacyPolicy, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    column->addWidget(links.termsOfService, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    column->addWidget(new VersionLabel(appVersion, parent), 0, Qt::AlignHCenter);
    column->addSpacing(64);
    return links;
}

SettingsScreen::SettingsScreen(GlobalSettingsPorts ports, QWidget* parent) : Page(parent) {
    auto* column = addSettingsPageFrame(this, [] { return qtTrId("settings_global_title"); });
    // The widget that carries the column's layout becomes the parent of the list and the links,
    // matching the layout they are added to.
    auto* body = column->parentWidget();

    // Copied before ports is moved into the list on the next line; read afterwards, the string
    // could already be empty.
    const QString version = ports.appVersion;
    _list = new GlobalSettingsView(std::move(ports), body);
    column->addWidget(_list);
    _links = addLegalLinks(column, _list->viewModel(), version, body);
    // Takes the leftover height, so the content stays at the top of a tall window.
    column->addStretch();
}

}  // namespace kelvaro
