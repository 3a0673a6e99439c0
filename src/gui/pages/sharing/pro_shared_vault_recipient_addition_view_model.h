#pragma once
// The logic of the pro recipient addition page: a search of the organisation's addresses that
// waits for a pause in typing, the addresses picked among those the server proposes (never a
// typed one), and their invitation one after the other, each new recipient starting blind.

#include "business_logic/business_to_ui_model/recipients/pro_shared_vault_recipient_lists.h"
#include "business_logic/stories/shared_vaults/shared_vault_stories.h"
#include "foundation/clock.h"
#include "gui/pages/sharing/pro_shared_vault_infos_view_model.h"

#include <QObject>

#include <functional>
#include <memory>

namespace kelvaro {

struct ProRecipientCandidateRow {
    QString email;
    // Already a recipient: shown grey, cannot be picked.
    bool isRecipient = false;
    bool operator==(const ProRecipientCandidateRow&) const = default;
};

struct ProSharedVaultRecipientAdditionState {
    enum class Status { loading, error, list };
    Status status = Status::list;
    // What the error view says: why, when the program refused (offline, say), else the generic text.
    QString errorText;
    // The field's text as the page should show it (emptied after a pick).
    QString fieldText;
    QString query;
    // The candidates, without the picked addresses.
    std::vector<ProRecipientCandidateRow> candidates;
    // When the fetched list is empty: "No result." or the too-short hint.
    QString emptyText;
    QStringList picked;
    // "Add <n>", empty while nothing is picked.
    QString addLabel;
    bool operator==(const ProSharedVaultRecipientAdditionState&) const = default;
};

class ProSharedVaultRecipientAdditionViewModel final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kSearchDelay{200};

    struct Dependencies {
        ProSharedVaultRecipientAdditionInput input;
        std::function<RecipientCandidateListResult()> candidates;
        std::function<void(QString query)> setQuery;
        std::function<Subscription(std::function<void()>)> watchCandidates;
        TimerFactory* timers = nullptr;
        std::function<QCoro::Task<void>(std::vector<QString>, SharedVaultStories::ProAddRecipientsCallbacks)>
            addRecipients;
        AskSharingQuestion ask;
        CredentialToasts toasts;
        // Closes the page with true, after the current frame.
        std::function<void()> closeAdded;
        std::function<bool()> isShown;
    };

    explicit ProSharedVaultRecipientAdditionViewModel(Dependencies dependencies, QObject* parent = nullptr);
    ~ProSharedVaultRecipientAdditionViewModel() override;

    const ProSharedVaultRecipientAdditionState& state() const { return _state; }
    void refresh();

    void onTextChanged(const QString& text);
    void onClearSearch();
    void onTapCandidate(const QString& email);
    void onTapPicked(const QString& email);
    QCoro::Task<void> onRetry();
    QCoro::Task<void> onAdd();

signals:
    void changed();

private:
    void _setQuery(const QString& query);

    Dependencies _d;
    ProSharedVaultRecipientAdditionState _state;
    QStringList _recipients;
    QStringList _picked;
    QString _fieldText;
    QString _query;
    Refetch _refetch;
    std::unique_ptr<TimerHandle> _pending;
    Subscription _subscription;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace kelvaro
