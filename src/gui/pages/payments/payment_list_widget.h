#pragma once
// The payments list: a QListView over the view-model's rows. Collapsed tiles are painted by the
// delegate; the one expanded tile is a real widget (its header and the element's content)
// placed on its row. The current row is kept by id across every rebuild.

#include "gui/pages/payments/payments_view_model.h"

#include <QAbstractListModel>
#include <QFrame>
#include <QListView>
#include <QPointer>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>
#include <vector>

class QToolButton;

namespace kelvaro {

// The expanded element: the bar with its picture, its name and its menu, and under it the
// element's content.
class PaymentTile final : public QFrame {
    Q_OBJECT
public:
    PaymentTile(PaymentPtr element, QWidget* content, std::function<void()> onTap,
                std::function<void(QPoint globalPos)> onMenu, QWidget* parent = nullptr);
    const PaymentPtr& element() const { return _element; }
    QWidget* header() const { return _header; }
    QToolButton* menuButton() const { return _menu; }
    QWidget* content() const { return _content; }
    // Hands the content over (to the same element's next tile), unparented.
    QWidget* takeContent();

private:
    PaymentPtr _element;
    QWidget* _header;
    QToolButton* _menu;
    QWidget* _content;
};

class PaymentListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    explicit PaymentListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    void setRows(std::vector<PaymentPtr> rows);
    const PaymentPtr* row(int index) const;
    const std::vector<PaymentPtr>& rows() const { return _rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<PaymentPtr> _rows;
};

// Where a row's tile and its controls sit.
struct PaymentRowGeometry {
    static constexpr int kHeaderHeight = 48;
    static constexpr int kGap = 4;  // above and below each tile
    static constexpr int kCollapsedHeight = kHeaderHeight + 2 + 2 * kGap;

    QRect tile;    // the bordered frame
    QRect header;  // the bar whose tap expands or collapses
    QRect menu;    // the "more" button

    static PaymentRowGeometry of(const QRect& rowRect);
};

class PaymentListDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    PaymentListDelegate(const PaymentListModel& model, QObject* parent = nullptr);
    // The height of the expanded row's widget; none for a collapsed row.
    std::function<std::optional<int>(int row)> expandedHeight;
    QModelIndex hovered;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const PaymentListModel& _model;
};

class PaymentsList final : public QListView {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(const PaymentPtr&)> onTap;
        std::function<void(const PaymentPtr&, QPoint globalPos)> onMenu;
        // The body of an expanded element.
        std::function<QWidget*(const PaymentPtr&)> content;
    };
    explicit PaymentsList(Callbacks callbacks, QWidget* parent = nullptr);

    // Shows these rows with this element expanded; an expanded element that stays the same
    // keeps its content (what it reveals).
    void showRows(const std::vector<PaymentPtr>& rows, const std::optional<QString>& expandedId);
    int rowCount() const { return _model->rowCount(); }
    std::optional<int> rowOf(const QString& name) const;
    const PaymentPtr* element(int row) const { return _model->row(row); }
    // The expanded tile shown, or null.
    PaymentTile* expandedTile() const { return _expanded; }
    // The viewport rectangle of a row's controls (tests press them).
    PaymentRowGeometry geometryOf(int row) const;
    // Runs a press at a point of the viewport as the mouse would.
    void pressAt(QPoint viewportPos, QPoint globalPos);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _placeExpanded(const std::optional<QString>& expandedId, QWidget* keptContent);
    std::optional<int> _rowOfId(const QString& id) const;

    Callbacks _callbacks;
    PaymentListModel* _model;
    PaymentListDelegate* _delegate;
    std::optional<QString> _expandedId;
    QPointer<PaymentTile> _expanded;
};

}  // namespace kelvaro
