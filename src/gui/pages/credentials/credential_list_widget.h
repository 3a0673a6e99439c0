#pragma once
// The credential list: a QListView over the rows of the view-model. Collapsed rows are painted
// by the delegate; the one expanded credential is a real widget (its header and the content of
// its kind) placed on its row. The current row is kept by (kind, id) across every rebuild.

#include "gui/pages/credentials/credential_row_painter.h"
#include "gui/pages/credentials/credentials_view_model.h"

#include <QAbstractListModel>
#include <QFrame>
#include <QListView>
#include <QPointer>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;

namespace kelvaro {

class CredentialListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    explicit CredentialListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    void setRows(const std::vector<CredentialRow>* rows);
    void reload();
    void rowsUpdated(const std::vector<int>& indexes);
    const CredentialRow* row(int index) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const std::vector<CredentialRow>* _rows = nullptr;
};

class CredentialListDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    CredentialListDelegate(const CredentialListModel& model, QObject* parent = nullptr);
    // A picker's folder rows, with the ids that cannot be chosen.
    void setPicker(bool picker) { _picker = picker; }
    std::function<bool(const CredentialRow&)> isDisabled;
    // The height of the expanded row's widget.
    std::function<int(const CredentialRow&)> expandedHeight;
    QModelIndex hovered;
    // The tile that a reset of the model hands back instead of destroying it.
    QPointer<QWidget> keptTile;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    // The expanded tile takes its whole row, not the text area the style would give an editor.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    const CredentialListModel& _model;
    bool _picker = false;
};

// What a press on a row asks for.
struct CredentialListCallbacks {
    std::function<void(const CredentialRow&)> onTap;
    std::function<void(const CredentialRow&, QPoint globalPos)> onMenu;
    std::function<void(const CredentialRow&, bool checked)> onCheck;
    std::function<void(const CredentialRow&)> onAccesses;
    // The widget of the expanded credential (header and content).
    std::function<QWidget*(const CredentialRow&, QWidget* parent)> expandedTile;
    std::function<bool(const CredentialRow&)> isDisabled;
};

class CredentialListView final : public QListView {
    Q_OBJECT
public:
    CredentialListView(const std::vector<CredentialRow>* rows, CredentialListCallbacks callbacks, bool picker,
                       QWidget* parent = nullptr);

    CredentialListModel& listModel() { return *_model; }
    // The rows changed: reload them, keep the current row and the expanded tile.
    void reload();
    void rowsUpdated(const std::vector<int>& indexes);
    // The expanded tile shown, or null.
    QWidget* expandedWidget() const;
    // The screen rectangle of a row's controls (tests press them).
    CredentialRowGeometry geometryOf(int row) const;
    // Runs a press at a point of the viewport as the mouse would.
    void pressAt(QPoint viewportPos, QPoint globalPos);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void _syncExpanded();

    const std::vector<CredentialRow>* _rows;
    CredentialListCallbacks _callbacks;
    CredentialListModel* _model;
    CredentialListDelegate* _delegate;
    std::optional<CredentialKey> _expandedKey;
    // The row the expanded tile was made for.
    std::optional<CredentialRow> _expandedRow;
    QPointer<QWidget> _expandedWidget;
};

// The expanded credential: the shield, then a dark-blue bordered box with the header and the
// content of its kind.
class CredentialTile final : public QWidget {
    Q_OBJECT
public:
    CredentialTile(CredentialRow row, QWidget* content, CredentialListCallbacks callbacks, QWidget* parent = nullptr);
    QWidget* header() const { return _header; }
    QWidget* content() const { return _content; }
    // A new row of the same element: the header follows it, the content stays as it is.
    void setRow(CredentialRow row);

private:
    QHBoxLayout* _line;
    QWidget* _header;
    QWidget* _content;
};

}  // namespace kelvaro
