#pragma once
// The desktop's applications and icons in a temporary folder: while it lives, the data folders
// of the session (XDG_DATA_HOME, XDG_DATA_DIRS) are its own, holding the ".desktop" entries and
// the icons a test writes.

#include "support/temp_dir.h"

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>

namespace kelvaro::testing {

class FakeDesktopApplications {
public:
    FakeDesktopApplications() : _home(swap("XDG_DATA_HOME", home())), _dirs(swap("XDG_DATA_DIRS", share())) {
        QDir().mkpath(QDir(share()).filePath(QStringLiteral("applications")));
    }
    ~FakeDesktopApplications() {
        restore("XDG_DATA_HOME", _home);
        restore("XDG_DATA_DIRS", _dirs);
    }
    FakeDesktopApplications(const FakeDesktopApplications&) = delete;
    FakeDesktopApplications& operator=(const FakeDesktopApplications&) = delete;

    QString home() const { return _root.file(QStringLiteral("home")); }
    QString share() const { return _root.file(QStringLiteral("share")); }

    // "<id>.desktop": an application entry with that Icon value.
    void entry(const QString& id, const QString& icon) const {
        QFile file(QDir(share()).filePath(QStringLiteral("applications/") + id + QStringLiteral(".desktop")));
        if (!file.open(QIODevice::WriteOnly)) return;
        file.write("[Desktop Entry]\nType=Application\nName=" + id.toUtf8() + "\nExec=" + id.toUtf8() +
                   " %U\nIcon=" + icon.toUtf8() + "\n");
    }
    // A square picture of one colour at that path under the shared data folder; its full path.
    QString picture(const QString& relativePath, const QColor& colour, int size = 64) const {
        const QString path = QDir(share()).filePath(relativePath);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(colour);
        image.save(path);
        return path;
    }
    // The icon of that name in the "hicolor" theme.
    void themeIcon(const QString& name, const QColor& colour) const {
        picture(QStringLiteral("icons/hicolor/64x64/apps/") + name + QStringLiteral(".png"), colour);
    }

private:
    struct Saved {
        bool was = false;
        QByteArray value;
    };
    static Saved swap(const char* name, const QString& value) {
        Saved saved{qEnvironmentVariableIsSet(name), qgetenv(name)};
        qputenv(name, value.toUtf8());
        return saved;
    }
    static void restore(const char* name, const Saved& saved) {
        if (saved.was)
            qputenv(name, saved.value);
        else
            qunsetenv(name);
    }

    TempDir _root;
    Saved _home;
    Saved _dirs;
};

}  // namespace kelvaro::testing
