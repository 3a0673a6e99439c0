/*
 * Draws the access page of a pro shared vault from the state held by its view model, and wires
 * that view model to the application. Each change signal makes _render() empty the scrolling
 * column and build it anew as a loader, an error with a retry button, or the recipients grouped by
 * level. Clicks go back to the view model, whose next change signal redraws the page, so the
 * widgets hold no state of their own. The factory at the end binds the view model's dependencies
 * to the stories, the shared recipient list and the device's current vault, which is looked up
 * again on each read.
 */
#include "gui/pages/sharing/pro_shared_vault_infos_screen.h"

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/external_models/elements/element_id.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_wiring.h"
#include "foundation/async.h"
#include "gui/controls/elided_label.h"
#include "gui/controls/icons.h"
#include "gui/controls/loader.h"
#include "gui/frame/dialog_host.h"
#include "gui/l10n/exception_translations.h"
#include "gui/notifications/kelvaro_notifications.h"
#include "gui/pages/adapters/opened_vault_screen.h"
#include "gui/pages/sharing/access_level_dialog.h"
#include "gui/pages/sharing/pro_shared_vault_recipient_addition_screen.h"
#include "gui/pages/sharing/sharing_dialogs.h"
#include "gui/pages/vault/vault_screen.h"
#include "gui/pages/vault_list/page_chrome.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QCheckBox>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvaro {

namespace {

QWidget* accessLevelTitle(const QString& title, const QString& rightsDescription, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 16, 0, 6);
    h->setSpacing(8);
    auto* titleLabel = new QLabel(title.toUpper(), row);
    titleLabel->setStyleSheet(QStringLiteral("color: #2C5384; font-weight: bold; font-size: 16px;"));
    h->addWidget(titleLabel, 0, Qt::AlignTop);
    auto* rights = new QLabel(QStringLiteral("(") + rightsDescription + QStringLiteral(")"), row);
    rights->setWordWrap(true);
    rights->setStyleSheet(QStringLiteral("color: #2C5384; font-style: italic;"));
    // Caps the wrapped description at about three lines: with a line spacing of 18 px the limit is
    // 18 * 3 + 4 = 58 px, and text beyond that is cut.
    rights->setMaximumHeight(rights->fontMetrics().lineSpacing() * 3 + 4);
    h->addWidget(rights, 1);
    return row;
}

QWidget* meDot(QWidget* parent) {
    auto* dot = new QLabel(parent);
    dot->setFixedSize(15, 15);
    dot->setStyleSheet(QStringLiteral("background: #00ABA9; border-radius: 7px;"));
    return dot;
}

// One recipient, indented under its level's title: the teal dot on the user's own row, the
// address, and the tick box where the user may select it.
QWidget* recipientListItem(const QString& label, bool isMe, bool selectable, bool selected,
                           std::function<void(bool)> onTick, QWidget* parent) {
    // Created without a parent: adding it to the indent's layout below hands it over. The style
    // names the object because a plain QFrame rule would also draw the left border on child
    // labels, QLabel being a QFrame.
    auto* line = new QFrame();
    line->setObjectName(QStringLiteral("recipientRow"));
    line->setStyleSheet(QStringLiteral("QFrame#recipientRow { border: none; border-left: 1px solid #2C5384; }"));
    line->setMinimumHeight(40);
    auto* rh = new QHBoxLayout(line);
    rh->setContentsMargins(12, 2, 0, 2);
    if (isMe) rh->addWidget(meDot(line));
    // On one line, cut with an ellipsis; the whole address shows as its tooltip when cut.
    auto* email = new ElidedLabel(line);
    email->setStyleSheet(QStringLiteral("color: #2C5384; font-size: 15px;"));
    email->setMinimumWidth(40);
    email->setFullText(label);
    rh->addWidget(email, 1);
    if (selectable) {
        auto* box = new QCheckBox(line);
        box->setChecked(selected);
        // clicked fires for the user's own presses and not for setChecked(), so building a ticked
        // row does not report a tick. The box is also the context object, which ends the
        // connection when the row is deleted.
        QObject::connect(box, &QCheckBox::clicked, box, std::move(onTick));
        rh->addWidget(box);
    }
    // The indent is a wrapper of its own so that the 32 px lie outside the row's left border; a
    // margin on the row itself would only move its contents.
    auto* indent = new QWidget(parent);
    auto* ih = new QHBoxLayout(indent);
    ih->setContentsMargins(32, 0, 0, 0);
    ih->addWidget(line);
    return indent;
}

