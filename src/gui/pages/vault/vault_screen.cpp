/*
 * Builds the open vault's page once, then redraws it from the view model's state whenever
 * changed() fires. The constructor lays out bars, tab row and body stack, and _render decides
 * which of them show and with what text. Tab bodies come from the given factories on first display
 * and stay in the stack, while the row of segments is rebuilt only when its tabs or badges differ.
 * User actions go to the view model, whose new state comes back through _render.
 */
#include "gui/pages/vault/vault_screen.h"

#include "gui/controls/icons.h"
#include "gui/controls/sync_button.h"
#include "gui/pages/account_tile/card_parts.h"
#include "gui/pages/vault/vault_tab_segment.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvaro {

namespace {

// An empty onPressed is accepted and the click then does nothing. The button itself is the
// connection's context, so the handler ends with it.
QToolButton* appBarButton(IconName icon, TextFn tooltip, std::function<void()> onPressed, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    button->setIconSize({24, 24});
    button->setIcon(kelvaroIcon(icon, KelvaroColors::primary, 24));
    button->setStyleSheet(
        QStringLiteral("QToolButton { border: none; padding: 6px; background: transparent; }"
                       "QToolButton:hover { background: #DDE6F0; border-radius: 18px; }"));
    bindToolTip(button, std::move(tooltip));
    QObject::connect(button, &QToolButton::clicked, button, [onPressed = std::move(onPressed)] {
        if (onPressed) onPressed();
    });
    return button;
}

}  // namespace

