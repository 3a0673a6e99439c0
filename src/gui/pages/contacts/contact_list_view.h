#pragma once
// The trusted-contacts tab: what contacts are for, the amber warnings, one tile per contact with
// its menu, and the floating add button with its two ways of adding a contact.

#include "foundation/observable.h"
#include "gui/pages/contacts/contact_list_view_model.h"

#include <QFrame>
#include <QWidget>

class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace kelvaro {

class SpeedDial;

class TrustedContactTile final : public QFrame {
    Q_OBJECT
public:
    // onAction runs a menu entry; the tile may be gone by the time its story answers.
    TrustedContactTile(ContactPtr contact, std::function<void(ContactTileAction, TrustedContactTile*)> onAction,
                       QWidget* parent = nullptr);

    const ContactPtr& contact() const { return _contact; }
    QLabel* nameLabel() const { return _name; }
    // The subtitle's lines as shown.
    QStringList subtitleLines() const;
    QLabel* pendingLabel() const { return _pending; }
    QToolButton* menuButton() const { return _menuButton; }
    // The menu as it opens now (built anew each time); owned by the tile.
    QMenu* buildMenu();

private:
    ContactPtr _contact;
    std::function<void(ContactTileAction, TrustedContactTile*)> _onAction;
    QLabel* _name;
    QWidget* _subtitle;
    QLabel* _pending = nullptr;
    QToolButton* _menuButton;
    QMenu* _menu = nullptr;
};

class ContactListView final : public QWidget {
    Q_OBJECT
public:
    explicit ContactListView(ContactListViewModel::Dependencies dependencies, QWidget* parent = nullptr);

    ContactListViewModel& viewModel() { return *_viewModel; }
    QLabel* explanation() const { return _explanation; }
    QWidget* dataBackupWarning() const { return _dataWarning; }
    QWidget* passwordBackupWarning() const { return _passwordWarning; }
    QLabel* emptyLabel() const { return _empty; }
    std::vector<TrustedContactTile*> tiles() const;
    TrustedContactTile* tileOf(const QString& name) const;
    QToolButton* addButton() const { return _add; }
    // The add menu's entries while it is open: "Scan an invitation code", then "Generate an
    // invitation" (none before its first opening).
    QWidget* addMenu() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _render();
    void _placeAddButton();

    ContactListViewModel* _viewModel;
    QLabel* _explanation;
    QWidget* _dataWarning;
    QWidget* _passwordWarning;
    QLabel* _empty;
    QWidget* _tiles;
    QVBoxLayout* _tileColumn;
    Observable<bool> _addOpen{false};
    SpeedDial* _addDial;
    QToolButton* _add;
    ContactList _shown;
};

}  // namespace kelvaro