// Under a level that nobody holds, where a recipient row would be.
QWidget* nobodyAtLevel(QWidget* parent) {
    auto* note = new QLabel(qtTrId("pro_level_nobody"), parent);
    // 45 is a row's indent of 32, its border of 1 and its inner margin of 12, so the note starts
    // where an address would.
    note->setContentsMargins(45, 0, 0, 0);
    note->setStyleSheet(QStringLiteral("color: #757575; font-style: italic;"));
    return note;
}

}  // namespace

ProSharedVaultInfosScreen::ProSharedVaultInfosScreen(ProSharedVaultInfosViewModel::Dependencies dependencies,
                                                     QWidget* parent)
    : Page(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The bar gets an empty text because the title depends on the state; _render() writes it
    // through _setTitle, into the first label found in the bar.
    const AppBar bar = addAppBar(outer, this, [] { return QString(); });
    auto* title = bar.bar->findChild<QLabel*>();
    _setTitle = [title](QString text) {
        if (title) title->setText(text);
    };
    const ScrollingColumn column = addScrollingColumn(this, outer, 96);
    _body = column.body;
    _bodyLayout = column.layout;

    _add = floatingAddButton(this, [] { return qtTrId("pro_add_recipients"); });

    // Being a child of the page, the view model is deleted with it. Its constructor already
    // refreshes once, before changed() is connected, which is why this constructor has to end with
    // a _render() of its own. That call also needs the body and the add button, so both are
    // created earlier.
    _viewModel = new ProSharedVaultInfosViewModel(std::move(dependencies), this);
    auto* vm = _viewModel;
    connect(_add, &QToolButton::clicked, vm, [vm] { detach(vm->onAdd(), QStringLiteral("proAddRecipients")); });
    connect(vm, &ProSharedVaultInfosViewModel::changed, this, &ProSharedVaultInfosScreen::_render);
    retranslate(this, [this] {
        // The state carries translated texts (title, edit label, error), which refresh()
        // recomputes. It stays silent when they come out equal, while the level titles and button
        // texts are looked up only during rendering, hence the explicit _render() after it.
        _viewModel->refresh();
        _render();
    });
    _render();
}

// Gives null both for a recipient without a box and for a box that has been destroyed since, as
// the map holds QPointers.
QCheckBox* ProSharedVaultInfosScreen::checkBox(std::int64_t recipientId) const {
    const auto found = _checkBoxes.find(recipientId);
    return found == _checkBoxes.end() ? nullptr : found->second.data();
}

