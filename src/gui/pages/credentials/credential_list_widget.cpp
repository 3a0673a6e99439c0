/*
 * Shows credential and folder rows in a list view, with at most one open credential replaced by a
 * live tile widget. The rows belong to the caller: model and view keep a pointer to the vector, so
 * it must outlive them, and the caller reports changes through reload or rowsUpdated. The delegate
 * paints closed rows and gives heights, while _syncExpanded creates or drops the tile to match the
 * rows. Clicks are resolved by CredentialRowGeometry and passed to the callbacks, both from the
 * list and from the tile's header. Since a callback may rebuild the rows or delete the tile,
 * handlers work on copies.
 */
#include "gui/pages/credentials/credential_list_widget.h"

#include "gui/theme/kelvaro_theme_data.h"
#include "gui/theme/keyboard_focus.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QToolTip>
#include <QVBoxLayout>

namespace kelvaro {

// ---- model ----

void CredentialListModel::setRows(const std::vector<CredentialRow>* rows) {
    // Stores the pointer without copying the rows. The reset around it makes attached views drop
    // indexes that belonged to the former vector.
    beginResetModel();
    _rows = rows;
    endResetModel();
}

// The pointer stays the same while the vector's content has changed, so an empty reset is enough
// to make the views read it all again.
void CredentialListModel::reload() {
    beginResetModel();
    endResetModel();
}

// Indexes outside the list are skipped. dataChanged is sent per row, so the indexes need not be
// adjacent or sorted.
void CredentialListModel::rowsUpdated(const std::vector<int>& indexes) {
    for (int i : indexes)
        if (i >= 0 && i < rowCount()) emit dataChanged(index(i), index(i));
}

// Takes any number, including the -1 of an invalid QModelIndex, so callers can pass index.row()
// unchecked and test for nullptr. The pointer leads into the caller's vector and is good only
// until that vector changes.
const CredentialRow* CredentialListModel::row(int i) const {
    if (!_rows || i < 0 || i >= int(_rows->size())) return nullptr;
    return &(*_rows)[i];
}

// The list is flat: only the invisible root has rows, so a valid parent gives 0.
int CredentialListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !_rows ? 0 : int(_rows->size());
}

// Serves the name as text and for screen readers; the look of a row comes from the delegate. The
// cast relies on isFolder being set just for elements that are FolderForDisplay.
QVariant CredentialListModel::data(const QModelIndex& index, int role) const {
    const CredentialRow* r = row(index.row());
    if (!r) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        if (r->isFolder) return static_cast<const FolderForDisplay&>(*r->element).nameWithChildrenCount();
        return r->element->name;
    }
    return {};
}

// ---- delegate ----

CredentialListDelegate::CredentialListDelegate(const CredentialListModel& model, QObject* parent)
    : QStyledItemDelegate(parent), _model(model) {}

void CredentialListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    const CredentialRow* row = _model.row(index.row());
    if (!row) return;
    // The expanded credential is its own widget.
    if (!row->isFolder && row->expanded && !_picker) return;
    CredentialRowLook look;
    look.picker = _picker;
    look.disabled = isDisabled && isDisabled(*row);
    // A disabled row is not drawn as hovered, even with the mouse on it.
    look.hovered = index == hovered && !look.disabled;
    paintCredentialRow(*painter, option.rect, *row, look);
}

// A reset of the view passes its index widgets here, and the base method would delete them.
// Leaving out keptTile is what lets reload carry the open tile across the reset.
void CredentialListDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
    if (editor && editor == keptTile) return;
    QStyledItemDelegate::destroyEditor(editor, index);
}

// Gives the tile the whole row; the base method would fit it into the area of the item's text.
void CredentialListDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                  const QModelIndex&) const {
    editor->setGeometry(option.rect);
}

// An open credential gets the larger of the row's own height and its tile's: with 50 and 180 the
// row is 180 high. In a picker no tile is shown, so the plain height is kept.
QSize CredentialListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const CredentialRow* row = _model.row(index.row());
    if (!row) return {};
    int height = credentialRowHeight(*row);
    if (!row->isFolder && row->expanded && !_picker && expandedHeight) height = std::max(height, expandedHeight(*row));
    // The width falls back to 200 when the option carries no usable rectangle.
    return {option.rect.width() > 0 ? option.rect.width() : 200, height};
}

