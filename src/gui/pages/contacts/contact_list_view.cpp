/*
 * Shows the trusted contacts as a scrolling column of tiles and passes the user's choices to the
 * view-model. A change there leads to _render, which sets the warnings and rebuilds the tiles if
 * the contact list differs from the one last shown. A click on a tile's button builds its menu
 * from contactMenu, and a chosen action travels with the tile through the callback from _render
 * into runAction. Such a run can outlast both the tile and the list, so the callbacks hold
 * QPointers and test them before use.
 */
#include "gui/pages/contacts/contact_list_view.h"

#include "foundation/async.h"
#include "gui/controls/form_parts.h"
#include "gui/controls/icons.h"
#include "gui/controls/menu_entries.h"
#include "gui/controls/panels.h"
#include "gui/controls/popup_menu.h"
#include "gui/controls/search_footer.h"
#include "gui/pages/credentials/credential_row_painter.h"
#include "gui/theme/kelvaro_theme_data.h"
#include "gui/theme/keyboard_focus.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace kelvaro {

namespace {

constexpr int kAddButtonSize = SpeedDial::kButtonSize;
constexpr int kAddButtonMargin = 16;

// Every row menu of the program shows an icon per entry.
IconName contactActionIcon(ContactTileAction action) {
    // No default case, so that a compiler that warns about unhandled enum values points here when
    // an action is added. The return after the switch serves a value outside the enum.
    switch (action) {
        case ContactTileAction::initDataBackup:
            return IconName::cloud;
        case ContactTileAction::cancelDataBackup:
            return IconName::cloudOff;
        case ContactTileAction::cancelMasterPasswordBackup:
            return IconName::lock;
        case ContactTileAction::generateDataBackupCode:
            return IconName::restore;
        case ContactTileAction::generateMasterPasswordBackupCode:
            return IconName::keys;
        case ContactTileAction::reinvite:
            return IconName::mail;
        case ContactTileAction::edit:
            return IconName::edit;
        case ContactTileAction::delete_:
            return IconName::trash;
        case ContactTileAction::giveBackupOfMyMasterPassword:
            return IconName::keys;
    }
    return IconName::edit;
}

// A heading of the menu: a disabled entry in small grey type.
QWidgetAction* headingEntry(const QString& text, QMenu* menu) {
    // The label is what the menu draws; the text is also set on the action, so that code walking
    // the menu's actions can read the heading. The menu is the parent, so headings go with it when
    // the tile builds the next menu.
    auto* action = new QWidgetAction(menu);
    action->setText(text);
    auto* label = new QLabel(text, menu);
    label->setStyleSheet(
        QStringLiteral("color: #757575; font-size: 12px; font-weight: 600; padding: 8px 16px 2px 16px;"));
    action->setDefaultWidget(label);
    action->setEnabled(false);
    return action;
}

}  // namespace

// ---- tile ----

TrustedContactTile::TrustedContactTile(ContactPtr contact,
                                       std::function<void(ContactTileAction, TrustedContactTile*)> onAction,
                                       QWidget* parent)
    : QFrame(parent), _contact(std::move(contact)), _onAction(std::move(onAction)) {
    // The contact must not be null: its name and flags are read here without a check. The tile is
    // built once from these values and has no update method; _render replaces it with a new tile
    // when the list changes.
    setObjectName(QStringLiteral("trustedContactTile"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 8, 8);
    row->setSpacing(16);
    auto* icon = new QLabel(this);
    icon->setPixmap(iconPixmap(IconName::person, KelvaroColors::primary, 24));
    row->addWidget(icon, 0, Qt::AlignVCenter);

    auto* text = new QVBoxLayout();
    text->setSpacing(2);
    // One line, from 16 down to 12 as the name needs.
    _name = new TileCardTextSubtitle([name = _contact->name] { return name; }, this, 16, 12);
    _name->setStyleSheet(QStringLiteral("color: #2C5384;"));
    text->addWidget(_name);
    // The lines have a widget of their own, so that subtitleLines can collect exactly these labels
    // and an empty subtitle can be hidden as a whole. A contact that holds just the user's data
    // backup gives two labels: a bold heading and one indented line.
    _subtitle = new QWidget(this);
    auto* lines = new QVBoxLayout(_subtitle);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    for (const auto& line : contactSubtitle(*_contact)) {
        auto* label = new QLabel(_subtitle);
        label->setObjectName(QStringLiteral("contactSubtitleLine"));
        label->setStyleSheet(line.indented ? QStringLiteral("color: #555; font-size: 12px; margin-left: 12px;")
                                           : QStringLiteral("color: #2C5384; font-size: 12px; font-weight: 600;"));
        bindText(label, line.text);
        lines->addWidget(label);
    }
    // A hidden widget takes no room in the layout, so a contact without backups shows its name
    // alone, centred beside the icon.
    _subtitle->setVisible(!contactSubtitle(*_contact).empty());
    text->addWidget(_subtitle);
    row->addLayout(text, 1);

    // Created for an open invitation only; otherwise _pending stays null, and so does the result
    // of pendingLabel().
    if (_contact->invitationPending) {
        _pending = new QLabel(this);
        _pending->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(KelvaroColors::amberText.name()));
        bindText(_pending, [] { return qtTrId("contacts_pending"); });
        row->addWidget(_pending, 0, Qt::AlignVCenter);
    }
    _menuButton = new QToolButton(this);
    _menuButton->setCursor(Qt::PointingHandCursor);
    _menuButton->setIcon(QIcon(credentialGlyph(CredentialGlyph::moreVert, KelvaroColors::primary, 24)));
    _menuButton->setIconSize({24, 24});
    _menuButton->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    connect(_menuButton, &QToolButton::clicked, this, [this] {
        QMenu* menu = buildMenu();
        popupAtButton(menu, _menuButton);
    });
    row->addWidget(_menuButton, 0, Qt::AlignVCenter);
}

