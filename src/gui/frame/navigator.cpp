/*
 * Keeps a stack of pages under a dialog layer, and carries the keyboard focus and the waiting
 * coroutines along with each change. push puts a page on top; pop, popPage, popToRoot and
 * removePagesIf take pages off through _leave, which tells the observers, drops the page,
 * completes its result and shows the page below. Focus goes through _placeFocus, which remembers
 * the page while a dialog is open and is called again when the dialog count falls to zero.
 */
#include "gui/frame/navigator.h"

#include "gui/theme/keyboard_focus.h"

#include <QAbstractButton>
#include <QApplication>
#include <QShortcut>
#include <QStackedLayout>

#include <algorithm>

namespace kelvaro {

Page::Page(QWidget* parent) : QWidget(parent) {}

QString Page::pageName() const {
    // Keeps what follows the last "::", so "kelvaro::SomePage" gives "SomePage". A subclass
    // without Q_OBJECT reports the name of its nearest base that has it.
    return QString::fromLatin1(metaObject()->className()).section(QLatin1String("::"), -1);
}

Navigator* Page::navigator() const {
    return navigatorOf(this);
}

QAbstractButton* Page::backControl() const {
    return _backControl;
}

void Page::setBackControl(QAbstractButton* control) {
    const bool first = !_backControl;
    _backControl = control;
    // Replacing a live control needs no new shortcut, since the handler reads _backControl at each
    // press.
    if (!first) return;
    // Escape is a shortcut of the page, so it works from any of its fields too.
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QShortcut::activated, this, [this] {
        if (_backControl && _backControl->isEnabled() && _backControl->isVisibleTo(this)) _backControl->click();
    });
}

void Page::addFocusWhenShown(QWidget* field) {
    if (!field || std::find(_focusWhenShown.begin(), _focusWhenShown.end(), field) != _focusWhenShown.end()) return;
    _focusWhenShown.emplace_back(field);
    Navigator* shownBy = navigator();
    if (!shownBy || shownBy->currentPage() != this || !field->isVisibleTo(this)) return;
    // With dialogs open the field has to wait. If this page is already the one waiting, nothing
    // more is needed: _placeFocus looks through the fields when the dialogs close, and a call here
    // would overwrite a pending return (back = true) with false.
    if (shownBy->dialogs().count() == 0)
        field->setFocus(Qt::OtherFocusReason);
    else if (shownBy->_focusAfterDialogs != this)
        shownBy->_placeFocus(this, false);
}

bool Page::focusNextPrevChild(bool next) {
    // The keyboard rests at the start of the page: Tab goes in from there.
    if (QApplication::focusWidget() == this && KeyboardFocus::enterFromStart(this, next)) return true;
    return QWidget::focusNextPrevChild(next);
}

namespace {
constexpr const char* kBottomActions = "kelvaroBottomActions";

// A control that can take the keyboard back: still there, shown with its page and usable.
bool canTakeFocus(const QWidget* control, const Page* page) {
    // isVisibleTo asks whether the control would show along with the page, so the answer holds
    // even while the window itself is hidden.
    return control && control->isEnabled() && control->isVisibleTo(page) && control->focusPolicy() != Qt::NoFocus;
}
}  // namespace

void markBottomActions(QWidget* bar) {
    bar->setProperty(kBottomActions, true);
}

int Page::bottomActionsHeight() const {
    int reach = 0;
    for (const QWidget* bar : findChildren<QWidget*>()) {
        if (!bar->property(kBottomActions).toBool() || !bar->isVisibleTo(this)) continue;
        // A bar whose top is at y = 540 in a page 600 high reaches 600 - 540 = 60; the highest
        // reach wins.
        reach = std::max(reach, height() - bar->mapTo(this, QPoint(0, 0)).y());
    }
    return reach;
}

Navigator* navigatorOf(const QWidget* widget) {
    for (auto* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* navigator = qobject_cast<Navigator*>(w)) return navigator;
    return nullptr;
}

Navigator::Navigator(QWidget* parent) : QWidget(parent) {
    _pageArea = new QWidget(this);
    _stack = new QStackedLayout(_pageArea);
    _stack->setContentsMargins(0, 0, 0, 0);
    _dialogs = new DialogHost(_pageArea, this);
    connect(_dialogs, &DialogHost::countChanged, this, [this](int count) {
        if (count > 0 || !_focusAfterDialogs) return;
        Page* page = _focusAfterDialogs;
        _focusAfterDialogs.clear();
        if (page == currentPage()) _placeFocus(page, _focusAfterDialogsBack);
    });
}

Navigator::~Navigator() {
    // Cancelled here in the body, while the members that the countChanged handler reads still
    // exist; the host itself is deleted later with the other child widgets.
    _dialogs->cancelAll();
    // Pages still shown resolve with nothing; their widgets go with the navigator.
    for (auto& page : _pages)
        if (page) page->_result.complete(std::nullopt);
}

void Navigator::push(Page* page) {
    if (!_pages.empty() && _pages.back()) {
        // The control that opens the page gets the keyboard back when the user returns.
        Page* covered = _pages.back();
        // Read before setCurrentWidget hides the covered page, because hiding it moves the focus
        // elsewhere.
        QWidget* focus = QApplication::focusWidget();
        covered->_opener = focus && covered->isAncestorOf(focus) ? focus : nullptr;
    }
    _pages.emplace_back(page);
    _stack->addWidget(page);
    _stack->setCurrentWidget(page);
    _notify(NavigationEvent::Kind::push, page);
    _placeFocus(page, false);
    emit currentPageChanged(page);
}