// Rebuilds the whole column. It can run inside a click on one of the widgets it removes: a tick
// reaches the view model, which emits changed() before the click handler returns. The old widgets
// are therefore hidden at once but deleted later; deleting them directly would destroy the sender
// in the middle of its signal. takeAt() passes on ownership of the layout item, so the item is
// deleted here.
void ProSharedVaultInfosScreen::_render() {
    const auto& s = _viewModel->state();
    _setTitle(s.title);
    while (auto* item = _bodyLayout->takeAt(0)) {
        if (auto* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // The old widgets live on until the event loop runs, so the QPointers would not be null yet.
    // Resetting them by hand makes the accessors return null for whatever this pass does not
    // create.
    _checkBoxes.clear();
    _leave = nullptr;
    _edit = nullptr;
    _retry = nullptr;
    auto* vm = _viewModel;
    using Status = ProSharedVaultInfosState::Status;
    if (s.status == Status::loading) {
        _bodyLayout->addStretch(1);
        _bodyLayout->addWidget(new Loader(QColor(0x2C, 0x53, 0x84), _body), 0, Qt::AlignHCenter);
        _bodyLayout->addStretch(1);
    } else if (s.status == Status::error) {
        _bodyLayout->addStretch(1);
        auto* text = new QLabel(s.errorText, _body);
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        _bodyLayout->addWidget(text);
        _retry = new QPushButton(qtTrId("pro_recipients_retry"), _body);
        KelvaroThemeData::setRole(_retry, "outlined");
        _retry->setCursor(Qt::PointingHandCursor);
        connect(_retry, &QPushButton::clicked, vm,
                [vm] { detach(vm->onRetry(), QStringLiteral("proRecipientsRetry")); });
        _bodyLayout->addSpacing(8);
        _bodyLayout->addWidget(_retry, 0, Qt::AlignHCenter);
        _bodyLayout->addStretch(1);
    } else {
        auto* buttons = new QWidget(_body);
        auto* h = new QHBoxLayout(buttons);
        h->setContentsMargins(0, 8, 0, 0);
        h->addStretch(1);
        _leave = new QPushButton(qtTrId("sharing_leave_entry"), buttons);
        _leave->setCursor(Qt::PointingHandCursor);
        _leave->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %1; "
                                             "border-radius: 4px; padding: 6px 12px; background: transparent; }")
                                  .arg(KelvaroColors::error.name()));
        if (s.lastOwner) {
            // Faded but pressable: the press explains why the last owner cannot leave, and so
            // does the line beside it before any press.
            auto* fade = new QGraphicsOpacityEffect(_leave);
            fade->setOpacity(0.3);
            _leave->setGraphicsEffect(fade);
            _leave->setToolTip(qtTrId("pro_last_owner_leave"));
            auto* why = new QLabel(qtTrId("pro_last_owner_leave"), buttons);
            why->setWordWrap(true);
            why->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            KelvaroThemeData::setRole(why, "small");
            // Index 1 lies between the leading stretch and the leave button, which is added
            // afterwards. Stretch and label both have factor 1 and share the free width.
            h->insertWidget(1, why, 1);
        }
        connect(_leave, &QPushButton::clicked, vm,
                [vm] { detach(vm->onLeave(), QStringLiteral("proLeaveSharedVault")); });
        h->addWidget(_leave);
        // The label is empty until at least one row is ticked, so the edit button exists only
        // while there is something to edit.
        if (!s.editLabel.isEmpty()) {
            _edit = new QPushButton(s.editLabel, buttons);
            _edit->setCursor(Qt::PointingHandCursor);
            connect(_edit, &QPushButton::clicked, vm,
                    [vm] { detach(vm->onEdit(), QStringLiteral("proEditRecipients")); });
            h->addWidget(_edit);
        }
        _bodyLayout->addWidget(buttons);
        for (const auto& group : s.groups) {
            // The second pair of parentheses calls the returned function, which reads the text in
            // the current language. The groups follow accessLevelGroupOrder(), whose four levels
            // all have texts, so neither function is empty here.
            _bodyLayout->addWidget(
                accessLevelTitle(accessLevelTitleText(group.level)(), accessLevelRightsText(group.level)(), _body));
            if (group.rows.empty()) _bodyLayout->addWidget(nobodyAtLevel(_body));
            for (const auto& row : group.rows) {
                // Copied because the handler outlives this loop, while row refers into a state
                // that the next refresh replaces.
                const auto id = row.id;
                auto* item = recipientListItem(
                    row.email, row.isMe, row.selectable, row.selected,
                    [vm, id](bool checked) { vm->onToggleRecipientSelect(id, checked); }, _body);
                // A row has at most one box, and none when it is not selectable; such a recipient
                // gets no map entry.
                if (auto* box = item->findChild<QCheckBox*>()) _checkBoxes[row.id] = box;
                _bodyLayout->addWidget(item);
            }
        }
        _bodyLayout->addStretch(1);
    }
    _add->setVisible(s.canAdd);
    _add->raise();
    _placeAddButton();
}

void ProSharedVaultInfosScreen::resizeEvent(QResizeEvent* event) {
    Page::resizeEvent(event);
    _placeAddButton();
}

// The button floats outside the layouts, so it has to be placed by hand after each resize and each
// render. It keeps 24 px from the right and bottom edges: a 56 x 56 button on an 800 x 600 page
// goes to (720, 520).
void ProSharedVaultInfosScreen::_placeAddButton() {
    _add->move(width() - _add->width() - 24, height() - _add->height() - 24);
}

