#pragma once
// Menus open inside the program's window: at the right edge they open to the left of the point,
// near the bottom they open upwards, so no entry hangs off the window.

#include <QPoint>
#include <QRect>
#include <QSize>

class QMenu;
class QWidget;

namespace kelvaro {

// Where a menu of the given size goes for the wanted top-left corner, all in one coordinate
// system: moved left of the point when it would pass the right edge, above it when it would pass
// the bottom, and never past the left or top edges.
QPoint menuPositionInside(const QRect& window, const QSize& menu, const QPoint& wanted);

// Where a button's menu goes: under the button, its right edge on the button's; when it does
// not fit under it, above the button, so that it never covers the button's own row.
QPoint menuPositionAtButton(const QRect& window, const QSize& menu, const QRect& button);

// Opens a button's menu (see menuPositionAtButton), kept inside the button's window.
void popupAtButton(QMenu* menu, const QWidget* button);

// Opens the menu at a global point, kept inside the window that shows `anchor`.
void popupInWindow(QMenu* menu, const QPoint& globalPos, const QWidget* anchor);

}  // namespace kelvaro
