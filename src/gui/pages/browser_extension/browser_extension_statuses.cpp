/*
 * Draws the list of browsers with their connection status, and the dialog that frames it. The
 * widget owns a view model and holds no browser data of its own: presses go to the view model, and
 * its changed signal brings the new state back to the render step, which rebuilds the tiles. The
 * fixed parts are laid out once in the constructor, ahead of the first render, which needs them.
 * Loading the browsers starts at the first showing, not at construction.
 */
#include "gui/pages/browser_extension/browser_extension_statuses.h"

#include "gui/controls/icons.h"
#include "gui/controls/panels.h"
#include "gui/l10n/retranslate.h"
#include "gui/pages/settings/settings_rows.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvaro {

namespace {

// There is no default label: disconnected leaves the switch and shares the final return, which
// also serves a value outside the enumeration.
QString statusText(BrowserTileStatus status) {
    switch (status) {
        case BrowserTileStatus::connected:
            return qtTrId("bx_status_connected");
        case BrowserTileStatus::notSupported:
            return qtTrId("bx_status_not_supported");
        case BrowserTileStatus::disconnected:
            break;
    }
    return qtTrId("bx_status_disconnected");
}

// Colours the mark beside the status. The status text uses the same colour except when connected.
QColor statusColour(BrowserTileStatus status) {
    switch (status) {
        case BrowserTileStatus::connected:
            return KelvaroColors::secondary;
        case BrowserTileStatus::notSupported:
            return KelvaroColors::primary;
        case BrowserTileStatus::disconnected:
            break;
    }
    return KelvaroColors::error;
}

// The icon, the name on one line and the status line under it.
QWidget* browserTile(const QPixmap& icon, const QString& name, BrowserTileStatus status, std::function<void()> onTap,
                     QWidget* parent) {
    // An empty onTap gives a plain widget, with no hand cursor and no reaction; otherwise the tile
    // is a clickable area. The two take their layout differently, hence the cast at the end of the
    // function.
    QWidget* tile =
        onTap ? static_cast<QWidget*>(new ClickableArea(std::move(onTap), {}, parent)) : new QWidget(parent);
    if (auto* area = qobject_cast<ClickableArea*>(tile)) area->setCursor(Qt::PointingHandCursor);
    tile->setObjectName(QStringLiteral("browserTile"));
    auto* row = new QHBoxLayout();
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(16);
    auto* picture = new QLabel(tile);
    picture->setPixmap(icon);
    // The fixed size keeps the names aligned from tile to tile, even when the icon is an empty
    // pixmap.
    picture->setFixedSize(48, 48);
    row->addWidget(picture);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto* title = new QLabel(name, tile);
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600;"));
    texts->addWidget(title);
    auto* statusRow = new QHBoxLayout();
    statusRow->setSpacing(6);
    auto* mark = new QLabel(tile);
    const QColor colour = statusColour(status);
    // The check mark stands for connected alone; disconnected and not supported share the cross
    // and differ by colour and text. The pixel ratio keeps the mark sharp on dense screens.
    mark->setPixmap(iconPixmap(status == BrowserTileStatus::connected ? IconName::check : IconName::close, colour, 16,
                               tile->devicePixelRatioF()));
    statusRow->addWidget(mark);
    auto* text = new QLabel(statusText(status), tile);
    // The teal is the check mark's: teal text on white reads at 2.8:1, so "Connected" is in the
    // texts' dark blue.
    const QColor textColour = status == BrowserTileStatus::connected ? KelvaroColors::primary : colour;
    text->setStyleSheet(QStringLiteral("color: %1;").arg(textColour.name()));
    statusRow->addWidget(text);
    statusRow->addStretch();
    texts->addLayout(statusRow);
    row->addLayout(texts, 1);
    if (auto* area = qobject_cast<ClickableArea*>(tile))
        area->content()->addLayout(row);
    else
        tile->setLayout(row);
    return tile;
}

}  // namespace

