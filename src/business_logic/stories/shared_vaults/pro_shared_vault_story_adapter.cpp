// The shared-vault stories' pro port over a pro vault's own operations.

#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_wiring.h"
#include "business_logic/stories/shared_vaults/pro_shared_vault_story_port.h"
#include "business_logic/stories/shared_vaults/shared_vault_stories.h"

#include <stdexcept>

namespace kelvaro {

namespace {

// Recipient ids travel as texts through the stories and as numbers to the server.
std::vector<std::int64_t> numericIds(const std::vector<QString>& ids) {
    // One text that is not a number fails the whole list: "12", "x7" gives no ids at all, so a
    // request never goes out for only part of the recipients.
    std::vector<std::int64_t> numbers;
    numbers.reserve(ids.size());
    for (const QString& id : ids) {
        bool ok = false;
        const std::int64_t number = id.toLongLong(&ok);
        if (!ok) throw std::invalid_argument("a recipient id is not a number");
        numbers.push_back(number);
    }
    return numbers;
}

// Forwards each call to the part of the pro vault that does the work: sharing, folders or the
// orchestrator itself. Except for createSharedFolder, the methods are plain functions that hand
// back the engine's task, so a bad recipient id throws at the call itself and not when the task is
// awaited.
class ProVaultStoryPort final : public ProSharedVaultStoryPort {
public:
    explicit ProVaultStoryPort(std::shared_ptr<ProVaultOrchestrator> vault) : _vault(std::move(vault)) {}

    QCoro::Task<void> leaveSharedVault(std::int64_t sharedVaultId, std::optional<QString> recipientId) override {
        std::optional<std::int64_t> id;
        // An absent id stays absent; only a given one is converted, as a list of one.
        if (recipientId) id = numericIds({*recipientId}).front();
        return _vault->sharing().leaveSharedVault(sharedVaultId, id);
    }
    QCoro::Task<void> inviteRecipientToSharedVault(std::int64_t sharedVaultId, QString email) override {
        return _vault->sharing().inviteRecipientToSharedVault(sharedVaultId, std::move(email));
    }
    QCoro::Task<void> updateRecipientsRightsOnSharedVault(std::vector<QString> recipientIds, std::int64_t sharedVaultId,
                                                          AccessLevel level) override {
        return _vault->sharing().updateRecipientsRightsOnSharedVault(numericIds(recipientIds), sharedVaultId, level);
    }
    QCoro::Task<void> deleteSharedVault(std::int64_t sharedVaultId) override {
        return _vault->sharing().deleteSharedVault(sharedVaultId);
    }
    QCoro::Task<void> unshareSharedInternetAccount(QString id, QString parentFolderId) override {
        return _vault->sharing().unshareSharedInternetAccount(std::move(id), std::move(parentFolderId));
    }
    QCoro::Task<void> unshareSharedSecureCode(QString id, QString parentFolderId) override {
        return _vault->sharing().unshareSharedSecureCode(std::move(id), std::move(parentFolderId));
    }
    QCoro::Task<void> unshareSharedConnectorAccount(QString id, QString parentFolderId) override {
        return _vault->sharing().unshareSharedConnectorAccount(std::move(id), std::move(parentFolderId));
    }
    QCoro::Task<void> createSharedFolder(QString name) override {
        // This method is a coroutine and can outlive the port that started it. The local copy
        // keeps the orchestrator alive until the creation has ended, without going through the
        // port again.
        auto vault = _vault;
        auto creation = vault->sharing().createSharedFolder(std::move(name));
        co_await std::move(creation);
    }
    QCoro::Task<void> removeRecipientsFromSharedVault(std::vector<QString> recipientIds,
                                                      std::int64_t sharedVaultId) override {
        return _vault->removeRecipientsFromSharedVault(numericIds(recipientIds), sharedVaultId);
    }
    QCoro::Task<void> moveSharedVaultIntoFolder(QString elementId, QString folderId) override {
        return _vault->folders().moveSharedVaultIntoFolder(std::move(elementId), std::move(folderId));
    }
    QCoro::Task<void> editFolderName(QString elementId, QString name) override {
        return _vault->folders().editFolderName(std::move(elementId), std::move(name));
    }

private:
    // Shared ownership: the vault's operations stay reachable for as long as a story holds the
    // port.
    std::shared_ptr<ProVaultOrchestrator> _vault;
};

}  // namespace

std::function<std::shared_ptr<ProSharedVaultStoryPort>(std::int64_t index)> proSharedVaultStoryPorts(
    std::shared_ptr<DeviceEnvironment> environment) {
    // The returned function can be kept for long, so it holds the environment weakly and does not
    // extend its life. Once the environment is gone, the function answers null.
    std::weak_ptr<DeviceEnvironment> weak = environment;
    return [weak](std::int64_t index) -> std::shared_ptr<ProSharedVaultStoryPort> {
        auto env = weak.lock();
        if (!env) return nullptr;
        // The vault is looked up at each call and wrapped in a new port, so nothing is cached
        // between calls. An index without a pro vault gives null, which the stories turn into an
        // error of their own.
        auto vault = proVaultOrchestrator(*env, index);
        return vault ? std::make_shared<ProVaultStoryPort>(vault) : nullptr;
    };
}

}  // namespace kelvaro