namespace {

// The anchor is taken by value, so the coroutine keeps its own QPointer, which turns null if the
// page is deleted. Without an anchor or a dialog host the answer is none, on which onEdit()
// changes nothing.
QCoro::Task<std::optional<EditAccessLevelResult>> askLevelIn(QPointer<QWidget> anchor, int count) {
    auto* host = anchor ? DialogHost::of(anchor) : nullptr;
    if (!host) co_return std::nullopt;
    auto ask = requestAccessLevelInput(*host, count);
    co_return co_await std::move(ask);
}

// Tells whether recipients were added. A closed page without a result, a vanished environment and
// a missing navigator all count as false, so the caller does not reload.
QCoro::Task<bool> openAdditionFrom(std::weak_ptr<DeviceEnvironment> weak, WindowServices window, TimerFactory* timers,
                                   ProSharedVaultRecipientAdditionInput input) {
    auto env = weak.lock();
    auto* navigator = window.navigator();
    if (!env || !navigator) co_return false;
    auto* page = makeProSharedVaultRecipientAdditionScreen(env, window, std::move(input), timers);
    // Let go before the wait: otherwise this coroutine would keep the environment alive for as
    // long as the addition page stays open.
    env.reset();
    auto pushed = navigator->pushForResult<bool>(page);
    const auto answer = co_await std::move(pushed);
    co_return answer.value_or(false);
}

}  // namespace

ProSharedVaultInfosScreen* makeProSharedVaultInfosScreen(std::shared_ptr<DeviceEnvironment> environment,
                                                         WindowServices window, QString elementId,
                                                         std::optional<QString> elementName, TimerFactory* timers) {
    auto stories = std::make_shared<SharedVaultStories>(SharedVaultStories::fromEnvironment(environment));
    std::weak_ptr<DeviceEnvironment> weak = environment;
    const std::int64_t sharedVaultId = ElementIDX::parentProSharedVaultID(elementId).value_or(-1);
    auto recipients = useProSharedVaultRecipientList(*environment->roots, environment->vaultServices,
                                                     environment->reporter, sharedVaultId);
    ProSharedVaultInfosViewModel::Dependencies d;
    d.sharedVaultId = sharedVaultId;
    d.elementName = elementName;
    // Resolved on each call, since the current vault can change while the page is open. The result
    // is null once the environment is gone, when there is no current vault, or when that vault is
    // not a pro one; the reads below then return empty texts. The weak pointer keeps these lambdas
    // from prolonging the environment's life.
    const auto vault = [weak]() -> std::shared_ptr<ProVaultOrchestrator> {
        auto env = weak.lock();
        const auto current = env ? env->roots->currentVault.value() : std::nullopt;
        if (!env || !current || !current->isPro) return nullptr;
        return proVaultOrchestrator(*env, current->index);
    };
    d.sharedVaultName = [vault, elementId] {
        auto pro = vault();
        return pro ? pro->getSharedVaultName(elementId) : QString();
    };
    d.myEmail = [vault] {
        auto pro = vault();
        return pro ? pro->publicDescription().email : QString();
    };
    d.recipients = [recipients] { return recipients->result(); };
    d.watchRecipients = [recipients](std::function<void()> onChange) {
        return recipients->subscribe(std::move(onChange));
    };
    d.updateLevel = [stories, sharedVaultId](AccessLevel level, SharedVaultStories::RecipientCallbacks cb,
                                             std::vector<QString> ids) {
        return stories->storyProSharedVaultUpdateRecipientsAccessLevel(level, std::move(cb), std::move(ids),
                                                                       sharedVaultId);
    };
    d.exclude = [stories, sharedVaultId](SharedVaultStories::PlainCallbacks cb, std::vector<QString> ids) {
        return stories->storyProSharedVaultExcludeRecipients(std::move(cb), std::move(ids), sharedVaultId);
    };
    d.leave = [stories, sharedVaultId](QString me, SharedVaultStories::PlainCallbacks cb) {
        return stories->storyProSharedVaultLeave(std::move(me), std::move(cb), sharedVaultId);
    };
    // The questions need the page as their anchor, but the page is built from these dependencies
    // and does not exist yet. They share this pointer instead, which is filled right after
    // construction and read only when a question is asked.
    auto anchor = std::make_shared<QPointer<QWidget>>();
    d.askLevel = [anchor](int count) { return askLevelIn(*anchor, count); };
    d.ask = sharingQuestionsFor([anchor]() -> QWidget* { return *anchor; });
    d.openAddition = [weak, window, timers](ProSharedVaultRecipientAdditionInput input) {
        return openAdditionFrom(weak, window, timers, std::move(input));
    };
    d.toasts = windowToasts(window);
    d.isShown = sharingPageShown(anchor);
    d.backToVaultScreen = [window] { backToVaultScreen(window); };
    auto* page = new ProSharedVaultInfosScreen(std::move(d));
    *anchor = page;
    // The recipient list lives as long as the page.
    QObject::connect(page, &QObject::destroyed, [recipients] {});
    return page;
}

}  // namespace kelvaro
