/*
 * Draws two device lists on a common frame: explanation, optional warning, scrolled column of
 * tiles and floating add button. Each view owns a view model, whose changed signal runs _render,
 * which discards the tiles and builds new ones from the state. The column must keep its stretch as
 * the last item, since tiles are inserted just above it; the pro list also keeps its loader and
 * failure block at indexes 0 and 1. Menu entries hold a device's index or id, not its tile,
 * because a render may replace the tiles while a menu is open.
 */
#include "gui/pages/devices/devices_views.h"

#include "foundation/async.h"
#include "foundation/clock.h"
#include "gui/controls/icons.h"
#include "gui/controls/loader.h"
#include "gui/controls/menu_entries.h"
#include "gui/controls/panels.h"
#include "gui/controls/popup_menu.h"
#include "gui/l10n/exception_translations.h"
#include "gui/l10n/retranslate.h"
#include "gui/theme/kelvaro_theme_data.h"
#include "gui/theme/keyboard_focus.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <chrono>

namespace kelvaro {

namespace {

constexpr int kAddDeviceButtonSize = 56;
constexpr int kAddDeviceButtonMargin = 16;

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    line->setFixedHeight(1);
    return line;
}

QLabel* smallLabel(const QString& text, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(colour.name()));
    return label;
}

// A menu entry in red, for the revocation.
void addDangerEntry(QMenu* menu, const QString& text, std::function<void()> onSelected) {
    addMenuEntry(menu, text, std::move(onSelected), {IconName::trash, true});
}

}  // namespace

// ---- DeviceTile ----

DeviceTile::DeviceTile(const QString& name, bool current, const std::vector<QString>& lines, bool warnLines,
                       bool withMenu, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 8, 10);
    row->setSpacing(16);
    auto* icon = new QLabel(this);
    icon->setPixmap(iconPixmap(IconName::devices, KelvaroColors::primary, 28, devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    _name = new QLabel(this);
    _name->setTextFormat(Qt::RichText);
    _name->setWordWrap(true);
    // The label shows rich text, so the name is escaped first: "A<B" becomes "A&lt;B" and is
    // displayed as typed instead of being read as a tag.
    const QString bold = QStringLiteral("<b>%1</b>").arg(name.toHtmlEscaped());
    const QString teal = KelvaroColors::secondary.name();
    // Only the word for the current device depends on the language, so the name is prepared once
    // and captured. The arguments are put into the span before it is joined to the name, so a name
    // that contains "%1" stays intact.
    retranslate(_name, [label = _name, bold, current, teal] {
        label->setText(current ? bold + QStringLiteral(" <span style=\"color:%1\">(%2)</span>")
                                            .arg(teal, qtTrId("devices_current").toHtmlEscaped())
                               : bold);
    });
    column->addWidget(_name);
    for (const QString& text : lines) {
        auto* line = smallLabel(text, warnLines ? KelvaroColors::amberText : QColor(0x61, 0x61, 0x61), this);
        column->addWidget(line);
        _lines.push_back(line);
    }
    row->addLayout(column, 1);
    if (withMenu) {
        _menu = new QToolButton(this);
        _menu->setText(QStringLiteral("\u22EE"));
        _menu->setAutoRaise(true);
        _menu->setFixedSize(40, 40);
        _menu->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700;"));
        bindToolTip(_menu, [] { return qtTrId("devices_menu_tooltip"); });
        row->addWidget(_menu, 0, Qt::AlignVCenter);
    }
}

// ---- DeviceListFrame ----

DeviceListFrame::DeviceListFrame(TextFn explanation, TextFn warning, std::function<void()> onAdd, QWidget* parent)
    : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    _explanation = new QLabel(this);
    _explanation->setWordWrap(true);
    _explanation->setContentsMargins(16, 12, 16, 12);
    _explanation->setStyleSheet(QStringLiteral("font-size: 12px;"));
    bindText(_explanation, std::move(explanation));
    outer->addWidget(_explanation);
    auto* warningBox = new QWidget(this);
    auto* warningLayout = new QVBoxLayout(warningBox);
    warningLayout->setContentsMargins(16, 0, 16, 12);
    _warning = warningTile(std::move(warning), warningBox);
    warningLayout->addWidget(_warning);
    outer->addWidget(warningBox);
    // The box goes with its tile, so no empty margin stays when there is no warning.
    warningBox->setVisible(false);
    _warningBox = warningBox;
    outer->addWidget(divider(this));

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    _listArea = new QWidget(scroll);
    _listColumn = new QVBoxLayout(_listArea);
    // The bottom margin is 56 + 2 * 16 = 88 px, so the last device can be scrolled clear of the
    // floating button.
    _listColumn->setContentsMargins(0, 0, 0, kAddDeviceButtonSize + 2 * kAddDeviceButtonMargin);
    _listColumn->setSpacing(0);
    // This stretch holds the tiles at the top and stays the last item; addTile counts on it when
    // it inserts at count() - 1.
    _listColumn->addStretch(1);
    scroll->setWidget(_listArea);
    outer->addWidget(scroll, 1);

    // The button belongs to the frame but to no layout, so it can float over the list; resizeEvent
    // gives it its position.
    _add = new QToolButton(this);
    _add->setIcon(kelvaroIcon(IconName::add, Qt::white, 28));
    _add->setIconSize(QSize(28, 28));
    _add->setFixedSize(kAddDeviceButtonSize, kAddDeviceButtonSize);
    _add->setCursor(Qt::PointingHandCursor);
    _add->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: %2px; }")
                            .arg(KelvaroColors::secondary.name())
                            .arg(kAddDeviceButtonSize / 2));
    bindToolTip(_add, [] { return qtTrId("devices_add_tooltip"); });
    _add->setAccessibleName(QStringLiteral("add device"));
    // Both lists pass an empty onAdd, because their view model does not exist yet when this
    // constructor runs, and connect the button themselves afterwards.
    connect(_add, &QToolButton::clicked, this, [onAdd = std::move(onAdd)] {
        if (onAdd) onAdd();
    });
    _add->raise();
}

