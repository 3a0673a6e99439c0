/*
 * Keeps a ring round the focused control while the user moves by keyboard, and offers helpers that
 * arrange the Tab order. An application-wide event filter turns the keyboard state on at Tab and
 * off at a mouse press in the area; each focus change then either follows the new control or lets
 * go of the old one. Following watches the control and its ancestors, and their moves queue a
 * fresh placement. Placement measures the control, samples the window's pixels under the ring,
 * picks the colour and shows the ring. The Tab order helpers are static and work without a ring.
 */
#include "gui/theme/keyboard_focus.h"

#include "gui/theme/contrast.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <array>

namespace kelvaro {

namespace {

// The ring: 2 px wide, 1 px off the control's edge, so that the control's own colour never
// decides whether the ring is seen.
constexpr int kRingWidth = 2;
constexpr int kRingGap = 1;
constexpr int kRingOffset = kRingWidth + kRingGap;
constexpr int kDefaultRadius = 4;
// What the ring must stand out from: the pixels it covers.
constexpr double kRingContrast = 3.0;

// Combo boxes and spin boxes count as text entry whether or not they are editable, so they get no
// ring.
bool isTextEntry(const QWidget* widget) {
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QComboBox*>(widget);
}

bool isPressable(const QWidget* widget) {
    return qobject_cast<const QPushButton*>(widget) || qobject_cast<const QToolButton*>(widget);
}

// Where the ring lives: the closest of the area, a window, or the viewport of a scrolling
// region, so that the ring is clipped where the control is and nowhere else.
QWidget* ringParentOf(QWidget* widget, QWidget* area) {
    // The walk starts above the widget, so when the widget is the area itself it goes on to a
    // viewport or the window.
    QWidget* p = widget->parentWidget();
    while (p && p != area && !p->isWindow()) {
        if (auto* scroll = qobject_cast<QAbstractScrollArea*>(p->parentWidget()); scroll && scroll->viewport() == p)
            return p;
        p = p->parentWidget();
    }
    return p;
}

}  // namespace

// Draws the ring; presses go through it.
class FocusRingWidget final : public QWidget {
public:
    explicit FocusRingWidget(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("kelvaroFocusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // With no background painted, the control shows through everything but the stroke.
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

    QColor colour = KelvaroColors::primary;
    qreal radius = kDefaultRadius;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colour, kRingWidth));
        painter.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so half of the 2 px stroke would fall outside the widget
        // and be cut off; moving the path in by 1 px keeps it whole.
        const qreal half = kRingWidth / 2.0;
        painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), radius, radius);
    }
};

// The area owns this object through the parent link. The filter sits on the application, so it
// sees events for widgets outside the area too, and each key or mouse case has to ask _inArea
// first.
KeyboardFocus::KeyboardFocus(QWidget* area) : QObject(area), _area(area) {
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { _onFocusChanged(now); });
}

KeyboardFocus::~KeyboardFocus() {
    qApp->removeEventFilter(this);
    _unfollow();
    // The ring is a child of the widget it is drawn in, not of this object, so it has to be
    // deleted here. The pointer is null if that widget has already taken the ring with it.
    if (_ring) _ring->deleteLater();
}

bool KeyboardFocus::takesRing(const QWidget* widget) {
    // A control that only a click can focus fails the TabFocus test. Text entries are refused
    // before the property is read, so setting it to true does not give them a ring.
    if (!widget || widget->isWindow() || !(widget->focusPolicy() & Qt::TabFocus)) return false;
    if (isTextEntry(widget)) return false;
    const QVariant own = widget->property("kelvaroFocusRing");
    return !own.isValid() || own.toBool();
}

bool KeyboardFocus::isPressKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    const bool press = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
    return press && !key->isAutoRepeat();
}

