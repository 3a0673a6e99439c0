#pragma once
// The recipients of a pro shared vault and the e-mail addresses that may be added to it,
// fetched from the pro server while the sharing pages are open. Each result carries refetch,
// the retry action of the error case.

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_to_ui_model/vault_services.h"
#include "business_logic/external_models/pro_server/pro_shared_vault_recipient.h"
#include "foundation/exceptions/kelvaro_exception.h"
#include "foundation/observable.h"

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

namespace kelvaro {

class ErrorReporter;

namespace detail {
template <typename T>
struct FetchedList;
}

using Refetch = std::function<QCoro::Task<void>()>;

struct RecipientListLoading {
    Refetch refetch;
};
struct RecipientListError {
    Refetch refetch;
    // The program's own exception that the load failed with, else null.
    std::shared_ptr<const KelvaroException> failure = nullptr;
};
struct RecipientList {
    std::vector<ProSharedVaultRecipientWithEmail> recipients;
    Refetch refetch;
};
using RecipientListResult = std::variant<RecipientListLoading, RecipientListError, RecipientList>;

struct RecipientCandidateListLoading {
    Refetch refetch;
};
struct RecipientCandidateListError {
    Refetch refetch;
    // The program's own exception that the search failed with, else null.
    std::shared_ptr<const KelvaroException> failure = nullptr;
};
struct RecipientCandidateList {
    QStringList emails;
    Refetch refetch;
};
using RecipientCandidateListResult =
    std::variant<RecipientCandidateListLoading, RecipientCandidateListError, RecipientCandidateList>;

// A screen hook for a page of the current pro vault. Fetches at once, and again whenever the
// current vault or the shared vault id changes. Nothing is fetched while no pro vault is open.
// Failures go to the device's reporter (required).
class ProSharedVaultRecipientList {
public:
    ProSharedVaultRecipientList(StateRoots& roots, std::shared_ptr<VaultServices> services,
                                std::shared_ptr<ErrorReporter> reporter, std::int64_t sharedVaultId);
    ~ProSharedVaultRecipientList();
    ProSharedVaultRecipientList(const ProSharedVaultRecipientList&) = delete;
    ProSharedVaultRecipientList& operator=(const ProSharedVaultRecipientList&) = delete;

    RecipientListResult result() const;
    // The listener runs after each change of the result.
    Subscription subscribe(std::function<void()> listener);
    void setSharedVaultId(std::int64_t sharedVaultId);
    QCoro::Task<void> refetch();

    struct Impl;

private:
    std::shared_ptr<Impl> _impl;
    Subscription _currentVaultSubscription;
};

// The same for the search of new recipients: nothing is fetched (and the previous e-mails
// stay) while the search text has 2 characters or fewer.
class ProSharedVaultRecipientCandidateList {
public:
    ProSharedVaultRecipientCandidateList(StateRoots& roots, std::shared_ptr<VaultServices> services,
                                         std::shared_ptr<ErrorReporter> reporter, std::int64_t sharedVaultId,
                                         QString searchText);
    ~ProSharedVaultRecipientCandidateList();
    ProSharedVaultRecipientCandidateList(const ProSharedVaultRecipientCandidateList&) = delete;
    ProSharedVaultRecipientCandidateList& operator=(const ProSharedVaultRecipientCandidateList&) = delete;

    RecipientCandidateListResult result() const;
    Subscription subscribe(std::function<void()> listener);
    void setSharedVaultId(std::int64_t sharedVaultId);
    void setSearchText(const QString& searchText);
    QCoro::Task<void> refetch();

    struct Impl;

private:
    std::shared_ptr<Impl> _impl;
    Subscription _currentVaultSubscription;
};

// The hooks the sharing pages hold while they show a pro shared vault.
std::shared_ptr<ProSharedVaultRecipientList> useProSharedVaultRecipientList(StateRoots& roots,
                                                                            std::shared_ptr<VaultServices> services,
                                                                            std::shared_ptr<ErrorReporter> reporter,
                                                                            std::int64_t sharedVaultId);
std::shared_ptr<ProSharedVaultRecipientCandidateList> useProSharedVaultRecipientCandidateList(
    StateRoots& roots, std::shared_ptr<VaultServices> services, std::shared_ptr<ErrorReporter> reporter,
    std::int64_t sharedVaultId, QString searchText);

}  // namespace kelvaro
