#pragma once
// Pro vaults on simulated devices against one fake pro server: a user is set up directly
// through the fake's helpers and the device's persistors, then unlocked online or from the
// offline copy.

#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"
#include "business_logic/platform_and_web_services/persistors/pro_device_authentication_key_pair_persistor.h"
#include "business_logic/platform_and_web_services/persistors/pro_device_password_backup_key_pair_persistor.h"
#include "business_logic/platform_and_web_services/persistors/secret_keyring.h"
#include "business_logic/platform_and_web_services/persistors/user_data_protector.h"
#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "business_logic/stories/engine_test_support.h"
#include "business_logic/stories/pro_vault/pro_enrolment.h"
#include "business_logic/stories/pro_vault/pro_vault_offline_cache.h"
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_wiring.h"
#include "support/fake_pro_server.h"
#include "support/memory_keyring.h"
#include "support/simulated_device.h"

#include <QCoreApplication>
#include <QMap>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>

namespace kelvaro::testing {

class ProDevice {
public:
    ProDevice(ProNetwork& net, QString deviceId) : net(net), deviceId(std::move(deviceId)), device(net.network) {
        _useTestKeys();
    }

    // Authorises this device for the user and registers its pro vault in the list (locked).
    std::shared_ptr<ProVaultOrchestrator> enrol(const QString& email) {
        return enrolProDevice(*device.env, *net.server, deviceId, email);
    }

    // The first device of a new user: the server holds no vault yet.
    std::shared_ptr<ProVaultOrchestrator> setUpNewUser(const QString& email) {
        return setUpNewProUser(*device.env, *net.server, deviceId, email);
    }

    std::shared_ptr<ProVaultOrchestrator> vault(std::int64_t index) const {
        auto found = proVaultOrchestrator(*device.env, index);
        if (!found) throw std::out_of_range("no pro vault of that index on the device");
        return found;
    }

    std::vector<std::exception_ptr> unlockOnline(const std::shared_ptr<ProVaultOrchestrator>& vault) {
        vault->password().setMasterPassword(kMasterPassword);
        return runTask(vault->synchro().initVaultData(true));
    }

    std::vector<std::exception_ptr> unlockOffline(const std::shared_ptr<ProVaultOrchestrator>& vault) {
        auto cache = runTask(services()->offlineCache->readOfflineCache(vault->publicDescription().index));
        if (!cache) throw std::runtime_error("no offline copy");
        vault->password().setMasterPassword(kMasterPassword);
        return runTask(vault->synchro().initVaultDataOffline(std::move(*cache)));
    }

    bool hasOfflineCache(std::int64_t index) { return runTask(services()->offlineCache->hasOfflineCache(index)); }

    std::shared_ptr<ProVaultServices> services() const { return device.env->proVaultServices; }

    // Quit and start again over the same files.
    void restart() {
        device.restart();
        _useTestKeys();
    }

    ProNetwork& net;
    QString deviceId;
    SimulatedDevice device;
    std::shared_ptr<MemoryKeyring> keyring = std::make_shared<MemoryKeyring>();

private:
    // Device keys protected by an in-memory keyring, never the machine's.
    void _useTestKeys() {
        useTestProDeviceKeys(*device.env, keyring, device.dir.file(QStringLiteral("protection.key")));
    }
};

// The names of the internet accounts in the vault's state, by id.
inline std::map<QString, QString> accountNames(const ProVaultOrchestrator& vault) {
    std::map<QString, QString> names;
    if (const auto state = vault.unlockedState())
        for (const auto& account : state->internetAccounts) names[account->id] = account->name;
    return names;
}

// The figures of the last upload to that endpoint: accounts, accounts whose password another
// account uses too, accounts without a password.
inline std::array<std::int64_t, 3> lastUploadedFigures(const FakeProServer& server, const QString& endpoint) {
    const auto& requests = server.requests();
    const auto last = std::find_if(requests.rbegin(), requests.rend(),
                                   [&endpoint](const auto& request) { return request.endpoint == endpoint; });
    if (last == requests.rend()) throw std::logic_error("nothing uploaded");
    const auto& stats = last->body.at("vaultStats").as_object();
    return {stats.at("nbAccounts").to_number<std::int64_t>(),
            stats.at("nbAccountsWithDuplicatedPassword").to_number<std::int64_t>(),
            stats.at("nbAccountsWithNoPassword").to_number<std::int64_t>()};
}

}  // namespace kelvaro::testing
