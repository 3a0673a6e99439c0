/*
 * Builds the payments tab from top to bottom: a collapsible hint, a stack with one of three
 * bodies, and the search footer. User input goes from the widgets to the view model, whose changed
 * signal leads back to _render, which copies the state into widgets already built. These parts
 * therefore have to exist before the first _render. Callbacks handed to the list and the footer
 * hold a QPointer to the view and do nothing once it is gone. The hint tile keeps its own open
 * state and scales its text to its width.
 */
#include "gui/pages/payments/payments_view.h"

#include "foundation/async.h"
#include "gui/controls/buttons.h"
#include "gui/controls/icons.h"
#include "gui/controls/menu_entries.h"
#include "gui/controls/panels.h"
#include "gui/controls/popup_menu.h"
#include "gui/controls/search_footer.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <cmath>

namespace kelvaro {

// ---- safety hint ----

SafetyHintTile::SafetyHintTile(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("safetyHint"));
    setStyleSheet(QStringLiteral("#safetyHint { background: #F2F4F7; border-radius: 8px; }"));
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    auto* icon = new QLabel(this);
    icon->setPixmap(iconPixmap(IconName::lock, KelvaroColors::primary, 20));
    row->addWidget(icon);
    _question = new QLabel(this);
    _question->setTextFormat(Qt::PlainText);
    _question->setStyleSheet(QStringLiteral("color: #2C5384;"));
    // Any width will do: the text shrinks to stay on one line.
    _question->setMinimumWidth(1);
    // The Ignored policy keeps the text's own width out of the layout, so a long question takes
    // the width it is given instead of widening the tile.
    _question->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bindText(_question, [] { return qtTrId("payment_safety_question"); });
    row->addWidget(_question, 1);
    column->addLayout(row);
    _answer = new QLabel(this);
    _answer->setWordWrap(true);
    _answer->setTextFormat(Qt::PlainText);
    _answer->setStyleSheet(QStringLiteral("color: #2C5384;"));
    bindText(_answer, [] { return qtTrId("payment_safety_answer"); });
    _answer->setVisible(false);
    column->addWidget(_answer);
    // A change of language changes the text lengths, so the sizes are worked out again.
    retranslate(this, [this] { _fit(); });
}

// The question keeps to one line and the answer to five, their text shrinking as the tile narrows.
void SafetyHintTile::_fit() {
    const int width = _question->width();
    if (width <= 1) return;
    int size = 14;
    QFont question = KelvaroThemeData::font(size, QFont::Bold);
    // Goes down pixel by pixel from 14 and stops at 7 even if the text is still too wide.
    while (size > 7 && QFontMetrics(question).horizontalAdvance(_question->text()) > width)
        question.setPixelSize(--size);
    _question->setFont(question);

    // 24 is the column's left and right margin, 12 each: contents 300 wide leave 276 for the
    // answer.
    const int answerWidth = contentsRect().width() - 24;
    size = 14;
    QFont answer = KelvaroThemeData::font(size);
    auto lines = [&](const QFont& f) {
        const QFontMetrics metrics(f);
        const QRect box = metrics.boundingRect(QRect(0, 0, answerWidth, 100000), Qt::TextWordWrap, _answer->text());
        // With a line spacing of 18, a box 108 high counts as 6 lines and the font shrinks, while
        // one of 90 counts as 5 and fits. The max keeps the divisor above zero.
        return box.height() / std::max(1, metrics.lineSpacing());
    };
    while (size > 7 && answerWidth > 0 && lines(answer) > 5) answer.setPixelSize(--size);
    _answer->setFont(answer);
}

void SafetyHintTile::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    _fit();
}

