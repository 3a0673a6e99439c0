#pragma once
// The payments tab of the vault screen: the safety hint (personal vaults), the list of the
// vault's cards and IBANs (or the "first element" button, or the no-match text) and the
// search footer with its add menu.

#include "foundation/clock.h"
#include "gui/pages/payments/payment_list_widget.h"
#include "gui/pages/payments/payments_view_model.h"

#include <QFrame>
#include <QMenu>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

#include <functional>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace kelvaro {

class SearchFooter;
class TextButtonWithIcon;

// "Is it safe to keep my bank information here?"; a tap shows or hides the answer.
class SafetyHintTile final : public QFrame {
    Q_OBJECT
public:
    explicit SafetyHintTile(QWidget* parent = nullptr);
    bool expanded() const { return _expanded; }
    QLabel* question() const { return _question; }
    QLabel* answer() const { return _answer; }
    QPropertyAnimation* fade() const { return _fade; }
    void toggle();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _fit();

    QLabel* _question;
    QLabel* _answer;
    QPointer<QPropertyAnimation> _fade;
    bool _expanded = false;
};

class PaymentsView final : public QWidget {
    Q_OBJECT
public:
    // The expanded body of an element.
    using ContentFactory = std::function<QWidget*(PaymentPtr element)>;
    PaymentsView(PaymentsViewModel::Dependencies dependencies, ContentFactory content, QWidget* parent = nullptr,
                 TimerFactory* timers = nullptr);
    ~PaymentsView() override;

    PaymentsViewModel& viewModel() { return *_viewModel; }
    SafetyHintTile* safetyHint() const { return _hint; }
    TextButtonWithIcon* firstElementButton() const { return _first; }
    QLabel* noMatchLabel() const { return _noMatch; }
    // The area shown: the list, the "first element" button or the no-match text.
    QWidget* shownArea() const;
    PaymentsList* list() const { return _list; }
    SearchFooter* footer() const { return _footer; }
    // The menu opened last from a tile (null when none is open).
    QMenu* openMenu() const { return _menu; }
    void openPaymentActionMenu(const PaymentPtr& element, QPoint globalPos);

private:
    void _buildHint(QVBoxLayout* column);
    void _buildBodies(QVBoxLayout* column);
    PaymentsList::Callbacks _listCallbacks();
    void _buildFooter(QVBoxLayout* column, TimerFactory* timers);
    void _render();

    PaymentsViewModel* _viewModel;
    ContentFactory _content;
    SafetyHintTile* _hint;
    QStackedWidget* _stack;
    QWidget* _paymentListEmpty;
    TextButtonWithIcon* _first;
    QLabel* _noMatch;
    PaymentsList* _list;
    SearchFooter* _footer;
    QPointer<QMenu> _menu;
};

}  // namespace kelvaro
