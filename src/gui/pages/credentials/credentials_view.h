#pragma once
// The credentials tab of the vault screen: the password-strength bar, the bulk folding
// control, the credential list (or the empty-vault text, or "no match"), and the search footer
// with the filters button and the add menu.

#include "foundation/clock.h"
#include "gui/pages/credentials/credential_actions.h"
#include "gui/pages/credentials/credential_list_widget.h"
#include "gui/pages/credentials/credentials_view_model.h"

#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <memory>

class QLabel;
class QStackedWidget;

namespace kelvaro {

class SearchFooter;
class CredentialFilters;

// Counts of red, orange and green passwords as one bar split in three.
class ShieldStatistics final : public QWidget {
    Q_OBJECT
public:
    explicit ShieldStatistics(QWidget* parent = nullptr);
    void setCounts(const ShieldCounts& counts);
    // The segments' rectangles, red, orange, green (empty for a share of 0).
    std::vector<QRect> segments() const;
    // The tooltip of the segment under the point, "" when none.
    QString toolTipAt(QPoint pos) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    ShieldCounts _counts;
};

// The tooltip of a segment: the plural text of its count.
QString shieldSegmentText(AggStrength level, int count);

class CredentialsView final : public QWidget {
    Q_OBJECT
public:
    // The search waits on the timers (Qt's when none).
    CredentialsView(CredentialsViewModel::Dependencies dependencies, std::shared_ptr<CredentialActions> actions,
                    QWidget* parent = nullptr, TimerFactory* timers = nullptr);
    ~CredentialsView() override;

    CredentialsViewModel& viewModel() { return *_viewModel; }
    CredentialActions& actions() { return *_actions; }
    CredentialListView* list() const { return _list; }
    QLabel* credentialListEmpty() const { return _empty; }
    QLabel* noMatchLabel() const { return _noMatch; }
    ShieldStatistics* statistics() const { return _statistics; }
    QToolButton* bulkFoldingStateButton() const { return _bulk; }
    QToolButton* filtersButton() const { return _filters; }
    SearchFooter* footer() const { return _footer; }
    Observable<bool>& addMenuOpen() { return _addMenuOpen; }
    // The menu opened last from a row (null when none is open).
    QMenu* openMenu() const { return _menu; }
    // The area shown: the list, the empty text or the no-match text.
    QWidget* shownArea() const;

    // Opens the menu of a row at a point, as a press on its dots does.
    void openRowMenu(const CredentialRow& row, QPoint globalPos);
    // Opens the filters dialog in the window.
    CredentialFilters* showCredentialFilterBottomSheet();

private:
    void _offerMenusWithEntriesOnly(CredentialsViewModel::Dependencies& dependencies) const;
    QLayout* _buildBulkFoldingRow();
    QWidget* _buildStack();
    CredentialListCallbacks _listCallbacks();
    QWidget* _buildFooter(TimerFactory* timers);
    void _wire();
    void _render();
    QString _bulkText() const;
    QWidget* _expandedTile(const CredentialRow& row, QWidget* parent);
    void _openAccesses(const CredentialRow& row);

    CredentialsViewModel* _viewModel;
    std::shared_ptr<CredentialActions> _actions;
    Observable<bool> _addMenuOpen{false};
    ShieldStatistics* _statistics;
    QToolButton* _bulk;
    QStackedWidget* _stack;
    CredentialListView* _list;
    QLabel* _empty;
    QLabel* _noMatch;
    QToolButton* _filters;
    SearchFooter* _footer;
    QPointer<QMenu> _menu;
};

}  // namespace kelvaro
