/*
 * Shows the recipients of a personal shared vault as rows with menus, plus a floating add button,
 * and wires the page to the stories behind it. makePersoSharedVaultInfosScreen() packs story
 * calls, toasts, questions and navigation into a Dependencies value, which the page hands to its
 * view model. The view model emits changed, _render() rebuilds the rows from its state, and the
 * menu entries and the add button start view model coroutines through detach(). openMenu() depends
 * on the last _render(), as one row index serves both the state's rows and _menuButtons.
 */
#include "gui/pages/sharing/perso_shared_vault_infos_screen.h"

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "foundation/async.h"
#include "gui/controls/form_parts.h"
#include "gui/controls/icons.h"
#include "gui/controls/menu_entries.h"
#include "gui/controls/popup_menu.h"
#include "gui/frame/dialog_host.h"
#include "gui/notifications/kelvaro_notifications.h"
#include "gui/pages/adapters/opened_vault_screen.h"
#include "gui/pages/contacts/forgotten_password_config.h"
#include "gui/pages/sharing/sharing_dialogs.h"
#include "gui/pages/vault/vault_screen.h"
#include "gui/pages/vault_list/page_chrome.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvaro {

namespace {

// The anchor is a QPointer, so it reads as null once the page is destroyed. Without a page or a
// dialog host the answer is empty, and no picker opens.
QCoro::Task<std::optional<QString>> pickContactIn(QPointer<QWidget> anchor,
                                                  std::vector<std::shared_ptr<const TrustedContactState>> contacts) {
    auto* host = anchor ? DialogHost::of(anchor) : nullptr;
    if (!host) co_return std::nullopt;
    auto pick = showTrustedContactPicker(*host, std::move(contacts));
    co_return co_await std::move(pick);
}

}  // namespace

// Gives back a function rather than a string, so the text is looked up in the language current at
// the time of the call. openMenu() calls the result without testing it, so a new action needs its
// own case here; the fallback is an empty function.
TextFn persoContactActionText(PersoContactAction action) {
    switch (action) {
        case PersoContactAction::exclude:
            return [] { return qtTrId("sharing_exclude_entry"); };
        case PersoContactAction::leave:
            return [] { return qtTrId("sharing_leave_entry"); };
        case PersoContactAction::makeOwner:
            return [] { return qtTrId("perso_make_owner"); };
        case PersoContactAction::makeNotOwner:
            return [] { return qtTrId("perso_remove_ownership"); };
    }
    return {};
}

PersoSharedVaultInfosScreen::PersoSharedVaultInfosScreen(PersoSharedVaultInfosViewModel::Dependencies dependencies,
                                                         QWidget* parent)
    : Page(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    const AppBar bar = addAppBar(outer, this, [] { return QString(); });
    auto* title = bar.bar->findChild<QLabel*>();
    // The app bar is created with an empty title, and its label is kept here so that _render() can
    // fill it from the state.
    _setTitle = [title](QString text) {
        if (title) title->setText(text);
    };
    const ScrollingColumn column = addScrollingColumn(this, outer, 128);
    _rows = column.body;
    _rowsLayout = column.layout;

    _add = floatingAddButton(this, [] { return qtTrId("perso_add_recipient"); });

    // The view model refreshes itself in its constructor, before changed is connected below, so
    // that first signal does not reach the page. The _render() at the end of this constructor
    // draws that first state.
    _viewModel = new PersoSharedVaultInfosViewModel(std::move(dependencies), this);
    auto* vm = _viewModel;
    connect(_add, &QToolButton::clicked, vm,
            [vm] { detach(vm->onAddRecipient(), QStringLiteral("persoAddRecipient")); });
    connect(vm, &PersoSharedVaultInfosViewModel::changed, this, &PersoSharedVaultInfosScreen::_render);
    // The state holds a translated title, so it is refreshed first. refresh() stays silent when
    // nothing in the state differs, yet the rows contain texts translated in _render() itself,
    // such as the owner tag, so the page is drawn again in either case.
    retranslate(this, [this] {
        _viewModel->refresh();
        _render();
    });
    _render();
}

