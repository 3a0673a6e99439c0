// The browser-extension bridge under load: a device holding a personal vault of 10,000 internet
// accounts in 500 folders, its request handler behind the socket server on loopback, and an
// extension connected with a 32-byte session key.
//
// BM_RoundTrips times 1,000 request/answer round trips over the socket, one after the other, as
// an extension sends them, so its milliseconds per iteration are microseconds per round trip
// (argument 0: "ping"; 1: "getAccountCredentials" of an account of the big vault).
// BM_VaultListContent times the answer to "getVaultListContent" as the server sends it, strengths
// already weighed: content_ms is the content built (target 50 ms), text_ms its JSON text.

#include "business_logic/business_to_ui_model/lists/account_strength_cache.h"
#include "business_logic/external_models/perso_vault/raw_perso_vault_content.h"
#include "business_logic/stories/browser_extension/browser_extension_request_handler.h"
#include "business_logic/stories/browser_extension/browser_extension_vaults.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "support/extension_test_client.h"
#include "support/simulated_device.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

using namespace kelvaro;
using namespace kelvaro::testing;

// Builds one complete bridge in process and shares it between both benchmarks: a device with a
// filled vault, the request handler over it, the socket server in front of the handler, and a
// client holding an authorised session. The round-trip benchmark goes through the client and the
// socket, while the list benchmark calls the content function directly on the same device and
// strength cache. The bridge is built on first use, so it needs the Qt application that main
// creates first.
constexpr int kAccounts = 10'000;
constexpr int kFolders = 500;
constexpr int kRoundTrips = 1'000;

QCoro::Task<bool> unlockNothing(std::int64_t) {
    co_return false;
}
QCoro::Task<void> lockNothing(std::int64_t) {
    co_return;
}

// Members are destroyed in reverse order, so the client goes before the server, and the server
// before the handler, the device and the network. The device holds on to the network and the cache
// takes the device's reporter, so both must stay declared ahead of their users.
struct Bridge {
    SimulatedNetwork network;
    SimulatedDevice device{network};
    std::shared_ptr<PersoVaultOrchestrator> vault;
    std::shared_ptr<AccountStrengthCache> strengths = std::make_shared<AccountStrengthCache>(device.reporter);
    std::shared_ptr<BrowserExtensionRequestHandler> handler;
    std::shared_ptr<SocketServer> server;
    std::unique_ptr<ExtensionTestClient> client;
    ExtensionSession session;
    QString accountId;

    Bridge() {
        vault = device.createVault(QStringLiteral("Perso"));
        const DateTime date = DateTime::local(2024, 3, 5, 14, 7, 9);
        auto& queue = vault->mutableRawContent().eventQueue;
        const auto folderId = [](int i) { return QStringLiteral("1_f%1").arg(i); };
        // Every fifth folder is top-level and the next four are its children: folder 7 gets 7 - 7
        // % 5 = 5 as parent. A parent is therefore queued before its children.
        for (int i = 0; i < kFolders; ++i)
            queue.push_back(FolderCreationEvent{folderId(i), QStringLiteral("Folder %1").arg(i),
                                                i % 5 == 0 ? QStringLiteral("0_0") : folderId(i - i % 5)});
        // Accounts are dealt round the folders, 20 to each. The largest password number, 9,999 *
        // 7,919 = 79,182,081, still fits an int.
        for (int i = 0; i < kAccounts; ++i)
            queue.push_back(InternetAccountCreationEvent{QStringLiteral("1_a%1").arg(i),
                                                         QStringLiteral("Account %1 of the site").arg(i),
                                                         {QStringLiteral("https://site%1.example.com/login").arg(i)},
                                                         QStringLiteral("user%1@mail.example").arg(i),
                                                         QStringLiteral("Tr0ub4dor&%1-horse").arg(i * 7919),
                                                         std::nullopt,
                                                         std::nullopt,
                                                         folderId(i % kFolders),
                                                         date});
        // The events were pushed straight into the raw queue, so the state is rebuilt explicitly
        // once they are all there.
        vault->publisher()._rebuildFullState();
        accountId = QStringLiteral("1_a%1").arg(kAccounts - 1);

        BrowserUIEvents ports;
        ports.onUnlockVaultBrowserRequest = [](std::int64_t i) { return unlockNothing(i); };
        ports.onLockVaultBrowserRequest = [](std::int64_t i) { return lockNothing(i); };
        handler = BrowserExtensionRequestHandler::create(device.env, ports, strengths);
        server =
            SocketServer::create({device.reporter, device.timers, device.clock, sodiumRandomSource(),
                                  device.env->cryptography, QStringLiteral("app.kelvaro.test"), testKey512Cipher()});
        // Must finish before the port is read for the client below.
        runTask(server->initOnMainThread(handler->asRequestHandler()));
        // The same identifier and key are given to the server here and used by the client in every
        // request, so the session is authorised before the first one is sent.
        session = ExtensionSession{newSessionId(), device.env->cryptography->generateSecureRandomBytes(32)};
        server->authorizeSessionDirectly(session.key, session.sessionId);
        client = std::make_unique<ExtensionTestClient>(*server->port());
        if (!client->open()) throw std::runtime_error("the extension could not connect");

        // Every strength weighed, so that no worker competes with what is timed.
        vaultListContentForBE(*device.env, *strengths);
        while (strengths->weighing() > 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // One last pass that does not wait, for events still queued once the count of strengths
        // being weighed has reached zero.
        QCoreApplication::processEvents();
    }
};

Bridge& bridge() {
    // Built by the first caller. Both benchmarks call this ahead of their timed loop, so the
    // set-up is not measured.
    static Bridge instance;
    return instance;
}

void BM_RoundTrips(benchmark::State& state) {
    Bridge& b = bridge();
    boost::json::object request{{"request", "ping"}};
    if (state.range(0) == 1) {
        request = {{"request", "getAccountCredentials"},
                   {"vaultId", b.vault->publicDescription().index},
                   {"accountId", b.accountId.toStdString()}};
    }
    for (auto _ : state) {
        for (int i = 0; i < kRoundTrips; ++i) {
            // The next request leaves only after this reply has been checked. SkipWithError does
            // not leave a range-based loop by itself, hence the return.
            const auto reply = b.client->ask(b.session, request);
            if (!reply || reply->contains("error")) {
                state.SkipWithError("a request failed");
                return;
            }
        }
    }
}
BENCHMARK(BM_RoundTrips)->ArgName("credentials")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VaultListContent(benchmark::State& state) {
    Bridge& b = bridge();
    std::size_t bytes = 0;
    double contentMs = 0;
    double textMs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const boost::json::object content = vaultListContentForBE(*b.device.env, *b.strengths);
        // Both readings count from the same start, so the text's share is their difference:
        // readings of 30 ms and 42 ms give 30 ms of content and 12 ms of text. Freeing the two
        // results falls in the iteration's time but in neither counter.
        const qint64 built = timer.nsecsElapsed();
        const std::string text = json::write(content);
        const qint64 written = timer.nsecsElapsed();
        contentMs += double(built) / 1e6;
        textMs += double(written - built) / 1e6;
        // Overwritten, not summed: the counter reports the size of one answer.
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["content_ms"] = contentMs / double(state.iterations());
    state.counters["text_ms"] = textMs / double(state.iterations());
    state.counters["reply_kib"] = double(bytes) / 1024.0;
}
BENCHMARK(BM_VaultListContent)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows from argv, so whatever is left is refused.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
