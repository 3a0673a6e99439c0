// One edit of a personal vault of 10,000 accounts, as the program makes it: the event queued,
// the device synchronised over the tests' in-memory fake personal server, the vault file
// written, the whole log folded again and published to the device's real list and tree states.
// Every part of that which runs on the UI thread stalls the screens; the workers' share (the
// encryption, the strengths) does not.
//
// BM_EditPassword times the whole edit and gives the UI thread's CPU time and its longest task
// (wall and CPU) as counters. BM_EditUiParts splits the UI thread's share: the fold, the
// publication (list, tree and rows), what freeing a replaced state costs, the whole rebuild as
// the orchestrator does it, the persist's UI share (CPU time of the UI thread while the vault
// file is written) and, within it, the content's text. Argon2 runs at the tests' small limits:
// it runs on a worker anyway.
//
// The same vault with 100,000 accounts, at the production limits of Argon2, as the user meets
// it: BM_SaveLargeVault times one save of its file as a synchronisation makes it (the content's
// text, sealed, written and flushed to disk), and gives the first save after an unlock apart;
// BM_EditLargeVault times the loader of the story
// that saves an account's new password, shown from the first edit to the end of the
// synchronisation, online over the in-memory fake server (/0) and offline, every request to it
// dropped (/1). Their counters give the median and the worst of the iterations, in ms.

#include "business_logic/business_state/element_states/internet_account_state.h"
#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/business_to_ui_model/tree/folder_tree_states.h"
#include "business_logic/external_models/perso_vault/raw_perso_vault_content.h"
#include "business_logic/stories/elements/element_stories.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "foundation/background_threads.h"
#include "support/simulated_device.h"

#include "timed_application.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

using namespace kelvaro;
using namespace kelvaro::testing;

using bench::app;
using bench::TimedApplication;

