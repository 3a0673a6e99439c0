/*
 * Turns a shared vault and its access levels into the rows, menus and title of a page, and runs
 * the actions picked there. refresh() reads everything again through the injected functions and
 * emits changed only when the resulting state differs or the vault is gone. onAction() and
 * onAddRecipient() check that state before they start, ask or pass on callbacks, and await the
 * story, whose outcome is reported by toasts. Most dependencies may be left unset, and are tested
 * before use.
 */
#include "gui/pages/sharing/perso_shared_vault_infos_view_model.h"

#include "gui/l10n/exception_translations.h"

namespace kelvaro {

namespace {

// A failure without content gets the generic text, so the message built around it still has a
// reason.
QString reasonOf(const StoryFailure& failure) {
    return failure ? errorText(failure.get()) : genericErrorText();
}

}  // namespace

// The enum value is the index into names, so the order must match the enum's declaration, and a
// new action needs a name here. Index 2 gives "PersoContactAction.makeOwner".
QString persoContactActionName(PersoContactAction action) {
    static const char* const names[] = {"exclude", "leave", "makeOwner", "makeNotOwner"};
    return QStringLiteral("PersoContactAction.") + QLatin1String(names[int(action)]);
}

PersoSharedVaultInfosViewModel::PersoSharedVaultInfosViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), _d(std::move(dependencies)) {
    // The callback uses this, and the returned subscriptions are held as a member of the same
    // object.
    if (_d.watch) _subscriptions = _d.watch([this] { refresh(); });
    refresh();
}

PersoSharedVaultInfosViewModel::~PersoSharedVaultInfosViewModel() = default;

// Works in two passes, because whether the user is the last owner depends on all recipients and
// decides what each row's menu enables. If the user is the only owner next to one reader, the
// user's row shows makeNotOwner and leave, both disabled, and the reader's row shows makeOwner and
// exclude. With a second owner, all entries are enabled.
void PersoSharedVaultInfosViewModel::refresh() {
    _vault = _d.sharedVault ? _d.sharedVault() : nullptr;
    PersoSharedVaultInfosState next;
    if (!_vault) {
        // The vault locked (or the shared vault went): the page has nothing left to show.
        if (_state.hasVault || !_leftForRoot) {
            // Runs once per disappearance: the next refresh without a vault finds hasVault false
            // and this flag set, and does nothing. If a vault was shown in between, hasVault is
            // true and the page leaves again.
            _leftForRoot = true;
            _state = next;
            emit changed();
            if (_d.popToRoot) _d.popToRoot();
        }
        return;
    }
    next.hasVault = true;
    next.title = qtTrId("shared_vault_accesses").arg(_d.elementName.value_or(_vault->name));
    const auto me = _d.myRecipientIndex ? _d.myRecipientIndex() : std::nullopt;
    next.isOwner = _d.myLevel && _d.myLevel() == AccessLevel::OwnerAccess;
    std::vector<bool> owners;
    bool otherOwner = false;
    for (const auto& recipient : _vault->recipients) {
        const bool owner = _d.recipientLevel && _d.recipientLevel(recipient.idx) == AccessLevel::OwnerAccess;
        owners.push_back(owner);
        // When the user's own index is unknown, any owner counts as another one.
        if (owner && (!me || recipient.idx != *me)) otherOwner = true;
    }
    next.lastOwner = next.isOwner && !otherOwner;
    next.canAdd = next.isOwner && _d.addRecipient && _d.pickContact;
    for (std::size_t i = 0; i < _vault->recipients.size(); ++i) {
        const auto& recipient = _vault->recipients[i];
        PersoRecipientRow row;
        row.idx = recipient.idx;
        row.name = recipient.name;
        row.isMe = me && recipient.idx == *me;
        row.isOwner = owners[i];
        // A user who is not an owner gets no entries on the rows of others, and just leave on
        // their own.
        if (next.isOwner) {
            if (row.isOwner)
                row.menu.push_back({PersoContactAction::makeNotOwner, !next.lastOwner});
            else
                row.menu.push_back({PersoContactAction::makeOwner, true});
            if (!row.isMe) row.menu.push_back({PersoContactAction::exclude, true});
        }
        if (row.isMe) row.menu.push_back({PersoContactAction::leave, !next.lastOwner});
        next.rows.push_back(std::move(row));
    }
    // Avoids rebuilding the page when a notification changed nothing that is shown.
    if (next == _state) return;
    _state = std::move(next);
    emit changed();
}

// Looks the recipient up by idx, not by position, and returns a copy, so the caller's value
// outlasts a later refresh of _vault.
std::optional<PersoSharedVaultRecipient> PersoSharedVaultInfosViewModel::_recipient(std::int64_t idx) const {
    if (!_vault) return std::nullopt;
    for (const auto& recipient : _vault->recipients)
        if (recipient.idx == idx) return recipient;
    return std::nullopt;
}