// Throws away every row and builds them anew from the state. Three rows give six layout items:
// row, divider, row, divider, row and the closing stretch.
void PersoSharedVaultInfosScreen::_render() {
    const auto& s = _viewModel->state();
    _setTitle(s.title);
    // takeAt() hands the item over to the caller, which must delete it; the stretch has no widget,
    // so there just the item goes. Widgets wait with deleteLater() for the event loop, so one
    // whose signal is still being handled is not destroyed under it.
    while (auto* item = _rowsLayout->takeAt(0)) {
        if (auto* w = item->widget()) w->deleteLater();
        delete item;
    }
    // The old buttons are on their way out, so their pointers must not stay in the list.
    _menuButtons.clear();
    for (std::size_t i = 0; i < s.rows.size(); ++i) {
        const auto& row = s.rows[i];
        if (i > 0) _rowsLayout->addWidget(horizontalDivider(_rows));
        auto* line = new QWidget(_rows);
        line->setMinimumHeight(52);
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(8, 4, 0, 4);
        auto* name = new QLabel(row.name + (row.isMe ? qtTrId("perso_me_suffix") : QString()), line);
        // A name is data, not markup: by default a QLabel would guess the format and could render
        // a name containing tags as rich text.
        name->setTextFormat(Qt::PlainText);
        name->setStyleSheet(QStringLiteral("color: #2C5384; font-size: 15px;"));
        h->addWidget(name, 1);
        if (row.isOwner) {
            auto* tag = new QLabel(qtTrId("perso_owner_tag"), line);
            tag->setStyleSheet(QStringLiteral("color: #00ABA9; font-weight: 600;"));
            h->addWidget(tag);
        }
        QToolButton* menu = nullptr;
        if (!row.menu.empty()) {
            menu = new QToolButton(line);
            menu->setIcon(kelvaroIcon(IconName::moreVert, KelvaroColors::primary, 24));
            menu->setIconSize({24, 24});
            menu->setCursor(Qt::PointingHandCursor);
            menu->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 4px 6px; }"));
            // The position stays valid for this button because the rows and their buttons are
            // rebuilt together when the state changes.
            const int index = int(i);
            connect(menu, &QToolButton::clicked, this, [this, index] { openMenu(index); });
            h->addWidget(menu);
        }
        // Pushed even when null, so that position i here is also position i in the state's rows.
        _menuButtons.push_back(menu);
        _rowsLayout->addWidget(line);
    }
    // Takes up the spare height, so that a few rows stay at the top instead of spreading over the
    // page.
    _rowsLayout->addStretch(1);
    _add->setVisible(s.canAdd);
    // The add button floats over the rows and is placed by hand. It is raised above the widgets
    // and moved again after each rebuild.
    _add->raise();
    _placeAddButton();
}

namespace {

IconName persoContactActionIcon(PersoContactAction action) {
    switch (action) {
        case PersoContactAction::makeOwner:
        case PersoContactAction::makeNotOwner:
            return IconName::person;
        case PersoContactAction::exclude:
            return IconName::close;
        case PersoContactAction::leave:
            return IconName::logout;
    }
    return IconName::person;
}

}  // namespace

// Returns null for a position out of range or a row without entries. The row is copied, since the
// state may be replaced while the menu is open, and each entry carries the recipient's idx rather
// than the row position, so a later change in the order of rows cannot redirect the action.
QMenu* PersoSharedVaultInfosScreen::openMenu(int index) {
    const auto& rows = _viewModel->state().rows;
    if (index < 0 || index >= int(rows.size()) || rows[index].menu.empty()) return nullptr;
    // The menu deletes itself on closing, which turns the QPointer null; a menu still there is
    // replaced by the new one.
    if (_menu) _menu->deleteLater();
    _menu = new QMenu(this);
    _menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto row = rows[index];
    auto* vm = _viewModel;
    for (std::size_t i = 0; i < row.menu.size(); ++i) {
        const auto entry = row.menu[i];
        const bool destructive =
            entry.action == PersoContactAction::exclude || entry.action == PersoContactAction::leave;
        // Sets leaving and excluding apart from the entries above them. A menu of makeOwner and
        // exclude gets one separator, while a menu with just leave gets none, as nothing comes
        // before it.
        if (destructive && i > 0) _menu->addSeparator();
        // As every row menu of the program: an icon before each entry.
        MenuEntryLook look;
        look.icon = persoContactActionIcon(entry.action);
        look.enabled = entry.enabled;
        const auto idx = row.idx;
        addMenuEntry(
            _menu, persoContactActionText(entry.action)(),
            [vm, entry, idx] { detach(vm->onAction(entry.action, idx), persoContactActionName(entry.action)); }, look);
    }
    // The menu opens at the lower left corner of the row's button, or of the page if the row has
    // none.
    QWidget* anchor = _menuButtons[index] ? static_cast<QWidget*>(_menuButtons[index]) : this;
    popupInWindow(_menu, anchor->mapToGlobal(QPoint(0, anchor->height())), this);
    return _menu;
}

void PersoSharedVaultInfosScreen::resizeEvent(QResizeEvent* event) {
    Page::resizeEvent(event);
    _placeAddButton();
}