VaultScreen::VaultScreen(VaultScreenViewModel::Dependencies dependencies, VaultScreenWidgets widgets,
                         bool shouldPromptPasswordSetup, bool shouldSuggestBiometry, QWidget* parent)
    : Page(parent), _widgets(std::move(widgets)) {
    // A tabAvailable given by the caller is kept. Otherwise it is derived from the factories
    // present, as flags taken once here; this must come before the dependencies are moved into the
    // view model.
    if (!dependencies.tabAvailable) {
        dependencies.tabAvailable = [bodies = _tabBodies()](VaultTab tab, bool isPro) {
            return vaultTabHasBody(bodies, tab, isPro);
        };
    }
    _viewModel =
        new VaultScreenViewModel(std::move(dependencies), shouldPromptPasswordSetup, shouldSuggestBiometry, this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    _content = new QWidget(this);
    outer->addWidget(_content);
    auto* column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The app bar takes _content as its parent, so _content has to exist by now. The call also
    // creates _lock, which setBackControl needs further down.
    column->addWidget(_buildAppBar());
    if (_widgets.selectionAppBar) {
        _selectionBar = _widgets.selectionAppBar(_content);
        column->addWidget(_selectionBar);
    }

    _offline = new OfflineWarning(_widgets.offline, _content);
    column->addWidget(_offline);

    _tabRow = new QWidget(_content);
    _tabLayout = new QHBoxLayout(_tabRow);
    _tabLayout->setContentsMargins(0, 8, 0, 8);
    _tabLayout->setSpacing(4);
    column->addWidget(_tabRow);

    auto* bodyHost = new QWidget(_content);
    _bodies = new QStackedLayout(bodyHost);
    // The body takes all the spare height; the bars and the tab row keep their own.
    column->addWidget(bodyHost, 1);

    // The way back locks the vault: the page is never simply popped.
    setBackControl(_lock);

    connect(_viewModel, &VaultScreenViewModel::changed, this, &VaultScreen::_render);
    // The view model computed its first state in its constructor, before the signal was connected,
    // so the first drawing has to be asked for.
    _render();
    // Comes last because, without an afterFrame function, the opening work runs inside this call
    // and may already change the state that _render draws.
    _viewModel->open();
}

// The values follow the field order of VaultTabBodies. All five are bools, so a swapped pair would
// still compile and offer the wrong tabs.
VaultTabBodies VaultScreen::_tabBodies() const {
    return {bool(_widgets.credentials), bool(_widgets.payment), bool(_widgets.persoDevices), bool(_widgets.proDevices),
            bool(_widgets.contacts)};
}

QWidget* VaultScreen::_buildAppBar() {
    _appBar = new QFrame(_content);
    KelvaroThemeData::setRole(_appBar, "appBar");
    auto* bar = new QHBoxLayout(_appBar);
    bar->setContentsMargins(16, 6, 8, 6);
    bar->setSpacing(4);
    _title = new QLabel(_appBar);
    KelvaroThemeData::setRole(_title, "title");
    _title->setTextFormat(Qt::PlainText);
    bar->addWidget(_title, 1);
    // Both titles are added with the same stretch; _render shows one and hides the other according
    // to isPro.
    bar->addWidget(_buildProTitle(), 1);
    // The button takes both observables by dereferencing them, so it is made only when both are
    // given; otherwise _sync stays null.
    if (_widgets.syncState && _widgets.online) {
        _sync = new SyncButton([this] { _viewModel->onForceSync(); }, *_widgets.syncState, *_widgets.online, _appBar);
        bar->addWidget(_sync);
    }
    _extension = appBarButton(
        IconName::extension, [] { return qtTrId("vault_screen_browser_extension_tooltip"); },
        _widgets.showBrowserExtensionSetups, _appBar);
    _extension->setVisible(bool(_widgets.showBrowserExtensionSetups));
    bar->addWidget(_extension);
    _settings = appBarButton(
        IconName::settings, [] { return qtTrId("vault_screen_settings_tooltip"); }, _widgets.openSettings, _appBar);
    _settings->setVisible(bool(_widgets.openSettings));
    bar->addWidget(_settings);
    _lock = appBarButton(
        IconName::logout, [] { return qtTrId("vault_screen_lock_tooltip"); }, [this] { _viewModel->onLock(); },
        _appBar);
    bar->addWidget(_lock);
    return _appBar;
}

QWidget* VaultScreen::_buildProTitle() {
    _proTitle = new QWidget(_appBar);
    auto* proRow = new QHBoxLayout(_proTitle);
    proRow->setContentsMargins(0, 0, 0, 0);
    proRow->setSpacing(10);
    proRow->addWidget(new ProVaultLabel(_proTitle), 0, Qt::AlignVCenter);
    auto* lines = new QVBoxLayout();
    lines->setSpacing(0);
    _bankName = new QLabel(_proTitle);
    _bankName->setTextFormat(Qt::PlainText);
    _bankName->setStyleSheet(QStringLiteral("color: #2C5384; font-weight: 700; font-size: 16px;"));
    // A long address is cut rather than pushing the actions out of the window.
    _email = new CardSubtitle(_proTitle);
    _email->setStyleSheet(QStringLiteral("color: #2C5384; font-size: 12px; background: transparent;"));
    lines->addWidget(_bankName);
    lines->addWidget(_email);
    proRow->addLayout(lines);
    return _proTitle;
}

QWidget* VaultScreen::body() const {
    return _bodies->currentWidget();
}

// Returns the tab's body, building it on first use. The vault kind enters the key for the devices
// tab alone: devices in a pro vault is (devices, true), while payment is (payment, false) in both
// kinds and so shares one body.
QWidget* VaultScreen::_bodyFor(VaultTab tab, bool isPro) {
    const auto key = std::make_pair(tab, tab == VaultTab::devices && isPro);
    if (auto it = _built.find(key); it != _built.end()) return it->second;
    TabBodyFactory factory;
    switch (tab) {
        case VaultTab::credentials:
            factory = _widgets.credentials;
            break;
        case VaultTab::payment:
            factory = _widgets.payment;
            break;
        case VaultTab::devices:
            factory = isPro ? _widgets.proDevices : _widgets.persoDevices;
            break;
        case VaultTab::contacts:
            factory = _widgets.contacts;
            break;
    }
    // The factory gets no parent; adding the body to the stacked layout gives it one. A null
    // result is remembered too, so the factory is not asked again for that key.
    QWidget* body = factory ? factory(nullptr) : nullptr;
    if (body) _bodies->addWidget(body);
    _built[key] = body;
    return body;
}

void VaultScreen::_render() {
    const auto& state = _viewModel->state();
    _content->setVisible(state.hasVault);
    // Without a vault the content is hidden as a whole, so the texts and tabs beneath it can stay
    // as they were until the next vault.
    if (!state.hasVault) return;
    // With no selection bar supplied, an active selection leaves the usual app bar in place
    // instead of hiding both.
    const bool selecting = state.selectionActive && _selectionBar;
    _appBar->setVisible(!selecting);
    if (_selectionBar) _selectionBar->setVisible(selecting);
    _title->setVisible(!state.isPro);
    _proTitle->setVisible(state.isPro);
    _title->setText(state.vaultName);
    _bankName->setText(state.bankName);
    _email->setFullText(state.email);
    _email->setToolTip(state.email);
    _offline->refresh();
    _renderTabs();
    // The chosen tab may not be offered in this vault. With contacts chosen and a pro vault's tabs
    // being credentials, payment and devices, the credentials body is shown. Only this local value
    // changes; the choice in the view model stays contacts.
    VaultTab shown = state.selectedTab;
    if (std::find(state.tabs.begin(), state.tabs.end(), shown) == state.tabs.end() && !state.tabs.empty())
        shown = state.tabs.front();
    if (QWidget* body = state.tabs.empty() ? nullptr : _bodyFor(shown, state.isPro)) _bodies->setCurrentWidget(body);
}

void VaultScreen::_renderTabs() {
    const auto& state = _viewModel->state();
    // Equal sizes are checked first so that one index is valid for both _segments and state.tabs
    // in the loop. The selected tab is not compared, because the segments share its observable and
    // need no rebuilding when it changes.
    bool same = _shownTabs == state.tabs && _segments.size() == state.tabs.size();
    for (std::size_t i = 0; same && i < _segments.size(); ++i) {
        const bool badge = state.tabs[i] == VaultTab::devices    ? state.devicesBadge
                           : state.tabs[i] == VaultTab::contacts ? state.contactsBadge
                                                                 : false;
        same = _segments[i]->badge() == badge;
    }
    if (same) return;
    // The focused segment has to be found before the old ones are discarded; its position is what
    // gets carried over, since the widget itself is replaced.
    QWidget* focused = focusWidget();
    int focusedIndex = -1;
    for (std::size_t i = 0; i < _segments.size(); ++i)
        if (_segments[i] == focused) focusedIndex = int(i);
    // takeAt hands over the layout item but not its widget, so each is released separately; the
    // stretches have no widget. deleteLater lets a segment finish its event if the rebuild started
    // from its own callback.
    while (auto* item = _tabLayout->takeAt(0)) {
        if (auto* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    _segments.clear();
    _shownTabs = state.tabs;
    // Equal stretches at both ends keep the segments centred in the row.
    _tabLayout->addStretch(1);
    for (const VaultTab tab : state.tabs) {
        const bool badge = tab == VaultTab::devices    ? state.devicesBadge
                           : tab == VaultTab::contacts ? state.contactsBadge
                                                       : false;
        auto* segment = new VaultTabSegment(
            tab, _viewModel->selectedTab(), badge, [this, tab] { _viewModel->onTabChosenByPointer(tab); },
            [this, tab] { _viewModel->onTabChosenByKeyboard(tab); }, _tabRow);
        _tabLayout->addWidget(segment);
        _segments.push_back(segment);
    }
    _tabLayout->addStretch(1);
    // A single tab leaves nothing to choose: no row of one segment that does nothing.
    _tabRow->setVisible(_segments.size() > 1);
    // Focus returns by position. If it was on the fourth segment (index 3) and only three tabs
    // remain, the bound fails and no segment is given focus.
    if (focusedIndex >= 0 && focusedIndex < int(_segments.size())) _segments[std::size_t(focusedIndex)]->setFocus();
}

}  // namespace kelvaro
