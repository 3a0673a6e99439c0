/*
 * Shows payment elements as a list of painted header bars, of which at most one is open as a real
 * widget with its content below. showRows is the entry point: it replaces the model's rows when
 * they changed and has _placeExpanded put a PaymentTile over the open row. The delegate paints the
 * other rows and asks the view, through expandedHeight, how tall the open one is. Clicks and keys
 * end in the onTap and onMenu callbacks; the view does not open or close a row itself but waits
 * for the next showRows.
 */
#include "gui/pages/payments/payment_list_widget.h"

#include "gui/controls/panels.h"
#include "gui/pages/credentials/credential_row_painter.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvaro {

namespace {

constexpr int kMenuButtonSize = 30;
const QColor kTileBlue(0x2C, 0x53, 0x84);

// An element with any icon other than creditCard gets the digits icon.
IconName paymentIcon(const PaymentElement& element) {
    return element.icon() == PaymentIcon::creditCard ? IconName::creditCard : IconName::digits;
}

}  // namespace

// ---- expanded tile ----

PaymentTile::PaymentTile(PaymentPtr element, QWidget* content, std::function<void()> onTap,
                         std::function<void(QPoint)> onMenu, QWidget* parent)
    : QFrame(parent), _element(std::move(element)), _content(content) {
    setObjectName(QStringLiteral("paymentTile"));
    // The credential tiles' look: a dark-blue header with white icons and name, and once
    // expanded a 2 px dark-blue border around header and content.
    setStyleSheet(
        QStringLiteral("#paymentTile { border: 2px solid #2C5384; border-radius: 4px; background: white; }"
                       "#paymentTileHeader { background: #2C5384; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(0);
    auto* header = new ClickableArea(std::move(onTap), std::nullopt, this);
    header->setObjectName(QStringLiteral("paymentTileHeader"));
    // Qt needs this attribute for a custom widget to draw the background its style sheet sets.
    header->setAttribute(Qt::WA_StyledBackground);
    // With the column's 2 px margins above and below, a tile without content is kHeaderHeight + 2
    // high, the same as a painted one.
    header->setFixedHeight(PaymentRowGeometry::kHeaderHeight - 2);
    _header = header;
    auto* row = new QHBoxLayout();
    row->setContentsMargins(12, 0, 4, 0);
    row->setSpacing(10);
    auto* icon = new QLabel(header);
    icon->setPixmap(iconPixmap(paymentIcon(*_element), Qt::white, 24));
    row->addWidget(icon);
    auto* name = new QLabel(_element->name(), header);
    // A name that contains markup is shown as typed instead of being rendered as rich text.
    name->setTextFormat(Qt::PlainText);
    name->setFont(KelvaroThemeData::font(15, QFont::Bold));
    name->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    row->addWidget(name, 1);
    _menu = new QToolButton(header);
    _menu->setCursor(Qt::PointingHandCursor);
    _menu->setIcon(QIcon(credentialGlyph(CredentialGlyph::moreVert, Qt::white, 24)));
    _menu->setIconSize({24, 24});
    _menu->setFixedSize(kMenuButtonSize, kMenuButtonSize);
    _menu->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    connect(_menu, &QToolButton::clicked, this,
            [this, onMenu = std::move(onMenu)] { onMenu(_menu->mapToGlobal(_menu->rect().bottomLeft())); });
    row->addWidget(_menu);
    header->content()->addLayout(row);
    column->addWidget(header);
    // The tile becomes the content's parent and deletes it along with itself, unless takeContent
    // removes it first.
    if (_content) {
        _content->setParent(this);
        column->addWidget(_content);
    }
}

// Hands the content over without a parent, so the caller has to give it a new one or delete it. A
// second call returns null.
QWidget* PaymentTile::takeContent() {
    QWidget* content = _content;
    _content = nullptr;
    if (content) {
        layout()->removeWidget(content);
        content->setParent(nullptr);
    }
    return content;
}

// ---- model ----

void PaymentListModel::setRows(std::vector<PaymentPtr> rows) {
    // A reset invalidates the view's indexes, its current row and its index widgets, which is why
    // showRows saves and restores them around this call.
    beginResetModel();
    _rows = std::move(rows);
    endResetModel();
}

// The pointer leads into _rows and is valid until the next setRows. Callers that go on to run a
// callback copy the PaymentPtr first. An invalid index has row -1 and gives null.
const PaymentPtr* PaymentListModel::row(int i) const {
    if (i < 0 || i >= int(_rows.size())) return nullptr;
    return &_rows[std::size_t(i)];
}

int PaymentListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant PaymentListModel::data(const QModelIndex& index, int role) const {
    const PaymentPtr* r = row(index.row());
    if (!r) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return (*r)->name();
    return {};
}

// ---- geometry and delegate ----

PaymentRowGeometry PaymentRowGeometry::of(const QRect& rowRect) {
    PaymentRowGeometry g;
    // The gap lies above the tile, and the tile is 2 px higher than its header, which is inset by
    // 1 px on each side.
    g.tile = QRect(rowRect.left(), rowRect.top() + kGap, rowRect.width(), kHeaderHeight + 2);
    g.header = g.tile.adjusted(1, 1, -1, -1);
    // In a row 300 px wide starting at x 0, the header covers x 1 to 298 and the button 265 to
    // 294. That leaves 4 px at the right, like the margin in the expanded tile's header.
    g.menu = QRect(g.header.right() - 3 - kMenuButtonSize, g.header.center().y() - kMenuButtonSize / 2 + 1,
                   kMenuButtonSize, kMenuButtonSize);
    return g;
}

PaymentListDelegate::PaymentListDelegate(const PaymentListModel& model, QObject* parent)
    : QStyledItemDelegate(parent), _model(model) {}

void PaymentListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const PaymentPtr* row = _model.row(index.row());
    if (!row) return;
    // The expanded element is its own widget.
    if (expandedHeight && expandedHeight(index.row())) return;
    const PaymentElement& element = **row;
    const auto g = PaymentRowGeometry::of(option.rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // As a credential's row: a dark-blue bar, white icon and bold white name.
    const bool focused = (option.state & QStyle::State_HasFocus) != 0;
    QPainterPath box;
    box.addRoundedRect(QRectF(g.tile).adjusted(1, 1, -1, -1), 4, 4);
    // lighter(115) makes the bar under the mouse 15% brighter.
    painter->fillPath(box, index == hovered ? kTileBlue.lighter(115) : kTileBlue);
    if (focused) {
        painter->setPen(QPen(KelvaroColors::secondary, 2));
        painter->drawPath(box);
    }
    const int iconTop = g.header.center().y() - 11;
    painter->drawPixmap(g.header.left() + 12, iconTop, cachedIcon(paymentIcon(element), Qt::white, 24));
    painter->setPen(Qt::white);
    painter->setFont(KelvaroThemeData::font(15, QFont::Bold));
    // The name starts after the 12 px margin, the 24 px icon and a 10 px space, 46 px in all, and
    // ends 10 px before the menu button. In a 300 px row it starts at x 47 and is 208 px wide; a
    // longer name is cut with an ellipsis.
    const QRect nameRect(g.header.left() + 12 + 24 + 10, g.header.top(), g.menu.left() - 10 - (g.header.left() + 46),
                         g.header.height());
    painter->drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
                      painter->fontMetrics().elidedText(element.name(), Qt::ElideRight, nameRect.width()));
    const QPixmap more = credentialGlyph(CredentialGlyph::moreVert, Qt::white, 24);
    painter->drawPixmap(g.menu.center().x() - 11, g.menu.center().y() - 11, more);
    painter->restore();
}

// The open row takes the height of its widget but is at least as high as a collapsed row. The
// width of 200 stands in while the view has none yet.
QSize PaymentListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (!_model.row(index.row())) return {};
    int height = PaymentRowGeometry::kCollapsedHeight;
    if (expandedHeight)
        if (const auto expanded = expandedHeight(index.row())) height = std::max(height, *expanded);
    return {option.rect.width() > 0 ? option.rect.width() : 200, height};
}

