#include "gui/notifications/toast_overlay.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QTextEdit>

#include <algorithm>
#include <vector>

namespace kelvaro {

ToastOverlay::ToastOverlay(QWidget* parent, TimerFactory& timers) : QWidget(parent), _timers(timers) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

ToastOverlay::~ToastOverlay() = default;

void ToastOverlay::showToast(QWidget* toast, int offsetFromBottom, std::chrono::milliseconds duration,
                             bool dismissOthers) {
    if (dismissOthers) dismissAll();
    auto entry = std::make_shared<Entry>();
    entry->widget = toast;
    entry->offset = offsetFromBottom;
    toast->setParent(this);
    toast->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPointer<QWidget> guard(toast);
    entry->timer = _timers.singleShot(duration, [this, guard] {
        if (guard) _remove(guard);
    });
    _place(*entry);
    _fade(toast, true);
    toast->show();
    toast->raise();
    _entries.push_back(std::move(entry));
    raise();
}

void ToastOverlay::dismissAll() {
    auto entries = std::move(_entries);
    _entries.clear();
    for (auto& entry : entries)
        if (entry->widget) _fade(entry->widget, false);
    // A timer may be the caller: its handle goes on a later turn.
    QMetaObject::invokeMethod(
        qApp, [keep = std::move(entries)] {}, Qt::QueuedConnection);
}

void ToastOverlay::_remove(QWidget* toast) {
    for (auto it = _entries.begin(); it != _entries.end(); ++it) {
        if ((*it)->widget != toast) continue;
        auto entry = std::move(*it);
        _entries.erase(it);
        _fade(toast, false);
        // Called from the entry's own timer: its handle goes on a later turn.
        QMetaObject::invokeMethod(
            qApp, [keep = std::move(entry)] {}, Qt::QueuedConnection);
        return;
    }
}

namespace {
const char* const kFadeName = "toastFade";
}  // namespace

QVariantAnimation* ToastOverlay::fadeOf(const QWidget* toast) {
    return toast ? toast->findChild<QVariantAnimation*>(QLatin1String(kFadeName), Qt::FindDirectChildrenOnly) : nullptr;
}

void ToastOverlay::_fade(QWidget* toast, bool in) {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(toast->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(toast);
        effect->setOpacity(in ? 0.0 : 1.0);
        toast->setGraphicsEffect(effect);
    }
    // A toast that goes while it still comes fades out from where it stands.
    if (auto* running = fadeOf(toast)) {
        running->stop();
        delete running;
    }
    auto* fade = new QPropertyAnimation(effect, "opacity", toast);
    fade->setObjectName(QLatin1String(kFadeName));
    fade->setDuration(int(kFade.count()));
    fade->setStartValue(effect->opacity());
    fade->setEndValue(in ? 1.0 : 0.0);
    if (!in) {
        QObject::connect(fade, &QAbstractAnimation::finished, toast, [toast] {
            toast->hide();
            toast->deleteLater();
        });
    }
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

std::vector<QWidget*> ToastOverlay::toasts() const {
    std::vector<QWidget*> out;
    for (const auto& entry : _entries)
        if (entry->widget) out.push_back(entry->widget);
    return out;
}

int ToastOverlay::offsetOf(const QWidget* toast) const {
    for (const auto& entry : _entries)
        if (entry->widget == toast) return entry->offset;
    return -1;
}

void ToastOverlay::setClearance(std::function<int()> clearance) {
    _clearance = std::move(clearance);
    relayout();
}

void ToastOverlay::setPage(std::function<QWidget*()> page) {
    _page = std::move(page);
    relayout();
}

void ToastOverlay::relayout() {
    for (auto& entry : _entries) _place(*entry);
}

void ToastOverlay::_place(Entry& entry) {
    QWidget* toast = entry.widget;
    if (!toast) return;
    const QSize size = toast->sizeHint();
    const int h = toast->hasHeightForWidth() ? toast->heightForWidth(size.width()) : size.height();
    const int below = entry.offset + (_clearance ? _clearance() : 0);
    const QRect usual((width() - size.width()) / 2, height() - below - h, size.width(), h);
    // Only the lowest toast may go into the bar; those stacked above it keep their places.
    const bool lowest = std::none_of(_entries.begin(), _entries.end(), [&entry](const auto& other) {
        return other->widget && other->offset < entry.offset;
    });
    QWidget* page = _page ? _page() : nullptr;
    toast->setGeometry(page && lowest ? _clearOfFields(page, usual) : usual);
}

namespace {

bool isField(const QWidget* widget) {
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget);
}

// The part of the widget the user sees (a field scrolled out of its view is not seen), in the
// coordinates of `to`.
QRect seenRect(const QWidget* widget, const QWidget* to) {
    const QRect seen = widget->visibleRegion().boundingRect();
    return seen.isEmpty()
               ? QRect()
               : seen.translated(widget->mapTo(to->window(), QPoint(0, 0)) - to->mapTo(to->window(), QPoint(0, 0)));
}

}  // namespace

QRect ToastOverlay::_clearOfFields(QWidget* page, const QRect& usual) const {
    // The page's bars of actions (the lowest one) and the fields seen above it.
    QWidget* bar = nullptr;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (!w->property("kelvaroBottomActions").toBool() || !w->isVisible()) continue;
        if (!bar || w->mapTo(page, QPoint(0, 0)).y() > bar->mapTo(page, QPoint(0, 0)).y()) bar = w;
    }
    bool hides = false;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (!isField(w) || !w->isVisible() || (bar && bar->isAncestorOf(w))) continue;
        if (seenRect(w, this).intersects(usual)) hides = true;
    }
    if (!hides || !bar) return usual;
    // In the bar, in the widest room left of its controls; none when a field is among them (a
    // search bar): the toast keeps its usual place.
    const QRect band = seenRect(bar, this);
    int left = band.left() + 24;
    int right = band.right() - 24;
    int middle = band.center().y();
    std::vector<std::pair<int, int>> taken;  // the controls' spans, left to right
    for (QWidget* w : bar->findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        if (isField(w)) return usual;
        if (!w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty()) continue;
        const QRect control = seenRect(w, this);
        if (control.isEmpty()) continue;
        // The row of controls spans the readable column, as the page's own content does.
        const QRect row = seenRect(w->parentWidget(), this);
        left = std::max(left, row.left() + 24);
        right = std::min(right, row.right() - 24);
        taken.emplace_back(control.left(), control.right());
        middle = control.center().y();
    }
    std::sort(taken.begin(), taken.end());
    // The widest room between the controls, 16 px clear of each.
    int bestLeft = 0;
    int bestRight = -1;
    int from = left;
    const auto consider = [&](int to) {
        if (to - from > bestRight - bestLeft) bestLeft = from, bestRight = to;
    };
    for (const auto& [start, end] : taken) {
        consider(start - 16);
        from = std::max(from, end + 16);
    }
    consider(right);
    if (bestRight - bestLeft + 1 < usual.width()) return usual;
    QRect place(QPoint(0, 0), usual.size());
    place.moveCenter(QPoint((bestLeft + bestRight) / 2, middle));
    return place;
}

void ToastOverlay::resizeEvent(QResizeEvent*) {
    relayout();
}

}  // namespace kelvaro