bool Navigator::pop(std::any result) {
    // An open dialog uses up the whole step back: the page stays and the result passed in is
    // dropped, yet the call returns true.
    if (_dialogs->cancelTop()) return true;
    if (_pages.size() <= 1) return false;
    _leave(_pages.back(), std::move(result), NavigationEvent::Kind::pop);
    return true;
}

bool Navigator::popPage(Page* page, std::any result) {
    if (_pages.size() <= 1 || _pages.back() != page) return false;
    _leave(page, std::move(result), NavigationEvent::Kind::pop);
    return true;
}

// The pages leave from the top down without placing focus, so the keyboard moves once, to the
// root, though currentPageChanged fires for each page uncovered on the way.
void Navigator::popToRoot() {
    _dialogs->cancelAll();
    if (_pages.size() <= 1) return;
    while (_pages.size() > 1) _leave(_pages.back(), std::nullopt, NavigationEvent::Kind::pop, false);
    _placeFocus(_pages.back(), true);
}

void Navigator::removePagesIf(const std::function<bool(const Page*)>& test) {
    // Collected first, because _leave erases from _pages during the removal. Going from the bottom
    // up, the doomed pages under the top one are gone before it leaves, so no doomed page is shown
    // in passing.
    std::vector<Page*> doomed;
    for (std::size_t i = 1; i < _pages.size(); ++i)
        if (_pages[i] && test(_pages[i])) doomed.push_back(_pages[i]);
    Page* shown = currentPage();
    for (auto* page : doomed) _leave(page, std::nullopt, NavigationEvent::Kind::remove, false);
    if (currentPage() != shown && currentPage()) _placeFocus(currentPage(), true);
}

void Navigator::_placeFocus(Page* page, bool back) {
    if (_dialogs->count() > 0) {
        // The dialog keeps the keyboard; the page gets it when the dialog closes.
        _focusAfterDialogs = page;
        _focusAfterDialogsBack = back;
        return;
    }
    if (_focusAfterDialogs == page) _focusAfterDialogs.clear();
    // A scrolling region that holds controls is no stop of its own, from the moment it is shown.
    KeyboardFocus::settleScrollAreas(page);
    QWidget* target = page;
    if (back && canTakeFocus(page->_opener, page)) {
        target = page->_opener;
    } else {
        const auto& fields = page->_focusWhenShown;
        const auto shown = std::find_if(fields.begin(), fields.end(),
                                        [page](const QPointer<QWidget>& field) { return canTakeFocus(field, page); });
        if (shown != fields.end()) target = *shown;
    }
    target->setFocus(Qt::OtherFocusReason);
}

// A nullopt result means the page left without an answer. An empty std::any, the default of pop,
// ends the same way for pushForResult, whose any_cast finds no T in it.
void Navigator::_leave(Page* page, std::optional<std::any> result, NavigationEvent::Kind kind, bool placeFocus) {
    const bool wasTop = !_pages.empty() && _pages.back() == page;
    // Must come before the erase: _notify finds the previous page by this page's position in the
    // stack.
    _notify(kind, page);
    std::erase_if(_pages, [page](const QPointer<Page>& p) { return !p || p == page; });
    // Removing it from the layout neither hides nor deletes the page, which stays a child of the
    // page area; hence the hide and the later deleteLater.
    _stack->removeWidget(page);
    page->hide();
    QPointer<Page> guard(page);
    // The page stays alive until its waiter has resumed.
    page->_result.complete(std::move(result), [guard] {
        if (guard) guard->deleteLater();
    });
    if (wasTop && !_pages.empty()) {
        _stack->setCurrentWidget(_pages.back());
        if (placeFocus) _placeFocus(_pages.back(), true);
        emit currentPageChanged(_pages.back());
    }
}

void Navigator::_notify(NavigationEvent::Kind kind, const Page* page) {
    if (_observers.empty()) return;
    NavigationEvent event{kind, page->pageName(), {}};
    for (std::size_t i = 0; i < _pages.size(); ++i) {
        if (_pages[i] != page) continue;
        // With pages A, B, C, popping C reports B as previous; the page at index 0 leaves it
        // empty.
        if (i > 0 && _pages[i - 1]) event.previous = _pages[i - 1]->pageName();
        break;
    }
    for (const auto& observer : _observers) observer(event);
}

bool Navigator::isCurrent(const Page* page) const {
    return page && !_pages.empty() && _pages.back() == page && _dialogs->count() == 0;
}

bool Navigator::contains(const Page* page) const {
    return page && std::any_of(_pages.begin(), _pages.end(), [page](const QPointer<Page>& p) { return p == page; });
}

Page* Navigator::currentPage() const {
    // Also null when the top page was deleted from elsewhere, as the QPointer then clears itself.
    return _pages.empty() ? nullptr : _pages.back().data();
}

void Navigator::addObserver(std::function<void(const NavigationEvent&)> observer) {
    // Observers run inside push and _leave, so one must not add another from its own call: the
    // vector could reallocate under the loop in _notify.
    _observers.push_back(std::move(observer));
}

// No layout manages these two children; both get the full area, with the dialog host, created
// second, lying above the pages.
void Navigator::resizeEvent(QResizeEvent*) {
    _pageArea->setGeometry(rect());
    _dialogs->setGeometry(rect());
}

}  // namespace kelvaro