// ---- view ----

CredentialListView::CredentialListView(const std::vector<CredentialRow>* rows, CredentialListCallbacks callbacks,
                                       bool picker, QWidget* parent)
    : QListView(parent), _rows(rows), _callbacks(std::move(callbacks)) {
    _model = new CredentialListModel(this);
    _model->setRows(rows);
    setModel(_model);
    _delegate = new CredentialListDelegate(*_model, this);
    _delegate->setPicker(picker);
    _delegate->isDisabled = _callbacks.isDisabled;
    // Called at layout time, so it reads the tile of that moment. Without a tile it answers with
    // the plain credential height.
    _delegate->expandedHeight = [this](const CredentialRow&) {
        if (!_expandedWidget) return CredentialRowGeometry::kCredentialHeight;
        // Wrapped texts of the tile take the height they need at the row's width.
        const int width = viewport()->width();
        return _expandedWidget->hasHeightForWidth() ? _expandedWidget->heightForWidth(width)
                                                    : _expandedWidget->sizeHint().height();
    };
    setItemDelegate(_delegate);
    setFrameShape(QFrame::NoFrame);
    // An open tile can be much taller than a row; scrolling by item would jump over it in one
    // step.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setResizeMode(QListView::Adjust);
    // Without tracking, move events come only while a button is held, and the hover look would not
    // follow the mouse.
    setMouseTracking(true);
    setSpacing(0);
    // A free band keeps the last row clear of the footer.
    setViewportMargins(8, 0, 8, picker ? 0 : 24);
    setStyleSheet(
        QStringLiteral("QListView { background: white; outline: none; }"
                       "QListView::item:selected, QListView::item:hover { background: transparent; }"));
    // The rows may already hold an open credential, which needs its tile from the start.
    _syncExpanded();
}

void CredentialListView::reload() {
    // The current row survives the rebuild by (kind, id).
    std::optional<CredentialKey> current;
    if (const CredentialRow* row = _model->row(currentIndex().row())) current = row->key;
    // The tile of an element the rebuild left as it was is kept, with what it holds (a password
    // shown, a one-time code running); the tile of a changed element is made again.
    QPointer<QWidget> kept;
    // Set together with kept and read only when kept is set, so -1 is never used as an index.
    int keptAt = -1;
    // _expandedRow is a copy of the row the tile last showed, so it can still be compared after
    // the vector has been rebuilt.
    if (_expandedWidget && _expandedRow) {
        for (int i = 0; i < int(_rows->size()); ++i) {
            const CredentialRow& row = (*_rows)[i];
            if (row.isFolder || !row.expanded || !(row.key == _expandedRow->key)) continue;
            if (sameTile(*_expandedRow, row)) {
                kept = _expandedWidget;
                keptAt = i;
            }
            // The row with the tile's key has been found; if sameTile refused it, no later row is
            // tried.
            break;
        }
    }
    // The reset releases the index widgets (the view deletes them later), but the kept tile.
    if (_expandedWidget && !kept) _expandedWidget->hide();
    // The record of the old tile is cleared before the reset, so without a kept tile _syncExpanded
    // starts from nothing.
    _expandedKey.reset();
    _expandedRow.reset();
    _expandedWidget = nullptr;
    _delegate->hovered = {};
    // Set for the reset alone. If it stayed set, a later removal of this tile through the delegate
    // would be skipped.
    _delegate->keptTile = kept;
    _model->reload();
    _delegate->keptTile = nullptr;
    if (current) {
        for (int i = 0; i < int(_rows->size()); ++i)
            if ((*_rows)[i].key == *current) {
                setCurrentIndex(_model->index(i));
                break;
            }
    }
    // Key, row and widget are restored before _syncExpanded runs. It then finds the open row's key
    // unchanged with a live widget and returns, instead of making a second tile.
    if (kept) {
        _expandedKey = (*_rows)[keptAt].key;
        _expandedRow = (*_rows)[keptAt];
        _expandedWidget = kept;
        // The element is the same, but its row may have moved or changed depth, so the header and
        // indent are refreshed.
        if (auto* tile = qobject_cast<CredentialTile*>(kept)) tile->setRow(*_expandedRow);
        setIndexWidget(_model->index(keptAt), kept);
        KeyboardFocus::placeAfter(this, kept);
        scheduleDelayedItemsLayout();
    }
    _syncExpanded();
}

