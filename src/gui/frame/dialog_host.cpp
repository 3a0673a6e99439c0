#include "gui/frame/dialog_host.h"

#include "gui/frame/readable_width.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <algorithm>

namespace kelvaro {

namespace {
constexpr int kMargin = 24;
const QColor kBarrier(0, 0, 0, 138);  // the usual modal barrier, black at 54 %
// A dialog under the top one recedes behind this veil, so the top one reads as the card that
// is asked now.
const QColor kVeil(0, 0, 0, 72);
const QColor kEdge(0, 0, 0, 46);
constexpr qreal kCardRadius = 4;

// A card's shadow (soft, a little lower than the card) and its edge, drawn around `card`.
void paintCard(QPainter& painter, const QRect& card) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    constexpr int kLayers = 8;
    for (int i = kLayers; i >= 1; --i) {
        QPainterPath path;
        path.addRoundedRect(QRectF(card).adjusted(-i, -i + 4, i, i + 4), kCardRadius + i, kCardRadius + i);
        painter.fillPath(path, QColor(0, 0, 0, 10));
    }
    painter.setPen(QPen(kEdge, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(card).adjusted(-0.5, -0.5, 0.5, 0.5), kCardRadius + 0.5, kCardRadius + 0.5);
    painter.restore();
}

// Between stacked dialogs, the layer that keeps presses off the lower ones; a press on it is a
// press on the barrier. The window behind is dimmed once, by the host; here the lower dialogs
// recede and the top one gets its own card edge and shadow, so a confirmation over a picker
// never reads as one box with two rows of buttons.
class Scrim final : public QWidget {
public:
    explicit Scrim(DialogHost* host) : QWidget(host), _host(host) {}

protected:
    void mousePressEvent(QMouseEvent* event) override { QCoreApplication::sendEvent(parentWidget(), event); }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        auto* top = _host->top();
        for (int i = 0; i < _host->count(); ++i) {
            auto* dialog = _host->dialogAt(i);
            if (!dialog || dialog == top || !dialog->isVisible()) continue;
            QPainterPath path;
            path.addRoundedRect(QRectF(dialog->geometry()), kCardRadius, kCardRadius);
            // The scrim lies over every lower dialog at once: a dialog's veil goes only where no
            // dialog above it stands, or it would draw a grey card over that one.
            for (int j = i + 1; j < _host->count(); ++j) {
                auto* above = _host->dialogAt(j);
                if (!above || above == top || !above->isVisible()) continue;
                QPainterPath cover;
                cover.addRoundedRect(QRectF(above->geometry()), kCardRadius, kCardRadius);
                path = path.subtracted(cover);
            }
            painter.fillPath(path, kVeil);
        }
        if (top) paintCard(painter, top->geometry());
    }

private:
    DialogHost* _host;
};

// The places of what a dialog shows that another card must cover whole or not at all: its
// leaf controls and the rows of its lists, in the host's coordinates, as far as they are seen.
void collectParts(const QWidget* widget, const QWidget* host, const QRect& visible, std::vector<QRect>& parts) {
    const QRect here = QRect(widget->mapTo(host, QPoint(0, 0)), widget->size()) & visible;
    if (here.isEmpty()) return;
    if (auto* view = qobject_cast<const QAbstractItemView*>(widget)) {
        const QWidget* viewport = view->viewport();
        const QRect port = QRect(viewport->mapTo(host, QPoint(0, 0)), viewport->size()) & here;
        for (int y = 0; y < viewport->height();) {
            // A tree's rows start after their indentation: the middle finds them too.
            QModelIndex index = view->indexAt(QPoint(1, y));
            if (!index.isValid()) index = view->indexAt(QPoint(viewport->width() / 2, y));
            const QRect row = index.isValid() ? view->visualRect(index) : QRect();
            if (row.isEmpty() || row.bottom() < y) {
                ++y;  // between rows, or under the last one
                continue;
            }
            parts.push_back(row.translated(viewport->mapTo(host, QPoint(0, 0))) & port);
            y = row.bottom() + 1;
        }
        return;
    }
    bool hasChildren = false;
    for (auto* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible() || child->isWindow()) continue;
        hasChildren = true;
        collectParts(child, host, here, parts);
    }
    if (!hasChildren) parts.push_back(here);
}