QStringList TrustedContactTile::subtitleLines() const {
    QStringList texts;
    // Reads the labels themselves, so the result is the text as displayed. findChildren gives
    // direct children in the order of their creation, which is the order of the lines from top to
    // bottom.
    for (auto* label : _subtitle->findChildren<QLabel*>()) texts << label->text();
    return texts;
}

QMenu* TrustedContactTile::buildMenu() {
    // The tile keeps one menu at a time. A pointer from an earlier call dangles after this line,
    // so callers must not hold on to it; on the first call _menu is null and the delete does
    // nothing.
    delete _menu;
    _menu = new QMenu(this);
    // Three quarters of the window at most: a window 400 px wide caps the menu at 300 px. The
    // product is taken before the division, since 3 / 4 in integers would be 0.
    if (const QWidget* w = window()) _menu->setMaximumWidth(w->width() * 3 / 4);
    for (const auto& entry : contactMenu(*_contact)) {
        switch (entry.kind) {
            case ContactMenuEntry::Kind::divider:
                _menu->addSeparator();
                break;
            case ContactMenuEntry::Kind::heading: {
                _menu->addAction(headingEntry(entry.text(), _menu));
                break;
            }
            case ContactMenuEntry::Kind::action: {
                // Reading the optional without a test relies on contactMenu, which gives a value
                // to every entry of kind action and to no other kind.
                const ContactTileAction value = *entry.action;
                QPointer<TrustedContactTile> self(this);
                MenuEntryLook look;
                look.icon = contactActionIcon(value);
                look.danger = entry.red;
                addMenuEntry(
                    _menu, entry.text(),
                    [self, value] {
                        if (self && self->_onAction) self->_onAction(value, self);
                    },
                    look);
                break;
            }
        }
    }
    return _menu;
}

// ---- list ----