// Keeps the button 16 px from the right and bottom edges: in a frame of 400 by 600 px its corner
// goes to (400 - 56 - 16, 600 - 56 - 16) = (328, 528).
void DeviceListFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _add->move(width() - kAddDeviceButtonSize - kAddDeviceButtonMargin,
               height() - kAddDeviceButtonSize - kAddDeviceButtonMargin);
    _add->raise();
}

// Empties the column down to its stretch. With three tiles it holds 3 tiles, 2 dividers and the
// stretch: taking out the tiles leaves 3 items, and the loop then takes the two dividers. It suits
// only a column that holds nothing else, as it would also remove the pro list's loader and failure
// block.
void DeviceListFrame::clearTiles() {
    for (auto* tile : _tiles) {
        _listColumn->removeWidget(tile);
        tile->deleteLater();
    }
    _tiles.clear();
    // The dividers between tiles.
    while (_listColumn->count() > 1) {
        auto* item = _listColumn->takeAt(0);
        // takeAt hands over the layout item but does not delete its widget, so the two are
        // released separately.
        if (auto* widget = item->widget()) widget->deleteLater();
        delete item;
    }
}

// Puts a divider before every tile but the first. The count is read again after the divider goes
// in: with one tile and the stretch, the divider lands at 1, the count becomes 3 and the new tile
// lands at 2, still above the stretch.
void DeviceListFrame::addTile(DeviceTile* tile) {
    const int before = _listColumn->count() - 1;  // above the stretch
    if (!_tiles.empty()) _listColumn->insertWidget(before, divider(_listArea));
    _listColumn->insertWidget(_listColumn->count() - 1, tile);
    _tiles.push_back(tile);
    // The floating add button, at the bottom, after every device.
    KeyboardFocus::placeAfter(tile, _add);
}

