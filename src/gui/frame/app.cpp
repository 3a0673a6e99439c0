#include "gui/frame/app.h"

#include "business_logic/business_to_ui_model/tree/folder_tree.h"
#include "foundation/error_reporting.h"
#include "gui/frame/app_services_hook.h"
#include "gui/frame/banner_container.h"
#include "gui/frame/loading_overlay.h"
#include "gui/frame/navigator.h"
#include "gui/l10n/localization.h"
#include "gui/notifications/toast_overlay.h"
#include "gui/theme/kelvaro_theme_data.h"
#include "gui/theme/keyboard_focus.h"

#include <QApplication>
#include <QEvent>
#include <QMetaObject>

#include <stdexcept>

namespace kelvaro {

namespace {

const char* kindName(NavigationEvent::Kind kind) {
    switch (kind) {
        case NavigationEvent::Kind::push:
            return "push";
        case NavigationEvent::Kind::pop:
            return "pop";
        case NavigationEvent::Kind::remove:
            return "remove";
    }
    return "";
}

}  // namespace

App::App(AppOptions options, QWidget* parent)
    : QWidget(parent), _services(std::move(options.services)), _window(std::move(options.window)) {
    if (!options.loadingState) throw std::invalid_argument("the window shows its device's loader");
    setWindowTitle(QStringLiteral("Kelvaro"));
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    setMinimumSize(kMinimumSize);

    _navigator = new Navigator();
    _banners = new BannerContainer(_navigator, this);
    _loading = new LoadingOverlay(_banners, *options.loadingState, this);
    _toasts = new ToastOverlay(this, *options.timers);
    _window.attach(_navigator, _toasts);
    // Every page and dialog of the window shows where the keyboard is.
    _keyboard = new KeyboardFocus(this);

    _navigator->addObserver([](const NavigationEvent& event) {
        // Page names only: breadcrumbs never carry what a page shows.
        addLog(QStringLiteral("Navigation %1 %2 (from %3)")
                   .arg(QLatin1String(kindName(event.kind)), event.page,
                        event.previous.isEmpty() ? QStringLiteral("-") : event.previous));
    });
    // The program gives its home page; a frame shown alone (its own tests) starts on a blank one.
    _navigator->push(options.home ? options.home() : new Page());
    // Toasts keep clear of the shown page's bars of actions (a form's Save, the search bar) and
    // of its fields, in one place whether a dialog is open over the page or not.
    _toasts->setClearance([navigator = _navigator] {
        const Page* page = navigator->currentPage();
        return page ? page->bottomActionsHeight() : 0;
    });
    _toasts->setPage([navigator = _navigator]() -> QWidget* { return navigator->currentPage(); });
    // Placed again once the new page has been laid out.
    connect(_navigator, &Navigator::currentPageChanged, _toasts, &ToastOverlay::relayout, Qt::QueuedConnection);
    connect(&_navigator->dialogs(), &DialogHost::countChanged, _toasts, &ToastOverlay::relayout, Qt::QueuedConnection);
    _applyLanguage();
}

App::~App() = default;

void App::afterFirstFrame(std::function<void()> work) {
    if (_firstFrameDone) {
        work();
        return;
    }
    _afterFirstFrame.push_back(std::move(work));
}

void App::flushAfterFirstFrame() {
    if (!_firstFrameDone) {
        _firstFrameDone = true;
        if (_services) _afterFirstFrame.insert(_afterFirstFrame.begin(), [this] { _services->start(*this); });
    }
    auto work = std::move(_afterFirstFrame);
    _afterFirstFrame.clear();
    for (auto& w : work) w();
}

void App::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window takes the keyboard each time it shows (at the start, from the tray, after the
    // hide and show that follow a biometric prompt): an inactive window types into its focused
    // field with no focused border and no caret.
    QMetaObject::invokeMethod(this, &App::_takeKeyboard, Qt::QueuedConnection);
    if (!_firstFrameDone) QMetaObject::invokeMethod(this, &App::flushAfterFirstFrame, Qt::QueuedConnection);
}

void App::_takeKeyboard() {
    QWidget* top = window();
    if (!top->isVisible() || top->isActiveWindow()) return;
    // Hidden and shown again quickly, the window can stay the system's focused window while the
    // widgets stopped counting it active when it hid (no change of focus reaches them again):
    // tell them. And ask the system for the focus again, which a desktop without a window manager
    // gives too: it took the focus away when the window hid.
    if (QGuiApplication::focusWindow() && QGuiApplication::focusWindow() == top->windowHandle())
        QApplication::setActiveWindow(top);
    top->activateWindow();
}

void App::resizeEvent(QResizeEvent*) {
    _banners->setGeometry(rect());
    _loading->setGeometry(rect());
    _toasts->setGeometry(rect());
    _loading->raise();
    _toasts->raise();
}

void App::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) _applyLanguage();
    QWidget::changeEvent(event);
}

void App::_applyLanguage() {
    // The credential tree reads the root folder's name at its next rebuild.
    setRootFolderName(qtTrId("folder_tree_root_folder"));
}

}  // namespace kelvaro