// The menu may have been opened on an older state, so the action is checked against the current
// one: an entry that has since vanished or been disabled does nothing. Each case then asks for
// confirmation, and a refusal ends it before any story starts.
QCoro::Task<void> PersoSharedVaultInfosViewModel::onAction(PersoContactAction action, std::int64_t recipientIdx) {
    // Only what the row's menu offers, enabled, runs.
    bool offered = false;
    for (const auto& row : _state.rows)
        if (row.idx == recipientIdx)
            for (const auto& entry : row.menu) offered |= entry.action == action && entry.enabled;
    const auto recipient = _recipient(recipientIdx);
    if (!offered || !recipient || !_d.ask) co_return;
    // The toasts and the name are copied into the callbacks, which therefore report the result
    // without reading this object.
    const auto toasts = _d.toasts;
    const QString name = recipient->name;
    const auto cancel = [] { return qtTrId("sharing_cancel"); };
    switch (action) {
        case PersoContactAction::makeOwner: {
            auto ask = _d.ask({[name] { return qtTrId("perso_make_owner_title").arg(name); },
                               [] { return qtTrId("perso_make_owner_message"); }, cancel,
                               [] { return qtTrId("perso_make_owner"); }, "warning"});
            if (!co_await std::move(ask) || !_d.giveOwnership) co_return;
            SharedVaultStories::RecipientCallbacks cb;
            cb.onSuccess = [toasts] { toasts.success(qtTrId("sharing_done")); };
            cb.onError = [toasts, name](StoryFailure failure) {
                toasts.error(qtTrId("perso_make_owner_error").arg(name, reasonOf(failure)));
            };
            auto story = _d.giveOwnership(std::move(cb), *recipient);
            co_await std::move(story);
            co_return;
        }
        case PersoContactAction::makeNotOwner: {
            auto ask = _d.ask({std::nullopt, [name] { return qtTrId("remove_ownership_message").arg(name); }, cancel,
                               [] { return qtTrId("perso_remove_ownership"); }, "warning"});
            if (!co_await std::move(ask) || !_d.removeOwnership) co_return;
            SharedVaultStories::RecipientCallbacks cb;
            cb.onSuccess = [toasts] { toasts.success(qtTrId("sharing_done")); };
            cb.onError = [toasts, name](StoryFailure failure) {
                toasts.error(qtTrId("remove_ownership_error").arg(name, reasonOf(failure)));
            };
            auto story = _d.removeOwnership(std::move(cb), *recipient);
            co_await std::move(story);
            co_return;
        }
        case PersoContactAction::exclude: {
            // With an element name the title names both the element and the recipient, in that
            // order; otherwise it names the recipient alone.
            TextFn title = _d.elementName
                               ? TextFn([name, element = *_d.elementName] {
                                     return qtTrId("exclude_from_shared_credential_title").arg(element, name);
                                 })
                               : TextFn([name] { return qtTrId("exclude_from_shared_vault_title").arg(name); });
            auto ask = _d.ask({title, [] { return qtTrId("sharing_exclude_message"); }, cancel,
                               [] { return qtTrId("sharing_exclude"); }, "danger"});
            if (!co_await std::move(ask) || !_d.exclude) co_return;
            SharedVaultStories::RecipientCallbacks cb;
            cb.onSuccess = [toasts] { toasts.success(qtTrId("sharing_excluded")); };
            cb.onError = [toasts](StoryFailure) { toasts.error(qtTrId("sharing_exclusion_failed")); };
            auto story = _d.exclude(std::move(cb), *recipient);
            co_await std::move(story);
            co_return;
        }
        case PersoContactAction::leave: {
            auto ask = _d.ask({[] { return qtTrId("shared_vault_leave_title"); },
                               [] { return qtTrId("shared_vault_leave_message"); }, cancel,
                               [] { return qtTrId("shared_vault_leave_button"); }, "danger"});
            if (!co_await std::move(ask) || !_d.leave) co_return;
            // The question can stay open for a while, so the page is checked again: if it is no
            // longer shown, the vault is not left.
            if (_d.isShown && !_d.isShown()) co_return;
            SharedVaultStories::RecipientCallbacks cb;
            // The navigation function is captured by copy, and the way back to the vault screen is
            // taken on success alone; a failure leaves the user on this page.
            cb.onSuccess = [toasts, back = _d.backToVaultScreen] {
                toasts.success(qtTrId("shared_vault_left"));
                if (back) back();
            };
            cb.onError = [toasts](StoryFailure) { toasts.error(qtTrId("shared_vault_leave_failed")); };
            auto story = _d.leave(recipient->idx, std::move(cb));
            co_await std::move(story);
            co_return;
        }
    }
}

// Adding is limited to owners by canAdd, which also requires a contact picker. The picker is
// handed to the story as a callback, so the story decides when to ask for a contact, and each of
// its other outcomes has its own toast.
QCoro::Task<void> PersoSharedVaultInfosViewModel::onAddRecipient() {
    if (!_state.canAdd || !_d.addRecipient) co_return;
    const auto toasts = _d.toasts;
    SharedVaultStories::AddRecipientCallbacks cb;
    cb.onNoContact = [toasts] { toasts.error(qtTrId("perso_no_contact_to_invite")); };
    cb.chooseContact = _d.pickContact;
    cb.onSuccess = [toasts] { toasts.success(qtTrId("perso_contact_invited")); };
    cb.onNotConfirmed = [toasts] { toasts.error(qtTrId("perso_contact_not_accepted")); };
    cb.onError = [toasts](StoryFailure) { toasts.error(qtTrId("perso_invite_failed")); };
    auto story = _d.addRecipient(std::move(cb));
    co_await std::move(story);
}

}  // namespace kelvaro
