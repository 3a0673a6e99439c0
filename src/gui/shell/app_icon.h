#pragma once
// The application's icon (window and tray), drawn at run time so no image file has to ship, at
// each size when it is first asked for.

#include <QIcon>

namespace kelvaro {

QIcon appIcon();

}  // namespace kelvaro