// The top of a card of height `h` nearest to `wanted` within [low, high] whose top and bottom
// edges cross none of `parts`; `wanted` when there is no such place.
int uncutTop(int wanted, int h, int low, int high, const std::vector<QRect>& parts) {
    const auto cuts = [&](int y) {
        return std::any_of(parts.begin(), parts.end(), [y](const QRect& r) { return y > r.top() && y <= r.bottom(); });
    };
    const auto fits = [&](int top) { return !cuts(top) && !cuts(top + h); };
    for (int d = 0; wanted - d >= low || wanted + d <= high; ++d) {
        if (wanted - d >= low && wanted - d <= high && fits(wanted - d)) return wanted - d;
        if (wanted + d <= high && wanted + d >= low && fits(wanted + d)) return wanted + d;
    }
    return wanted;
}
}  // namespace

DialogBase::DialogBase(QWidget* parent) : QWidget(parent) {}

void DialogBase::_leaveHost() {
    for (QWidget* p = parentWidget(); p; p = p->parentWidget()) {
        if (auto* host = qobject_cast<DialogHost*>(p)) {
            host->_remove(this);
            break;
        }
    }
    hide();
}

DialogHost::DialogHost(QWidget* blockedBelow, QWidget* parent)
    : QWidget(parent), _blockBelow(blockedBelow, this), _scrim(new Scrim(this)) {
    setFocusPolicy(Qt::StrongFocus);
    _scrim->hide();
    hide();
}

DialogHost::~DialogHost() {
    cancelAll();
}

DialogBase* DialogHost::top() const {
    for (auto it = _dialogs.rbegin(); it != _dialogs.rend(); ++it)
        if (*it) return *it;
    return nullptr;
}

bool DialogHost::cancelTop() {
    auto* dialog = top();
    if (!dialog) return false;
    dialog->cancel();
    return true;
}

void DialogHost::cancelAll() {
    while (cancelTop()) {
    }
}

DialogBase* DialogHost::dialogAt(int index) const {
    return index >= 0 && index < count() ? _dialogs[static_cast<size_t>(index)].data() : nullptr;
}

DialogHost* DialogHost::of(const QWidget* widget) {
    const QWidget* window = widget ? widget->window() : nullptr;
    return window ? window->findChild<DialogHost*>() : nullptr;
}

void DialogHost::_add(DialogBase* dialog) {
    dialog->setParent(this);
    dialog->installEventFilter(this);
    _dialogs.emplace_back(dialog);
    _refresh();
    dialog->show();
    dialog->raise();
    // The first control that takes the keyboard (a field before the buttons) gets it.
    QWidget* first = nullptr;
    for (auto* child : dialog->findChildren<QWidget*>()) {
        if ((child->focusPolicy() & Qt::TabFocus) && child->isEnabled() && child->isVisibleTo(dialog) &&
            !qobject_cast<QAbstractButton*>(child) && !qobject_cast<QAbstractScrollArea*>(child) &&
            !qobject_cast<QScrollBar*>(child)) {
            first = child;
            break;
        }
    }
    if (first) {
        first->setFocus(Qt::PopupFocusReason);
    } else {
        dialog->setFocus();
    }
    emit countChanged(count());
}

void DialogHost::_remove(DialogBase* dialog) {
    std::erase_if(_dialogs, [dialog](const QPointer<DialogBase>& d) { return !d || d == dialog; });
    dialog->removeEventFilter(this);
    _refresh();
    emit countChanged(count());
}

void DialogHost::_refresh() {
    const bool open = !_dialogs.empty();
    _blockBelow.setActive(open);
    setVisible(open);
    if (open) {
        raise();
        _layout();
    }
    auto* dialog = top();
    const bool stacked = dialog && count() > 1;
    _scrim->setVisible(stacked);
    if (stacked) {
        _scrim->setGeometry(rect());
        _scrim->stackUnder(dialog);
    }
    update();
}