QMenu* DeviceListFrame::newMenu() {
    if (_menu) _menu->deleteLater();
    _menu = new QMenu(this);
    // Qt deletes the menu once it has closed, so a caller must not keep the pointer beyond that.
    _menu->setAttribute(Qt::WA_DeleteOnClose);
    return _menu;
}

// Without a status the three detail lines give way to a single amber one. The current device gets
// no menu, so it cannot be revoked from its own tile.
PersoDeviceTile::PersoDeviceTile(const PersoDeviceRow& row, QWidget* parent)
    : DeviceTile(row.device->name, row.current,
                 row.status ? std::vector<QString>{row.status->addedOn, row.status->lastActive, row.status->appVersion}
                            : std::vector<QString>{qtTrId("devices_missing_status")},
                 !row.status, !row.current, parent) {}

// Unlike the perso tile, this one has a menu even for the current device, and its four lines are
// never drawn as a warning.
ProDeviceTile::ProDeviceTile(const ProDeviceRow& row, QWidget* parent)
    : DeviceTile(row.device.deviceName, row.current, {row.type, row.os, row.appVersion, row.addedOn}, false, true,
                 parent) {}

// ---- PersoDeviceListView ----

PersoDeviceListView::PersoDeviceListView(PersoDevicesViewModel::Dependencies dependencies, TimerFactory& timers,
                                         QWidget* parent)
    : DeviceListFrame([] { return qtTrId("devices_perso_explanation"); },
                      [] { return qtTrId("devices_perso_warning"); }, {}, parent) {
    _viewModel = new PersoDevicesViewModel(std::move(dependencies), this);
    connect(_add, &QToolButton::clicked, _viewModel, &PersoDevicesViewModel::onAddDevice);
    connect(_viewModel, &PersoDevicesViewModel::changed, this, &PersoDeviceListView::_render);
    QPointer<PersoDevicesViewModel> vm(_viewModel);
    // The handle is kept so that the destructor can cancel the timer; the weak pointer covers a
    // tick that finds the view model gone.
    _minute = timers.periodic(std::chrono::seconds(60), [vm] {
        if (vm) vm->refresh();
    });
    // The tiles' detail lines are plain strings fixed when a tile is built, so a language change
    // has to go through the view model rather than the labels.
    retranslate(this, [vm] {
        if (vm) vm->refresh();
    });
    _render();
}

PersoDeviceListView::~PersoDeviceListView() {
    if (_minute) _minute->cancel();
}

void PersoDeviceListView::_render() {
    const auto& s = _viewModel->state();
    _warningBox->setVisible(s.warning);
    clearTiles();
    for (const auto& row : s.rows) {
        auto* tile = new PersoDeviceTile(row, listArea());
        // Null for the current device, whose tile was built without a menu.
        if (auto* menu = tile->menuButton()) {
            // The index is copied because the row belongs to the view model's state, which may be
            // replaced before the click.
            const std::int64_t index = row.device->index;
            // The captured button is the sender, so it exists whenever this runs. Its menu opens
            // at the button's lower left corner, mapped to screen coordinates.
            connect(menu, &QToolButton::clicked, this,
                    [this, index, menu] { openTileMenu(index, menu->mapToGlobal(QPoint(0, menu->height()))); });
        }
        addTile(tile);
    }
}

void PersoDeviceListView::openTileMenu(std::int64_t deviceIndex, QPoint globalPos) {
    auto* menu = newMenu();
    QPointer<PersoDevicesViewModel> vm(_viewModel);
    addDangerEntry(menu, qtTrId("devices_menu_revoke"), [vm, deviceIndex] {
        if (vm) detach(vm->revoke(deviceIndex), toString(PersoDeviceAction::revoke));
    });
    popupInWindow(menu, globalPos, this);
}

// ---- ProDeviceListView ----

