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

// Opens the menu at a global point, kept inside the window that shows `anchor`.
void popupInWindow(QMenu* menu, const QPoint& globalPos, const QWidget* anchor);

}  // namespace kelvaro
