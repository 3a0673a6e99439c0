#pragma once
// The application's icon (window and tray), drawn at run time so no image file has to ship.

#include <QIcon>

namespace kelvaro {

QIcon appIcon();

}  // namespace kelvaro