void KeyboardFocus::placeAfter(QWidget* group, QWidget* next) {
    // The tab order moves only widgets that take the focus.
    const auto takesFocus = [](const QWidget* w) { return w->focusPolicy() != Qt::NoFocus; };
    // Finds the end of the unbroken run of the group's widgets in the focus chain. The run also
    // stops at `next`, which may stand inside the group already and must not become its own
    // predecessor.
    QWidget* last = takesFocus(group) ? group : nullptr;
    for (QWidget* w = group->nextInFocusChain(); w && w != group && group->isAncestorOf(w) && w != next;
         w = w->nextInFocusChain())
        if (takesFocus(w)) last = w;
    if (!last) return;
    // Wherever the chain has them, in the order it has them.
    std::vector<QWidget*> moving;
    // The widgets are collected before any is moved, because setTabOrder relinks the very chain
    // this loop walks.
    if (takesFocus(next)) moving.push_back(next);
    for (QWidget* w = next->nextInFocusChain(); w && w != next; w = w->nextInFocusChain())
        if (next->isAncestorOf(w) && takesFocus(w)) moving.push_back(w);
    // Each widget becomes the anchor of the one after it: with B last in the group and `next` N
    // holding x and y, the calls are (B, N), (N, x), (x, y), which gives B, N, x, y.
    for (QWidget* w : moving) {
        if (w != last) QWidget::setTabOrder(last, w);
        last = w;
    }
}

void KeyboardFocus::placeLast(QWidget* container, QWidget* widget) {
    QWidget* last = nullptr;
    // Goes round the whole chain from the container, so the last match is the last control
    // wherever the chain has put it. Only `widget` itself moves, and with no other control the
    // order stays as it is.
    for (QWidget* w = container->nextInFocusChain(); w && w != container; w = w->nextInFocusChain())
        if (w != widget && container->isAncestorOf(w) && w->focusPolicy() != Qt::NoFocus) last = w;
    if (last) QWidget::setTabOrder(last, widget);
}

namespace {

// Places a widget's controls again after it laid them out anew.
class TabOrderKeeper final : public QObject {
public:
    // `next` owns the keeper, so the two end together. The group may go earlier, and then _place
    // does nothing.
    TabOrderKeeper(QWidget* group, QWidget* next) : QObject(next), _group(group), _next(next) {
        next->installEventFilter(this);
        _place();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // The filter runs before `next` handles the event; queuing lets the layout finish, so that
        // the new order includes the controls it made.
        if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)
            QMetaObject::invokeMethod(this, &TabOrderKeeper::_place, Qt::QueuedConnection);
        return false;
    }

private:
    void _place() {
        if (_group && _next) KeyboardFocus::placeAfter(_group, _next);
    }

    QPointer<QWidget> _group;
    QPointer<QWidget> _next;
};

}  // namespace

// Both widgets must exist at the time of the call. Each call adds another keeper to `next`.
void KeyboardFocus::keepAfter(QWidget* group, QWidget* next) {
    new TabOrderKeeper(group, next);
}

bool KeyboardFocus::_inArea(const QObject* object) const {
    const auto* widget = qobject_cast<const QWidget*>(object);
    // isAncestorOf is false across windows, so a dialog opened from the area does not count as
    // part of it.
    return widget && _area && (widget == _area || _area->isAncestorOf(widget));
}

bool KeyboardFocus::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            if (!_inArea(watched)) break;
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
                _keyboard = true;
                // The filter runs before Tab moves the focus, so the scroll areas' focus policies
                // are settled in time for this very move.
                if (_area) settleScrollAreas(_area);
                // Tab on the only control that takes the focus leaves it where it is: show it all the same.
                QMetaObject::invokeMethod(
                    this, [this] { _onFocusChanged(QApplication::focusWidget()); }, Qt::QueuedConnection);
                break;
            }
            // Buttons answer Space by themselves; Enter presses them too, and goes no further.
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            auto* widget = static_cast<QWidget*>(watched);
            // An unhandled key travels on to the parent widgets; the focus check keeps a parent
            // from being pressed for a key meant for its child.
            if (enter && widget == QApplication::focusWidget() && isPressable(widget) && widget->isEnabled()) {
                // The repeats of a held Enter are swallowed without a click, so one long press
                // acts once.
                if (!key->isAutoRepeat()) static_cast<QAbstractButton*>(widget)->click();
                return true;
            }
            break;
        }
        case QEvent::MouseButtonPress:
            if (_inArea(watched) && _keyboard) {
                // The target stays watched, but _place checks this flag, so a later move or resize
                // does not bring the ring back.
                _keyboard = false;
                if (_ring) _ring->hide();
            }
            break;
        default:
            break;
    }
    if (!_watched.empty()) {
        const auto it = std::find(_watched.begin(), _watched.end(), watched);
        if (it != _watched.end()) {
            switch (event->type()) {
                case QEvent::Move:
                case QEvent::Resize:
                case QEvent::Show:
                case QEvent::ZOrderChange:
                    // Queued so that the geometry is read after the change has settled. A change
                    // of stacking order counts too, since the control may have come to lie above
                    // the ring.
                    QMetaObject::invokeMethod(this, &KeyboardFocus::_place, Qt::QueuedConnection);
                    break;
                case QEvent::Hide:
                    if (_ring) _ring->hide();
                    break;
                case QEvent::ParentChange:
                    QMetaObject::invokeMethod(
                        this, [this] { _onFocusChanged(QApplication::focusWidget()); }, Qt::QueuedConnection);
                    break;
                default:
                    break;
            }
        }
    }
    return false;
}