// ---- view ----

PaymentsList::PaymentsList(Callbacks callbacks, QWidget* parent) : QListView(parent), _callbacks(std::move(callbacks)) {
    _model = new PaymentListModel(this);
    setModel(_model);
    _delegate = new PaymentListDelegate(*_model, this);
    // Looks the open row up by id on each call, so the answer stays right when the rows change
    // places. The height is that of the holder around the tile, gaps included.
    _delegate->expandedHeight = [this](int row) -> std::optional<int> {
        if (!_expanded || !_expandedId || _rowOfId(*_expandedId) != row) return std::nullopt;
        return _expanded->parentWidget()->sizeHint().height();
    };
    setItemDelegate(_delegate);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(20);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setResizeMode(QListView::Adjust);
    // Without tracking, move events come only while a button is held, and mouseMoveEvent could not
    // follow the hover.
    setMouseTracking(true);
    setSpacing(0);
    setViewportMargins(12, 4, 12, 4);
    setStyleSheet(
        QStringLiteral("QListView { background: white; outline: none; }"
                       "QListView::item:selected, QListView::item:hover { background: transparent; }"));
}

// Searches from the top and gives the first match, or none for an id that is not listed.
std::optional<int> PaymentsList::_rowOfId(const QString& id) const {
    const auto& rows = _model->rows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->id == id) return int(i);
    return std::nullopt;
}

