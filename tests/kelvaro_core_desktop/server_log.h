#pragma once
// A personal vault's log as the server holds it, read back over the device's own client and
// opened with the vault's key.

#include "business_logic/external_models/events/kelvaro_event.h"
#include "business_logic/platform_and_web_services/perso_api/kelvaro_api.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "foundation/json_io.h"
#include "support/simulated_device.h"

#include <boost/json.hpp>

#include <algorithm>
#include <vector>

namespace kelvaro::testing {

// Every event the server stores for the vault, in its order; those that do not open are left out.
inline std::vector<KelvaroEvent> serverLogOf(SimulatedDevice& device, const PersoVaultOrchestrator& vault) {
    const auto& meta = vault.rawContent()->metadata;
    const auto key = SecretBytes::fromBase64(meta.syncKey);
    std::vector<KelvaroEvent> log;
    for (const auto& stored : runTask(device.env->api->getAllPersoVaultEvents(*meta.syncID, meta.syncAuthCode))) {
        const auto opened = KelvaroCryptographyV2::decryptWithSecretKey(stored.encryptedData, key);
        if (!opened.authenticationSuccess) continue;
        log.push_back(KelvaroEvent::fromJsonSafe(json::parse(opened.value->toStdString()).as_object()));
    }
    return log;
}

// How many events of the log are copies of an event before them.
inline int copiesIn(const std::vector<KelvaroEvent>& log) {
    int copies = 0;
    for (auto it = log.begin(); it != log.end(); ++it) copies += std::find(log.begin(), it, *it) != it;
    return copies;
}

// The vault's own log, in index order.
inline std::vector<KelvaroEvent> logOf(const PersoVaultOrchestrator& vault) {
    std::vector<KelvaroEvent> log;
    for (const auto& [index, event] : vault.rawContent()->eventList) log.push_back(event);
    return log;
}

}  // namespace kelvaro::testing
