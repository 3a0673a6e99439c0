#pragma once
// The choice of the vault that receives what arrived through a link: the vaults offered, the
// unlock of the chosen one and the opening of its screen.

#include "business_logic/business_state/state_roots/current_vault.h"
#include "gui/pages/vault_list/vault_list_view_model.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kelvaro {

class ChooseVaultToUnlockViewModel final : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        Observable<std::vector<VaultPublicDescription>>* vaultList = nullptr;
        bool personalVaultsOnly = false;
        std::function<std::optional<CurrentVault>()> currentVault;
        std::function<QCoro::Task<void>()> lockAll;
        std::function<QCoro::Task<void>(VaultPublicDescription, std::function<void()> onSuccess)> selectVaultToUnlock;
        // The page is the one shown.
        std::function<bool()> isShown;
        std::function<void()> popToRoot;
        std::function<void(std::function<void()>)> afterFrame;
        std::function<void(VaultScreenOptions)> openVaultScreen;
        // The caller's actions.
        std::function<void(std::int64_t vaultIndex, bool isPro)> onChoice;
        std::function<void()> onCancel;
        // Leaves the page.
        std::function<void()> close;
    };
    explicit ChooseVaultToUnlockViewModel(Dependencies dependencies, QObject* parent = nullptr);

    // The vaults listed, in the list's order.
    const std::vector<VaultPublicDescription>& vaults() const { return _vaults; }
    QCoro::Task<void> onVaultPressed(VaultPublicDescription vault);
    void onClosePressed();

signals:
    void changed();

private:
    void _refresh(const std::vector<VaultPublicDescription>& all);
    void _chosen(const VaultPublicDescription& vault);

    Dependencies _dependencies;
    std::vector<VaultPublicDescription> _vaults;
    Subscription _subscription;
};

}  // namespace kelvaro
