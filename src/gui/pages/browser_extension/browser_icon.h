#pragma once
// A browser as the pages draw it: the icon its ".desktop" entry names on this desktop (through
// the icon theme, or the file it points to), else a disc in the browser's colour with its
// initial.

#include "business_logic/external_models/browser_extension/browser_app.h"

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace kelvaro {

// Size points wide; read from the desktop's applications folders each time (they change while
// the program runs when a browser is installed).
QPixmap browserIcon(BrowserApp browser, int size);

// The icon an entry's Icon value names: an existing absolute file, the theme's icon of that
// name, or a file of that name in the "hicolor" theme or the "pixmaps" folder of one of the data
// folders. A null icon when none is found.
QIcon desktopIconNamed(const QString& nameOrPath, const QStringList& dataDirectories);

}  // namespace kelvaro
