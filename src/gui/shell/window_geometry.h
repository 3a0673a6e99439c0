#pragma once
// The main window's size and position, remembered across runs in the settings file.

#include <QList>
#include <QRect>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QWidget;

namespace kelvaro {

class SimpleStorage;

struct WindowGeometry {
    QRect frame;  // the normal (not maximised) geometry
    bool maximized = false;

    bool operator==(const WindowGeometry&) const = default;
};

class WindowGeometryStore {
public:
    virtual ~WindowGeometryStore() = default;
    // None when nothing usable is stored.
    virtual QCoro::Task<std::optional<WindowGeometry>> read() = 0;
    virtual QCoro::Task<void> write(WindowGeometry geometry) = 0;
};

// Under "WINDOW_GEOMETRY" in the settings file. A stored value of the wrong shape reads as
// none (the window then opens at its default size); it is replaced at the next write.
class SettingsWindowGeometryStore final : public WindowGeometryStore {
public:
    inline static const QString kKey = QStringLiteral("WINDOW_GEOMETRY");

    explicit SettingsWindowGeometryStore(std::shared_ptr<SimpleStorage> settings);
    QCoro::Task<std::optional<WindowGeometry>> read() override;
    QCoro::Task<void> write(WindowGeometry geometry) override;

private:
    std::shared_ptr<SimpleStorage> _settings;
};

// The geometry to apply on these screens: a window too large is shrunk to the screen it is
// mostly on, and one that would fall off every screen is moved back onto the first, so the
// window is never out of reach. None when there is no screen.
std::optional<WindowGeometry> fitToScreens(const WindowGeometry& geometry, const QList<QRect>& availableScreens);

WindowGeometry geometryOf(const QWidget& window);
// Applies the geometry, fitted to the current screens.
void applyGeometry(QWidget& window, const WindowGeometry& geometry);

// Applies the geometry stored in the settings, if any. The geometry is optional: when the
// settings cannot be read, the window keeps its default geometry and the failure is reported
// with the tag kRestoreWindowGeometryTag. Never throws.
inline const QString kRestoreWindowGeometryTag = QStringLiteral("restoreWindowGeometry");
QCoro::Task<void> restoreWindowGeometry(QWidget& window, std::shared_ptr<SimpleStorage> settings);

}  // namespace kelvaro
