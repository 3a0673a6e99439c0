#pragma once
// What the import page needs from the desktop, in the forms its ports take: the open-file
// dialog, the deletion question on the application's navigator, and the disc drawn for a
// browser the desktop has no icon for.

#include "business_logic/external_models/browser_extension/browser_app.h"
#include "business_logic/stories/csv/on_import_pressed.h"

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

namespace kelvaro {

class Navigator;

// A single existing file with one of the extensions, in a dialog over the window; none when it
// is cancelled, gives nothing, or the window goes.
QCoro::Task<std::optional<PickFileResult>> pickImportFile(QPointer<QWidget> window, QString title,
                                                          QStringList extensions);

// "Delete imported file?": refuse first, a red accept; dismissing refuses. False when the
// navigator is gone.
QCoro::Task<bool> askDeleteImportedFile(QPointer<Navigator> navigator);

// A disc in the browser's colour with its initial, size points wide.
QPixmap browserBadge(BrowserApp browser, int size);

}  // namespace kelvaro
