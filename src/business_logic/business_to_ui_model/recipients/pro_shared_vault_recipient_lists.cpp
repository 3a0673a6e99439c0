/*
 * Keeps two server-fetched lists for the sharing pages: the recipients of a shared vault and the
 * e-mail addresses matching a search. A vault change, a setter or a refetch starts a coroutine
 * that checks its conditions, copies the request's inputs and hands the call to FetchedList::run,
 * which writes the outcome and bumps the revision that listeners follow. The pages then read the
 * outcome through result(). The state sits in a shared Impl that callbacks reference weakly, so
 * they can outlive the hook.
 */
#include "business_logic/business_to_ui_model/recipients/pro_shared_vault_recipient_lists.h"

#include "business_logic/business_to_ui_model/recipients/fetched_list.h"
#include "foundation/async.h"

#include <utility>

namespace kelvaro {

using RecipientFetch = detail::FetchedList<std::vector<ProSharedVaultRecipientWithEmail>>;
using CandidateFetch = detail::FetchedList<QStringList>;

// Lives apart from the hook so that a running fetch can keep it alive after the hook is gone. The
// roots are held by reference and must outlive each use of the hook.
struct ProSharedVaultRecipientList::Impl {
    StateRoots& roots;
    std::shared_ptr<VaultServices> services;
    std::int64_t sharedVaultId;
    std::shared_ptr<RecipientFetch> list;
};

struct ProSharedVaultRecipientCandidateList::Impl {
    StateRoots& roots;
    std::shared_ptr<VaultServices> services;
    std::int64_t sharedVaultId;
    QString searchText;
    std::shared_ptr<CandidateFetch> list;
};

namespace {

// Each tag names its hook both in the fetch's failure reports and in the detached task.
const QString kRecipientListTag = QStringLiteral("useProSharedVaultRecipientList");
const QString kCandidateListTag = QStringLiteral("useProSharedVaultRecipientCandidateList");

// Coroutines take what they need as parameters; a hook dropped meanwhile makes them do nothing.
QCoro::Task<void> refetchRecipients(std::weak_ptr<ProSharedVaultRecipientList::Impl> weak) {
    // The local shared_ptr lasts for the whole coroutine, so a hook dropped during the wait does
    // not take Impl with it.
    const auto impl = weak.lock();
    if (!impl) co_return;
    // A reference into the observable, which may hold another vault after the wait. It is
    // therefore read only before co_await, and the index is copied into the fetch.
    const auto& vault = impl->roots.currentVault.value();
    if (!vault || !vault->isPro) co_return;
    std::function<QCoro::Task<std::vector<ProSharedVaultRecipientWithEmail>>()> fetch =
        [services = impl->services, vaultIndex = vault->index, sharedVaultId = impl->sharedVaultId] {
            return services->getRecipientsForSharedVaults(vaultIndex, sharedVaultId);
        };
    // run numbers the fetches so that the latest wins. If id 5 is requested as fetch 1 and id 6 as
    // fetch 2, a late answer to fetch 1 is dropped because 1 is no longer latestFetch.
    co_await RecipientFetch::run(impl->list, std::move(fetch));
}

QCoro::Task<void> refetchCandidates(std::weak_ptr<ProSharedVaultRecipientCandidateList::Impl> weak) {
    const auto impl = weak.lock();
    if (!impl) co_return;
    // Returns before run, so data and flags stay untouched and no listener is called. "ab" has
    // size 2 and sends nothing; "abc" has size 3 and is searched.
    if (impl->searchText.size() <= 2) co_return;
    const auto& vault = impl->roots.currentVault.value();
    if (!vault || !vault->isPro) co_return;
    std::function<QCoro::Task<QStringList>()> fetch = [services = impl->services, vaultIndex = vault->index,
                                                       searchText = impl->searchText] {
        return services->getMatchingEmailAddressesForSharing(vaultIndex, searchText);
    };
    co_await CandidateFetch::run(impl->list, std::move(fetch));
}

}  // namespace

// --- ProSharedVaultRecipientList ---

ProSharedVaultRecipientList::ProSharedVaultRecipientList(StateRoots& roots, std::shared_ptr<VaultServices> services,
                                                         std::shared_ptr<ErrorReporter> reporter,
                                                         std::int64_t sharedVaultId)
    : _impl(std::make_shared<Impl>(
          Impl{roots, std::move(services), sharedVaultId,
               std::make_shared<RecipientFetch>(true, kRecipientListTag, std::move(reporter))})) {
    // The list was created with loading set to true, so result() gives the loading case from the
    // start and keeps giving it until a first fetch ends, also while no pro vault is open.
    std::weak_ptr<Impl> weak = _impl;
    _currentVaultSubscription =
        roots.currentVault.subscribe([weak] { detach(refetchRecipients(weak), kRecipientListTag); });
    // The first fetch does not wait for a vault change.
    detach(refetchRecipients(weak), kRecipientListTag);
}

// Members go in reverse order: first the subscription, then this hook's share of Impl. A fetch
// under way holds its own share and runs to its end.
ProSharedVaultRecipientList::~ProSharedVaultRecipientList() = default;

RecipientListResult ProSharedVaultRecipientList::result() const {
    // Weak, because a page may keep a result longer than the hook; calling its refetch then
    // completes without doing anything.
    Refetch refetch = [weak = std::weak_ptr<Impl>(_impl)] { return refetchRecipients(weak); };
    const auto& list = *_impl->list;
    // Loading is tested first, so a reload hides the previous data, which stays stored until a new
    // answer replaces it.
    if (list.loading) return RecipientListLoading{std::move(refetch)};
    if (list.error) return RecipientListError{std::move(refetch), list.failure};
    // The recipients are copied, so a result already handed out does not change with later
    // fetches.
    return RecipientList{list.data, std::move(refetch)};
}

Subscription ProSharedVaultRecipientList::subscribe(std::function<void()> listener) {
    // A fetch bumps the revision when it starts and, if it is still the latest, again when it
    // ends.
    return _impl->list->revision.subscribe(std::move(listener));
}

void ProSharedVaultRecipientList::setSharedVaultId(std::int64_t sharedVaultId) {
    if (_impl->sharedVaultId == sharedVaultId) return;
    // Must be stored before the fetch starts, since refetchRecipients reads the id from Impl.
    _impl->sharedVaultId = sharedVaultId;
    detach(refetchRecipients(_impl), kRecipientListTag);
}

QCoro::Task<void> ProSharedVaultRecipientList::refetch() {
    // The caller may await the end of the fetch. A failed request does not throw here: run catches
    // it, shows it as the error case and reports it.
    return refetchRecipients(_impl);
}

// --- ProSharedVaultRecipientCandidateList ---

ProSharedVaultRecipientCandidateList::ProSharedVaultRecipientCandidateList(StateRoots& roots,
                                                                           std::shared_ptr<VaultServices> services,
                                                                           std::shared_ptr<ErrorReporter> reporter,
                                                                           std::int64_t sharedVaultId,
                                                                           QString searchText)
    : _impl(std::make_shared<Impl>(
          Impl{roots, std::move(services), sharedVaultId, std::move(searchText),
               std::make_shared<CandidateFetch>(false, kCandidateListTag, std::move(reporter))})) {
    // Unlike the recipient list, this one starts with loading false: until a search is sent,
    // result() gives an empty list of e-mails, not the loading case.
    std::weak_ptr<Impl> weak = _impl;
    _currentVaultSubscription =
        roots.currentVault.subscribe([weak] { detach(refetchCandidates(weak), kCandidateListTag); });
    detach(refetchCandidates(weak), kCandidateListTag);
}

ProSharedVaultRecipientCandidateList::~ProSharedVaultRecipientCandidateList() = default;

RecipientCandidateListResult ProSharedVaultRecipientCandidateList::result() const {
    // Retrying applies the checks again with the search text of that moment, not the text this
    // result was made for.
    Refetch refetch = [weak = std::weak_ptr<Impl>(_impl)] { return refetchCandidates(weak); };
    const auto& list = *_impl->list;
    if (list.loading) return RecipientCandidateListLoading{std::move(refetch)};
    if (list.error) return RecipientCandidateListError{std::move(refetch), list.failure};
    return RecipientCandidateList{list.data, std::move(refetch)};
}

Subscription ProSharedVaultRecipientCandidateList::subscribe(std::function<void()> listener) {
    return _impl->list->revision.subscribe(std::move(listener));
}

void ProSharedVaultRecipientCandidateList::setSharedVaultId(std::int64_t sharedVaultId) {
    if (_impl->sharedVaultId == sharedVaultId) return;
    _impl->sharedVaultId = sharedVaultId;
    detach(refetchCandidates(_impl), kCandidateListTag);
}

void ProSharedVaultRecipientCandidateList::setSearchText(const QString& searchText) {
    // Setting the same text again sends no request; refetch() is the way to repeat a search.
    if (_impl->searchText == searchText) return;
    _impl->searchText = searchText;
    detach(refetchCandidates(_impl), kCandidateListTag);
}

QCoro::Task<void> ProSharedVaultRecipientCandidateList::refetch() {
    return refetchCandidates(_impl);
}

std::shared_ptr<ProSharedVaultRecipientList> useProSharedVaultRecipientList(StateRoots& roots,
                                                                            std::shared_ptr<VaultServices> services,
                                                                            std::shared_ptr<ErrorReporter> reporter,
                                                                            std::int64_t sharedVaultId) {
    return std::make_shared<ProSharedVaultRecipientList>(roots, std::move(services), std::move(reporter),
                                                         sharedVaultId);
}

std::shared_ptr<ProSharedVaultRecipientCandidateList> useProSharedVaultRecipientCandidateList(
    StateRoots& roots, std::shared_ptr<VaultServices> services, std::shared_ptr<ErrorReporter> reporter,
    std::int64_t sharedVaultId, QString searchText) {
    return std::make_shared<ProSharedVaultRecipientCandidateList>(roots, std::move(services), std::move(reporter),
                                                                  sharedVaultId, std::move(searchText));
}

}  // namespace kelvaro