void KeyboardFocus::settleScrollAreas(QWidget* root) {
    for (auto* scroll : root->findChildren<QScrollArea*>()) {
        if (!scroll->isVisibleTo(root) || !scroll->widget()) continue;
        const auto inside = scroll->widget()->findChildren<QWidget*>();
        // Controls scrolled out of sight still count, as isVisibleTo looks at hidden state and not
        // at clipping. Disabled ones do not, since Tab cannot reach them.
        const bool holdsControls = std::any_of(inside.begin(), inside.end(), [scroll](const QWidget* w) {
            return (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(scroll) && w->isEnabled();
        });
        const Qt::FocusPolicy wanted = holdsControls ? Qt::ClickFocus : Qt::StrongFocus;
        if (scroll->focusPolicy() != wanted) scroll->setFocusPolicy(wanted);
    }
}

namespace {

// Where a control stands in `root` as if nothing were scrolled.
QPoint readingPosition(const QWidget* widget, const QWidget* root) {
    QPoint at;
    for (const QWidget* w = widget; w && w != root; w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        const auto* scroll = parent ? qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()) : nullptr;
        // The position of a viewport's direct child carries the scroll offset, so it is left out.
        // A button at y 500 in content scrolled down by 300 has its content at -300: it counts as
        // 500, not 200.
        if (!(scroll && scroll->viewport() == parent)) at += w->pos();
    }
    return at;
}

}  // namespace