// Opening and closing cross-fade: the answer fades in, or fades out before it gives its room back.
void SafetyHintTile::toggle() {
    _expanded = !_expanded;
    // Tapped again mid-fade: the answer turns back from where it stands, in the time left.
    qreal from = _expanded ? 0.0 : 1.0;
    if (_fade) {
        // Once a fade has ended its effect is gone, though the animation may still await deletion;
        // the cast then gives null and the resting value above is kept.
        if (auto* running = qobject_cast<QGraphicsOpacityEffect*>(_answer->graphicsEffect())) from = running->opacity();
        // An animation stopped short of its end does not emit finished, so the old handler cannot
        // hide the answer or remove the new effect.
        _fade->stop();
    }
    const qreal to = _expanded ? 1.0 : 0.0;
    auto* effect = new QGraphicsOpacityEffect(_answer);
    effect->setOpacity(from);
    // The label owns its effect and deletes the one it had, which is why the running opacity is
    // read before this.
    _answer->setGraphicsEffect(effect);
    _answer->setVisible(true);
    _fade = new QPropertyAnimation(effect, "opacity", _answer);
    // A full fade takes 200 ms; turned back at opacity 0.4 on the way to 1, the closing covers 0.4
    // and takes 80 ms.
    _fade->setDuration(int(std::lround(200 * std::abs(to - from))));
    _fade->setStartValue(from);
    _fade->setEndValue(to);
    const bool expanded = _expanded;
    // Takes the direction of this fade by value. On closing, the answer stays visible until here,
    // so it keeps its room during the fade.
    connect(_fade, &QPropertyAnimation::finished, _answer, [answer = _answer, expanded] {
        answer->setGraphicsEffect(nullptr);
        answer->setVisible(expanded);
    });
    _fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void SafetyHintTile::mouseReleaseEvent(QMouseEvent* event) {
    // Only a left release inside the tile counts, so dragging off it cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->pos())) toggle();
    QFrame::mouseReleaseEvent(event);
}

// ---- view ----

PaymentsView::PaymentsView(PaymentsViewModel::Dependencies dependencies, ContentFactory content, QWidget* parent,
                           TimerFactory* timers)
    : QWidget(parent), _content(std::move(content)) {
    _viewModel = new PaymentsViewModel(std::move(dependencies), this);
    // A plain QWidget subclass paints a style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setObjectName(QStringLiteral("paymentsView"));
    setStyleSheet(QStringLiteral("#paymentsView { background: white; }"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _buildHint(column);
    _buildBodies(column);
    _buildFooter(column, timers);
    connect(_viewModel, &PaymentsViewModel::changed, this, &PaymentsView::_render);
    // The connection covers later changes only, so the state the view model already holds is drawn
    // here.
    _render();
}

// The safety hint, in a box of its own that hides with it.
void PaymentsView::_buildHint(QVBoxLayout* column) {
    auto* hintBox = new QWidget(this);
    auto* hintRow = new QVBoxLayout(hintBox);
    hintRow->setContentsMargins(12, 8, 12, 4);
    _hint = new SafetyHintTile(hintBox);
    hintRow->addWidget(_hint);
    column->addWidget(hintBox);
}

// One of three bodies: the "first element" button, the list, or the no-match text.
void PaymentsView::_buildBodies(QVBoxLayout* column) {
    _stack = new QStackedWidget(this);
    _paymentListEmpty = new QWidget(_stack);
    auto* emptyColumn = new QVBoxLayout(_paymentListEmpty);
    emptyColumn->setContentsMargins(12, 8, 12, 8);
    // Sets the addMenuOpen flag that the footer is given too, so this button opens the footer's
    // menu instead of one of its own.
    _first = new TextButtonWithIcon([this] { _viewModel->onAddFirstElement(); },
                                    [] { return qtTrId("payment_add_first"); }, _paymentListEmpty);
    emptyColumn->addWidget(_first, 0, Qt::AlignLeft);
    emptyColumn->addStretch();

    _noMatch = new QLabel(_stack);
    _noMatch->setAlignment(Qt::AlignCenter);
    _noMatch->setWordWrap(true);
    _noMatch->setMargin(32);
    _noMatch->setStyleSheet(QStringLiteral("color: #2C5384; font-size: 16px;"));
    bindText(_noMatch, [] { return qtTrId("payment_no_match"); });

    _list = new PaymentsList(_listCallbacks(), _stack);
    _stack->addWidget(_paymentListEmpty);
    _stack->addWidget(_list);
    _stack->addWidget(_noMatch);
    // The stretch of 1 gives the bodies the spare height and leaves the footer at the bottom.
    column->addWidget(_stack, 1);
}

// A tile's tap and menu go to the view model; its expanded body comes from the page's factory.
PaymentsList::Callbacks PaymentsView::_listCallbacks() {
    QPointer<PaymentsView> self(this);
    PaymentsList::Callbacks list;
    list.onTap = [self](const PaymentPtr& element) {
        if (self) self->_viewModel->onTileTapped(element->id);
    };
    list.onMenu = [self](const PaymentPtr& element, QPoint at) {
        if (self) self->openPaymentActionMenu(element, at);
    };
    list.content = [self](const PaymentPtr& element) -> QWidget* {
        return self && self->_content ? self->_content(element) : nullptr;
    };
    return list;
}

// The search field and the add menu with its two entries.
void PaymentsView::_buildFooter(QVBoxLayout* column, TimerFactory* timers) {
    QPointer<PaymentsView> self(this);
    SearchFooter::Options footer;
    // Starts from the stored search, so a view built while a search is active begins with its
    // text.
    footer.initialText = _viewModel->state().search;
    footer.searchActive = _viewModel->state().clearVisible;
    footer.onSearch = [self](const QString& text) {
        if (self) self->_viewModel->onSearch(text);
    };
    footer.onClear = [self] {
        if (self) self->_viewModel->onClear();
    };
    if (timers) footer.timers = timers;
    footer.addEntries.push_back({[] { return qtTrId("payment_add_card"); },
                                 kelvaroIcon(IconName::creditCard, Qt::white, 20),
                                 [self] {
                                     if (self) self->_viewModel->onAddCreditCard();
                                 }});
    footer.addEntries.push_back({[] { return qtTrId("payment_add_iban"); },
                                 kelvaroIcon(IconName::digits, Qt::white, 20),
                                 [self] {
                                     if (self) self->_viewModel->onAddIban();
                                 }});
    footer.addMenuOpen = &_viewModel->addMenuOpen();
    _footer = new SearchFooter(std::move(footer), this);
    column->addWidget(_footer);
}

PaymentsView::~PaymentsView() {
    if (_menu) _menu->deleteLater();
}

QWidget* PaymentsView::shownArea() const {
    QWidget* current = _stack->currentWidget();
    // The page is only a holder for the button and its margins, so the button itself counts as the
    // area shown.
    if (current == _paymentListEmpty) return _first;
    if (current == _noMatch) return _noMatch;
    return _list;
}

void PaymentsView::_render() {
    const auto& s = _viewModel->state();
    // Hides the box around the tile; hiding the tile alone would leave the box's margins as a gap.
    _hint->parentWidget()->setVisible(s.showSafetyHint);
    switch (s.body) {
        case PaymentsBody::empty:
            _stack->setCurrentWidget(_paymentListEmpty);
            break;
        case PaymentsBody::list:
            _stack->setCurrentWidget(_list);
            break;
        case PaymentsBody::noMatch:
            _stack->setCurrentWidget(_noMatch);
            break;
    }
    _footer->setSearchActive(s.clearVisible);
    _list->showRows(s.rows, s.expandedId);
}

void PaymentsView::openPaymentActionMenu(const PaymentPtr& element, QPoint globalPos) {
    // Only one menu is kept at a time. deleteLater lets a handler of the old one that is still
    // running finish first.
    if (_menu) _menu->deleteLater();
    _menu = new QMenu(this);
    // Closing deletes the menu, which sets _menu back to null for openMenu().
    _menu->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<PaymentsViewModel> vm(_viewModel);
    // The list may change while the menu is open, so each entry holds its own share of the element
    // and checks that the view model still exists.
    auto run = [vm, element](PaymentAction action) {
        return [vm, element, action] {
            if (vm) detach(vm->runAction(action, element), QStringLiteral("paymentMenu"));
        };
    };
    // Each entry with its icon, 48 px high; only the deletion in red.
    addMenuEntry(_menu, qtTrId("credential_menu_edit"), run(PaymentAction::edit), {IconName::edit, false, 48});
    _menu->addSeparator();
    addMenuEntry(_menu, qtTrId("credential_menu_delete"), run(PaymentAction::delete_), {IconName::trash, true, 48});
    popupInWindow(_menu, globalPos, this);
}

}  // namespace kelvaro
