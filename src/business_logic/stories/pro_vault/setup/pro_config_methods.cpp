// A pro vault's ties to its server outside an unlock: the company configuration, the moves of
// the server to a new address, and the description of this device the server keeps.

#include "business_logic/stories/pro_vault/setup/pro_config_methods.h"

#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"
#include "business_logic/platform_and_web_services/device_metadata/device_metadata_provider.h"
#include "business_logic/platform_and_web_services/perso_api/kelvaro_api.h"
#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/setup/pro_setup_services.h"
#include "foundation/error_reporting.h"
#include "foundation/exceptions/exceptions.h"

namespace kelvaro {

namespace {

// The answer's newUrl is left out: the address is kept apart, in the entry's serverUrl, and
// written only by the move logic.
ProVaultConfig configOf(const ProConfigResponse& answer) {
    return ProVaultConfig{answer.bankName, answer.preventUpdatePopup};
}

// Compares the four fields that are remembered. The device type is sent to the server but is not
// part of this description, so a change in it alone does not count.
bool sameMetadata(const ProVaultDeviceMetadata& a, const ProVaultDeviceMetadata& b) {
    return a.deviceName == b.deviceName && a.osNameAndVersion == b.osNameAndVersion && a.appVersion == b.appVersion &&
           a.installType == b.installType;
}

// The pro list with the entry of that index changed, every other entry and the order kept.
VaultListOrchestrator::ListChange changeProEntry(std::int64_t index,
                                                 std::function<void(ProVaultPublicDescription&)> change) {
    // The list arrives const, so the change is made on a copy that is returned whole. An index
    // that is not in the list gives back an equal list, without an error.
    return [index, change = std::move(change)](const PersistableVaultList& list) {
        PersistableVaultList next = list;
        for (auto& entry : next.proVaultList)
            if (entry.index == index) change(entry);
        return next;
    };
}

// The version comes before the device name here, but last but one in ProVaultDeviceMetadata. All
// three texts are QStrings, so a swapped pair would still compile.
QCoro::Task<void> _updateDeviceMetadataInVaultList(std::shared_ptr<VaultListOrchestrator> vaultList,
                                                   std::int64_t vaultIndex, QString appVersion, QString deviceName,
                                                   QString osNameAndVersion, InstallType installType) {
    // Shared and const, so copies of the list entry can point to the same description without one
    // changing it for another.
    auto shared = std::make_shared<const ProVaultDeviceMetadata>(
        ProVaultDeviceMetadata{std::move(deviceName), std::move(osNameAndVersion), std::move(appVersion), installType});
    auto change =
        changeProEntry(vaultIndex, [shared](ProVaultPublicDescription& entry) { entry.deviceMetadata = shared; });
    co_await vaultList->changeRawVaultList(std::move(change));
}

}  // namespace

// Each step catches its own failures, so a failed refresh does not hold back the device report.
// The refresh goes first, so that a new server address is already in the vault's description when
// the report starts.
QCoro::Task<void> _silentlyUpdateProConfig(std::shared_ptr<ProVaultOrchestrator> vault) {
    co_await subStoryUpdateProVaultConfig(vault);
    co_await subStorySyncProVaultDeviceMetadata(vault);
}

QCoro::Task<void> subStoryUpdateProVaultConfig(std::shared_ptr<ProVaultOrchestrator> vault) {
    vault->_addLog(QStringLiteral("subStoryUpdateProVaultConfig"));
    std::exception_ptr failure;
    try {
        auto environment = vault->_environment();
        auto personalApi = environment->api;
        // A copy, because the description may be replaced during the waits below and the final
        // comparison needs the address this run started from.
        const QString storedUrl = vault->_publicDescription.serverUrl;
        ProConfigResponse answer = co_await KelvaroProApi::getProConfig(storedUrl, environment->reporter);
        // The vault stays on its server until the end of the chain is known to be a pro server
        // whose configuration could be read; only then is the new address written.
        QString current = storedUrl;
        // If the stored server A names B, and B names no other, the loop runs once and ends with
        // current at B and answer holding B's configuration. A server that names its own address
        // ends the chain too.
        for (int hops = 0; answer.newUrl && !answer.newUrl->isEmpty() && !sameProServerUrl(*answer.newUrl, current);) {
            // Counted before the move is followed: with a limit of 3, the third move is still
            // followed and the fourth throws.
            if (++hops > kMaxProServerRedirects) throw ProServerMoveRefused("too many server moves");
            const QString next = answer.newUrl->trimmed();
            if (!isAcceptableProServerUrl(next)) throw ProServerMoveRefused("a server move to an unsafe address");
            // The personal API is asked about the new server before the configuration is requested
            // from it, so a server cannot vouch for itself.
            if (!co_await personalApi->checkIsPro(next))
                throw ProServerMoveRefused("a server move to an unregistered server");
            // current advances only after this answer has arrived. A failure here jumps to the
            // handler, and the stored address stays as it was.
            answer = co_await KelvaroProApi::getProConfig(next, environment->reporter);
            current = next;
        }
        const ProVaultConfig fresh = configOf(answer);
        // A move writes address and configuration together, in one list change. Without a move
        // only a different configuration is written, and an equal one causes no write.
        if (current != storedUrl) {
            co_await vault->_updateNewProVaultConfigInList(fresh, current);
        } else if (!(fresh == vault->_publicDescription.config)) {
            co_await vault->_updateNewProVaultConfigInList(fresh, std::nullopt);
        }
        // Runs whether or not the configuration changed. It comes after the write, so its failure
        // is reported without undoing a move already stored.
        if (vault->_services->getBrowserSetupPreferences) co_await vault->_services->getBrowserSetupPreferences(vault);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) vault->_report(QStringLiteral("subStoryUpdateProVaultConfig"), failure);
}

QCoro::Task<void> ProVaultOrchestrator::_updateNewProVaultConfigInList(std::optional<ProVaultConfig> newConfig,
                                                                       std::optional<QString> newServerUrl) {
    // Keeps the vault alive across the list write, even if the caller lets go of it meanwhile.
    auto self = shared_from_this();
    // An empty address counts as none given, so it can't erase the stored one.
    if (newServerUrl && newServerUrl->isEmpty()) newServerUrl.reset();
    if (!newConfig && !newServerUrl) co_return;
    auto environment = _environment();
    auto vaultList = environment->vaultListOrchestrator;
    // The same change is applied to the list entry and to the vault's own description, which keeps
    // the two in step.
    auto apply = [newConfig, newServerUrl](ProVaultPublicDescription& entry) {
        if (newServerUrl) entry.serverUrl = *newServerUrl;
        if (newConfig) entry.config = *newConfig;
    };
    // The list is written first: a failed write leaves the vault and its client as they were.
    co_await vaultList->changeRawVaultList(changeProEntry(_publicDescription.index, apply));
    // Copied after the write, not before, so other fields changed during the wait are kept; apply
    // touches only the address and the configuration.
    ProVaultPublicDescription description = _publicDescription;
    apply(description);
    setPublicDescription(std::move(description));
}

QCoro::Task<void> subStorySyncProVaultDeviceMetadata(std::shared_ptr<ProVaultOrchestrator> vault) {
    vault->_addLog(QStringLiteral("subStorySyncProVaultDeviceMetadata"));
    std::exception_ptr failure;
    // The removal has to be awaited, and co_await is not allowed inside a catch handler, so the
    // handler only sets this flag.
    bool revoked = false;
    try {
        auto environment = vault->_environment();
        auto vaultList = environment->vaultListOrchestrator;
        auto provider = environment->deviceMetadata;
        const DeviceMetadata current = co_await provider->getDeviceMetadataWithCache();
        const std::int64_t index = vault->_publicDescription.index;
        // What the list remembers of the last report (the orchestrator's copy is not updated).
        auto stored = vault->_publicDescription.deviceMetadata;
        // The vault's own copy serves only when the list has no entry with this index.
        for (const auto& entry : vaultList->rawVaultList().proVaultList)
            if (entry.index == index) stored = entry.deviceMetadata;
        const ProVaultDeviceMetadata now{current.deviceName, current.osNameAndVersion, environment->appVersion,
                                         current.installType};
        // With nothing stored the report is always sent. When all is equal, this leaves the whole
        // coroutine, with nothing sent or written.
        if (stored && sameMetadata(*stored, now)) co_return;
        auto api = vault->_proApi;
        // Only a revocation is caught here. Any other exception that leaves the call goes to the
        // outer handler and skips the store, so the next run finds the difference again.
        try {
            co_await api->updateDeviceMetadata(current.deviceName, current.deviceType, current.installType,
                                               current.osNameAndVersion);
        } catch (const ProDeviceRevokedException&) {
            revoked = true;
        }
        // Stored even when the client reported a failure: one report per change, not one per start.
        if (!revoked)
            co_await _updateDeviceMetadataInVaultList(vaultList, index, now.appVersion, now.deviceName,
                                                      now.osNameAndVersion, now.installType);
    } catch (...) {
        failure = std::current_exception();
    }
    if (revoked) {
        vault->_addLog(QStringLiteral("Device revoked, deleting"));
        auto services = vault->_services;
        try {
            // The installed service removes the vault from the list as well as its local data;
            // without it, the vault falls back on its own local deletion.
            if (services->deleteProVaultFromVaultListAndLocalData) {
                co_await services->deleteProVaultFromVaultListAndLocalData(vault, nullptr);
            } else {
                co_await vault->_deleteLocally(nullptr);
            }
        } catch (...) {
            // Nothing is overwritten here: when revoked is set, the first try block ended without
            // a failure.
            failure = std::current_exception();
        }
    }
    if (failure) vault->_report(QStringLiteral("subStorySyncProVaultDeviceMetadata"), failure);
}

}  // namespace kelvaro
