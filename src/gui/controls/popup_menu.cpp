/*
 * Works out where a menu goes in plain rectangles, then opens it there. Both popup functions turn
 * the window into global coordinates, as QMenu::popup expects, and both placements end in
 * menuPositionInside, which has the last word.
 */
#include "gui/controls/popup_menu.h"

#include <QMenu>
#include <QWidget>

#include <algorithm>

namespace kelvaro {

QPoint menuPositionInside(const QRect& window, const QSize& menu, const QPoint& wanted) {
    QPoint at = wanted;
    // QRect::right() is the last pixel inside, hence the + 1. In a window from 0 to 800, a 200 px
    // menu wanted at 700 would end at 900, so it moves to 500.
    if (at.x() + menu.width() > window.right() + 1) at.rx() = wanted.x() - menu.width();
    if (at.y() + menu.height() > window.bottom() + 1) at.ry() = wanted.y() - menu.height();
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // forbids, when the menu is wider than the window.
    at.rx() = std::clamp(at.x(), window.left(), std::max(window.left(), window.right() + 1 - menu.width()));
    at.ry() = std::clamp(at.y(), window.top(), std::max(window.top(), window.bottom() + 1 - menu.height()));
    return at;
}

QPoint menuPositionAtButton(const QRect& window, const QSize& menu, const QRect& button) {
    QPoint at(button.right() + 1 - menu.width(), button.bottom() + 1);
    if (at.y() + menu.height() > window.bottom() + 1) at.ry() = button.top() - menu.height();
    return menuPositionInside(window, menu, at);
}

void popupAtButton(QMenu* menu, const QWidget* button) {
    const QWidget* window = button->window();
    menu->ensurePolished();
    const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    const QRect anchor(button->mapToGlobal(QPoint(0, 0)), button->size());
    menu->popup(menuPositionAtButton(area, menu->sizeHint(), anchor));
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
