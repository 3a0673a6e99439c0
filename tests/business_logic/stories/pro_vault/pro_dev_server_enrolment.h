#pragma once
// A pro device enrolled with the development server program's company user, over HTTP.

#include "pro_setup_test_support.h"

#include "../../platform_and_web_services/perso_api/dev_server_process.h"

namespace kelvaro::testing {

// The device enrolled for the company's user with the administrator's approval (the server set
// to ask for it), then unlocked.
inline std::shared_ptr<ProVaultOrchestrator> enrolOverHttp(ProDevice& device, const DevServerProcess& server) {
    auto env = device.device.env;
    env->deviceMetadata = scriptedMetadata(env->reporter, device.deviceId);
    device.services()->events.isOnline = [] { return true; };
    const auto submitted = runTask(ProVaultSetup::submitEmail(env, ProVaultConfig{QStringLiteral("Dev Company"), false},
                                                              server.companyUser(), server.proUrl()));
    auto vault = device.vault(submitted.vaultIndex);
    const QString approve = QStringLiteral(R"({"deviceId":"%1"})").arg(vault->publicDescription().deviceId);
    EXPECT_EQ(server.postHook("pro/authorise-device", approve.toUtf8()), 204);
    runTask(ProVaultSetup::validateEmail(env, submitted.vaultIndex, QStringLiteral("approved")));
    EXPECT_TRUE(runTask(ProVaultSetup::firstUnlock(vault, kMasterPassword)).empty());
    return vault;
}

}  // namespace kelvaro::testing