std::optional<int> PaymentsList::rowOf(const QString& name) const {
    const auto& rows = _model->rows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->name() == name) return int(i);
    return std::nullopt;
}

void PaymentsList::showRows(const std::vector<PaymentPtr>& rows, const std::optional<QString>& expandedId) {
    // With equal rows the model is not reset, so the current row stays. The tile is rebuilt only
    // when another id is to be open, or when the wanted one has no tile yet.
    if (rows == _model->rows()) {
        if (expandedId != _expandedId || (expandedId && !_expanded)) _placeExpanded(expandedId, nullptr);
        return;
    }
    // The element open before and after, unchanged, keeps what its content shows.
    QWidget* kept = nullptr;
    if (_expanded && expandedId == _expandedId &&
        std::find(rows.begin(), rows.end(), _expanded->element()) != rows.end())
        kept = _expanded->takeContent();
    // Remembered by id, because the reset clears the current index and the element may land on
    // another row.
    std::optional<QString> current;
    if (const PaymentPtr* row = _model->row(currentIndex().row())) current = (*row)->id;
    // The reset releases the index widget (the view deletes it later).
    if (_expanded) _expanded->parentWidget()->hide();
    // Cleared before the reset, so that a size hint asked for meanwhile does not reach the tile
    // being released.
    _expanded = nullptr;
    _expandedId.reset();
    // This index belongs to the old rows and could highlight a different element after the reset.
    _delegate->hovered = {};
    _model->setRows(rows);
    if (current)
        if (const auto row = _rowOfId(*current)) setCurrentIndex(_model->index(*row));
    _placeExpanded(expandedId, kept);
}

// Removes the open tile, if there is one, then builds one for expandedId. keptContent has no
// parent, so this method must either pass it to the new tile or delete it.
void PaymentsList::_placeExpanded(const std::optional<QString>& expandedId, QWidget* keptContent) {
    if (_expanded) {
        QWidget* holder = _expanded->parentWidget();
        // The rows are searched for the holder itself. Setting a null index widget makes the view
        // let go of it and delete it later.
        for (int i = 0; i < _model->rowCount(); ++i)
            if (indexWidget(_model->index(i)) == holder) setIndexWidget(_model->index(i), nullptr);
        _expanded = nullptr;
    }
    // Kept even when no row has this id, so a later showRows that brings the element opens it.
    _expandedId = expandedId;
    const std::optional<int> row = expandedId ? _rowOfId(*expandedId) : std::nullopt;
    if (!row) {
        delete keptContent;
        scheduleDelayedItemsLayout();
        return;
    }
    const PaymentPtr element = *_model->row(*row);
    // Content kept from the previous tile wins over newly built content. With neither, the tile is
    // a bare header.
    QWidget* content = keptContent ? keptContent : _callbacks.content ? _callbacks.content(element) : nullptr;
    // The holder keeps the gap around the tile, as the painted rows do.
    auto* holder = new QWidget(viewport());
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, PaymentRowGeometry::kGap, 0, PaymentRowGeometry::kGap);
    // The handlers hold their own copies of the callbacks and the element, so they do not depend
    // on the model's rows.
    const auto callbacks = _callbacks;
    _expanded = new PaymentTile(
        element, content,
        [callbacks, element] {
            if (callbacks.onTap) callbacks.onTap(element);
        },
        [callbacks, element](QPoint at) {
            if (callbacks.onMenu) callbacks.onMenu(element, at);
        },
        holder);
    column->addWidget(_expanded);
    // The filter tells the view when the holder's layout changes, which eventFilter turns into a
    // new layout of the rows.
    holder->installEventFilter(this);
    // The view now owns the holder and keeps it over this row; the delegate's size hint makes the
    // room for it.
    setIndexWidget(_model->index(*row), holder);
    scheduleDelayedItemsLayout();
}

