#include "gui/pages/browser_extension/browser_icon.h"

#include "business_logic/platform_and_web_services/browser_detection/browser_launcher.h"
#include "gui/pages/import/import_platform.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kelvaro {

namespace {

// A theme that the desktop has not set up (no theme name, or a session without one) finds
// nothing through QIcon: the files are looked for in the desktop's usual icon folders (hicolor, then pixmaps).
QIcon iconFileNamed(const QString& name, const QStringList& dataDirectories) {
    static const char* const kSizes[] = {"scalable", "512x512", "256x256", "128x128", "96x96", "64x64",
                                         "48x48",    "32x32",   "24x24",   "22x22",   "16x16"};
    static const char* const kExtensions[] = {".svg", ".png", ".xpm"};
    for (const QString& directory : dataDirectories) {
        const QDir data(directory);
        for (const char* size : kSizes)
            for (const char* extension : kExtensions) {
                const QString path = data.filePath(QStringLiteral("icons/hicolor/") + QLatin1String(size) +
                                                   QStringLiteral("/apps/") + name + QLatin1String(extension));
                if (QFileInfo(path).isFile()) return QIcon(path);
            }
        for (const char* extension : kExtensions) {
            const QString path = data.filePath(QStringLiteral("pixmaps/") + name + QLatin1String(extension));
            if (QFileInfo(path).isFile()) return QIcon(path);
        }
    }
    return QIcon();
}

}  // namespace

QIcon desktopIconNamed(const QString& nameOrPath, const QStringList& dataDirectories) {
    if (nameOrPath.isEmpty()) return QIcon();
    if (QDir::isAbsolutePath(nameOrPath)) return QFileInfo(nameOrPath).isFile() ? QIcon(nameOrPath) : QIcon();
    // A name, never a path under the folders looked in.
    if (nameOrPath.contains(QLatin1Char('/'))) return QIcon();
    const QIcon themed = QIcon::fromTheme(nameOrPath);
    if (!themed.isNull() && !themed.pixmap(16, 16).isNull()) return themed;
    return iconFileNamed(nameOrPath, dataDirectories);
}

QPixmap browserIcon(BrowserApp browser, int size) {
    const auto named =
        browserDesktopIcon(browser, QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation));
    const QIcon icon =
        named ? desktopIconNamed(*named, QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
              : QIcon();
    QPixmap pixmap = icon.isNull() ? QPixmap() : icon.pixmap(QSize(size, size));
    if (pixmap.isNull()) return browserBadge(browser, size);
    // An icon drawn smaller than asked (a theme without the size) is brought to the size.
    if (pixmap.deviceIndependentSize() != QSizeF(size, size)) {
        const qreal ratio = pixmap.devicePixelRatio();
        pixmap = pixmap.scaled(QSize(size, size) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        pixmap.setDevicePixelRatio(ratio);
    }
    return pixmap;
}

}  // namespace kelvaro