BrowserExtensionStatuses::BrowserExtensionStatuses(BrowserExtensionPagePorts ports, QWidget* parent) : QWidget(parent) {
    // The ports are moved into the view model, so later code reads them back through it. Its
    // constructor has already computed a first state, which the render at the end of this
    // constructor draws.
    _viewModel = new BrowserExtensionStatusesViewModel(std::move(ports), this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // The browsers' tiles get a layout of their own, apart from that of the unidentified sessions,
    // so a rebuild puts each kind back in its place around the detection text.
    _tiles = new QVBoxLayout();
    _tiles->setSpacing(4);
    column->addLayout(_tiles);
    _detectionFailed = new QLabel(this);
    _detectionFailed->setAlignment(Qt::AlignCenter);
    _detectionFailed->setWordWrap(true);
    bindText(_detectionFailed, [] { return qtTrId("bx_detection_failed"); });
    column->addWidget(_detectionFailed);
    // The unidentified sessions come after the text that says no browser was detected.
    _unidentifiedTiles = new QVBoxLayout();
    _unidentifiedTiles->setSpacing(4);
    column->addLayout(_unidentifiedTiles);

    // A secondary action, drawn as the account form's "Add a field": its caption reads, where an
    // outlined button's teal does not.
    auto* unlisted = new QPushButton(this);
    KelvaroThemeData::setRole(unlisted, "tonal");
    unlisted->setCursor(Qt::PointingHandCursor);
    bindText(unlisted, [] { return qtTrId("bx_connect_unlisted"); });
    connect(unlisted, &QPushButton::clicked, this, [this] { _viewModel->connectUnlistedPressed(); });
    column->addWidget(unlisted, 0, Qt::AlignHCenter);

    auto* mode = new QHBoxLayout();
    mode->setSpacing(8);
    auto* modeTitle = new QLabel(this);
    modeTitle->setStyleSheet(QStringLiteral("font-weight: 600;"));
    bindText(modeTitle, [] { return qtTrId("bx_mode_title"); });
    mode->addWidget(modeTitle);
    _info = new QLabel(this);
    _info->setPixmap(iconPixmap(IconName::info, KelvaroColors::primary, 18, devicePixelRatioF()));
    mode->addWidget(_info);
    mode->addStretch();
    _switch = new SettingsSwitch(this);
    // The switch shows the preferences only: a refused change puts it back.
    connect(_switch, &SettingsSwitch::clicked, this, [this](bool checked) {
        // The click has already flipped the switch, so it goes back to the known state before the
        // change is requested. With the safe mode off, a click arrives as true, the switch returns
        // to off and true is requested; it turns on when the stored preference changes and a
        // render follows.
        _switch->setChecked(_viewModel->state().safeModeChosen);
        _viewModel->safeModeSwitched(checked);
    });
    mode->addWidget(_switch);
    column->addLayout(mode);

    connect(_viewModel, &BrowserExtensionStatusesViewModel::changed, this, &BrowserExtensionStatuses::_render);
    // The tiles' texts and the tooltip are plain strings set during a render, not bound like the
    // captions above, so a change of language needs a full render.
    retranslate(this, [this] { _render(); });
    _render();
}

void BrowserExtensionStatuses::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A widget can be shown many times, for instance after being hidden; the browsers are loaded
    // for the first showing only.
    if (_loadedOnce) return;
    _loadedOnce = true;
    _viewModel->shown();
}

void BrowserExtensionStatuses::_render() {
    const auto& state = _viewModel->state();
    const auto& ports = _viewModel->ports();
    // Deletion is deferred to the event loop, so a tile whose own tap leads to this render is
    // still valid while its handler returns. The list is cleared at once and holds the new tiles
    // alone.
    for (QWidget* tile : _tileWidgets) tile->deleteLater();
    _tileWidgets.clear();
    const auto icon = [&](BrowserApp browser) {
        return ports.browserIcon ? ports.browserIcon(browser, 48) : QPixmap();
    };
    for (const auto& tile : state.browsers) {
        std::function<void()> onTap;
        // A tile that does not react keeps an empty function, which makes it a plain widget. The
        // browser is copied into the callback because the state it comes from is replaced at the
        // next change.
        if (tile.reacts) onTap = [this, browser = tile.browser] { _viewModel->browserPressed(browser); };
        auto* widget = browserTile(icon(tile.browser), tile.name, tile.status, std::move(onTap), this);
        _tiles->addWidget(widget);
        _tileWidgets.push_back(widget);
    }
    for (const QString& sessionId : state.unidentifiedSessions) {
        // These sessions have no known browser, so they share one name and are told apart by the
        // identifier captured in the callback. They are drawn as connected, since each stands for
        // a session.
        auto* widget = browserTile(
            icon(BrowserApp::unknown), qtTrId("bx_unidentified_browser"), BrowserTileStatus::connected,
            [this, sessionId] { _viewModel->unidentifiedPressed(sessionId); }, this);
        _unidentifiedTiles->addWidget(widget);
        _tileWidgets.push_back(widget);
    }
    _detectionFailed->setVisible(state.detectionFailed);
    // The text is escaped before it enters the markup, so a character such as < in a translation
    // is displayed and not read as a tag.
    _info->setToolTip(
        QStringLiteral("<p style='max-width: 400px'>%1</p>")
            .arg((state.adminForcesSafeMode ? qtTrId("bx_mode_tooltip_admin") : qtTrId("bx_mode_tooltip_resilience"))
                     .toHtmlEscaped()));
    // When an administrator imposes the safe mode there is nothing to choose: the switch is hidden
    // and the tooltip gives the reason.
    _switch->setVisible(!state.adminForcesSafeMode);
    _switch->setChecked(state.safeModeChosen);
}

BrowserExtensionStatusesDialog::BrowserExtensionStatusesDialog(BrowserExtensionPagePorts ports, QWidget* parent)
    : AlertDialog<bool>(parent) {
    frame().setTitle([] { return qtTrId("bx_statuses_title"); });
    // The title is the frame's first label.
    if (auto* title = frame().findChild<QLabel*>()) title->setAlignment(Qt::AlignHCenter);
    // The frame is the parent, so the page is destroyed with the dialog and the plain pointer
    // stays valid as long as the dialog does.
    _statuses = new BrowserExtensionStatuses(std::move(ports), &frame());
    frame().content()->addWidget(_statuses);
    setMinimumWidth(440);
}

}  // namespace kelvaro