bool PaymentsList::eventFilter(QObject* watched, QEvent* event) {
    // The expanded content changed its height: the rows follow.
    if (event->type() == QEvent::LayoutRequest && _expanded && watched == _expanded->parentWidget())
        scheduleDelayedItemsLayout();
    // The event is passed on, so the holder still redoes its own layout.
    return QListView::eventFilter(watched, event);
}

// The rectangles are in viewport coordinates, and empty for a row that does not exist.
PaymentRowGeometry PaymentsList::geometryOf(int row) const {
    if (!_model->row(row)) return {};
    return PaymentRowGeometry::of(visualRect(_model->index(row)));
}

// pos is in viewport coordinates and globalPos in screen coordinates, for placing the menu. A
// click in the gap around a tile makes the row current but calls nothing.
void PaymentsList::pressAt(QPoint pos, QPoint globalPos) {
    const QModelIndex index = indexAt(pos);
    const PaymentPtr* row = _model->row(index.row());
    if (!row) return;
    setCurrentIndex(index);
    const PaymentPtr element = *row;  // the callbacks rebuild the rows
    const auto g = PaymentRowGeometry::of(visualRect(index));
    // The button lies over the header, so it has to be tested first; otherwise a click on it would
    // count as a tap.
    if (g.menu.contains(pos)) {
        if (_callbacks.onMenu) _callbacks.onMenu(element, globalPos);
    } else if (g.header.contains(pos)) {
        if (_callbacks.onTap) _callbacks.onTap(element);
    }
}

void PaymentsList::mouseReleaseEvent(QMouseEvent* event) {
    // A left release is handled here in full and does not reach the base class, which would emit
    // the view's own clicked signal.
    if (event->button() == Qt::LeftButton) {
        pressAt(event->position().toPoint(), event->globalPosition().toPoint());
        event->accept();
        return;
    }
    QListView::mouseReleaseEvent(event);
}

void PaymentsList::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    // Only the row left and the row entered are repainted, and nothing while the mouse stays
    // within one row.
    if (index != _delegate->hovered) {
        const QModelIndex previous = _delegate->hovered;
        _delegate->hovered = index;
        if (previous.isValid()) update(previous);
        if (index.isValid()) update(index);
    }
    const bool onHeader = index.isValid() && geometryOf(index.row()).header.contains(pos);
    viewport()->setCursor(onHeader ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QListView::mouseMoveEvent(event);
}

void PaymentsList::leaveEvent(QEvent* event) {
    // The repaint is requested before the index is cleared, since afterwards the row to repaint
    // would be unknown.
    if (_delegate->hovered.isValid()) update(_delegate->hovered);
    _delegate->hovered = {};
    QListView::leaveEvent(event);
}

void PaymentsList::keyPressEvent(QKeyEvent* event) {
    const PaymentPtr* row = _model->row(currentIndex().row());
    // Shift+F10 is the usual keyboard equivalent of the Menu key.
    const bool menuKey =
        event->key() == Qt::Key_Menu || (event->key() == Qt::Key_F10 && event->modifiers().testFlag(Qt::ShiftModifier));
    const bool tapKey =
        event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    if (row && (menuKey || tapKey)) {
        // Copied because row points into the model, whose rows a callback may replace.
        const PaymentPtr element = *row;
        if (tapKey && _callbacks.onTap) _callbacks.onTap(element);
        if (menuKey && _callbacks.onMenu) {
            // Opens the menu at the lower left corner of the button, where a click on the expanded
            // tile's button opens it too.
            const QRect menu = geometryOf(currentIndex().row()).menu;
            _callbacks.onMenu(element, viewport()->mapToGlobal(menu.bottomLeft()));
        }
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

}  // namespace kelvaro