ContactListView::ContactListView(ContactListViewModel::Dependencies dependencies, QWidget* parent) : QWidget(parent) {
    _viewModel = new ContactListViewModel(std::move(dependencies), this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    scroll->setWidget(body);
    outer->addWidget(scroll);

    _explanation = new QLabel(body);
    _explanation->setWordWrap(true);
    _explanation->setStyleSheet(QStringLiteral("font-size: 12px; color: #2C5384;"));
    bindText(_explanation, [] { return qtTrId("contacts_explanation"); });
    column->addWidget(_explanation);
    _dataWarning = warningTile([] { return qtTrId("contacts_data_warning"); }, body);
    column->addWidget(_dataWarning);
    _passwordWarning = warningTile([] { return qtTrId("contacts_password_warning"); }, body);
    column->addWidget(_passwordWarning);
    column->addWidget(horizontalDivider(body));
    _empty = new QLabel(body);
    _empty->setAlignment(Qt::AlignCenter);
    bindText(_empty, [] { return qtTrId("contacts_empty"); });
    column->addWidget(_empty);
    _tiles = new QWidget(body);
    _tileColumn = new QVBoxLayout(_tiles);
    _tileColumn->setContentsMargins(0, 0, 0, 0);
    _tileColumn->setSpacing(0);
    column->addWidget(_tiles);
    column->addStretch(1);
    // Room for the floating button under the last tile.
    column->addSpacing(kAddButtonSize + kAddButtonMargin);

    // The same floating menu as the lists' add button: its entries stand above it over the
    // darkened window.
    _addDial = new SpeedDial(
        {KelvaroSpeedDialChild{[] { return qtTrId("contacts_add_scan"); },
                               kelvaroIcon(IconName::qrScanner, Qt::white, 20), [this] { _viewModel->onScan(); }},
         KelvaroSpeedDialChild{[] { return qtTrId("contacts_add_generate"); },
                               kelvaroIcon(IconName::personAdd, Qt::white, 20),
                               [this] { _viewModel->onGenerateInvitation(); }}},
        _addOpen, IconName::personAdd, this);
    // The button floats over the scroll area and belongs to no layout here, so _placeAddButton has
    // to position it, and it must be raised to stay on top.
    _add = _addDial->button();
    _add->raise();

    // The view-model computed its first state in its constructor, before this connection existed,
    // so that signal reached nobody. The direct call below shows the first state.
    connect(_viewModel, &ContactListViewModel::changed, this, &ContactListView::_render);
    _render();
}

QWidget* ContactListView::addMenu() const {
    return _addDial->menu();
}

std::vector<TrustedContactTile*> ContactListView::tiles() const {
    // The column holds dividers as well as tiles, and the cast skips them: three contacts make
    // five items, with the tiles at 0, 2 and 4.
    std::vector<TrustedContactTile*> found;
    for (int i = 0; i < _tileColumn->count(); ++i)
        if (auto* tile = qobject_cast<TrustedContactTile*>(_tileColumn->itemAt(i)->widget())) found.push_back(tile);
    return found;
}

TrustedContactTile* ContactListView::tileOf(const QString& name) const {
    // Compares the whole name, case included. With two contacts of the same name the upper tile
    // wins; with no match the result is null.
    for (auto* tile : tiles())
        if (tile->contact()->name == name) return tile;
    return nullptr;
}

void ContactListView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _placeAddButton();
}

void ContactListView::_placeAddButton() {
    // Keeps the button's right and bottom edges 16 px from those of the list. The position depends
    // on the current size, so it is worked out again on each resize.
    _add->move(width() - kAddButtonSize - kAddButtonMargin, height() - kAddButtonSize - kAddButtonMargin);
    _add->raise();
}

void ContactListView::_render() {
    const auto& state = _viewModel->state();
    // Visibility is set before the early return below, because a warning can change while the
    // contacts stay the same. On a first render without contacts the lists compare equal, and just
    // the empty label appears.
    _dataWarning->setVisible(state.showDataBackupWarning);
    _passwordWarning->setVisible(state.showPasswordBackupWarning);
    _empty->setVisible(state.contacts.empty());
    _tiles->setVisible(!state.contacts.empty());
    if (state.contacts == _shown) return;
    _shown = state.contacts;
    // takeAt gives up ownership of the layout item, so it is deleted here. The widget goes through
    // deleteLater, because this render may have been set off from a tile's own menu handler, which
    // still has to return.
    while (QLayoutItem* item = _tileColumn->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    QPointer<ContactListViewModel> vm(_viewModel);
    const auto onAction = [vm](ContactTileAction action, TrustedContactTile* tile) {
        if (!vm || !tile) return;
        QPointer<TrustedContactTile> held(tile);
        // Tells a story that answers late whether its tile is still on screen. It is false once
        // the tile is deleted, and also while the tile or a parent is hidden, as after leaving the
        // tab.
        std::function<bool()> stillShown = [held] { return !held.isNull() && held->isVisible(); };
        auto run = vm->runAction(action, tile->contact(), stillShown);
        detach(std::move(run), toString(action));
    };
    bool first = true;
    for (const auto& contact : state.contacts) {
        // Dividers go between tiles, none before the first or after the last: three contacts get
        // two.
        if (!first) _tileColumn->addWidget(horizontalDivider(_tiles));
        first = false;
        auto* tile = new TrustedContactTile(contact, onAction, _tiles);
        _tileColumn->addWidget(tile);
        // The floating add button, at the bottom, after every contact.
        KeyboardFocus::placeAfter(tile, _add);
    }
}

}  // namespace kelvaro
