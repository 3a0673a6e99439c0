#pragma once
// The logic of the "<name> accesses" page of a pro shared vault: the recipients fetched from the
// pro server, grouped by access level; the ticks of an owner and what the access-level dialog
// answers (a new level or an exclusion); leaving; and the recipient addition. The last owner
// can never be left without an owner: their leave is refused with an explanation, and no
// selection may cover every owner, so the server's own refusal is never reached from here.

#include "business_logic/business_to_ui_model/recipients/pro_shared_vault_recipient_lists.h"
#include "business_logic/stories/shared_vaults/shared_vault_stories.h"
#include "gui/pages/sharing/shared_element_actions.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelvaro {

// The access-level dialog's answer; no answer means it was cancelled.
enum class EditAccessLevelResult { owner, editor, reader, blind, exclude };
QString editAccessLevelResultName(EditAccessLevelResult result);

// The level groups in the order the page shows them, with their title and rights texts.
const std::vector<AccessLevel>& accessLevelGroupOrder();
TextFn accessLevelTitleText(AccessLevel level);
TextFn accessLevelRightsText(AccessLevel level);

// What the accesses page gives the recipient addition page.
struct ProSharedVaultRecipientAdditionInput {
    QString sharedVaultName;
    std::int64_t sharedVaultId = 0;
    QStringList currentRecipients;
    bool credentialAlone = false;
};

struct ProRecipientRow {
    std::int64_t id = 0;
    QString email;
    bool isMe = false;
    bool selectable = false;
    bool selected = false;
    bool operator==(const ProRecipientRow&) const = default;
};

struct ProAccessGroup {
    AccessLevel level = AccessLevel::BlindAccess;
    std::vector<ProRecipientRow> rows;
    bool operator==(const ProAccessGroup&) const = default;
};

struct ProSharedVaultInfosState {
    enum class Status { loading, error, loaded };
    Status status = Status::loading;
    // What the error view says: why, when the program refused (offline, say), else the generic text.
    QString errorText;
    QString title;
    // Owners, editors, readers, blind: all four, even when empty.
    std::vector<ProAccessGroup> groups;
    // The user's own row is in the list (the server is expected always to list the user).
    bool meListed = false;
    bool ownerView = false;
    // The leave button is drawn faded, and explains instead of leaving.
    bool lastOwner = false;
    bool canAdd = false;
    int selectedCount = 0;
    // "Edit <n>", empty when hidden.
    QString editLabel;
    bool operator==(const ProSharedVaultInfosState&) const = default;
};

class ProSharedVaultInfosViewModel final : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        std::int64_t sharedVaultId = 0;
        std::optional<QString> elementName;
        // The shared vault's name in the current pro vault, and the user's e-mail address there.
        std::function<QString()> sharedVaultName;
        std::function<QString()> myEmail;
        std::function<RecipientListResult()> recipients;
        // Calls back after each change of the recipient list while the subscription lives.
        std::function<Subscription(std::function<void()>)> watchRecipients;
        // The stories, for the page's shared vault.
        std::function<QCoro::Task<void>(AccessLevel, SharedVaultStories::RecipientCallbacks, std::vector<QString>)>
            updateLevel;
        std::function<QCoro::Task<void>(SharedVaultStories::PlainCallbacks, std::vector<QString>)> exclude;
        std::function<QCoro::Task<void>(QString myRecipientId, SharedVaultStories::PlainCallbacks)> leave;
        // The access-level dialog for n ticked recipients.
        std::function<QCoro::Task<std::optional<EditAccessLevelResult>>(int count)> askLevel;
        AskSharingQuestion ask;
        // The recipient addition page; true once every picked address was added.
        std::function<QCoro::Task<bool>(ProSharedVaultRecipientAdditionInput)> openAddition;
        CredentialToasts toasts;
        std::function<void()> backToVaultScreen;
        std::function<bool()> isShown;
    };

    explicit ProSharedVaultInfosViewModel(Dependencies dependencies, QObject* parent = nullptr);
    ~ProSharedVaultInfosViewModel() override;

    const ProSharedVaultInfosState& state() const { return _state; }
    const std::vector<std::int64_t>& selection() const { return _selection; }
    void refresh();

    // A tick of a row; refused with a warning when it would leave no owner unticked.
    void onToggleRecipientSelect(std::int64_t recipientId, bool willBeSelected);
    QCoro::Task<void> onRetry();
    QCoro::Task<void> onEdit();
    QCoro::Task<void> onLeave();
    QCoro::Task<void> onAdd();

signals:
    void changed();

private:
    std::optional<ProSharedVaultRecipientWithEmail> _me() const;
    // Whether ticked, the selection would cover every owner.
    bool _coversEveryOwner(const std::vector<std::int64_t>& selection) const;
    QCoro::Task<void> _reload();
    QCoro::Task<void> _applyLevel(AccessLevel level, std::vector<std::int64_t> ids);
    QCoro::Task<void> _exclude(std::vector<std::int64_t> ids);

    Dependencies _d;
    ProSharedVaultInfosState _state;
    std::vector<ProSharedVaultRecipientWithEmail> _recipients;
    Refetch _refetch;
    std::vector<std::int64_t> _selection;
    Subscription _subscription;
    // Set while the object lives: the stories' callbacks may outlive the page.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace kelvaro
