/*
 * Pages a strip of chips through a scroll view that is always cut to whole chips. setLabels
 * rebuilds the chips, and showNext, showPrevious and the wheel move _first, the index of the
 * leftmost chip shown. Each of these ends in _layOut, as does a resize, and it derives the view's
 * width, the scroll position and the arrows from _first. Chip positions are read from the strip's
 * layout, so the strip has to be sized before anything is measured.
 */
#include "gui/controls/suggestion_row.h"

#include "gui/controls/icons.h"
#include "gui/l10n/retranslate.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

namespace kelvaro {

namespace {

constexpr int kSpacing = 4;

QToolButton* arrow(QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIconSize({24, 24});
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    // A press on an arrow leaves the keyboard focus where it was, such as in the field being
    // filled in.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

SuggestionRow::SuggestionRow(std::function<void(int)> onPressed, QWidget* parent)
    : QWidget(parent), _onPressed(std::move(onPressed)) {
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(kSpacing);
    _back = arrow(this);
    bindToolTip(_back, [] { return qtTrId("suggestion_row_previous"); });
    _forward = arrow(this);
    bindToolTip(_forward, [] { return qtTrId("suggestion_row_next"); });
    _view = new QScrollArea(this);
    _view->setFrameShape(QFrame::NoFrame);
    _view->setWidgetResizable(false);
    _view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _view->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    _view->viewport()->setAutoFillBackground(false);
    // Wheel events reach the viewport rather than the scroll area itself, so the filter sits
    // there.
    _view->viewport()->installEventFilter(this);
    _strip = new QWidget(_view);
    _layout = new QHBoxLayout(_strip);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(kSpacing);
    // The strip keeps the full width of its chips however narrow the view is, which lets _layOut
    // compare the two.
    _layout->setSizeConstraint(QLayout::SetFixedSize);
    _view->setWidget(_strip);
    outer->addWidget(_back);
    outer->addWidget(_view, 0, Qt::AlignVCenter);
    outer->addStretch(1);
    outer->addWidget(_forward);
    connect(_back, &QToolButton::clicked, this, &SuggestionRow::showPrevious);
    connect(_forward, &QToolButton::clicked, this, &SuggestionRow::showNext);
    _layOut();
}

void SuggestionRow::setLabels(const QStringList& labels) {
    // An unchanged list returns early, so the user stays on the page reached with the arrows
    // instead of jumping back to the first chip.
    if (labels == _labels && _buttons.size() == std::size_t(labels.size())) return;
    _labels = labels;
    // The pressed chip may be one of these, still inside its own click: it goes later.
    for (auto* button : _buttons) {
        // Deletion is deferred, so the old chip leaves the layout and is hidden now; otherwise it
        // would still take room when the new chips are measured.
        _layout->removeWidget(button);
        button->hide();
        button->deleteLater();
    }
    _buttons.clear();
    for (int i = 0; i < labels.size(); ++i) {
        auto* button = new QPushButton(labels[i], _strip);
        // A choice offered, not the page's action: a light chip rather than a main button.
        KelvaroThemeData::setRole(button, "tonal");
        button->setStyleSheet(
            QStringLiteral("QPushButton { border-radius: 16px; padding: 6px 14px; font-weight: 400; }"));
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, [this, i] {
            // A copy: the press may rebuild this row.
            const auto pressed = _onPressed;
            if (pressed) pressed(i);
        });
        _layout->addWidget(button);
        // A child created under a visible parent starts hidden, and a layout gives hidden widgets
        // no room, so _layOut would measure the strip without it.
        button->show();
        _buttons.push_back(button);
    }
    _strip->adjustSize();
    _first = 0;
    _layOut();
}

std::vector<QPushButton*> SuggestionRow::shownButtons() const {
    std::vector<QPushButton*> shown;
    if (_view->isHidden()) return shown;
    const int from = _view->horizontalScrollBar()->value();
    for (auto* button : _buttons)
        if (button->x() >= from && button->geometry().right() < from + _view->width()) shown.push_back(button);
    return shown;
}

// Returns at least `first`, even when that chip alone is wider than `width`, so paging always
// moves on. With chips 100 wide and 4 apart and a width of 210, chips 0 and 1 take 204 and fit,
// while chip 2 would need 308, so the result for first = 0 is 1. `first` must be a valid index.
int SuggestionRow::_lastFitting(int first, int width) const {
    const int start = _buttons[std::size_t(first)]->x();
    int last = first;
    for (std::size_t i = std::size_t(first) + 1; i < _buttons.size(); ++i) {
        if (_buttons[i]->geometry().right() - start + 1 > width) break;
        last = int(i);
    }
    return last;
}

int SuggestionRow::_roomForChips(bool withArrows) const {
    if (!withArrows) return width();
    // A row 400 wide with arrows of 30 each leaves 400 - 60 - 12 = 328. The result can be negative
    // on a very narrow row, which _lastFitting tolerates.
    return width() - _back->sizeHint().width() - _forward->sizeHint().width() - 3 * kSpacing;
}

void SuggestionRow::showNext() {
    if (_buttons.empty()) return;
    const int last = _lastFitting(_first, _roomForChips(true));
    // The last chip is already in view, so there is no further page.
    if (last + 1 >= int(_buttons.size())) return;
    _first = last + 1;
    _layOut();
}

void SuggestionRow::showPrevious() {
    if (_first == 0) return;
    // Back by as many chips as fit before the first one shown.
    const int room = _roomForChips(true);
    // Measured from the right edge of the chip just before the page. With chips 100 wide and 4
    // apart, room 210 and _first = 3, end is 307; chip 1 at 104 needs 204 and fits, chip 0 needs
    // 308 and does not, so _first becomes 1.
    const int end = _buttons[std::size_t(_first - 1)]->geometry().right();
    int first = _first - 1;
    while (first > 0 && end - _buttons[std::size_t(first - 1)]->x() + 1 <= room) --first;
    _first = first;
    _layOut();
}

void SuggestionRow::_layOut() {
    _strip->adjustSize();
    const int stripWidth = _strip->sizeHint().width();
    _view->setFixedHeight(std::max(1, _strip->sizeHint().height()));
    // All the chips fit: no arrows, and the row starts at its left edge.
    const bool overflows = !_buttons.empty() && stripWidth > _roomForChips(false);
    _back->setVisible(overflows);
    _forward->setVisible(overflows);
    if (_buttons.empty() || !overflows) {
        _first = 0;
        _view->setFixedWidth(std::min(stripWidth, std::max(0, width())));
        _view->horizontalScrollBar()->setValue(0);
        return;
    }
    // Keeps the index valid for the lookups below; a resize keeps the same first chip as long as
    // the row still overflows.
    _first = std::clamp(_first, 0, int(_buttons.size()) - 1);
    const int last = _lastFitting(_first, _roomForChips(true));
    const int start = _buttons[std::size_t(_first)]->x();
    // The view ends with the last whole chip, so that none shows cut.
    _view->setFixedWidth(_buttons[std::size_t(last)]->geometry().right() - start + 1);
    // Follows the width change because the scroll bar limits its value to a range that depends on
    // the view's width.
    _view->horizontalScrollBar()->setValue(start);
    _back->setEnabled(_first > 0);
    _forward->setEnabled(last + 1 < int(_buttons.size()));
    // An arrow with nothing more that way is drawn greyed.
    for (auto [button, icon] : {std::pair{_back, IconName::chevronLeft}, std::pair{_forward, IconName::chevronRight}})
        button->setIcon(kelvaroIcon(icon, button->isEnabled() ? KelvaroColors::primary : QColor(0xBD, 0xBD, 0xBD), 24));
}

void SuggestionRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _layOut();
}

bool SuggestionRow::eventFilter(QObject* watched, QEvent* event) {
    // The wheel moves the row by whole chips as the arrows do.
    if (watched == _view->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint delta = wheel->angleDelta();
        // Sideways movement wins over vertical; a negative step goes forward and zero moves
        // nothing.
        const int step = delta.x() != 0 ? delta.x() : delta.y();
        if (step < 0) showNext();
        if (step > 0) showPrevious();
        // Consumed even at either end of the row, so the scroll area never scrolls by pixels and
        // cuts a chip.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace kelvaro
