/*
 * Supplies vault orchestrators that can never be unlocked. The factory wraps each description it
 * is given in a new object, which hands that description back, always reports itself locked and
 * has nothing to do when told to lock. No state is shared between the objects or kept in the
 * factory.
 */
#include "gui/shell/locked_vault_orchestrators.h"

namespace kelvaro {

namespace {

class LockedPersoVault final : public PersoVaultOrchestratorInterface {
public:
    explicit LockedPersoVault(PersoVaultPublicDescription description) : _description(std::move(description)) {}
    PersoVaultPublicDescription publicDescription() const override { return _description; }
    bool isUnlocked() const override { return false; }
    void lock(SyncScope*) override {}

private:
    PersoVaultPublicDescription _description;
};

class LockedProVault final : public ProVaultOrchestratorInterface {
public:
    explicit LockedProVault(ProVaultPublicDescription description) : _description(std::move(description)) {}
    ProVaultPublicDescription publicDescription() const override { return _description; }
    bool isUnlocked() const override { return false; }
    // The co_return makes this a coroutine, so a caller gets a task it can await and that
    // completes without any work.
    QCoro::Task<void> lock(SyncScope*) override { co_return; }

private:
    ProVaultPublicDescription _description;
};

}  // namespace

std::shared_ptr<PersoVaultOrchestratorInterface> LockedVaultOrchestratorFactory::createPersoVaultOrchestrator(
    const PersoVaultPublicDescription& description) {
    return std::make_shared<LockedPersoVault>(description);
}

std::shared_ptr<ProVaultOrchestratorInterface> LockedVaultOrchestratorFactory::createProVaultOrchestrator(
    const ProVaultPublicDescription& description) {
    return std::make_shared<LockedProVault>(description);
}

// A vault that stays locked has no open content to bring up to date, so the request is ignored.
void LockedVaultOrchestratorFactory::startSilentProVaultRefresh(const std::shared_ptr<ProVaultOrchestratorInterface>&) {}

}  // namespace kelvaro
