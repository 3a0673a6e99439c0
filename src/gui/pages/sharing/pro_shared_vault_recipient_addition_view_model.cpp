/*
 * Holds the search, the picks and the invitations of the pro recipient addition page. Each input
 * changes a private field and calls refresh, which combines those fields with the latest candidate
 * result into a new state and emits changed only if it differs. The field text and the query are
 * kept apart, as the query lags behind typing and outlives a pick. onAdd runs the question, the
 * story and the closing in turn, checking after each wait that the object still exists.
 */
#include "gui/pages/sharing/pro_shared_vault_recipient_addition_view_model.h"

#include "gui/l10n/exception_translations.h"

#include <QPointer>

#include <algorithm>

namespace kelvaro {

ProSharedVaultRecipientAdditionViewModel::ProSharedVaultRecipientAdditionViewModel(Dependencies dependencies,
                                                                                   QObject* parent)
    : QObject(parent), _d(std::move(dependencies)), _recipients(_d.input.currentRecipients) {
    // Subscribed before the first refresh, so a change between the two is not missed. The
    // subscription is a member, so it ends with the object it calls.
    if (_d.watchCandidates) _subscription = _d.watchCandidates([this] { refresh(); });
    refresh();
}

ProSharedVaultRecipientAdditionViewModel::~ProSharedVaultRecipientAdditionViewModel() {
    *_alive = false;
}

void ProSharedVaultRecipientAdditionViewModel::refresh() {
    ProSharedVaultRecipientAdditionState next;
    next.fieldText = _fieldText;
    next.query = _query;
    next.picked = _picked;
    // Without a candidate source the page acts as if an empty list had been fetched.
    const RecipientCandidateListResult result =
        _d.candidates ? _d.candidates() : RecipientCandidateListResult{RecipientCandidateList{}};
    if (const auto* loading = std::get_if<RecipientCandidateListLoading>(&result)) {
        next.status = ProSharedVaultRecipientAdditionState::Status::loading;
        // Each result brings its own refetch, kept even when the state turns out equal, so a retry
        // uses the latest one.
        _refetch = loading->refetch;
    } else if (const auto* error = std::get_if<RecipientCandidateListError>(&result)) {
        next.status = ProSharedVaultRecipientAdditionState::Status::error;
        next.errorText = errorText(error->failure.get());
        _refetch = error->refetch;
    } else if (const auto* list = std::get_if<RecipientCandidateList>(&result)) {
        next.status = ProSharedVaultRecipientAdditionState::Status::list;
        _refetch = list->refetch;
        // The hint depends on the query in force: "ab" asks for more letters, "abc" reports no
        // result.
        if (list->emails.isEmpty())
            next.emptyText = _query.size() >= 3 ? qtTrId("pro_search_no_result") : qtTrId("pro_search_type_more");
        for (const auto& email : list->emails)
            if (!_picked.contains(email)) next.candidates.push_back({email, _recipients.contains(email)});
    }
    if (!_picked.isEmpty()) next.addLabel = qtTrId("add_x_user").arg(qtTrId("pro_user_count", int(_picked.size())));
    if (next == _state) return;
    _state = std::move(next);
    emit changed();
}

// Typing "a" and then "ab" 150 ms later drops the first timer, and "ab" alone is searched, 200 ms
// after it was typed.
void ProSharedVaultRecipientAdditionViewModel::onTextChanged(const QString& text) {
    _fieldText = text;
    // Only the last change within the delay sets the query.
    _pending.reset();
    if (_d.timers) {
        QPointer<ProSharedVaultRecipientAdditionViewModel> self(this);
        _pending = _d.timers->singleShot(kSearchDelay, [self, text] {
            if (self) self->_setQuery(text);
        });
    } else {
        _setQuery(text);
    }
    // Puts the typed text into the state at once; otherwise a redraw before the delay ends would
    // write the older text back into the field.
    refresh();
}

void ProSharedVaultRecipientAdditionViewModel::_setQuery(const QString& query) {
    _pending.reset();
    if (query == _query) return;
    // Set before the source is told, since that may call refresh through the subscription, and
    // refresh reads _query.
    _query = query;
    if (_d.setQuery) _d.setQuery(query);
    refresh();
}

void ProSharedVaultRecipientAdditionViewModel::onClearSearch() {
    _pending.reset();
    _fieldText.clear();
    _setQuery(QString());
    // Needed when the query was already empty, say after clearing text typed less than 200 ms ago:
    // _setQuery then returns early and the state would keep the old field text.
    refresh();
}

void ProSharedVaultRecipientAdditionViewModel::onTapCandidate(const QString& email) {
    // Only a proposed address that has no access yet can be picked.
    const auto& rows = _state.candidates;
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.email == email; });
    if (row == rows.end() || row->isRecipient) return;
    if (_picked.contains(email)) {
        _picked.removeAll(email);
    } else {
        // Any search still waiting is dropped along with the text, or it would run for words no
        // longer in the field.
        _picked << email;
        // The field empties; the query and the shown candidates stay until the next search.
        _pending.reset();
        _fieldText.clear();
    }
    refresh();
}

