#pragma once
// Where the keyboard is, in one part of a window: once the user moves with Tab, a ring goes
// round the control that has the focus, in dark blue or in white, whichever stands out from
// what lies under it; a text field shows its own focused border and caret instead. Enter
// presses a focused button, as Space does. A click puts the ring away until the next Tab.
//
// A control may shape its ring with dynamic properties: "kelvaroFocusInset" (the transparent
// margin around what it draws, which the ring hugs instead of the widget's edge),
// "kelvaroFocusRadius" (the corner radius of what it draws, 4 by default; "round" in
// "kelvaroFocusShape" for a circle or a pill), "kelvaroFocusRing" false for a control that
// draws its focus itself.

#include <QObject>
#include <QPointer>
#include <QRect>

#include <vector>

class QEvent;
class QWidget;

namespace kelvaro {

class FocusRingWidget;

class KeyboardFocus final : public QObject {
    Q_OBJECT
public:
    // Watches the keyboard inside `area` for as long as both live.
    explicit KeyboardFocus(QWidget* area);
    ~KeyboardFocus() override;

    // Whether a control shows the ring when it has the focus (a text field draws its own).
    static bool takesRing(const QWidget* widget);
    // Puts `next` and the controls inside it in the Tab order right after `group` and the
    // controls that follow it inside it (the tab order's own call moves one widget, and puts it
    // between a row and the buttons of that row).
    static void placeAfter(QWidget* group, QWidget* next);
    // Puts `widget` after every control inside `container` in the Tab order (a form's Save, made
    // before the fields it saves).
    static void placeLast(QWidget* container, QWidget* widget);
    // The same as placeAfter, and again each time `next` lays out controls it made anew.
    static void keepAfter(QWidget* group, QWidget* next);
    // A scrolling region inside `root` is a stop of its own only when nothing in it is: the
    // keyboard goes to its controls, the region scrolls to show them, and its keys still reach it
    // from them.
    static void settleScrollAreas(QWidget* root);
    // From the start of `root`, which holds the keyboard itself: Tab goes to its first control
    // in reading order (top to bottom, then left to right, as if nothing were scrolled), Backtab
    // to the control before that one in the Tab order. False when `root` shows no control.
    static bool enterFromStart(QWidget* root, bool forward);
    // Whether the event presses a focused link-like control: Enter or Space, not held down.
    static bool isPressKey(const QEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool _inArea(const QObject* object) const;
    void _onFocusChanged(QWidget* now);
    void _follow(QWidget* widget);
    void _unfollow();
    void _place();

    QPointer<QWidget> _area;
    QPointer<QWidget> _target;
    // The target and its ancestors up to the ring's parent: their moves move the ring.
    std::vector<QPointer<QWidget>> _watched;
    QPointer<FocusRingWidget> _ring;
    bool _keyboard = false;
};

}  // namespace kelvaro