void DialogHost::_layout() {
    const QRect area = rect();
    const DialogBase* below = nullptr;
    for (const auto& dialog : _dialogs) {
        if (!dialog) continue;
        const QSize hint = dialog->sizeHint().expandedTo(dialog->minimumSizeHint());
        if (dialog->placement() == DialogBase::Placement::bottom) {
            // A sheet rises from the bottom edge, as wide as the pages' readable column and
            // centred, as tall as its content at that width, up to a margin under the top edge.
            const int w = std::min(area.width(), kReadableWidth);
            const int wanted = dialog->hasHeightForWidth() ? dialog->heightForWidth(w) : hint.height();
            const int h = std::min(std::max(wanted, 0), area.height() - kMargin);
            dialog->setGeometry((area.width() - w) / 2, area.height() - h, w, h);
            below = nullptr;
            continue;
        }
        // The dialog's own bounds count too: a width under its minimum would be widened by
        // Qt towards the right and leave the dialog off centre.
        const QSize least = dialog->minimumSize();
        const QSize most = dialog->maximumSize();
        int preferred = std::max(hint.width(), 280);
        // Over another dialog, a card as wide as that one covers its rows whole: none shows
        // cut at the card's sides.
        if (below) preferred = std::max(preferred, below->width());
        const int w = std::clamp(std::min(preferred, area.width() - kMargin * 2), least.width(),
                                 std::max(least.width(), most.width()));
        const int wanted = dialog->heightForWidth(w) > 0 ? dialog->heightForWidth(w) : hint.height();
        const int h = std::clamp(std::min(wanted, area.height() - kMargin * 2), least.height(),
                                 std::max(least.height(), most.height()));
        const int x = area.x() + (area.width() - w) / 2;
        int y = area.y() + (area.height() - h) / 2;
        if (below) {
            // Nearest the centre, where neither the card's top nor its bottom edge runs through
            // a control or a row of the dialog below.
            std::vector<QRect> parts;
            collectParts(below, this, below->geometry(), parts);
            y = uncutTop(y, h, area.y() + kMargin / 2, area.bottom() - kMargin / 2 - h, parts);
        }
        dialog->setGeometry(x, y, w, h);
        below = dialog;
    }
    // The cards' shadows follow their dialogs.
    update();
    _scrim->update();
}

void DialogHost::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kBarrier);
    // The first dialog's card; those above it get theirs from the scrim, above the dialogs
    // they stand over.
    for (const auto& dialog : _dialogs) {
        if (!dialog || !dialog->isVisible()) continue;
        if (dialog->placement() == DialogBase::Placement::center) paintCard(painter, dialog->geometry());
        break;
    }
}

void DialogHost::resizeEvent(QResizeEvent*) {
    _scrim->setGeometry(rect());
    _layout();
}

void DialogHost::mousePressEvent(QMouseEvent* event) {
    // Only presses on the barrier reach the host itself.
    if (auto* dialog = top(); dialog && dialog->isDismissible()) dialog->cancel();
    event->accept();
}

void DialogHost::keyPressEvent(QKeyEvent* event) {
    const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                       (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (enter) {
        auto* dialog = top();
        QAbstractButton* main = dialog ? dialog->defaultButton() : nullptr;
        const QWidget* focus = QApplication::focusWidget();
        // A text field that lets Enter through has done with it (the dialog wired it).
        const bool fromField = qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QAbstractSpinBox*>(focus);
        if (main && !fromField && main->isEnabled() && main->isVisibleTo(dialog) && !event->isAutoRepeat()) {
            main->click();
            event->accept();
            return;
        }
    }
    if (event->key() == Qt::Key_Escape) {
        if (auto* dialog = top()) {
            QAbstractButton* cancel = dialog->cancelControl();
            if (dialog->isDismissible())
                dialog->cancel();
            else if (cancel && cancel->isEnabled() && cancel->isVisibleTo(dialog))
                cancel->click();
        }
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool DialogHost::focusNextPrevChild(bool next) {
    auto* dialog = top();
    if (!dialog) return QWidget::focusNextPrevChild(next);
    // The dialog's controls in the window's focus order.
    std::vector<QWidget*> stops;
    for (QWidget* w = dialog->nextInFocusChain(); w && w != dialog; w = w->nextInFocusChain()) {
        if (dialog->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(dialog) &&
            !w->focusProxy())
            stops.push_back(w);
    }
    if (stops.empty()) return true;
    const auto at = std::find(stops.begin(), stops.end(), QApplication::focusWidget());
    QWidget* to = nullptr;
    if (at == stops.end())
        to = next ? stops.front() : stops.back();
    else if (next)
        to = std::next(at) == stops.end() ? stops.front() : *std::next(at);
    else
        to = at == stops.begin() ? stops.back() : *std::prev(at);
    to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool DialogHost::eventFilter(QObject* watched, QEvent* event) {
    // A dialog whose content grows (an error under a field) is laid out again.
    if (event->type() == QEvent::LayoutRequest && qobject_cast<DialogBase*>(watched)) _layout();
    return QWidget::eventFilter(watched, event);
}

}  // namespace kelvaro