bool KeyboardFocus::enterFromStart(QWidget* root, bool forward) {
    // The controls of `root` in the Tab order, which goes round them in reading order.
    std::vector<QWidget*> stops;
    // A widget with a focus proxy is skipped, because it would hand the focus on to another
    // widget.
    for (QWidget* w = root->nextInFocusChain(); w && w != root; w = w->nextInFocusChain())
        if (root->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(root) &&
            !w->focusProxy())
            stops.push_back(w);
    if (stops.empty()) return false;
    const auto first = std::min_element(stops.begin(), stops.end(), [root](const QWidget* a, const QWidget* b) {
        const QPoint pa = readingPosition(a, root), pb = readingPosition(b, root);
        // Compares y first, then x: a control at x 200, y 10 comes before one at x 5, y 12.
        return std::pair(pa.y(), pa.x()) < std::pair(pb.y(), pb.x());
    });
    // With stops A, B, C and B topmost, Tab goes to B and Backtab to A. If A is topmost, Backtab
    // wraps round to C.
    QWidget* to = forward ? *first : (first == stops.begin() ? stops.back() : *std::prev(first));
    to->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void KeyboardFocus::_onFocusChanged(QWidget* now) {
    if (_keyboard && _inArea(now) && takesRing(now)) {
        _follow(now);
    } else {
        _unfollow();
        if (_ring) _ring->hide();
    }
}

void KeyboardFocus::_follow(QWidget* widget) {
    if (widget != _target) {
        _unfollow();
        _target = widget;
        QWidget* parent = ringParentOf(widget, _area);
        if (!parent) return;
        // The ring's parent is not watched: the ring is its child and moves with it.
        for (QWidget* w = widget; w && w != parent; w = w->parentWidget()) {
            w->installEventFilter(this);
            _watched.emplace_back(w);
        }
        // The ring is reused between controls that share a parent; another parent gets a new one,
        // so that clipping and stacking are right there.
        if (!_ring || _ring->parentWidget() != parent) {
            if (_ring) _ring->deleteLater();
            _ring = new FocusRingWidget(parent);
        }
    }
    // After the focus change has been drawn: the ring takes its colour from what is under it.
    QMetaObject::invokeMethod(this, &KeyboardFocus::_place, Qt::QueuedConnection);
}

void KeyboardFocus::_unfollow() {
    for (const auto& w : _watched)
        if (w) w->removeEventFilter(this);
    _watched.clear();
    _target.clear();
}

void KeyboardFocus::_place() {
    if (!_ring) return;
    QWidget* target = _target;
    QWidget* parent = _ring->parentWidget();
    // This runs queued, so the focus, the target or the keyboard state may have changed since it
    // was asked for; each is checked again.
    if (!target || !parent || !target->isVisible() || !_keyboard || QApplication::focusWidget() != target) {
        _ring->hide();
        return;
    }
    const int inset = target->property("kelvaroFocusInset").toInt();
    const QRect body =
        QRect(target->mapTo(parent, QPoint(0, 0)), target->size()).adjusted(inset, inset, -inset, -inset);
    const bool round = target->property("kelvaroFocusShape").toString() == QLatin1String("round");
    const QVariant ownRadius = target->property("kelvaroFocusRadius");
    const int radius =
        round ? std::min(body.width(), body.height()) / 2 : (ownRadius.isValid() ? ownRadius.toInt() : kDefaultRadius);
    // Outside the control where there is room; inside its edge where the control fills what
    // it is seen in (a list filling its page).
    QRect outer = body.adjusted(-kRingOffset, -kRingOffset, kRingOffset, kRingOffset);
    qreal ringRadius = radius + kRingOffset;
    // A 120 by 40 control with radius 4 gets a ring of 126 by 46 with radius 7. At the parent's
    // corner that would start at -3, so the ring goes inside instead: 118 by 38, radius 3.
    if (!parent->rect().contains(outer)) {
        outer = body.adjusted(kRingGap, kRingGap, -kRingGap, -kRingGap);
        ringRadius = std::max(0, radius - kRingGap);
    }
    // At 4 px or less the two sides of the stroke would meet and leave no opening.
    if (outer.width() <= 2 * kRingWidth || outer.height() <= 2 * kRingWidth) {
        _ring->hide();
        return;
    }

    // What the ring will cover, seen without it, as the window shows it (the ring's parent may
    // draw no background of its own): dark blue unless white stands out better.
    _ring->hide();
    QWidget* window = parent->window();
    const QRect seen = outer & parent->rect();
    const QImage under = window->grab(QRect(parent->mapTo(window, seen.topLeft()), seen.size()))
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    const std::array<QColor, 2> candidates{KelvaroColors::primary, QColor(Qt::white)};
    std::array<int, 2> readable{0, 0};
    // The grabbed image is in device pixels: the 2 px stroke is 4 pixels wide at a scale of 2, and
    // 3 at 1.5.
    const int band = std::max(1, int(kRingWidth * under.devicePixelRatio()));
    for (int y = 0; y < under.height(); ++y) {
        for (int x = 0; x < under.width(); ++x) {
            const bool onBand = x < band || y < band || x >= under.width() - band || y >= under.height() - band;
            if (!onBand) continue;
            const QColor pixel = under.pixelColor(x, y);
            for (std::size_t c = 0; c < candidates.size(); ++c)
                if (contrastRatio(pixel, candidates[c]) >= kRingContrast) ++readable[c];
        }
    }
    // Each candidate is scored by how many band pixels it stands out from, so a mixed background
    // goes to the colour readable along more of the ring. A tie, even at zero, keeps dark blue.
    _ring->colour = readable[1] > readable[0] ? candidates[1] : candidates[0];
    _ring->radius = ringRadius;
    _ring->setGeometry(outer);
    _ring->raise();
    _ring->show();
    _ring->update();
}

}  // namespace kelvaro