double ms(qint64 ns) {
    return double(ns) / 1e6;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double worst(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

constexpr int kAccounts = 10'000;
constexpr int kLargeAccounts = 100'000;
constexpr int kFolders = 500;

QString folderId(int i) {
    return QStringLiteral("1_f%1").arg(i);
}

QString accountId(int i) {
    return QStringLiteral("1_a%1").arg(i);
}

// One device holding a synchronised vault of 500 folders and that many accounts, shown as the
// current vault, every strength weighed.
struct EditedVault {
    const int accounts;
    SimulatedNetwork network;
    SimulatedDevice device;
    std::shared_ptr<PersoVaultOrchestrator> vault;
    int edits = 0;

    EditedVault(int accountCount, CryptographyParameters cryptography)
        : accounts(accountCount), device(network, QStringLiteral("device"), cryptography) {
        vault = device.createVault(QStringLiteral("Perso"), QStringLiteral("correct horse battery"));
        const DateTime date = DateTime::local(2024, 3, 5, 14, 7, 9);
        auto& queue = vault->mutableRawContent().eventQueue;
        for (int i = 0; i < kFolders; ++i)
            queue.push_back(FolderCreationEvent{folderId(i), QStringLiteral("Folder %1").arg(i),
                                                i % 5 == 0 ? QStringLiteral("0_0") : folderId(i - i % 5)});
        for (int i = 0; i < accounts; ++i)
            queue.push_back(InternetAccountCreationEvent{accountId(i),
                                                         QStringLiteral("Account %1 of the site").arg(i),
                                                         {QStringLiteral("https://site%1.example.com/login").arg(i)},
                                                         QStringLiteral("user%1@mail.example").arg(i),
                                                         QStringLiteral("Tr0ub4dor&%1-horse").arg(i * 7919),
                                                         std::nullopt,
                                                         std::nullopt,
                                                         folderId(i % kFolders),
                                                         date});
        runTask(vault->synchro().launchDeviceSynchroThenRefreshState());
        device.env->roots->setCurrentVault(vault->publicDescription().index, false);
        rows();
        awaitStrengths();
    }

    std::size_t rows() const {
        const auto& trees = *device.env->folderTreeStates;
        return credentialListRows(*trees.filteredCredentials.value(), trees.searchState.value(), {}).size();
    }

    int weighed() const {
        auto& lists = *device.env->vaultListStates;
        return lists.useAccountCount(AggStrength::green, nullptr) +
               lists.useAccountCount(AggStrength::orange, nullptr) + lists.useAccountCount(AggStrength::red, nullptr);
    }

    // No worker competes with what is timed.
    void awaitStrengths() {
        while (weighed() < accounts) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
    }

    void editOnePassword() {
        const int n = edits++;
        runTask(vault->elements().editInternetAccountPassword(accountId((n * 37) % accounts),
                                                              QStringLiteral("n3w-p4ss-%1!").arg(n), true));
    }

    // The edit story saving a new password for one account, as the account's page does: the
    // time its loader is shown, in ms.
    double editThroughTheStory() {
        const int n = edits++;
        const QString id = accountId((n * 37) % accounts);
        const auto stored = device.env->vaultListStates->findInternetAccount(id);
        InternetAccountValues values{stored->name, stored->login, QStringLiteral("n3w-p4ss-%1!").arg(n),
                                     stored->note, stored->totp,  stored->urls};
        QElapsedTimer shown;
        qint64 shownNs = 0;
        const auto watch = device.env->indicators->loadingStateNotifier().subscribe([&](const LoadingState& loading) {
            if (loading.loading)
                shown.start();
            else if (shown.isValid())
                shownNs = shown.nsecsElapsed();
        });
        bool saved = false;
        runTask(
            storyEditInternetAccount(device.env, id, std::move(values),
                                     EditElementCallbacks{.onError = {}, .onSuccess = [&](bool) { saved = true; }}));
        if (!saved) std::fprintf(stderr, "the edit story failed\n");
        return ms(shownNs);
    }

    // Locked, then unlocked and shown again, every strength weighed: nothing of the saves before
    // is kept.
    void lockAndUnlock() {
        vault->lock();
        while (vault->rawContent()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        runTask(vault->password().authWithPassword(QStringLiteral("correct horse battery")));
        device.env->roots->setCurrentVault(vault->publicDescription().index, false);
        rows();
        awaitStrengths();
    }

    void offline(bool unreachable) {
        network.transport.clearFaults();
        if (unreachable)
            network.transport.dropConnection(RequestTarget::under(QUrl(SimulatedNetwork::kPersoServerOrigin)), 1 << 20);
    }
};

EditedVault& editedVault() {
    static EditedVault* vault = new EditedVault(kAccounts, fastCryptographyParameters());
    return *vault;
}

EditedVault& largeVault() {
    static EditedVault* vault = new EditedVault(kLargeAccounts, CryptographyParameters::production());
    return *vault;
}

// Timed: the whole edit, as the user's "save" starts it, until the operation has ended.
void BM_EditPassword(benchmark::State& state) {
    EditedVault& edited = editedVault();
    std::vector<double> uiCpu, longest, longestCpu;
    for (auto _ : state) {
        state.PauseTiming();
        edited.awaitStrengths();
        app()->longestTaskNs = 0;
        app()->longestTaskCpuNs = 0;
        const qint64 cpu = TimedApplication::threadCpuNs();
        state.ResumeTiming();
        edited.editOnePassword();
        benchmark::DoNotOptimize(edited.rows());
        state.PauseTiming();
        uiCpu.push_back(ms(TimedApplication::threadCpuNs() - cpu));
        longest.push_back(ms(app()->longestTaskNs));
        longestCpu.push_back(ms(app()->longestTaskCpuNs));
        state.ResumeTiming();
    }
    // Medians of the iterations, in milliseconds.
    state.counters["ui_cpu_ms"] = median(uiCpu);
    state.counters["longest_ui_task_ms"] = median(longest);
    state.counters["longest_ui_task_cpu_ms"] = median(longestCpu);
}
BENCHMARK(BM_EditPassword)->Unit(benchmark::kMillisecond)->Iterations(15)->UseRealTime();

// The UI thread's CPU time of a step run at once on the UI thread (the wall time of a shared
// machine also counts the time other processes held the core).
double timed(const std::function<void()>& step) {
    const qint64 cpu = TimedApplication::threadCpuNs();
    step();
    return ms(TimedApplication::threadCpuNs() - cpu);
}

// Untimed as a whole: each step of an edit's UI share is a counter (medians of CPU times, ms).
void BM_EditUiParts(benchmark::State& state) {
    EditedVault& edited = editedVault();
    auto& vault = *edited.vault;
    std::vector<double> fold, publication, freeing, rebuild, persistCpu, persistLongest, text, treeText;
    for (auto _ : state) {
        edited.awaitStrengths();
        // A new event in the log, as an edit leaves it before its rebuild.
        edited.editOnePassword();
        edited.awaitStrengths();
        backgroundPool().waitForDone();

        std::shared_ptr<const PersoVaultStateUnlocked> folded;
        fold.push_back(timed([&] {
            const auto& content = *vault.rawContent();
            std::vector<std::reference_wrapper<const KelvaroEvent>> events;
            events.reserve(content.eventList.size() + content.eventQueue.size());
            for (const auto& [index, event] : content.eventList) events.emplace_back(event);
            for (const auto& event : content.eventQueue) events.emplace_back(event);
            folded = PersoVaultStateUnlocked::initWithEvents(
                events, std::vector<std::pair<QString, std::vector<KelvaroEvent>>>{});
        }));
        // The replaced state stays here, so that the publication alone is timed.
        std::shared_ptr<const PersoVaultStateUnlocked> replaced = vault.unlockedState();
        publication.push_back(timed([&] {
            vault.setValue(std::move(folded));
            benchmark::DoNotOptimize(edited.rows());
        }));
        freeing.push_back(timed([&] { replaced.reset(); }));
        edited.awaitStrengths();

        rebuild.push_back(timed([&] {
            vault.publisher()._rebuildFullState();
            benchmark::DoNotOptimize(edited.rows());
        }));
        edited.awaitStrengths();

        text.push_back(timed([&] { benchmark::DoNotOptimize(vault.rawContent()->toJsonText().size()); }));
        treeText.push_back(timed(
            [&] { benchmark::DoNotOptimize(QString::fromStdString(vault.rawContent()->toJsonString()).size()); }));

        app()->longestTaskNs = 0;
        const qint64 cpu = TimedApplication::threadCpuNs();
        runTask(vault.file().persist());
        persistCpu.push_back(ms(TimedApplication::threadCpuNs() - cpu));
        persistLongest.push_back(ms(app()->longestTaskNs));
    }
    state.counters["fold_ms"] = median(fold);
    state.counters["publication_ms"] = median(publication);
    state.counters["free_state_ms"] = median(freeing);
    state.counters["rebuild_ui_ms"] = median(rebuild);
    state.counters["persist_ui_cpu_ms"] = median(persistCpu);
    state.counters["persist_longest_ui_task_ms"] = median(persistLongest);
    // The content's text as the vault file encrypts it, and as it was made before (a tree per
    // event, then widened to UTF-16 for the encryption to narrow it again).
    state.counters["content_text_ms"] = median(text);
    state.counters["content_text_through_trees_ms"] = median(treeText);
}
BENCHMARK(BM_EditUiParts)->Unit(benchmark::kMillisecond)->Iterations(9)->UseRealTime();

// Timed: one save of the large vault's file, as a synchronisation makes it. Untimed, the first
// save after an unlock, which derives the key of the saves from the password first.
void BM_SaveLargeVault(benchmark::State& state) {
    EditedVault& large = largeVault();
    large.offline(false);
    large.lockAndUnlock();
    QElapsedTimer first;
    first.start();
    runTask(large.vault->file().persist());
    state.counters["first_save_after_unlock_ms"] = ms(first.nsecsElapsed());
    std::vector<double> saves;
    for (auto _ : state) {
        state.PauseTiming();
        large.awaitStrengths();
        QElapsedTimer timer;
        timer.start();
        state.ResumeTiming();
        runTask(large.vault->file().persist());
        state.PauseTiming();
        saves.push_back(ms(timer.nsecsElapsed()));
        state.ResumeTiming();
    }
    const auto file = runTask(large.device.vaultFiles->read(large.vault->publicDescription().index));
    state.counters["file_mb"] = file ? double(file->size()) / (1 << 20) : 0;
    state.counters["save_median_ms"] = median(saves);
    state.counters["save_worst_ms"] = worst(saves);
}
BENCHMARK(BM_SaveLargeVault)->Unit(benchmark::kMillisecond)->Iterations(9)->UseRealTime();

// Timed: the loader of the edit story, online (0) or offline (1). Untimed, the first edit after
// an unlock, whose save writes the whole text.
void BM_EditLargeVault(benchmark::State& state) {
    EditedVault& large = largeVault();
    large.offline(state.range(0) == 1);
    large.lockAndUnlock();
    state.counters["first_after_unlock_ms"] = large.editThroughTheStory();
    std::vector<double> loader;
    for (auto _ : state) {
        large.awaitStrengths();
        const double shown = large.editThroughTheStory();
        state.SetIterationTime(shown / 1000);
        loader.push_back(shown);
    }
    large.offline(false);
    state.counters["loader_median_ms"] = median(loader);
    state.counters["loader_worst_ms"] = worst(loader);
}
BENCHMARK(BM_EditLargeVault)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    TimedApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
