/*
 * Derives the page's state from the recipient list and runs the actions on the recipients.
 * refresh() is the one place that builds the state: it reads the list, works out the user's
 * rights, drops ticks that no longer hold and emits changed() only when the result differs. The
 * edit path runs from the ticks through the level dialog and, for some answers, a confirmation to
 * a story, after which the ticks are cleared and the list is fetched again. Coroutines keep a copy
 * of the shared _alive flag and test it after a wait before they touch members, since the page may
 * be closed meanwhile.
 */
#include "gui/pages/sharing/pro_shared_vault_infos_view_model.h"

#include "business_logic/stories/access_policy.h"
#include "gui/l10n/exception_translations.h"

#include <algorithm>

namespace kelvaro {

namespace {

bool contains(const std::vector<std::int64_t>& ids, std::int64_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The stories take recipient ids as decimal texts, so {7, 42} becomes {"7", "42"}.
std::vector<QString> idTexts(const std::vector<std::int64_t>& ids) {
    std::vector<QString> texts;
    for (const auto id : ids) texts.push_back(QString::number(id));
    return texts;
}

}  // namespace

// The table is indexed by the enum's numeric value, so its order has to follow the enum and a new
// value needs an entry here. Value 4 gives "EditAccessLevelResult.exclude".
QString editAccessLevelResultName(EditAccessLevelResult result) {
    static const char* const names[] = {"owner", "editor", "reader", "blind", "exclude"};
    return QStringLiteral("EditAccessLevelResult.") + QLatin1String(names[int(result)]);
}

// Also decides who is listed at all: refresh() fills one group for each level given here, so
// recipients of a level left out would vanish from the page and lose their ticks.
const std::vector<AccessLevel>& accessLevelGroupOrder() {
    static const std::vector<AccessLevel> order = {AccessLevel::OwnerAccess, AccessLevel::EditorAccess,
                                                   AccessLevel::ReaderAccess, AccessLevel::BlindAccess};
    return order;
}

// Returns a function rather than a text, so the lookup happens at each call and follows a change
// of language. A value outside the enum yields an empty function, which must not be called.
TextFn accessLevelTitleText(AccessLevel level) {
    switch (level) {
        case AccessLevel::OwnerAccess:
            return [] { return qtTrId("access_level_owners"); };
        case AccessLevel::EditorAccess:
            return [] { return qtTrId("access_level_editors"); };
        case AccessLevel::ReaderAccess:
            return [] { return qtTrId("access_level_readers"); };
        case AccessLevel::BlindAccess:
            return [] { return qtTrId("access_level_blind"); };
    }
    return {};
}

TextFn accessLevelRightsText(AccessLevel level) {
    switch (level) {
        case AccessLevel::OwnerAccess:
            return [] { return qtTrId("access_level_owners_rights"); };
        case AccessLevel::EditorAccess:
            return [] { return qtTrId("access_level_editors_rights"); };
        case AccessLevel::ReaderAccess:
            return [] { return qtTrId("access_level_readers_rights"); };
        case AccessLevel::BlindAccess:
            return [] { return qtTrId("access_level_blind_rights"); };
    }
    return {};
}

ProSharedVaultInfosViewModel::ProSharedVaultInfosViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), _d(std::move(dependencies)) {
    // The callback captures the bare this; keeping the subscription as a member ties it to the
    // object's lifetime. Subscribing before the first refresh means that no change can slip in
    // between the two.
    if (_d.watchRecipients) _subscription = _d.watchRecipients([this] { refresh(); });
    refresh();
}

// Coroutines still waiting share this flag through their own copies, so they can read it after the
// object is gone.
ProSharedVaultInfosViewModel::~ProSharedVaultInfosViewModel() {
    *_alive = false;
}

// Finds the user by exact, case-sensitive comparison of addresses, and gives none when the user is
// not in the list. It returns a copy, which stays valid across a wait even if a refresh replaces
// _recipients.
std::optional<ProSharedVaultRecipientWithEmail> ProSharedVaultInfosViewModel::_me() const {
    const QString email = _d.myEmail ? _d.myEmail() : QString();
    for (const auto& recipient : _recipients)
        if (recipient.email == email) return recipient;
    return std::nullopt;
}

// Looks for an owner outside the selection. With owners 1 and 2, the selection {1, 5} gives false
// and {1, 2} gives true. A list without owners also gives true, whatever the selection.
bool ProSharedVaultInfosViewModel::_coversEveryOwner(const std::vector<std::int64_t>& selection) const {
    for (const auto& recipient : _recipients)
        if (recipient.accessLevel == AccessLevel::OwnerAccess && !contains(selection, recipient.id)) return false;
    return true;
}

// While loading or after an error, _recipients keeps the last loaded list, so actions that rely on
// it check the status first.
void ProSharedVaultInfosViewModel::refresh() {
    ProSharedVaultInfosState next;
    // A given element name wins over the name of the shared vault.
    const QString name = _d.elementName ? *_d.elementName : (_d.sharedVaultName ? _d.sharedVaultName() : QString());
    next.title = qtTrId("shared_vault_accesses").arg(name);
    // A missing source counts as still loading. Each of the three outcomes brings its own refetch
    // function, which _reload() uses later.
    const RecipientListResult result = _d.recipients ? _d.recipients() : RecipientListResult{RecipientListLoading{}};
    if (const auto* loading = std::get_if<RecipientListLoading>(&result)) {
        next.status = ProSharedVaultInfosState::Status::loading;
        _refetch = loading->refetch;
    } else if (const auto* error = std::get_if<RecipientListError>(&result)) {
        next.status = ProSharedVaultInfosState::Status::error;
        next.errorText = errorText(error->failure.get());
        _refetch = error->refetch;
    } else if (const auto* list = std::get_if<RecipientList>(&result)) {
        next.status = ProSharedVaultInfosState::Status::loaded;
        _recipients = list->recipients;
        _refetch = list->refetch;
    }
    if (next.status == ProSharedVaultInfosState::Status::loaded) {
        const auto me = _me();
        next.meListed = me.has_value();
        // A user missing from the list is treated as having the lowest level, and so can be
        // neither the last owner nor in the owner view.
        const AccessLevel myLevel = me ? me->accessLevel : AccessLevel::BlindAccess;
        next.ownerView = me && AccessPolicy::allows(myLevel, SharedVaultOperation::manageRecipients);
        bool otherOwner = false;
        for (const auto& recipient : _recipients)
            if (recipient.accessLevel == AccessLevel::OwnerAccess && (!me || recipient.email != me->email))
                otherOwner = true;
        // True only when the user is an owner and no other address is: an owner beside two editors
        // is the last one, an owner beside a second owner is not.
        next.lastOwner = myLevel == AccessLevel::OwnerAccess && !otherOwner;
        next.canAdd = next.ownerView && _d.openAddition;
        for (const auto level : accessLevelGroupOrder()) {
            ProAccessGroup group;
            group.level = level;
            for (const auto& recipient : _recipients) {
                if (recipient.accessLevel != level) continue;
                ProRecipientRow row;
                row.id = recipient.id;
                row.email = recipient.email;
                row.isMe = me && recipient.email == me->email;
                // The last owner can tick everyone but the owner row, as acting on that row would
                // leave the vault without an owner. Once there are two owners, both rows can be
                // ticked.
                row.selectable = next.ownerView && (level != AccessLevel::OwnerAccess || !next.lastOwner);
                row.selected = contains(_selection, recipient.id);
                group.rows.push_back(std::move(row));
            }
            next.groups.push_back(std::move(group));
        }
        // Ticks of rows that are gone or may no longer be ticked (the list was reloaded) no longer count.
        std::erase_if(_selection, [&next](std::int64_t id) {
            for (const auto& group : next.groups)
                for (const auto& row : group.rows)
                    if (row.id == id) return !row.selectable;
            return true;
        });
        // The first pass marked the rows from the selection before it was pruned. If recipient 7
        // was ticked and its row can no longer be, it was marked as selected above and is
        // corrected here.
        for (auto& group : next.groups)
            for (auto& row : group.rows) row.selected = contains(_selection, row.id);
        next.selectedCount = next.ownerView ? int(_selection.size()) : 0;
        // The inner lookup forms the counted phrase, for example for 3 recipients, and the outer
        // text takes it in as its argument.
        if (next.selectedCount > 0)
            next.editLabel = qtTrId("edit_recipients_rights").arg(qtTrId("pro_recipient_count", next.selectedCount));
    }
    // An equal state ends here, which spares the page a rebuild. The list, the refetch function
    // and the pruned ticks have been stored by then, so they are current even without a signal.
    if (next == _state) return;
    _state = std::move(next);
    emit changed();
}

void ProSharedVaultInfosViewModel::onToggleRecipientSelect(std::int64_t recipientId, bool willBeSelected) {
    if (_state.status != ProSharedVaultInfosState::Status::loaded || !_state.ownerView) return;
    const auto recipient = std::find_if(_recipients.begin(), _recipients.end(),
                                        [recipientId](const auto& r) { return r.id == recipientId; });
    if (recipient == _recipients.end()) return;
    // Unticking needs no owner check, since a smaller selection cannot newly cover all owners.
    if (!willBeSelected) {
        std::erase(_selection, recipientId);
        refresh();
        return;
    }
    if (contains(_selection, recipientId)) return;
    // The tick is tried on a copy, so a refusal leaves _selection as it was. Only an owner's tick
    // can complete the set of owners, hence the level test: with owners 1 and 2 and 1 already
    // ticked, ticking 2 is refused, while ticking an editor goes through.
    auto next = _selection;
    next.push_back(recipientId);
    if (recipient->accessLevel == AccessLevel::OwnerAccess && _coversEveryOwner(next)) {
        if (_d.toasts.warning) _d.toasts.warning(qtTrId("pro_cannot_select_all_owners"));
        // Emitted directly because the state has not changed: refresh() would find it equal and
        // stay silent, and the box the user has just pressed would keep its tick.
        emit changed();  // the check box goes back to unticked
        return;
    }
    _selection = std::move(next);
    refresh();
}

QCoro::Task<void> ProSharedVaultInfosViewModel::onRetry() {
    auto reload = _reload();
    co_await std::move(reload);
}

QCoro::Task<void> ProSharedVaultInfosViewModel::_reload() {
    if (!_refetch) co_return;
    // Runs a copy, because the fetch may report back through refresh(), which assigns _refetch
    // anew while the old function is still at work.
    auto refetch = _refetch;
    auto task = refetch();
    co_await std::move(task);
}

QCoro::Task<void> ProSharedVaultInfosViewModel::onEdit() {
    if (_state.selectedCount == 0 || !_d.askLevel) co_return;
    // The ids are fixed before the dialog opens, so the answer applies to the recipients that were
    // counted in it, even if the ticks change meanwhile.
    const auto ids = _selection;
    const auto alive = _alive;
    auto asking = _d.askLevel(int(ids.size()));
    const auto answer = co_await std::move(asking);
    if (!*alive || !answer) co_return;
    switch (*answer) {
        // Raising to owner or editor asks for a second confirmation; lowering to reader or blind
        // further down is applied straight from the dialog.
        case EditAccessLevelResult::owner:
        case EditAccessLevelResult::editor: {
            if (!_d.ask) co_return;
            const bool owner = *answer == EditAccessLevelResult::owner;
            SharingQuestion question;
            question.message = owner ? TextFn([] { return qtTrId("pro_make_owner_message"); })
                                     : TextFn([] { return qtTrId("pro_make_editor_message"); });
            question.cancel = [] { return qtTrId("sharing_cancel"); };
            question.confirm = owner ? TextFn([] { return qtTrId("perso_make_owner"); })
                                     : TextFn([] { return qtTrId("pro_make_editor"); });
            question.confirmRole = "warning";
            auto confirm = _d.ask(std::move(question));
            // The order matters: the wait comes first and the flag is read after it. Testing the
            // flag before the wait would miss a page closed while the question was open.
            if (!co_await std::move(confirm) || !*alive) co_return;
            auto apply = _applyLevel(owner ? AccessLevel::OwnerAccess : AccessLevel::EditorAccess, ids);
            co_await std::move(apply);
            co_return;
        }
        case EditAccessLevelResult::reader:
        case EditAccessLevelResult::blind: {
            auto apply = _applyLevel(
                *answer == EditAccessLevelResult::reader ? AccessLevel::ReaderAccess : AccessLevel::BlindAccess, ids);
            co_await std::move(apply);
            co_return;
        }
        case EditAccessLevelResult::exclude: {
            if (!_d.ask) co_return;
            SharingQuestion question;
            question.title = [] { return qtTrId("pro_exclude_title"); };
            question.message = [] { return qtTrId("pro_exclude_message"); };
            question.cancel = [] { return qtTrId("sharing_cancel"); };
            question.confirm = [] { return qtTrId("sharing_exclude"); };
            question.confirmRole = "danger";
            auto confirm = _d.ask(std::move(question));
            if (!co_await std::move(confirm) || !*alive) co_return;
            auto exclude = _exclude(ids);
            co_await std::move(exclude);
            co_return;
        }
    }
}

QCoro::Task<void> ProSharedVaultInfosViewModel::_applyLevel(AccessLevel level, std::vector<std::int64_t> ids) {
    if (!_d.updateLevel) co_return;
    // A demotion or exclusion of every owner would leave the shared vault without one: said
    // here, before anything is sent (the list may have changed since the ticks).
    const auto toasts = _d.toasts;
    // Raising to owner is exempt, because it cannot take the last owner away. The check uses the
    // present _recipients, not the list as it was when the rows were ticked.
    if (level != AccessLevel::OwnerAccess && _coversEveryOwner(ids)) {
        if (toasts.warning) toasts.warning(qtTrId("pro_cannot_select_all_owners"));
        co_return;
    }
    const auto alive = _alive;
    // The story reports its outcome only through the callbacks, so this flag carries it back to
    // the coroutine. It is captured by reference and lives in this coroutine's frame, so onSuccess
    // must run before the frame ends.
    bool succeeded = false;
    SharedVaultStories::RecipientCallbacks cb;
    cb.onSuccess = [toasts, &succeeded] {
        succeeded = true;
        if (toasts.success) toasts.success(qtTrId("sharing_done"));
    };
    cb.onError = [toasts](StoryFailure) {
        if (toasts.error) toasts.error(genericErrorText());
    };
    auto story = _d.updateLevel(level, std::move(cb), idTexts(ids));
    co_await std::move(story);
    // After a failure the ticks stay, so the user can try again without selecting the rows anew.
    if (!*alive || !succeeded) co_return;
    // Clearing and refreshing first removes the ticks and the edit button at once; the new levels
    // appear when the reload has finished.
    _selection.clear();
    refresh();
    auto reload = _reload();
    co_await std::move(reload);
}

QCoro::Task<void> ProSharedVaultInfosViewModel::_exclude(std::vector<std::int64_t> ids) {
    if (!_d.exclude) co_return;
    const auto toasts = _d.toasts;
    // Unlike a change of level there is no exempt case here, as an exclusion always removes. The
    // ids may include the user's own row, provided another owner remains.
    if (_coversEveryOwner(ids)) {
        if (toasts.warning) toasts.warning(qtTrId("pro_cannot_select_all_owners"));
        co_return;
    }
    const auto alive = _alive;
    bool succeeded = false;
    SharedVaultStories::PlainCallbacks cb;
    cb.onSuccess = [toasts, &succeeded] {
        succeeded = true;
        if (toasts.success) toasts.success(qtTrId("sharing_excluded"));
    };
    cb.onError = [toasts] {
        if (toasts.error) toasts.error(qtTrId("sharing_exclusion_failed"));
    };
    auto story = _d.exclude(std::move(cb), idTexts(ids));
    co_await std::move(story);
    if (!*alive || !succeeded) co_return;
    _selection.clear();
    refresh();
    auto reload = _reload();
    co_await std::move(reload);
}

QCoro::Task<void> ProSharedVaultInfosViewModel::onLeave() {
    if (_state.status != ProSharedVaultInfosState::Status::loaded) co_return;
    const auto toasts = _d.toasts;
    // The page leaves the button pressable for the last owner, so the refusal is given here,
    // before any question is asked.
    if (_state.lastOwner) {
        if (toasts.error) toasts.error(qtTrId("pro_last_owner_leave"));
        co_return;
    }
    const auto me = _me();
    if (!me || !_d.ask || !_d.leave) co_return;
    SharingQuestion question;
    question.title = [] { return qtTrId("shared_vault_leave_title"); };
    question.message = [] { return qtTrId("shared_vault_leave_message"); };
    question.cancel = [] { return qtTrId("sharing_cancel"); };
    question.confirm = [] { return qtTrId("shared_vault_leave_button"); };
    question.confirmRole = "danger";
    question.confirmAsWritten = true;  // "Leave", beside "CANCEL"
    const auto alive = _alive;
    auto confirm = _d.ask(std::move(question));
    if (!co_await std::move(confirm) || !*alive) co_return;
    // A page that was left while the question was open sends nothing, even if the answer was yes.
    // Without an isShown function the page counts as shown.
    if (_d.isShown && !_d.isShown()) co_return;
    SharedVaultStories::PlainCallbacks cb;
    // The callbacks hold copies of the toasts and the way back instead of this, so they still work
    // if the view model goes while the story runs. Nothing is reloaded afterwards, since success
    // leads away from the page.
    cb.onSuccess = [toasts, back = _d.backToVaultScreen] {
        if (toasts.success) toasts.success(qtTrId("shared_vault_left"));
        if (back) back();
    };
    cb.onError = [toasts] {
        if (toasts.error) toasts.error(qtTrId("shared_vault_leave_failed"));
    };
    auto story = _d.leave(QString::number(me->id), std::move(cb));
    co_await std::move(story);
}

QCoro::Task<void> ProSharedVaultInfosViewModel::onAdd() {
    if (_state.status != ProSharedVaultInfosState::Status::loaded || !_state.canAdd) co_return;
    ProSharedVaultRecipientAdditionInput input;
    input.sharedVaultName = _d.elementName ? *_d.elementName : (_d.sharedVaultName ? _d.sharedVaultName() : QString());
    input.sharedVaultId = _d.sharedVaultId;
    // Hands over the addresses already in the list, so the addition page knows who has access.
    for (const auto& recipient : _recipients) input.currentRecipients << recipient.email;
    input.credentialAlone = _d.elementName.has_value();
    const auto alive = _alive;
    // Called without a check of its own: canAdd is true only when openAddition is set.
    auto opening = _d.openAddition(std::move(input));
    const bool added = co_await std::move(opening);
    // Closing the addition page without adding anyone costs no reload. After an addition the
    // fetched list passes through refresh(), and ticks that are still valid survive.
    if (!added || !*alive) co_return;
    auto reload = _reload();
    co_await std::move(reload);
}

}  // namespace kelvaro
