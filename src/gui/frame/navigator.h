#pragma once
// The page stack of the window: push, push for a result awaited with co_await, pop, pop to
// the root, removal of pages by type, and whether a page is the one shown. Dialogs and bottom
// sheets live above the pages in the navigator's dialog layer, so going back closes them first.

#include "gui/frame/completion.h"
#include "gui/frame/dialog_host.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <any>
#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QStackedLayout;

namespace kelvaro {

class Navigator;

class Page : public QWidget {
    Q_OBJECT
public:
    explicit Page(QWidget* parent = nullptr);

    // The name navigation breadcrumbs show; the class name unless a page says otherwise.
    virtual QString pageName() const;
    // The navigator that shows the page (null before it is pushed).
    Navigator* navigator() const;

    // The visible control that leaves the page (an app bar's back arrow or close cross, a
    // set-up page's back button); null on the root page. Escape presses it.
    QAbstractButton* backControl() const;
    void setBackControl(QAbstractButton* control);

    // How far from the bottom edge the page's bars of actions reach (see markBottomActions),
    // 0 without any: toasts stay above them.
    int bottomActionsHeight() const;

    // A field that takes the keyboard when the page is shown (pushed, or shown again once the
    // control that left it is gone); of several (one per tab of the page), the first one shown.
    // Without one the keyboard rests at the start of the page, and the first Tab goes to its
    // first control in reading order. A field given while the page is shown takes the keyboard at
    // once, or when the dialogs above the page close.
    void addFocusWhenShown(QWidget* field);

protected:
    bool focusNextPrevChild(bool next) override;

private:
    friend class Navigator;
    Completion<std::any> _result;
    QPointer<QAbstractButton> _backControl;
    std::vector<QPointer<QWidget>> _focusWhenShown;
    // The control of the page that had the keyboard when a page was opened over it.
    QPointer<QWidget> _opener;
};

struct NavigationEvent {
    enum class Kind { push, pop, remove };
    Kind kind;
    QString page;      // the page pushed, popped or removed
    QString previous;  // the page shown below it (or before it), "" when none
};

class Navigator final : public QWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget* parent = nullptr);
    ~Navigator() override;

    // The navigator takes ownership of the page.
    void push(Page* page);
    // Pushes and awaits what the page leaves with; nothing when it leaves without a T (back,
    // pop to root, removal) or when the navigator goes.
    template <typename T>
    QCoro::Task<std::optional<T>> pushForResult(Page* page) {
        Completion<std::any> result = page->_result;
        push(page);
        std::optional<std::any> answer = co_await result;
        if (answer) {
            if (const T* value = std::any_cast<T>(&*answer)) co_return *value;
        }
        co_return std::nullopt;
    }

    // Back: cancels the top dialog when one is open, else pops the top page with the result.
    // The root page stays. False when there was nothing to close.
    bool pop(std::any result = {});
    // Pops the given page when it is the top one, with the result.
    bool popPage(Page* page, std::any result = {});
    // Closes every dialog and every page above the root.
    void popToRoot();
    // Removes the pages (never the root) for which the test holds; the page shown changes only
    // when the top page goes.
    void removePagesIf(const std::function<bool(const Page*)>& test);
    template <typename P>
    void removePagesOfType() {
        removePagesIf([](const Page* page) { return dynamic_cast<const P*>(page) != nullptr; });
    }

    // The page is the top one and no dialog is open above it.
    bool isCurrent(const Page* page) const;
    // The page is anywhere in the stack.
    bool contains(const Page* page) const;
    Page* currentPage() const;
    int pageCount() const { return static_cast<int>(_pages.size()); }

    DialogHost& dialogs() { return *_dialogs; }
    // Where the pages are shown. A page made there joins them as it is, where a page made
    // without a parent is moved in when pushed, which restyles each of its widgets.
    QWidget* pageArea() const { return _pageArea; }

    // Observers see every push, pop and removal, in the order they were added.
    void addObserver(std::function<void(const NavigationEvent&)> observer);

signals:
    void currentPageChanged(Page* page);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class Page;
    void _leave(Page* page, std::optional<std::any> result, NavigationEvent::Kind kind, bool placeFocus = true);
    void _notify(NavigationEvent::Kind kind, const Page* page);
    // Gives the keyboard to the page shown: to the control that left it when it comes back, else
    // to its field, else to its start; once the dialogs close when one is open.
    void _placeFocus(Page* page, bool back);

    QWidget* _pageArea;
    QStackedLayout* _stack;
    DialogHost* _dialogs;
    std::vector<QPointer<Page>> _pages;
    // The page whose keyboard waits for the dialogs above it to close.
    QPointer<Page> _focusAfterDialogs;
    bool _focusAfterDialogsBack = false;
    std::vector<std::function<void(const NavigationEvent&)>> _observers;
};

// The navigator that shows the widget (its page's), or null.
Navigator* navigatorOf(const QWidget* widget);

// Marks a bar of actions at the bottom of a page (a form's Save, a search bar) that toasts must
// not cover.
void markBottomActions(QWidget* bar);

}  // namespace kelvaro
