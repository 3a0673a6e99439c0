#pragma once
// The logic of the "<name> accesses" page of a personal shared vault: its recipients with the
// user's own row and the owners marked, the row menus an owner or the user may use, and the
// ownership, exclusion, leaving and invitation stories they run. The last owner can neither
// give up ownership nor leave: those entries are offered disabled, so nothing is sent.

#include "business_logic/stories/shared_vaults/shared_vault_stories.h"
#include "gui/pages/sharing/shared_element_actions.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelvaro {

// The row menu's values, in the order the menu dispatches on.
enum class PersoContactAction { exclude, leave, makeOwner, makeNotOwner };
QString persoContactActionName(PersoContactAction action);

struct PersoRecipientMenuEntry {
    PersoContactAction action = PersoContactAction::leave;
    bool enabled = true;
    bool operator==(const PersoRecipientMenuEntry&) const = default;
};

struct PersoRecipientRow {
    std::int64_t idx = 0;
    QString name;
    bool isMe = false;
    bool isOwner = false;
    // Top to bottom; a divider stands before "Exclude" and "Leave" when ownership entries precede.
    std::vector<PersoRecipientMenuEntry> menu;
    bool operator==(const PersoRecipientRow&) const = default;
};

struct PersoSharedVaultInfosState {
    // False once the shared vault is gone (the vault locked): the page leaves.
    bool hasVault = false;
    QString title;
    bool isOwner = false;
    bool lastOwner = false;
    bool canAdd = false;
    std::vector<PersoRecipientRow> rows;
    bool operator==(const PersoSharedVaultInfosState&) const = default;
};

class PersoSharedVaultInfosViewModel final : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        QString elementId;
        std::optional<QString> elementName;
        // Reads of the personal vault (none while it is not unlocked).
        std::function<std::shared_ptr<const SharedVaultDTO>()> sharedVault;
        std::function<std::optional<std::int64_t>()> myRecipientIndex;
        std::function<AccessLevel()> myLevel;
        std::function<AccessLevel(std::int64_t recipientIdx)> recipientLevel;
        // The stories, on the page's element.
        using RecipientStory =
            std::function<QCoro::Task<void>(SharedVaultStories::RecipientCallbacks, PersoSharedVaultRecipient)>;
        RecipientStory giveOwnership;
        RecipientStory removeOwnership;
        RecipientStory exclude;
        std::function<QCoro::Task<void>(std::optional<std::int64_t>, SharedVaultStories::RecipientCallbacks)> leave;
        std::function<QCoro::Task<void>(SharedVaultStories::AddRecipientCallbacks)> addRecipient;
        // Calls back on each change of the unlocked personal vault while the subscription lives.
        std::function<std::vector<Subscription>(std::function<void()>)> watch;
        AskSharingQuestion ask;
        // The contact to invite among those offered, or none.
        std::function<QCoro::Task<std::optional<QString>>(std::vector<std::shared_ptr<const TrustedContactState>>)>
            pickContact;
        CredentialToasts toasts;
        std::function<void()> popToRoot;
        std::function<void()> backToVaultScreen;
        std::function<bool()> isShown;
    };

    explicit PersoSharedVaultInfosViewModel(Dependencies dependencies, QObject* parent = nullptr);
    ~PersoSharedVaultInfosViewModel() override;

    const PersoSharedVaultInfosState& state() const { return _state; }
    void refresh();

    QCoro::Task<void> onAction(PersoContactAction action, std::int64_t recipientIdx);
    QCoro::Task<void> onAddRecipient();

signals:
    void changed();

private:
    std::optional<PersoSharedVaultRecipient> _recipient(std::int64_t idx) const;

    Dependencies _d;
    PersoSharedVaultInfosState _state;
    std::shared_ptr<const SharedVaultDTO> _vault;
    std::vector<Subscription> _subscriptions;
    bool _leftForRoot = false;
};

}  // namespace kelvaro