// Tiles are opened or closed first. If the open credential was closed, _expandedKey is empty by
// then and the header step is skipped.
void CredentialListView::rowsUpdated(const std::vector<int>& indexes) {
    _syncExpanded();
    // The expanded tile's header follows its row (a selection, a menu that comes or goes).
    if (_expandedWidget && _expandedKey) {
        for (int i : indexes) {
            if (i < 0 || i >= int(_rows->size()) || !((*_rows)[i].key == *_expandedKey)) continue;
            _expandedRow = (*_rows)[i];
            // The tile comes from a callback that returns a plain widget, so the cast may give
            // null.
            if (auto* tile = qobject_cast<CredentialTile*>(_expandedWidget.data())) tile->setRow(*_expandedRow);
        }
    }
    _model->rowsUpdated(indexes);
    // Heights change when a tile opens or closes.
    scheduleDelayedItemsLayout();
}

QWidget* CredentialListView::expandedWidget() const {
    return _expandedWidget;
}

// Brings the tile in line with the rows. The first open credential in the list wins; open folders
// do not count, as they have no tile.
void CredentialListView::_syncExpanded() {
    int expanded = -1;
    for (int i = 0; i < int(_rows->size()); ++i) {
        const CredentialRow& row = (*_rows)[i];
        if (!row.isFolder && row.expanded) {
            expanded = i;
            break;
        }
    }
    const std::optional<CredentialKey> key = expanded >= 0 ? std::optional((*_rows)[expanded].key) : std::nullopt;
    // Nothing to do when the same credential is open and its widget is alive, or when none is open
    // before and after. The same key with a lost widget goes on and makes the tile anew.
    if (key == _expandedKey && (!key || _expandedWidget)) return;
    if (_expandedWidget) {
        // The tile is looked for by widget, since its row may no longer be known by number.
        for (int i = 0; i < int(_rows->size()); ++i)
            if (indexWidget(_model->index(i)) == _expandedWidget) setIndexWidget(_model->index(i), nullptr);
        // Deletion is deferred because a tap in the tile's own header can lead here, and that
        // header's mouse handler must be able to finish.
        if (_expandedWidget) _expandedWidget->deleteLater();
        _expandedWidget = nullptr;
    }
    _expandedKey = key;
    _expandedRow.reset();
    if (expanded < 0 || !_callbacks.expandedTile) return;
    // Kept as a copy, so reload has the old row to compare with.
    _expandedRow = (*_rows)[expanded];
    _expandedWidget = _callbacks.expandedTile((*_rows)[expanded], viewport());
    setIndexWidget(_model->index(expanded), _expandedWidget);
    // The tile's controls are where the tile is in the list: right after the list itself.
    if (_expandedWidget) KeyboardFocus::keepAfter(this, _expandedWidget);
    scheduleDelayedItemsLayout();
}

// In viewport coordinates, as visualRect gives them; an unknown row gives an empty default
// geometry.
CredentialRowGeometry CredentialListView::geometryOf(int row) const {
    const CredentialRow* r = _model->row(row);
    if (!r) return {};
    return CredentialRowGeometry::of(visualRect(_model->index(row)), *r);
}

// The menu, accesses and check areas are tried before the general tap area, so a button wins
// wherever they overlap. A position on no row, or on a disabled one, does nothing and leaves the
// current row alone.
void CredentialListView::pressAt(QPoint pos, QPoint globalPos) {
    const QModelIndex index = indexAt(pos);
    const CredentialRow* row = _model->row(index.row());
    if (!row) return;
    if (_callbacks.isDisabled && _callbacks.isDisabled(*row)) return;
    setCurrentIndex(index);
    const CredentialRowGeometry g = CredentialRowGeometry::of(visualRect(index), *row);
    const CredentialRow copy = *row;  // the callbacks may rebuild the rows
    if (g.menu.contains(pos)) {
        if (_callbacks.onMenu) _callbacks.onMenu(copy, globalPos);
    } else if (g.accesses.contains(pos)) {
        if (_callbacks.onAccesses) _callbacks.onAccesses(copy);
    } else if (g.check.contains(pos)) {
        // Passes the wanted state, not the present one: an unticked row calls onCheck with true.
        // The row itself is left for the callback's owner to update.
        if (_callbacks.onCheck) _callbacks.onCheck(copy, !copy.checked);
    } else if (g.tap.contains(pos)) {
        if (_callbacks.onTap) _callbacks.onTap(copy);
    }
}

