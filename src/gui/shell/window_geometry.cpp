/*
 * Carries the window's place from one run to the next. geometryOf() takes it from the widget, the
 * store turns it into a JSON object and back, and applyGeometry() fits it to the present screens
 * before setting it. The frame is the normal one throughout; the maximised flag travels beside it
 * unchanged and is applied last.
 */
#include "gui/shell/window_geometry.h"

#include "business_logic/platform_and_web_services/settings/simple_storage.h"
#include "foundation/error_reporting.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <exception>

namespace kelvaro {

namespace {

// Smaller than this is no usable window; larger than this is no screen.
constexpr int kMinSide = 200;
constexpr int kMaxSide = 100000;

// Accepts only a JSON integer from -kMaxSide to kMaxSide: 100000 passes, while 100001, 12.5 and a
// string give none. The range check comes before the cast, so the value fits an int.
std::optional<int> intAt(const boost::json::object& object, const char* key) {
    const auto* value = object.if_contains(key);
    if (!value || !value->is_int64()) return std::nullopt;
    const auto number = value->as_int64();
    if (number < -kMaxSide || number > kMaxSide) return std::nullopt;
    return static_cast<int>(number);
}

}  // namespace

SettingsWindowGeometryStore::SettingsWindowGeometryStore(std::shared_ptr<SimpleStorage> settings)
    : _settings(std::move(settings)) {}

QCoro::Task<std::optional<WindowGeometry>> SettingsWindowGeometryStore::read() {
    const auto stored = co_await _settings->get(kKey);
    if (!stored || !stored->is_object()) co_return std::nullopt;
    const auto& object = stored->as_object();
    const auto x = intAt(object, "x"), y = intAt(object, "y");
    const auto width = intAt(object, "width"), height = intAt(object, "height");
    const auto* maximized = object.if_contains("maximized");
    // x and y may be negative, as on a screen to the left of the main one; only the sides have a
    // minimum. One bad number rejects the whole geometry, but a missing or non-boolean "maximized"
    // just counts as false.
    if (!x || !y || !width || !height || *width < kMinSide || *height < kMinSide) co_return std::nullopt;
    co_return WindowGeometry{QRect(*x, *y, *width, *height), maximized && maximized->is_bool() && maximized->as_bool()};
}

QCoro::Task<void> SettingsWindowGeometryStore::write(WindowGeometry geometry) {
    boost::json::object object;
    object["x"] = geometry.frame.x();
    object["y"] = geometry.frame.y();
    object["width"] = geometry.frame.width();
    object["height"] = geometry.frame.height();
    object["maximized"] = geometry.maximized;
    std::optional<boost::json::value> value(std::move(object));
    auto task = _settings->set(kKey, std::move(value));
    co_await std::move(task);
}

// Sizes are clamped before positions, whose upper bounds depend on the final size. On a single
// 1920x1080 screen at 0,0, a 2500x600 frame at 1800,-50 becomes 1920x600 at 0,0.
std::optional<WindowGeometry> fitToScreens(const WindowGeometry& geometry, const QList<QRect>& availableScreens) {
    if (availableScreens.isEmpty()) return std::nullopt;
    QRect frame = geometry.frame;
    // The screen the window is mostly on, else the first.
    QRect screen = availableScreens.first();
    // Starting at 0 with a strict comparison keeps the first screen when nothing overlaps, and the
    // earlier one on a tie.
    qint64 bestArea = 0;
    for (const QRect& candidate : availableScreens) {
        const QRect overlap = candidate.intersected(frame);
        const qint64 area = qint64(overlap.width()) * overlap.height();
        if (area > bestArea) {
            bestArea = area;
            screen = candidate;
        }
    }
    // std::clamp needs its low bound no greater than its high one, so a screen narrower than
    // kMinSide lowers the minimum to its own width.
    frame.setWidth(std::clamp(frame.width(), std::min(kMinSide, screen.width()), screen.width()));
    frame.setHeight(std::clamp(frame.height(), std::min(kMinSide, screen.height()), screen.height()));
    // QRect::right() is left + width - 1, hence the + 1: on a 1920 wide screen at 0, an 800 wide
    // frame may start at 1120 at most.
    frame.moveLeft(std::clamp(frame.left(), screen.left(), screen.right() - frame.width() + 1));
    frame.moveTop(std::clamp(frame.top(), screen.top(), screen.bottom() - frame.height() + 1));
    return WindowGeometry{frame, geometry.maximized};
}

WindowGeometry geometryOf(const QWidget& window) {
    const bool maximized = window.isMaximized();
    // While maximised, geometry() is the enlarged rectangle; normalGeometry() is the one the
    // window returns to.
    return WindowGeometry{maximized ? window.normalGeometry() : window.geometry(), maximized};
}

QCoro::Task<void> restoreWindowGeometry(QWidget& window, std::shared_ptr<SimpleStorage> settings) {
    if (!settings) co_return;
    // The window may be destroyed while the read is awaited; the QPointer is then null and nothing
    // is applied.
    QPointer<QWidget> target(&window);
    std::exception_ptr failure;
    std::optional<WindowGeometry> geometry;
    try {
        SettingsWindowGeometryStore store(std::move(settings));
        geometry = co_await store.read();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) reportException(kRestoreWindowGeometryTag, failure);
    if (geometry && target) applyGeometry(*target, *geometry);
}

void applyGeometry(QWidget& window, const WindowGeometry& geometry) {
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) screens.append(screen->availableGeometry());
    const auto fitted = fitToScreens(geometry, screens);
    if (!fitted) return;
    // Set before maximising, so that the window has this frame to return to.
    window.setGeometry(fitted->frame);
    if (fitted->maximized) window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

}  // namespace kelvaro
