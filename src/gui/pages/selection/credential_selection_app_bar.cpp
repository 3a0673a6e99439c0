/*
 * Draws the close button, the count title and the action buttons of a multiple selection, and
 * binds them to a CredentialSelectionViewModel that it creates as its own child. A click goes
 * straight to the view-model, which works on the shared list states; no click handler touches a
 * widget. What the bar shows comes back through the view-model's changed signal, which ends in
 * _render. The icons are built once in the constructor, each in a blue and a grey form, so _render
 * only sets the text and the enabled flags.
 */
#include "gui/pages/selection/credential_selection_app_bar.h"

#include "foundation/async.h"
#include "gui/controls/icons.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace kelvaro {

namespace {

enum class BarGlyph { unselectAll, selectAll, move };

// The list glyphs the icon set lacks: lines with a minus, lines with ticks, a folder with an arrow.
QIcon barGlyph(BarGlyph glyph, const QColor& color) {
    // The coordinates below lie in a 24 by 24 space although the pixmap holds 48 by 48 pixels:
    // with a device pixel ratio of 2 the painter doubles them, so a line from x = 3 to 13 covers
    // pixels 6 to 26. The ratio has to be set before the painter opens the pixmap.
    const int size = 24;
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2.0);
    // A new QPixmap starts with undefined content, so it is cleared before anything is drawn on
    // it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    switch (glyph) {
        case BarGlyph::unselectAll:
            for (int y : {6, 11, 16}) p.drawLine(QPointF(3, y), QPointF(13, y));
            p.drawLine(QPointF(15, 16), QPointF(22, 16));
            break;
        case BarGlyph::selectAll:
            // For y = 6 the tick goes from (3, 6) down to (5, 8) and up to (8, 4), and its line
            // runs from x = 11 to 21 at the same height.
            for (int y : {6, 12, 18}) {
                p.drawLine(QPointF(3, y), QPointF(5, y + 2));
                p.drawLine(QPointF(5, y + 2), QPointF(8, y - 2));
                p.drawLine(QPointF(11, y), QPointF(21, y));
            }
            break;
        case BarGlyph::move: {
            QPainterPath folder;
            folder.moveTo(2, 6);
            folder.lineTo(9, 6);
            folder.lineTo(11, 8);
            folder.lineTo(22, 8);
            folder.lineTo(22, 19);
            folder.lineTo(2, 19);
            folder.closeSubpath();
            p.drawPath(folder);
            // The shaft and both strokes of the arrowhead end on (16, 13.5), so the three lines
            // have to be shifted together.
            p.drawLine(QPointF(8, 13.5), QPointF(16, 13.5));
            p.drawLine(QPointF(13, 10.5), QPointF(16, 13.5));
            p.drawLine(QPointF(13, 16.5), QPointF(16, 13.5));
            break;
        }
    }
    return QIcon(pixmap);
}

QToolButton* barButton(const QIcon& normal, const QIcon& disabled, TextFn tooltip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    button->setIconSize({24, 24});
    QIcon icon = normal;
    // Without a pixmap for QIcon::Disabled, Qt would derive a faded one from the normal icon.
    // Adding the grey pixmaps under that mode makes setEnabled(false) alone switch the picture.
    for (const auto& size : disabled.availableSizes()) icon.addPixmap(disabled.pixmap(size), QIcon::Disabled);
    button->setIcon(icon);
    button->setStyleSheet(
        QStringLiteral("QToolButton { border: none; padding: 6px; background: transparent; }"
                       "QToolButton:hover { background: #DDE6F0; border-radius: 18px; }"));
    bindToolTip(button, std::move(tooltip));
    return button;
}

}  // namespace

CredentialSelectionAppBar::CredentialSelectionAppBar(CredentialSelectionViewModel::Dependencies dependencies,
                                                     QWidget* parent)
    : QFrame(parent), _viewModel(new CredentialSelectionViewModel(std::move(dependencies), this)) {
    KelvaroThemeData::setRole(this, "appBar");
    setFixedHeight(56);
    auto* bar = new QHBoxLayout(this);
    bar->setContentsMargins(8, 6, 8, 6);
    bar->setSpacing(4);
    const QColor grey = KelvaroColors::disabled;
    const QColor blue = KelvaroColors::primary;

    _close = barButton(
        kelvaroIcon(IconName::close, blue), kelvaroIcon(IconName::close, grey), [] { return qtTrId("selection_exit"); },
        this);
    bar->addWidget(_close);
    _title = new QLabel(this);
    KelvaroThemeData::setRole(_title, "title");
    // Keeps QLabel from guessing the format, so markup in a translation would be shown literally.
    _title->setTextFormat(Qt::PlainText);
    // Stretch 1 gives the title the spare width, which pushes the action buttons to the far end of
    // the bar.
    bar->addWidget(_title, 1);
    _unselectAll = barButton(
        barGlyph(BarGlyph::unselectAll, blue), barGlyph(BarGlyph::unselectAll, grey),
        [] { return qtTrId("selection_unselect_all"); }, this);
    _selectAll = barButton(
        barGlyph(BarGlyph::selectAll, blue), barGlyph(BarGlyph::selectAll, grey),
        [] { return qtTrId("selection_select_all"); }, this);
    _move = barButton(
        barGlyph(BarGlyph::move, blue), barGlyph(BarGlyph::move, grey), [] { return qtTrId("selection_move"); }, this);
    _delete = barButton(
        kelvaroIcon(IconName::trash, blue), kelvaroIcon(IconName::trash, grey),
        [] { return qtTrId("selection_delete"); }, this);
    for (auto* button : {_unselectAll, _selectAll, _move, _delete}) bar->addWidget(button);

    // The handlers capture the view-model pointer alone and name it as the context object, so Qt
    // drops these connections when it is destroyed.
    auto* vm = _viewModel;
    connect(_close, &QToolButton::clicked, vm, [vm] { vm->onClose(); });
    connect(_unselectAll, &QToolButton::clicked, vm, [vm] { vm->onUnselectAll(); });
    connect(_selectAll, &QToolButton::clicked, vm, [vm] { vm->onSelectAll(); });
    // onMove and onDelete return coroutine tasks, which a click handler cannot await, so they are
    // handed to detach with a label.
    connect(_move, &QToolButton::clicked, vm, [vm] { detach(vm->onMove(), QStringLiteral("selectionMove")); });
    connect(_delete, &QToolButton::clicked, vm, [vm] { detach(vm->onDelete(), QStringLiteral("selectionDelete")); });
    connect(vm, &CredentialSelectionViewModel::changed, this, &CredentialSelectionAppBar::_render);
    retranslate(this, [this] { _render(); });
    // The view-model computed its first state in its own constructor, before changed was
    // connected, so that state has to be drawn by hand here.
    _render();
}

void CredentialSelectionAppBar::_render() {
    const auto& s = _viewModel->state();
    _title->setText(qtTrId("vault_content_x_selected").arg(s.count));
    _unselectAll->setEnabled(s.unselectAllEnabled);
    _move->setEnabled(s.moveEnabled);
}

}  // namespace kelvaro