// Keeps 24 pixels free to the right and below. On a page of 800 by 600, a button of 56 by 56 goes
// to 720, 520.
void PersoSharedVaultInfosScreen::_placeAddButton() {
    _add->move(width() - _add->width() - 24, height() - _add->height() - 24);
}

// The closures share one stories object through a shared_ptr and keep their own copy of elementId,
// so they do not depend on this function's locals after it returns.
PersoSharedVaultInfosScreen* makePersoSharedVaultInfosScreen(std::shared_ptr<DeviceEnvironment> environment,
                                                             WindowServices window, QString elementId,
                                                             std::optional<QString> elementName) {
    auto stories = std::make_shared<SharedVaultStories>(SharedVaultStories::fromEnvironment(environment));
    PersoSharedVaultInfosViewModel::Dependencies d;
    d.elementId = elementId;
    d.elementName = elementName;
    d.sharedVault = [stories, elementId]() -> std::shared_ptr<const SharedVaultDTO> {
        // Gone from the unlocked state once left or deleted: nothing to show then.
        try {
            // The null result is what refresh() in the view model takes as the sign to empty the
            // page and go back to the root.
            return stories->usePersoSharedVault(elementId);
        } catch (const std::out_of_range&) {
            return nullptr;
        }
    };
    d.myRecipientIndex = [stories, elementId] { return stories->useMyRecipientIndex(elementId); };
    // Asked only while the personal vault is open and unlocked (the shared vault is shown).
    d.myLevel = [stories, elementId] { return stories->storyGetMyAccessLevel(elementId); };
    d.recipientLevel = [stories, elementId](std::int64_t idx) {
        return stories->storyGetRecipientAccessLevel(elementId, idx);
    };
    d.giveOwnership = [stories, elementId](SharedVaultStories::RecipientCallbacks cb, PersoSharedVaultRecipient r) {
        return stories->storyPersoSharedVaultGiveOwnership(std::move(cb), std::move(r), elementId);
    };
    d.removeOwnership = [stories, elementId](SharedVaultStories::RecipientCallbacks cb, PersoSharedVaultRecipient r) {
        return stories->storyPersoSharedVaultRemoveOwnership(std::move(cb), std::move(r), elementId);
    };
    d.exclude = [stories, elementId](SharedVaultStories::RecipientCallbacks cb, PersoSharedVaultRecipient r) {
        return stories->storyPersoSharedVaultExcludeRecipient(std::move(cb), std::move(r), elementId);
    };
    d.leave = [stories, elementId](std::optional<std::int64_t> me, SharedVaultStories::RecipientCallbacks cb) {
        return stories->storyPersoSharedVaultLeave(me, std::move(cb), elementId);
    };
    // The recipients change with the current vault and with each rebuild of its state.
    std::weak_ptr<DeviceEnvironment> weak = environment;
    // Holds the environment weakly, so the closure does not keep it alive; once it is gone, the
    // list of subscriptions is empty. One change may trigger both subscriptions, which is harmless
    // to the page because refresh() ignores an equal state.
    d.watch = [weak](std::function<void()> onChange) {
        std::vector<Subscription> subscriptions;
        auto env = weak.lock();
        if (!env) return subscriptions;
        subscriptions.push_back(env->roots->currentVault.subscribe(onChange));
        subscriptions.push_back(env->roots->vaultStateUpdateCounter.subscribe(onChange));
        return subscriptions;
    };
    d.toasts = windowToasts(window);
    // The questions and the picker need the page, which can be created only after its
    // dependencies. This shared box breaks the circle: it is null while the page is being
    // constructed, is filled right after, and turns null again when the page is destroyed.
    auto anchor = std::make_shared<QPointer<QWidget>>();
    d.ask = sharingQuestionsFor([anchor]() -> QWidget* { return *anchor; });
    d.addRecipient = [stories, elementId](SharedVaultStories::AddRecipientCallbacks cb) {
        return stories->storyPersoSharedVaultAddRecipient(std::move(cb), elementId);
    };
    d.pickContact = [anchor](std::vector<std::shared_ptr<const TrustedContactState>> contacts) {
        return pickContactIn(*anchor, std::move(contacts));
    };
    d.isShown = sharingPageShown(anchor);
    d.popToRoot = [window] { window.popToRoot(); };
    d.backToVaultScreen = [window] { backToVaultScreen(window); };
    auto* page = new PersoSharedVaultInfosScreen(std::move(d));
    *anchor = page;
    // The handler does nothing; its capture holds the stories object for as long as the connection
    // to the page exists.
    QObject::connect(page, &QObject::destroyed, [stories] {});
    return page;
}

}  // namespace kelvaro
