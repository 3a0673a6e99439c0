#pragma once
// The application window: from outside inward the toast overlay, the global loader, the
// banners and the navigator that holds every page and dialog. Built once; a change of
// language re-renders it in place.

#include "business_logic/business_state/loaders/loaders.h"
#include "foundation/clock.h"
#include "gui/frame/app_services_hook.h"
#include "gui/frame/window_services.h"

#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace kelvaro {

class BannerContainer;
class KeyboardFocus;
class LoadingOverlay;
class Navigator;
class Page;
class ToastOverlay;

struct AppOptions {
    // Builds the home page (the program gives its vault list).
    std::function<Page*()> home;
    // Started once after the first frame; none in tests that do not need services.
    std::unique_ptr<AppServicesHook> services;
    // Required: the loader the window shows, its device's (std::invalid_argument without one).
    Observable<LoadingState>* loadingState = nullptr;
    TimerFactory* timers = &qtTimerFactory();
    // Filled with the window's navigator and toasts (the program made it for its pages).
    WindowServices window;
};

class App final : public QWidget {
    Q_OBJECT
public:
    // The smallest window every page is laid out for: forms, sheets and dialogs keep their
    // content and actions in view down to this size.
    static constexpr QSize kMinimumSize{800, 600};
    // The size the window opens with.
    static constexpr QSize kDefaultSize{1024, 720};

    explicit App(AppOptions options = {}, QWidget* parent = nullptr);
    ~App() override;

    Navigator& navigator() { return *_navigator; }
    BannerContainer& banners() { return *_banners; }
    LoadingOverlay& loadingOverlay() { return *_loading; }
    ToastOverlay& toasts() { return *_toasts; }
    // The navigator and the toasts, for what holds no widget of the window.
    const WindowServices& windowServices() const { return _window; }

    // Work to run once the window has shown its first frame (queued until then).
    void afterFirstFrame(std::function<void()> work);
    // Runs the queued work now; the first show does it by itself, tests call it.
    void flushAfterFirstFrame();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _applyLanguage();
    void _takeKeyboard();

    std::unique_ptr<AppServicesHook> _services;
    WindowServices _window;
    Navigator* _navigator;
    BannerContainer* _banners;
    LoadingOverlay* _loading;
    ToastOverlay* _toasts;
    KeyboardFocus* _keyboard;
    std::vector<std::function<void()>> _afterFirstFrame;
    bool _firstFrameDone = false;
};

}  // namespace kelvaro