ProDeviceListView::ProDeviceListView(ProDevicesViewModel::Dependencies dependencies, QWidget* parent)
    : DeviceListFrame([] { return qtTrId("devices_pro_explanation"); }, [] { return qtTrId("devices_pro_warning"); },
                      {}, parent) {
    _viewModel = new ProDevicesViewModel(std::move(dependencies), this);
    connect(_add, &QToolButton::clicked, _viewModel, &ProDevicesViewModel::onAddDevice);

    // The loader and the failure block are inserted once, at 0 and 1, and from then on only shown
    // or hidden. _render relies on these positions when it clears the column.
    _loader = new Loader(KelvaroColors::primary, listArea());
    listColumn()->insertWidget(0, _loader, 0, Qt::AlignHCenter);
    _failure = new QWidget(listArea());
    auto* failure = new QVBoxLayout(_failure);
    failure->setContentsMargins(16, 32, 16, 16);
    failure->setSpacing(8);
    for (TextFn text : {TextFn([] { return qtTrId("devices_pro_unknown_error"); }), TextFn(genericErrorText)}) {
        auto* label = new QLabel(_failure);
        label->setAlignment(Qt::AlignHCenter);
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(KelvaroColors::error.name()));
        bindText(label, text);
        failure->addWidget(label);
    }
    _retry = new QPushButton(_failure);
    KelvaroThemeData::setRole(_retry, "outlined");
    bindText(_retry, [] { return qtTrId("devices_retry"); });
    failure->addWidget(_retry, 0, Qt::AlignHCenter);
    listColumn()->insertWidget(1, _failure);
    QPointer<ProDevicesViewModel> vm(_viewModel);
    connect(_retry, &QPushButton::clicked, this, [vm] {
        if (vm) detach(vm->retry(), QStringLiteral("fetchProDevices"));
    });
    connect(_viewModel, &ProDevicesViewModel::changed, this, &ProDeviceListView::_render);
    retranslate(this, [vm] {
        if (vm) vm->refresh();
    });
    _render();
}

// Shows the loader or the failure block according to the state, then rebuilds the tiles below
// them. clearTiles is not used because those two widgets must survive. With three tiles the column
// holds 2 + 3 + 2 + 1 = 8 items; removing the tiles leaves 5, and the loop takes the item at index
// 2 twice, until only loader, failure block and stretch remain.
void ProDeviceListView::_render() {
    const auto& s = _viewModel->state();
    _warningBox->setVisible(s.warning);
    _loader->setVisible(s.body == ProDevicesBody::loading);
    _failure->setVisible(s.body == ProDevicesBody::error);
    for (auto* tile : _tiles) {
        listColumn()->removeWidget(tile);
        tile->deleteLater();
    }
    _tiles.clear();
    // The dividers between the previous tiles (after the loader and the failure block).
    while (listColumn()->count() > 3) {
        auto* item = listColumn()->takeAt(2);
        if (auto* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    for (const auto& row : s.rows) {
        auto* tile = new ProDeviceTile(row, listArea());
        const QString id = row.device.deviceId;
        // Not tested for null, since ProDeviceTile asks for a menu on every row.
        auto* menu = tile->menuButton();
        connect(menu, &QToolButton::clicked, this,
                [this, id, menu] { openTileMenu(id, menu->mapToGlobal(QPoint(0, menu->height()))); });
        addTile(tile);
    }
}

void ProDeviceListView::openTileMenu(const QString& deviceId, QPoint globalPos) {
    auto* menu = newMenu();
    QPointer<ProDevicesViewModel> vm(_viewModel);
    // Makes the callback for one action. The id is captured by value because the parameter is a
    // reference, and the entry may be chosen after the caller's string is gone.
    const auto run = [vm, deviceId](ProDeviceAction action) {
        return [vm, deviceId, action] {
            if (vm) detach(vm->runAction(action, deviceId), toString(action));
        };
    };
    addMenuEntry(menu, qtTrId("devices_menu_edit"), run(ProDeviceAction::edit), {IconName::edit});
    addDangerEntry(menu, qtTrId("devices_menu_revoke"), run(ProDeviceAction::revoke));
    popupInWindow(menu, globalPos, this);
}

}  // namespace kelvaro
