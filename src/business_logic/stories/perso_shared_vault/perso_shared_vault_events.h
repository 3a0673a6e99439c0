#pragma once
// What the events of one personal shared vault say of its recipients: who they are, which of
// them own it, and which one I am. Owned by its shared vault, whose fields it derives.

namespace kelvaro {

class PersoSharedVaultOrchestrator;

class PersoSharedVaultEvents {
public:
    explicit PersoSharedVaultEvents(PersoSharedVaultOrchestrator& vault) : _vault(vault) {}
    PersoSharedVaultEvents(const PersoSharedVaultEvents&) = delete;
    PersoSharedVaultEvents& operator=(const PersoSharedVaultEvents&) = delete;

private:
    // The load, the queueing and the synchronisation derive again after each change.
    friend class PersoSharedVaultOrchestrator;
    friend class PersoSharedVaultMethods;
    friend class PersoSharedVaultSync;

    // Derives the recipients, owners and my index from every event, in log order.
    void _refreshVaultRecipientList();

    PersoSharedVaultOrchestrator& _vault;
};

}  // namespace kelvaro
