#pragma once
// What one pro vault asks of its server beyond its content: the first upload of a new vault,
// the device checks, names and list, the websites list, and the silent refresh of the vault's
// configuration, server address and device description. Owned by its vault.

#include "business_logic/external_models/pro_server/authentication_challenges.h"
#include "business_logic/external_models/pro_server/pro_authorized_device.h"
#include "business_logic/external_models/server_records/website_config.h"
#include "business_logic/external_models/vault_list/vault_public_description.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace kelvaro {

class ProVaultOrchestrator;

class ProVaultServer {
public:
    explicit ProVaultServer(ProVaultOrchestrator& vault) : _vault(vault) {}
    ProVaultServer(const ProVaultServer&) = delete;
    ProVaultServer& operator=(const ProVaultServer&) = delete;

    // First use: the empty content, encrypted with the master password, becomes the vault's.
    QCoro::Task<void> setupVirginData(DeviceChallenge challenge, QString masterPassword);

    QCoro::Task<void> checkDevice(QString code);
    QCoro::Task<std::vector<WebsiteConfig>> getUrlList();
    QCoro::Task<std::vector<ProAuthorizedDevice>> getAuthorizedDevices();
    QCoro::Task<void> revokeDeviceAuthenticated(QString deviceId);
    QCoro::Task<void> renameDevice(QString deviceId, QString newName);

    // Refreshes the configuration, then reports the device description; never fails.
    QCoro::Task<void> silentlyUpdateProConfig();
    // Follows the server's moves (bounded, each new server checked first); never fails.
    QCoro::Task<void> subStoryUpdateProVaultConfig();
    // Never fails; a device the server deleted takes its vault off this device.
    QCoro::Task<void> subStorySyncProVaultDeviceMetadata();

private:
    QCoro::Task<void> _updateNewProVaultConfigInList(std::optional<ProVaultConfig> newConfig,
                                                     std::optional<QString> newServerUrl);

    ProVaultOrchestrator& _vault;
};

}  // namespace kelvaro
