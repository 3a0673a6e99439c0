#pragma once
// The personal server that the simulated devices of a test reach: the in-memory one, or the
// development server over loopback HTTP.

#include "../../platform_and_web_services/perso_api/dev_server_process.h"
#include "../../platform_and_web_services/perso_api/loopback_http_companion.h"
#include "business_logic/platform_and_web_services/perso_api/perso_server_url.h"
#include "support/simulated_device.h"

#include <optional>

namespace kelvaro::testing {

struct Servers {
    explicit Servers(bool overHttp) {
        if (!overHttp) return;
        devServer.emplace();
        EXPECT_TRUE(devServer->start());
        network.persoServerBaseUrl = persoServerBaseUrlFor(devServer->origin());
        companion.emplace();
    }
    // Faults are made by the in-memory transport only.
    bool faults() const { return !devServer; }

    std::optional<DevServerProcess> devServer;
    SimulatedNetwork network;
    std::optional<LoopbackHttpCompanion> companion;
};

}  // namespace kelvaro::testing
