// Reading and writing the plaintext of a personal vault holding 50,000 numbered events of
// mixed kinds (target: under 150 ms each way).

#include "business_logic/external_models/perso_vault/raw_perso_vault_content.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

using kelvaro::RawPersoVaultContent;

constexpr int kEventCount = 50'000;

// Event bodies with "%d" standing for the element number: creations, edits, moves and
// deletions, and now and then a kind this version does not know (kept as it came).
constexpr std::array<const char*, 7> kTemplates{
    R"({"elId":"1_%d","name":"Account %d","urls":["https://site%d.example.com/login"],"login":"user%d@example.com","pwd":"pw-%d-Xq9!kL2#","note":null,"totp":null,"parentID":"0_0","date":"2024-03-05T14:07:09.120345","T":"createInternetAccount"})",
    R"({"elId":"1_%d","pwd":"new-%d-Zr4$","date":"2024-03-06T09:00:00.000","T":"editInternetAccountPassword"})",
    R"({"elId":"1_%d","name":"Renamed %d","date":"2024-03-06T09:00:01.500","T":"editInternetAccountName"})",
    R"({"elId":"1_%d","name":"Code %d","code":"%d","parentID":"0_0","note":"door","T":"createSecureCode"})",
    R"({"elId":"1_%d","name":"Folder %d","parentID":"0_0","T":"createFolder"})",
    R"({"elId":"1_%d","parentID":"1_%d","date":"2024-03-07T10:11:12.131","T":"moveInternetAccount"})",
    R"({"elId":"1_%d","T":"deleteSecureCode"})",
};
constexpr const char* kUnknownKind = R"({"elId":"1_%d","payload":{"n":%d,"tags":["a","b"]},"T":"futureKind"})";
constexpr int kUnknownEvery = 1000;

std::string buildVaultText() {
    std::string text = R"({"eventList":{)";
    char buf[512];
    for (int i = 1; i <= kEventCount; ++i) {
        const char* pattern = i % kUnknownEvery == 0 ? kUnknownKind : kTemplates[std::size_t(i) % kTemplates.size()];
        std::snprintf(buf, sizeof buf, pattern, i, i, i, i, i);
        if (i > 1) text += ',';
        text += '"' + std::to_string(i) + "\":" + buf;
    }
    text +=
        R"(},"eventQueue":[],"metadata":{"currentDeviceIndex":1,"syncID":"sync","syncAuthCode":"abcdefghijklmnopqrstuv",)"
        R"("syncKey":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=","lastElementIndex":50000}})";
    return text;
}

const std::string& vaultText() {
    static const std::string text = buildVaultText();
    return text;
}

void BM_ReadPersoVaultContent(benchmark::State& state) {
    const std::string& text = vaultText();
    for (auto _ : state) {
        RawPersoVaultContent content = RawPersoVaultContent::fromJsonString(text);
        benchmark::DoNotOptimize(content.eventList.size());
    }
    state.SetItemsProcessed(state.iterations() * kEventCount);
    state.SetBytesProcessed(state.iterations() * std::int64_t(text.size()));
}
BENCHMARK(BM_ReadPersoVaultContent)->Unit(benchmark::kMillisecond);

void BM_WritePersoVaultContent(benchmark::State& state) {
    const RawPersoVaultContent content = RawPersoVaultContent::fromJsonString(vaultText());
    if (content.toJsonString() != vaultText()) state.SkipWithError("the written text differs from the text read");
    for (auto _ : state) {
        std::string written = content.toJsonString();
        benchmark::DoNotOptimize(written.data());
    }
    state.SetItemsProcessed(state.iterations() * kEventCount);
}
BENCHMARK(BM_WritePersoVaultContent)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
