#pragma once
// The page that asks which vault should receive what arrived through a link, unlocks the
// chosen vault and opens it. At most one such page is in the stack.

#include "business_logic/business_state/state_roots/current_vault.h"
#include "gui/frame/navigator.h"
#include "gui/pages/vault_list/vault_list_view_model.h"

#include <QObject>

class QToolButton;
class QVBoxLayout;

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

class ChooseVaultToUnlock final : public Page {
    Q_OBJECT
public:
    // The view-model's close and isShown are set by the page.
    ChooseVaultToUnlock(QString message, ChooseVaultToUnlockViewModel::Dependencies dependencies,
                        QWidget* parent = nullptr);
    ChooseVaultToUnlockViewModel& viewModel() { return *_viewModel; }
    QToolButton* closeButton() const { return _close; }
    // The rows' buttons, in order.
    std::vector<QWidget*> rows() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _render();
    ChooseVaultToUnlockViewModel* _viewModel;
    QVBoxLayout* _rows;
    QToolButton* _close;
};

// What arrived through the link, for the page's message.
enum class ChooseVaultToUnlockReason { totp, connector, contact };
QString chooseVaultToUnlockMessage(ChooseVaultToUnlockReason reason);

// Replaces any page of this kind in the stack (without its cancel action), then, if the caller
// is still shown, pushes the new page and completes once it is gone.
QCoro::Task<void> showChooseVaultToUnlockPage(Navigator* navigator, const Page* caller, ChooseVaultToUnlock* page);

}  // namespace kelvaro