void ProSharedVaultRecipientAdditionViewModel::onTapPicked(const QString& email) {
    // removeAll returns how many it removed; zero means the address was not picked and nothing
    // changes.
    if (!_picked.removeAll(email)) return;
    refresh();
}

QCoro::Task<void> ProSharedVaultRecipientAdditionViewModel::onRetry() {
    if (!_refetch) co_return;
    // Copied because a refresh during the wait replaces _refetch while the old function may still
    // be running.
    auto refetch = _refetch;
    auto task = refetch();
    co_await std::move(task);
}

QCoro::Task<void> ProSharedVaultRecipientAdditionViewModel::onAdd() {
    if (_picked.isEmpty() || !_d.ask || !_d.addRecipients) co_return;
    // Taken before the question, so the addresses invited are exactly those the user was shown,
    // even if the picks change meanwhile.
    const QStringList picked = _picked;
    const QString name = _d.input.sharedVaultName;
    const QString emails = picked.join(QLatin1Char('\n'));
    SharingQuestion question;
    question.title = [] { return qtTrId("pro_addition_warning"); };
    question.message =
        _d.input.credentialAlone
            ? TextFn([emails, name] { return qtTrId("give_access_to_one_element_shared_folder").arg(emails, name); })
            : TextFn([emails, name] { return qtTrId("give_access_to_shared_folder").arg(emails, name); });
    question.cancel = [] { return qtTrId("sharing_cancel"); };
    question.confirm = [] { return qtTrId("pro_addition_proceed"); };
    // A shared copy of the flag, readable after the object is gone; members are touched after a
    // wait only once it has been checked.
    const auto alive = _alive;
    auto confirm = _d.ask(std::move(question));
    if (!co_await std::move(confirm) || !*alive) co_return;

    const auto toasts = _d.toasts;
    // These two live in the coroutine's frame and are captured by reference, which holds because
    // the story is awaited below. The toasts are copied, so a callback needs nothing from the
    // object.
    QStringList added;
    bool allAdded = false;
    SharedVaultStories::ProAddRecipientsCallbacks cb;
    cb.onAddressSuccess = [toasts, &added](QString address) {
        added << address;
        if (toasts.success) toasts.success(qtTrId("access_granted_to_shared_folder").arg(address));
    };
    cb.onAddressFailure = [toasts, name](QString address, StoryFailure) {
        if (toasts.error) toasts.error(qtTrId("cannot_give_access_to_shared_folder").arg(address, name));
    };
    cb.onAllAdded = [&allAdded] { allAdded = true; };
    cb.onError = [toasts] {
        if (toasts.error) toasts.error(genericErrorText());
    };
    auto story = _d.addRecipients(std::vector<QString>(picked.begin(), picked.end()), std::move(cb));
    co_await std::move(story);
    if (!*alive) co_return;
    // Those added now have access: they leave the picked set (a second try would invite them
    // again) and show among the recipients; the refused ones stay picked.
    for (const auto& address : added) {
        _picked.removeAll(address);
        if (!_recipients.contains(address)) _recipients << address;
    }
    refresh();
    // Unless the story reported that all were added, the page stays open with the rest still
    // picked.
    if (!allAdded) co_return;
    // A missing check counts as shown. A hidden page skips the reload but is still closed.
    if (!_d.isShown || _d.isShown()) {
        auto reload = onRetry();
        co_await std::move(reload);
    }
    if (*alive && _d.closeAdded) _d.closeAdded();
}

}  // namespace kelvaro
