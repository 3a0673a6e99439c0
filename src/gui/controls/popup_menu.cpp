#include "gui/controls/popup_menu.h"

#include <QMenu>
#include <QWidget>

#include <algorithm>

namespace kelvaro {

QPoint menuPositionInside(const QRect& window, const QSize& menu, const QPoint& wanted) {
    QPoint at = wanted;
    if (at.x() + menu.width() > window.right() + 1) at.rx() = wanted.x() - menu.width();
    if (at.y() + menu.height() > window.bottom() + 1) at.ry() = wanted.y() - menu.height();
    at.rx() = std::clamp(at.x(), window.left(), std::max(window.left(), window.right() + 1 - menu.width()));
    at.ry() = std::clamp(at.y(), window.top(), std::max(window.top(), window.bottom() + 1 - menu.height()));
    return at;
}

void popupInWindow(QMenu* menu, const QPoint& globalPos, const QWidget* anchor) {
    const QWidget* window = anchor ? anchor->window() : nullptr;
    if (!window) {
        menu->popup(globalPos);
        return;
    }
    menu->ensurePolished();
    const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    menu->popup(menuPositionInside(area, menu->sizeHint(), globalPos));
}

}  // namespace kelvaro
