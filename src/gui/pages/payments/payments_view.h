#pragma once
// The payments tab of the vault screen: the safety hint (personal vaults), the tiles of the
// vault's cards and IBANs (or the "first element" button, or the no-match text) and the
// search footer with its add menu.

#include "foundation/clock.h"
#include "gui/pages/payments/payments_view_model.h"

#include <QFrame>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QStackedWidget;
class QToolButton;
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
    QLabel* answer() const { return _answer; }
    void toggle();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* _answer;
    bool _expanded = false;
};

// One element: the bar with its picture, its name and its menu, and under it, when
// expanded, the element's content.
class PaymentTile final : public QFrame {
    Q_OBJECT
public:
    PaymentTile(PaymentPtr element, QWidget* content, std::function<void()> onTap,
                std::function<void(QPoint globalPos)> onMenu, QWidget* parent = nullptr);
    const PaymentPtr& element() const { return _element; }
    QWidget* header() const { return _header; }
    QToolButton* menuButton() const { return _menu; }
    QWidget* content() const { return _content; }

private:
    PaymentPtr _element;
    QWidget* _header;
    QToolButton* _menu;
    QWidget* _content;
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
    const std::vector<PaymentTile*>& tiles() const { return _tiles; }
    SearchFooter* footer() const { return _footer; }
    // The menu opened last from a tile (null when none is open).
    QMenu* openMenu() const { return _menu; }
    void openTileMenu(const PaymentPtr& element, QPoint globalPos);

private:
    void _render();
    void _rebuildTiles();

    PaymentsViewModel* _viewModel;
    ContentFactory _content;
    SafetyHintTile* _hint;
    QStackedWidget* _stack;
    QWidget* _emptyArea;
    TextButtonWithIcon* _first;
    QLabel* _noMatch;
    QWidget* _listArea;
    QVBoxLayout* _listColumn;
    std::vector<PaymentTile*> _tiles;
    std::vector<PaymentPtr> _builtRows;
    std::optional<QString> _builtExpanded;
    SearchFooter* _footer;
    QPointer<QMenu> _menu;
};

}  // namespace kelvaro