// A left release is handled here entirely and not passed on, so QListView does not add its own
// click handling to it.
void CredentialListView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressAt(event->position().toPoint(), event->globalPosition().toPoint());
        event->accept();
        return;
    }
    QListView::mouseReleaseEvent(event);
}

void CredentialListView::mouseMoveEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // Repaints only when the mouse has changed rows, and then just the row left and the row
    // entered.
    if (index != _delegate->hovered) {
        const QModelIndex previous = _delegate->hovered;
        _delegate->hovered = index;
        if (previous.isValid()) update(previous);
        if (index.isValid()) update(index);
    }
    const CredentialRow* row = _model->row(index.row());
    const bool disabled = row && _callbacks.isDisabled && _callbacks.isDisabled(*row);
    viewport()->setCursor(row && !disabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QListView::mouseMoveEvent(event);
}

void CredentialListView::leaveEvent(QEvent* event) {
    if (_delegate->hovered.isValid()) update(_delegate->hovered);
    _delegate->hovered = {};
    QListView::leaveEvent(event);
}

// Return, Enter and Space act as a tap on the current row. The event is accepted even when no row
// is current or the row is disabled, so the key does not travel on to a parent such as a dialog
// with a default button.
void CredentialListView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        if (const CredentialRow* row = _model->row(currentIndex().row())) {
            if (!(_callbacks.isDisabled && _callbacks.isDisabled(*row)) && _callbacks.onTap) {
                const CredentialRow copy = *row;
                _callbacks.onTap(copy);
            }
        }
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

bool CredentialListView::viewportEvent(QEvent* event) {
    // The open tile grew or shrank (a one-time code shown, a history opened): its row follows,
    // or the tile would be squeezed into its old height.
    if (event->type() == QEvent::LayoutRequest && _expandedWidget) scheduleDelayedItemsLayout();
    // A scroll bar that comes or goes narrows or widens the rows: they are laid out again, or
    // the open tile would keep the old width and run under the scroll bar.
    if (event->type() == QEvent::Resize) {
        auto* resize = static_cast<QResizeEvent*>(event);
        if (resize->size().width() != resize->oldSize().width()) scheduleDelayedItemsLayout();
    }
    // Tool tips depend on the spot within a row, so they are worked out here rather than through
    // the model's tool tip role.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        const CredentialRow* row = _model->row(index.row());
        if (row && row->accessesButton &&
            CredentialRowGeometry::of(visualRect(index), *row).accesses.contains(help->pos())) {
            QToolTip::showText(help->globalPos(), accessesToolTip(row->level), viewport());
            return true;
        }
        if (row && row->sharedMark && !row->isFolder) {
            const auto g = CredentialRowGeometry::of(visualRect(index), *row);
            // The shared mark is taken to end where the next item on its right begins: the menu,
            // else the check box, else the tile's edge. With a menu starting at x = 300, the zone
            // is 34 wide and covers 266 to 299.
            const int right = !g.menu.isEmpty() ? g.menu.left() : !g.check.isEmpty() ? g.check.left() : g.tile.right();
            if (QRect(right - 34, g.tile.top(), 34, g.tile.height()).contains(help->pos())) {
                QToolTip::showText(help->globalPos(), qtTrId("credential_shared_mark"), viewport());
                return true;
            }
        }
        // Away from these areas a tip still showing from an earlier spot is taken down.
        QToolTip::hideText();
        return true;
    }
    return QListView::viewportEvent(event);
}

// ---- expanded tile ----

