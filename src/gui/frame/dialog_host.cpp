#include "gui/frame/dialog_host.h"

#include "gui/frame/readable_width.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace kelvaro {

namespace {
constexpr int kMargin = 24;
const QColor kBarrier(0, 0, 0, 138);  // the usual modal barrier, black at 54 %

// Between stacked dialogs, the layer that keeps presses off the lower one; a press on it is a
// press on the barrier. It draws nothing: the window behind is dimmed once, however many
// dialogs are open (a confirmation over a picker, say).
class Scrim final : public QWidget {
public:
    explicit Scrim(QWidget* host) : QWidget(host) {}

protected:
    void mousePressEvent(QMouseEvent* event) override { QCoreApplication::sendEvent(parentWidget(), event); }
};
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
        } else {
            // The dialog's own bounds count too: a width under its minimum would be widened by
            // Qt towards the right and leave the dialog off centre.
            const QSize least = dialog->minimumSize();
            const QSize most = dialog->maximumSize();
            const int w = std::clamp(std::min(std::max(hint.width(), 280), area.width() - kMargin * 2), least.width(),
                                     std::max(least.width(), most.width()));
            const int wanted = dialog->heightForWidth(w) > 0 ? dialog->heightForWidth(w) : hint.height();
            const int h = std::clamp(std::min(wanted, area.height() - kMargin * 2), least.height(),
                                     std::max(least.height(), most.height()));
            dialog->setGeometry(area.x() + (area.width() - w) / 2, area.y() + (area.height() - h) / 2, w, h);
        }
    }
}

void DialogHost::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), kBarrier);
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

bool DialogHost::eventFilter(QObject* watched, QEvent* event) {
    // A dialog whose content grows (an error under a field) is laid out again.
    if (event->type() == QEvent::LayoutRequest && qobject_cast<DialogBase*>(watched)) _layout();
    return QWidget::eventFilter(watched, event);
}

}  // namespace kelvaro
