#pragma once
// The home page's logic: the vaults of this device, opening one (unlock, then its vault
// screen), deleting one, the way to vault creation, and the automatic opening of a pro vault
// that was just set up.

#include "business_logic/business_to_ui_model/flags/use_initial_pro_vault.h"
#include "business_logic/external_models/vault_list/vault_public_description.h"
#include "foundation/observable.h"
#include "gui/l10n/retranslate.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelvaro {

struct StoryDeleteLockedVaultCallbacks {
    std::function<QCoro::Task<bool>()> confirmPersoVaultDeletion;
    std::function<QCoro::Task<bool>()> confirmProVaultDeletion;
    std::function<void()> onError;
};
using StoryDeleteLockedVault =
    std::function<QCoro::Task<void>(VaultPublicDescription vault, StoryDeleteLockedVaultCallbacks callbacks)>;

// How the vault screen opens.
struct VaultScreenOptions {
    bool shouldPromptPasswordSetup = false;
    bool shouldSuggestBiometry = false;
    bool operator==(const VaultScreenOptions&) const = default;
};

struct VaultListState {
    // Personal vaults first, then pro ones; empty shows the welcome text.
    std::vector<VaultPublicDescription> vaults;
    bool operator==(const VaultListState&) const = default;
};

class VaultListViewModel final : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        Observable<std::vector<VaultPublicDescription>>* vaultList = nullptr;
        Observable<std::optional<std::int64_t>>* initialProVaultIndexNotifier = nullptr;
        // Unlocks the vault; the action runs only once it is unlocked and current.
        std::function<QCoro::Task<void>(VaultPublicDescription, std::function<void()> onSuccess)> selectVaultToUnlock;
        StoryDeleteLockedVault storyDeleteLockedVault;
        // Deletion confirmation with its title and text; true when confirmed.
        std::function<QCoro::Task<bool>(TextFn title, TextFn message)> confirmDeletion;
        std::function<void(QString)> errorToast;
        // The vault list is the page shown.
        std::function<bool()> isShown;
        std::function<void(VaultScreenOptions)> openVaultScreen;
        std::function<void()> openCreateVault;
        std::function<void()> openSettings;
        std::function<void()> showBrowserExtensionSetups;
        // Runs the work after the frame being drawn.
        std::function<void(std::function<void()>)> afterFrame;
    };

    explicit VaultListViewModel(Dependencies dependencies, QObject* parent = nullptr);
    ~VaultListViewModel() override;

    const VaultListState& state() const { return _state; }

    QCoro::Task<void> onSelectVault(VaultPublicDescription vault, bool shouldSuggestBiometry);
    QCoro::Task<void> onDeleteVaultPressed(VaultPublicDescription vault);
    void onAddVaultPressed();
    void onSettingsPressed();
    void onBrowserExtensionPressed();

signals:
    void changed();

private:
    Dependencies _dependencies;
    VaultListState _state;
    Subscription _listSubscription;
    Subscription _initialProVault;
};

}  // namespace kelvaro