namespace {

// The top line of the open tile, drawn and hit-tested with the same functions as a closed row but
// in their header form, chosen by the last argument. It holds its own copies of the row and
// callbacks, so a rebuild of the list's rows cannot leave it with a dangling pointer.
class TileHeader final : public QWidget {
public:
    TileHeader(CredentialRow row, CredentialListCallbacks callbacks, QWidget* parent)
        : QWidget(parent), _row(std::move(row)), _callbacks(std::move(callbacks)) {
        setFixedHeight(CredentialRowGeometry::kHeaderHeight);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }
    void setRow(CredentialRow row) {
        _row = std::move(row);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintCredentialRow(painter, rect(), _row, {}, true);
    }
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            if (CredentialRowGeometry::of(rect(), _row, true).accesses.contains(help->pos()))
                QToolTip::showText(help->globalPos(), accessesToolTip(_row.level), this);
            else
                QToolTip::hideText();
            return true;
        }
        return QWidget::event(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        const QPoint pos = event->position().toPoint();
        const auto g = CredentialRowGeometry::of(rect(), _row, true);
        const CredentialRow row = _row;
        const auto callbacks = _callbacks;  // a tap may delete this header
        if (g.menu.contains(pos)) {
            if (callbacks.onMenu) callbacks.onMenu(row, event->globalPosition().toPoint());
        } else if (g.accesses.contains(pos)) {
            if (callbacks.onAccesses) callbacks.onAccesses(row);
        } else if (g.check.contains(pos)) {
            if (callbacks.onCheck) callbacks.onCheck(row, !row.checked);
        } else if (callbacks.onTap) {
            callbacks.onTap(row);
        }
    }

private:
    CredentialRow _row;
    CredentialListCallbacks _callbacks;
};

}  // namespace

// Moves the indent and refreshes the header without building the tile again, so the content widget
// keeps its state. The cast holds because the constructor puts nothing but a TileHeader into
// _header.
void CredentialTile::setRow(CredentialRow row) {
    _line->setContentsMargins(row.depth * CredentialRowGeometry::kDepthStep, 2, 0, 2);
    static_cast<TileHeader*>(_header)->setRow(std::move(row));
}

// The content may be null, which leaves a tile with just its header. The depth and shield must be
// read before the row is moved into the header.
CredentialTile::CredentialTile(CredentialRow row, QWidget* content, CredentialListCallbacks callbacks, QWidget* parent)
    : QWidget(parent), _content(content) {
    // A QWidget subclass paints a style sheet background only with this attribute. In the selector
    // below, the two dashes are how Qt style sheets write the namespace separator.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("kelvaro--CredentialTile { background: white; }"));
    // The open tile stays at its depth: only the bars beside it go.
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(row.depth * CredentialRowGeometry::kDepthStep, 2, 0, 2);
    line->setSpacing(0);
    _line = line;
    auto* shield = new QLabel(this);
    shield->setFixedWidth(CredentialRowGeometry::kShieldWidth);
    shield->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    shield->setContentsMargins(2, 12, 0, 0);
    // Without a shield the label stays empty but keeps its fixed width, so the box starts at the
    // same place either way.
    if (row.shield) {
        switch (*row.shield) {
            case AggStrength::red:
                shield->setPixmap(credentialGlyph(CredentialGlyph::shieldBad, KelvaroColors::error, 24));
                break;
            case AggStrength::orange:
                shield->setPixmap(credentialGlyph(CredentialGlyph::shieldDoubtful, KelvaroColors::amber, 24));
                break;
            case AggStrength::green:
                shield->setPixmap(credentialGlyph(CredentialGlyph::shieldGood, KelvaroColors::secondary, 24));
                break;
            case AggStrength::unknown:
                shield->setPixmap(credentialGlyph(CredentialGlyph::shieldOutline, KelvaroColors::disabled, 24));
                break;
        }
    }
    line->addWidget(shield);
    auto* box = new QFrame(this);
    // The style names this object, so the border does not spread to the frames and labels inside
    // the box.
    box->setObjectName(QStringLiteral("credentialTileBox"));
    box->setStyleSheet(
        QStringLiteral("#credentialTileBox { border: 2px solid #2C5384; border-radius: 4px;"
                       " background: white; }"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(0);
    _header = new TileHeader(std::move(row), std::move(callbacks), box);
    column->addWidget(_header);
    if (_content) {
        // The box becomes the content's parent, so the content is deleted together with the tile.
        _content->setParent(box);
        column->addWidget(_content);
    }
    // The stretch gives the box the width that the shield column leaves over.
    line->addWidget(box, 1);
}

}  // namespace kelvaro
