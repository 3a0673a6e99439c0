/*
 * Caps the width of one widget and centres it, through a layout that owns a single item. The
 * layout answers Qt's size questions from that item, clamped to the cap, and setGeometry then
 * places it within the given rectangle. The free functions wrap content in a holder widget with
 * this layout, and the scroll variant hands that holder to the scroll area.
 */
#include "gui/frame/readable_width.h"

#include <QScrollArea>
#include <QWidget>

#include <algorithm>

namespace kelvaro {

CentredColumnLayout::CentredColumnLayout(QWidget* parent, int maxWidth) : QLayout(parent), _maxWidth(maxWidth) {
    // The size and placement code below takes no account of margins, so they are set to zero.
    setContentsMargins(0, 0, 0, 0);
}

CentredColumnLayout::~CentredColumnLayout() {
    delete _item;
}

void CentredColumnLayout::addItem(QLayoutItem* item) {
    // One column only: a second item replaces nothing and is not kept.
    if (_item) {
        // The layout takes ownership of what it is given, so a refused item would leak if it were
        // not deleted.
        delete item;
        return;
    }
    _item = item;
}

QLayoutItem* CentredColumnLayout::itemAt(int index) const {
    return index == 0 ? _item : nullptr;
}

QLayoutItem* CentredColumnLayout::takeAt(int index) {
    if (index != 0 || !_item) return nullptr;
    // The slot is emptied because the caller now owns the item; otherwise the destructor would
    // delete it a second time.
    return std::exchange(_item, nullptr);
}

QSize CentredColumnLayout::sizeHint() const {
    return _item ? _item->sizeHint().boundedTo({_maxWidth, QWIDGETSIZE_MAX}) : QSize();
}

QSize CentredColumnLayout::minimumSize() const {
    return _item ? _item->minimumSize() : QSize();
}

QSize CentredColumnLayout::maximumSize() const {
    return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
}

bool CentredColumnLayout::hasHeightForWidth() const {
    return _item && _item->hasHeightForWidth();
}

int CentredColumnLayout::heightForWidth(int width) const {
    return _item ? _item->heightForWidth(std::min(width, _maxWidth)) : -1;
}

Qt::Orientations CentredColumnLayout::expandingDirections() const {
    return (_item ? _item->expandingDirections() : Qt::Orientations()) | Qt::Horizontal;
}

void CentredColumnLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    if (!_item) return;
    // The item's minimum width wins over the cap. With a cap of 680 and a minimum of 300, a
    // rectangle 1000 wide gives width 680 at offset 160, and one 200 wide gives width 300 at
    // offset 0.
    const int width = std::max(std::min(rect.width(), _maxWidth), _item->minimumSize().width());
    _item->setGeometry(QRect(rect.x() + std::max(0, (rect.width() - width) / 2), rect.y(), width, rect.height()));
}

QWidget* readableColumn(QWidget* content, QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* layout = new CentredColumnLayout(holder);
    content->setParent(holder);
    layout->addWidget(content);
    return holder;
}

void setReadableWidget(QScrollArea* scroll, QWidget* content) {
    scroll->setWidgetResizable(true);
    scroll->setWidget(readableColumn(content, scroll));
}

}  // namespace kelvaro
