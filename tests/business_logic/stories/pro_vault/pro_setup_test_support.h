#pragma once
// Pro set-up on simulated devices: more company servers on the network, a scripted device
// description, and what the server holds for a user read back with a password.

#include "pro_vault_test_support.h"

#include "../engine_test_support.h"

#include "business_logic/platform_and_web_services/device_metadata/device_metadata_provider.h"
#include "business_logic/stories/pro_vault/setup/pro_setup_services.h"
#include "business_logic/stories/pro_vault/setup/pro_vault_setup.h"
#include "foundation/json_io.h"

#include <boost/json.hpp>

namespace kelvaro::testing {

// A description of a computer that does not depend on the machine the tests run on.
inline std::shared_ptr<DeviceMetadataProvider> scriptedMetadata(std::shared_ptr<ErrorReporter> reporter,
                                                                QString deviceName,
                                                                QString os = QStringLiteral("Debian 12")) {
    DeviceMetadataSources sources;
    sources.osFamily = QStringLiteral("linux");
    sources.unknownSystemText = QStringLiteral("unknown");
    sources.deviceType = []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("PC"); };
    sources.isStoreApp = [] { return false; };
    sources.systemDescription = [deviceName, os] { return SystemDescription{os, QString(), QString(), deviceName}; };
    return std::make_shared<DeviceMetadataProvider>(std::move(reporter), std::move(sources));
}

// Another company server on the network (registered or not with the personal server).
inline std::shared_ptr<FakeProServer> addProServer(ProNetwork& net, const QString& url, bool registered = true) {
    auto server = std::make_shared<FakeProServer>(net.network.clock);
    net.network.transport.registerServer(QUrl(url), std::make_shared<FakeProServerHost>(server));
    if (registered) net.network.personalServer->registerProServer(url);
    return server;
}

// The user's vault content on the server, opened with the password; none when it does not open.
inline std::optional<RawProVaultContent> serverContent(const FakeProServer& server, const QString& email,
                                                       const QString& password) {
    const auto text = server.vaultDataOf(email);
    if (!text) return std::nullopt;
    const auto opened = runTask(KelvaroCryptographyV2::decryptWithPassword(*text, password, currentErrorReporter()));
    if (!opened.authenticationSuccess || !opened.value) return std::nullopt;
    return RawProVaultContent::fromJson(json::asObject(json::parse(opened.value->toStdString())));
}

// Locks the vault, then unlocks it online: the refused password does not open it, the other does.
inline void expectOpensOnlyWith(const std::shared_ptr<ProVaultOrchestrator>& vault, const QString& refused,
                                const QString& accepted) {
    runTask(vault->lock());
    vault->password().setMasterPassword(refused);
    EXPECT_EQ(failureClass(vault->synchro().initVaultData(false)), "WrongMasterPasswordException");
    vault->password().setMasterPassword(accepted);
    runTask(vault->synchro().initVaultData(false));
    EXPECT_TRUE(vault->isUnlocked());
}

// A device enrolled through the set-up itself, not through the fake's helpers.
inline std::shared_ptr<ProVaultOrchestrator> setUpThroughServer(ProDevice& device, const QString& email,
                                                                const QString& password, const QString& url = kProUrl) {
    auto env = device.device.env;
    env->deviceMetadata = scriptedMetadata(env->reporter, device.deviceId);
    const auto submitted =
        runTask(ProVaultSetup::submitEmail(env, ProVaultConfig{QStringLiteral("Fake Company"), false}, email, url));
    auto vault = device.vault(submitted.vaultIndex);
    if (submitted.access != DeviceAccessRequestResult::authorized) {
        device.net.server->authoriseDevice(vault->publicDescription().deviceId);
        runTask(ProVaultSetup::validateEmail(env, submitted.vaultIndex, QStringLiteral("approved")));
    }
    runTask(ProVaultSetup::firstUnlock(vault, password));
    return vault;
}

}  // namespace kelvaro::testing

namespace kelvaro::testing {

// The company's one server reached at another address, whose "bank-config" answers its own
// configuration (a step of a chain of moves); every other endpoint reaches the same server.
class MovedProServerHost final : public FakeServer {
public:
    MovedProServerHost(std::shared_ptr<FakeProServer> server, QString bankName, std::optional<QString> newUrl)
        : _host(std::move(server)), bankName(std::move(bankName)), newUrl(std::move(newUrl)) {}
    FakeResponse handle(const FakeRequest& request) override {
        if (request.endpoint != QLatin1String("api2/bank-config")) return _host.handle(request);
        boost::json::object answer;
        answer["bankName"] = bankName.toStdString();
        if (newUrl) answer["newUrl"] = newUrl->toStdString();
        answer["preventUpdatePopup"] = false;
        return FakeResponse::json(200, answer);
    }

private:
    FakeProServerHost _host;

public:
    QString bankName;
    std::optional<QString> newUrl;
};

// Moves the company's server along the addresses: each one answers the next as its new
// address, the last one none. Every address is registered as a pro server unless listed in
// `unregistered`.
inline void chainOfMoves(ProNetwork& net, const std::vector<QString>& urls, const QStringList& unregistered = {}) {
    net.server->settings.newUrl = urls.front();
    for (std::size_t i = 0; i < urls.size(); ++i) {
        const std::optional<QString> next = i + 1 < urls.size() ? std::optional(urls[i + 1]) : std::nullopt;
        net.network.transport.registerServer(
            QUrl(urls[i]), std::make_shared<MovedProServerHost>(net.server, QStringLiteral("Moved Company"), next));
        if (!unregistered.contains(urls[i])) net.network.personalServer->registerProServer(urls[i]);
    }
}

}  // namespace kelvaro::testing
