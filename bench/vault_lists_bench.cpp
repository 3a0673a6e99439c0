// A large personal vault as the screens see it, on the path a user takes: open the vault,
// then search. Bars: from the decrypted content to the first list state of 10,000 accounts
// within 100 ms with no single task of the UI thread over 16 ms, the strengths arriving later
// from the workers; the first keystroke after a fold within 5 ms; a repeated keystroke within
// 3 ms. Beside them, the first keystroke after opening (before the workers' search texts are all
// made, as well as after), and parse
// and fold of a 50,000-event log written by our own writer.
//
// The program's own QCoreApplication times every event it delivers, so the longest task of the
// UI thread shows as a counter.

#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/business_to_ui_model/tree/folder_tree_states.h"
#include "business_logic/external_models/perso_vault/perso_event_json.h"
#include "business_logic/external_models/perso_vault/raw_perso_vault_content.h"
#include "business_logic/services/password/password_occurrences.h"
#include "business_logic/stories/perso_vault/methods/account_password_methods.h"

#include "foundation/background_threads.h"
#include "foundation/error_reporting.h"
#include "foundation/json_io.h"
#include "foundation/thread_heap.h"

#include "events_in_order.h"
#include "timed_application.h"

#include <benchmark/benchmark.h>
#include <boost/json/monotonic_resource.hpp>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QProcess>
#include <QTemporaryFile>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <ranges>
#include <type_traits>
#include <utility>

namespace {

using namespace kelvaro;

using bench::app;
using bench::TimedApplication;

const QString kRoot = QStringLiteral("0_0");
const DateTime kDate = DateTime::local(2024, 3, 5, 14, 7, 9);

QString folderId(int i) {
    return QStringLiteral("1_f%1").arg(i);
}

// 500 folders (100 at the top, four below each) and the accounts spread over them, each with
// its own site, login and password.
std::vector<KelvaroEvent> creations(int accounts) {
    std::vector<KelvaroEvent> log;
    for (int i = 0; i < 500; ++i)
        log.push_back(FolderCreationEvent{folderId(i), QStringLiteral("Folder %1").arg(i),
                                          i % 5 == 0 ? kRoot : folderId(i - i % 5)});
    for (int i = 0; i < accounts; ++i)
        log.push_back(InternetAccountCreationEvent{QStringLiteral("1_a%1").arg(i),
                                                   QStringLiteral("Account %1 of the site").arg(i),
                                                   {QStringLiteral("https://site%1.example.com/login").arg(i)},
                                                   QStringLiteral("user%1@mail.example").arg(i),
                                                   QStringLiteral("Tr0ub4dor&%1-horse").arg(i * 7919),
                                                   std::nullopt,
                                                   std::nullopt,
                                                   folderId(i % 500),
                                                   kDate});
    return log;
}

// The plaintext of the vault file, as our own writer writes it.
std::string vaultText(std::vector<KelvaroEvent> log) {
    IndexedEventList events;
    std::int64_t index = 0;
    for (KelvaroEvent& event : log) events.emplace(++index, std::move(event));
    return RawPersoVaultContent(std::move(events), {}, PersoVaultMetadata::virgin()).toJsonString();
}

// The content as it was read before: the whole document first, then the events out of it.
RawPersoVaultContent readWholeDocument(const std::string& text) {
    boost::json::monotonic_resource resource;
    const json::value root = json::parse(text, &resource);
    const json::object& o = json::asObject(root);
    RawPersoVaultContent content;
    content.eventList = perso_event_json::readEventList(o);
    content.eventQueue = perso_event_json::readEventQueue(o);
    if (const json::value* meta = o.if_contains("metadata"))
        content.metadata = PersoVaultMetadata::fromJson(json::asObject(*meta, "metadata"));
    return content;
}

// Whether the content is read as the program reads it now, or through the whole document.
bool gWholeDocument = false;
// Whether the opening worker grows its heap first, as the unlock does.
bool gGrowHeap = true;

std::shared_ptr<const PersoVaultStateUnlocked> parseAndFold(const std::string& text) {
    const RawPersoVaultContent content =
        gWholeDocument ? readWholeDocument(text) : RawPersoVaultContent::fromJsonString(text);
    return PersoVaultStateUnlocked::initWithEvents(bench::EventsInOrder{content.eventList},
                                                   std::vector<std::pair<QString, std::vector<KelvaroEvent>>>{});
}

// The list states of one device over a personal vault, as the start-up wires them, with the
// real estimator on the workers.
struct Screens {
    std::shared_ptr<CascadeStateNotifier> registry = std::make_shared<CascadeStateNotifier>();
    StateRoots roots{registry};
    VaultListOrchestrator vaultList{registry, currentErrorReporter()};
    std::shared_ptr<const PersoVaultStateUnlocked> state;
    // The orchestrator's occurrence counts, by keyed hash.
    PasswordOccurrences passwordCounts;
    std::shared_ptr<AccountStrengthCache> strengths = std::make_shared<AccountStrengthCache>(currentErrorReporter());
    std::unique_ptr<VaultListStates> lists;
    std::unique_ptr<FolderTreeStates> trees;

    Screens() {
        auto services = std::make_shared<VaultServices>();
        services->unlockedPersoVaultState = [this](std::int64_t) { return state; };
        auto listServices = std::make_shared<ListStateServices>();
        listServices->passwordOccurrencesCount = [this](const CurrentVault&, const QString& password) {
            return passwordCounts.count(password);
        };
        lists = std::make_unique<VaultListStates>(roots, vaultList, services, listServices, currentErrorReporter(),
                                                  strengths);
        trees = std::make_unique<FolderTreeStates>(roots, *lists, currentErrorReporter());
    }

    // What the orchestrator does with a new state (the replaced one freed by a worker), then
    // what the credential list reads.
    std::size_t publish(std::shared_ptr<const PersoVaultStateUnlocked> next) {
        passwordCounts.clear();
        for (const auto& account : next->internetAccounts) passwordCounts.add(account->password);
        std::shared_ptr<const PersoVaultStateUnlocked> replaced = std::exchange(state, std::move(next));
        if (replaced.use_count() == 1)
            backgroundPool().start([replaced = std::move(replaced)]() mutable {
                giveWayToTheUiThread();
                replaced.reset();
            });
        if (roots.currentVault.value())
            roots.vaultStateDidUpdate();
        else
            roots.setCurrentVault(1, false);
        return rows();
    }

    // What the orchestrator does when it opens the vault: the state, the password counts and
    // the whole tree come from the worker that parsed and folded the content; the UI thread
    // installs them.
    std::size_t install(std::shared_ptr<const PersoVaultStateUnlocked> opened, PasswordOccurrences counts,
                        FolderTreeStates::TreeMadeAhead tree) {
        passwordCounts = std::move(counts);
        trees->offerTree(std::move(tree));
        state = std::move(opened);
        roots.setCurrentVault(1, false);
        return rows();
    }

    std::size_t rows() const {
        return credentialListRows(*trees->filteredCredentials.value(), trees->searchState.value(), {}).size();
    }

    // Until every strength is weighed and shown: the list shows the results in several turns
    // of the loop when many arrive at once.
    void awaitStrengths() {
        const auto allShown = [this] {
            const InternetAccountList& accounts = lists->internetAccountListState.value();
            return std::ranges::all_of(accounts, [](const auto& account) { return account.strength.has_value(); });
        };
        while (strengths->weighing() > 0 || !allShown()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
    }
};

constexpr int kAccounts = 10'000;

const std::string& tenThousandAccounts() {
    static const std::string text = vaultText(creations(kAccounts));
    return text;
}

double ms(qint64 ns) {
    return double(ns) / 1e6;
}

struct Opened {
    std::shared_ptr<const PersoVaultStateUnlocked> state;
    std::optional<PasswordOccurrences> passwordCounts;
    std::optional<FolderTreeStates::TreeMadeAhead> tree;
    // The worker's own time (a loaded machine lends its core to others meanwhile).
    qint64 workerCpuNs = 0;
};

// Runs the work on a worker while the UI thread turns its event loop, as the orchestrator's
// unlock awaits it.
template <class Work>
auto onWorkerWhileLooping(Work work) {
    using Result = std::invoke_result_t<Work>;
    QFutureWatcher<Result> watcher;
    bool finished = false;
    QObject::connect(&watcher, &QFutureWatcher<Result>::finished, [&finished] { finished = true; });
    watcher.setFuture(QtConcurrent::run(std::move(work)));
    while (!finished) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return watcher.result();
}

// What the unlock does on its worker: parse and fold, then build the tree while the passwords are
// counted aside. The UI thread is readied to show the result meanwhile, as the unlock readies it.
// The room made in the UI thread's heap to show the result is held until it is shown.
Opened openOnWorker(Screens& screens, const std::string& text, HeapRoom& showingRoom) {
    if (gGrowHeap) showingRoom = prepareToShowLargeWork(RawPersoVaultContent::showingHeapBytes(text.size()));
    return onWorkerWhileLooping([&text, counts = screens.passwordCounts.emptyAlike(), rootName = rootFolderName()] {
        const qint64 cpu = TimedApplication::threadCpuNs();
        const HeapRoom room =
            gGrowHeap ? growThisWorkersHeap(RawPersoVaultContent::openingHeapBytes(text.size())) : HeapRoom();
        Opened result{parseAndFold(text), std::nullopt, std::nullopt};
        const PersoVaultStateUnlocked& folded = *result.state;
        QFuture<PasswordOccurrences> counting = countPasswordsAside(result.state, counts);
        result.tree = FolderTreeStates::makeTreeAhead(result.state, folded.folders, folded.internetAccounts,
                                                      folded.secureCodes, folded.connectorAccounts, rootName);
        result.passwordCounts.emplace(counting.takeResult());
        result.workerCpuNs = TimedApplication::threadCpuNs() - cpu;
        return result;
    });
}

// Timed: parse and fold on a worker (the UI thread's share of it is a counter), then the UI
// thread's task that installs the state and builds the rows. The strengths then arrive from
// the workers (untimed; their own time and the longest UI task they cause are counters).
void BM_OpenVaultToFirstListState(benchmark::State& state) {
    const std::string& text = tenThousandAccounts();
    double parseFold = 0, parseFoldUi = 0, uiTask = 0, uiTaskCpu = 0, strengthsArrive = 0, longestArrival = 0,
           longestArrivalCpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto screens = std::make_unique<Screens>();
        app()->longestTaskNs = 0;
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        HeapRoom showingRoom;
        Opened opened = openOnWorker(*screens, text, showingRoom);
        const qint64 folding = timer.nsecsElapsed();
        const qint64 foldingUi = app()->longestTaskNs;
        const qint64 installCpu = TimedApplication::threadCpuNs();
        benchmark::DoNotOptimize(
            screens->install(std::move(opened.state), std::move(*opened.passwordCounts), std::move(*opened.tree)));
        showingRoom = {};
        const qint64 opened_ = timer.nsecsElapsed();
        uiTaskCpu = std::max(uiTaskCpu, ms(TimedApplication::threadCpuNs() - installCpu));
        state.PauseTiming();
        app()->longestTaskNs = 0;
        app()->longestTaskCpuNs = 0;
        screens->awaitStrengths();
        strengthsArrive = std::max(strengthsArrive, ms(timer.nsecsElapsed()));
        longestArrival = std::max(longestArrival, ms(app()->longestTaskNs));
        longestArrivalCpu = std::max(longestArrivalCpu, ms(app()->longestTaskCpuNs));
        parseFold = std::max(parseFold, ms(folding));
        parseFoldUi = std::max(parseFoldUi, ms(foldingUi));
        uiTask = std::max(uiTask, ms(opened_ - folding));
        if (screens->lists->useAccountCount(AggStrength::green, nullptr) +
                screens->lists->useAccountCount(AggStrength::orange, nullptr) +
                screens->lists->useAccountCount(AggStrength::red, nullptr) !=
            kAccounts)
            state.SkipWithError("not every strength arrived");
        screens.reset();
        state.ResumeTiming();
    }
    // The longest of the iterations, each in milliseconds.
    state.counters["parse_fold_worker_ms"] = parseFold;
    state.counters["parse_fold_ui_share_ms"] = parseFoldUi;
    state.counters["publish_ui_task_ms"] = uiTask;
    state.counters["publish_ui_task_cpu_ms"] = uiTaskCpu;
    state.counters["longest_arrival_task_cpu_ms"] = longestArrivalCpu;
    state.counters["strengths_all_in_ms"] = strengthsArrive;
    state.counters["longest_arrival_task_ms"] = longestArrival;
}
BENCHMARK(BM_OpenVaultToFirstListState)->Unit(benchmark::kMillisecond)->Iterations(5);

// In a process of its own, started with --first-open=<file> (with --whole-document, the content
// read through the whole document; with --grow-heap, the worker's heap grown first as the unlock
// does): the text read from the file, then timed from the decrypted content to the first list
// state, as the first unlock after the program started meets it (no memory the allocator
// already holds, no code already in the caches). Prints the worker's share (wall, then its own
// time), the UI task that installs (wall, CPU), the whole, in milliseconds, and the rows.

int firstOpenInThisProcess(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 2;
    const QByteArray bytes = file.readAll();
    const std::string text(bytes.constData(), std::size_t(bytes.size()));
    auto screens = std::make_unique<Screens>();
    QElapsedTimer timer;
    timer.start();
    HeapRoom showingRoom;
    Opened opened = openOnWorker(*screens, text, showingRoom);
    const qint64 folding = timer.nsecsElapsed();
    const qint64 installCpu = TimedApplication::threadCpuNs();
    const std::size_t rows =
        screens->install(std::move(opened.state), std::move(*opened.passwordCounts), std::move(*opened.tree));
    showingRoom = {};
    const qint64 whole = timer.nsecsElapsed();
    std::printf("%f %f %f %f %f %zu\n", ms(folding), ms(opened.workerCpuNs), ms(whole - folding),
                ms(TimedApplication::threadCpuNs() - installCpu), ms(whole), rows);
    std::fflush(stdout);
    // The strengths need not arrive: the process ends here.
    std::_Exit(0);
}

// Timed: a fresh process per iteration, as above (its start and the reading of the file are not
// counted); the medians of what it measured as counters, and the worst of the whole. Paired: as the program opens,
// beside the content read through the whole document and beside the worker's heap left to grow as it goes.
void BM_FirstOpenInFreshProcess(benchmark::State& state) {
    static QTemporaryFile* file = [] {
        auto* made = new QTemporaryFile;
        made->open();
        made->write(tenThousandAccounts().data(), qint64(tenThousandAccounts().size()));
        made->flush();
        return made;
    }();
    QStringList arguments{QStringLiteral("--first-open=") + file->fileName()};
    if (state.range(0) != 0) arguments << QStringLiteral("--whole-document");
    if (state.range(1) != 0) arguments << QStringLiteral("--grow-heap");
    std::vector<double> worker, workerCpu, install, installCpu, total;
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), arguments);
        child.waitForFinished(120'000);
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        if (figures.size() != 6 || figures[5].toInt() == 0) {
            state.SkipWithError("the child process measured nothing");
            return;
        }
        worker.push_back(figures[0].toDouble());
        workerCpu.push_back(figures[1].toDouble());
        install.push_back(figures[2].toDouble());
        installCpu.push_back(figures[3].toDouble());
        total.push_back(figures[4].toDouble());
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    state.counters["worker_ms"] = median(worker);
    state.counters["worker_cpu_ms"] = median(workerCpu);
    state.counters["install_ui_task_ms"] = median(install);
    state.counters["install_ui_task_cpu_ms"] = median(installCpu);
    state.counters["content_to_first_list_ms"] = median(total);
    state.counters["content_to_first_list_ms_max"] = *std::max_element(total.begin(), total.end());
}
BENCHMARK(BM_FirstOpenInFreshProcess)
    ->ArgNames({"wholeDocument", "growHeap"})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7)
    ->UseRealTime();

// Timed: reading the content of 10,000 accounts, event by event as the program does, and
// through the whole document as before.
void BM_ReadContent(benchmark::State& state) {
    const std::string& text = tenThousandAccounts();
    const bool whole = state.range(0) != 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            (whole ? readWholeDocument(text) : RawPersoVaultContent::fromJsonString(text)).eventList.size());
    state.SetBytesProcessed(state.iterations() * std::int64_t(text.size()));
}
BENCHMARK(BM_ReadContent)->ArgName("wholeDocument")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// An open vault whose strengths have arrived.
Screens& openVault() {
    static Screens* screens = [] {
        auto* opened = new Screens;
        opened->publish(parseAndFold(tenThousandAccounts()));
        opened->awaitStrengths();
        return opened;
    }();
    return *screens;
}

// Lets the event loop run for that long, as a program runs between two things a user does.
void runEventLoopFor(int milliseconds) {
    if (milliseconds <= 0) return;
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Timed: the first keystroke of a vault just opened, as an unlock opens it. Between the first
// list state and the keystroke the event loop runs for as many 16 ms frames as the argument
// says (untimed): 0 is a keystroke already waiting when the list shows (the workers have just
// started on the search texts; the keystroke takes the pieces none has started and waits for
// the others), 2 is a user typing a third of a second after the list shows at the soonest. The
// strength batches run on the workers meanwhile, as in the program. Whether the texts had
// arrived is a counter; so are the median keystroke, in wall time and in the UI thread's own
// time, which a shared machine disturbs less than the mean.
void BM_FirstKeystrokeAfterOpening(benchmark::State& state) {
    const std::string& text = tenThousandAccounts();
    const int frames = int(state.range(0));
    std::size_t rows = 0;
    double ready = 0, iterations = 0;
    std::vector<double> wall, cpu;
    for (auto _ : state) {
        state.PauseTiming();
        auto screens = std::make_unique<Screens>();
        HeapRoom showingRoom;
        Opened opened = openOnWorker(*screens, text, showingRoom);
        screens->install(std::move(opened.state), std::move(*opened.passwordCounts), std::move(*opened.tree));
        showingRoom = {};
        runEventLoopFor(frames * 16);
        ready += screens->trees->searchTextCount() > 0;
        ++iterations;
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        const qint64 startCpu = TimedApplication::threadCpuNs();
        screens->trees->setSearch(QStringLiteral("site12"));
        rows = screens->rows();
        wall.push_back(ms(timer.nsecsElapsed()));
        cpu.push_back(ms(TimedApplication::threadCpuNs() - startCpu));
        state.PauseTiming();
        screens->awaitStrengths();
        screens.reset();
        state.ResumeTiming();
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    state.counters["rows"] = double(rows);
    state.counters["texts_ready_share"] = ready / iterations;
    state.counters["median_ms"] = wall[wall.size() / 2];
    state.counters["median_ui_cpu_ms"] = cpu[cpu.size() / 2];
}
BENCHMARK(BM_FirstKeystrokeAfterOpening)
    ->ArgName("frames")
    ->Arg(0)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9);

// Timed: one keystroke right after the vault changed (a fold made every element state anew),
// in a vault searched before. Once searched, a vault's texts follow each fold as it is
// published; BM_FoldPublicationWithSearchTexts shows that share.
void BM_FirstKeystrokeAfterFold(benchmark::State& state) {
    Screens& screens = openVault();
    const std::string& text = tenThousandAccounts();
    screens.trees->setSearch(QStringLiteral("site"));
    std::size_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        screens.trees->setSearch(QString());
        screens.publish(parseAndFold(text));
        state.ResumeTiming();
        screens.trees->setSearch(QStringLiteral("site12"));
        rows = screens.rows();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_FirstKeystrokeAfterFold)->Unit(benchmark::kMillisecond)->Iterations(20);

// Timed: the publication of a fold, in turn on a vault never searched and on one searched
// before (whose texts follow the fold); medians of each as counters, wall time and the UI
// thread's own time. Beside them, untimed, the list states' share: the same fold published to
// the lists alone, without trees, the orchestrator's password counts made beforehand.
void BM_FoldPublicationWithSearchTexts(benchmark::State& state) {
    const std::string& text = tenThousandAccounts();
    Screens plain, searched, listsOnly;
    listsOnly.trees.reset();
    plain.publish(parseAndFold(text));
    searched.publish(parseAndFold(text));
    searched.trees->setSearch(QStringLiteral("site"));
    searched.trees->setSearch(QString());
    auto publishToLists = [&listsOnly](std::shared_ptr<const PersoVaultStateUnlocked> next) {
        listsOnly.passwordCounts.clear();
        for (const auto& account : next->internetAccounts) listsOnly.passwordCounts.add(account->password);
        std::swap(listsOnly.state, next);
        const qint64 cpu = TimedApplication::threadCpuNs();
        QElapsedTimer timer;
        timer.start();
        if (listsOnly.roots.currentVault.value())
            listsOnly.roots.vaultStateDidUpdate();
        else
            listsOnly.roots.setCurrentVault(1, false);
        const std::pair took{ms(timer.nsecsElapsed()), ms(TimedApplication::threadCpuNs() - cpu)};
        next.reset();  // the replaced state is the orchestrator's to free
        benchmark::DoNotOptimize(listsOnly.lists->internetAccountListState.value().size());
        return took;
    };
    publishToLists(parseAndFold(text));
    std::vector<double> took[3], cpu[3];
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            Screens& screens = turn == 0 ? plain : searched;
            state.PauseTiming();
            screens.awaitStrengths();  // no worker competes with the publication
            auto folded = parseAndFold(text);
            state.ResumeTiming();
            const qint64 startCpu = TimedApplication::threadCpuNs();
            QElapsedTimer timer;
            timer.start();
            benchmark::DoNotOptimize(screens.publish(std::move(folded)));
            took[turn].push_back(ms(timer.nsecsElapsed()));
            cpu[turn].push_back(ms(TimedApplication::threadCpuNs() - startCpu));
        }
        state.PauseTiming();
        listsOnly.awaitStrengths();
        const auto [wall, own] = publishToLists(parseAndFold(text));
        took[2].push_back(wall);
        cpu[2].push_back(own);
        state.ResumeTiming();
    }
    const char* names[] = {"never_searched", "searched", "list_states_share"};
    for (int turn = 0; turn < 3; ++turn) {
        std::sort(took[turn].begin(), took[turn].end());
        std::sort(cpu[turn].begin(), cpu[turn].end());
        state.counters[std::string(names[turn]) + "_ms"] = took[turn][took[turn].size() / 2];
        state.counters[std::string(names[turn]) + "_cpu_ms"] = cpu[turn][cpu[turn].size() / 2];
    }
}
BENCHMARK(BM_FoldPublicationWithSearchTexts)->Unit(benchmark::kMillisecond)->Iterations(7);

// Timed: typing a letter then deleting it, over and over ("site12" / "site1" finds about a
// tenth of the accounts, "acco" / "acc" all of them).
void BM_RepeatedKeystroke(benchmark::State& state) {
    Screens& screens = openVault();
    const QString texts[] = {state.range(0) == 0 ? QStringLiteral("site12") : QStringLiteral("acco"),
                             state.range(0) == 0 ? QStringLiteral("site1") : QStringLiteral("acc")};
    screens.trees->setSearch(texts[1]);
    std::size_t rows = 0;
    int next = 0;
    for (auto _ : state) {
        screens.trees->setSearch(texts[next]);
        next = 1 - next;
        rows = screens.rows();
    }
    screens.trees->setSearch(QString());
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_RepeatedKeystroke)->ArgName("matchesAll")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A long-lived log: creations, then editions, moves and deletions.
std::vector<KelvaroEvent> fiftyThousandEvents() {
    std::vector<KelvaroEvent> log = creations(20'000);
    for (int i = 0; log.size() < 50'000; ++i) {
        const QString id = QStringLiteral("1_a%1").arg((i * 7) % 20'000);
        switch (i % 6) {
            case 0:
            case 1:
                log.push_back(InternetAccountPasswordEditionEvent{id, QStringLiteral("n3w-%1!").arg(i), kDate});
                break;
            case 2:
                log.push_back(InternetAccountNameEditionEvent{id, QStringLiteral("Renamed %1").arg(i), kDate});
                break;
            case 3:
                log.push_back(InternetAccountMoveEvent{id, folderId(i % 500), kDate});
                break;
            case 4:
                log.push_back(InternetAccountNoteEditionEvent{id, QStringLiteral("note %1").arg(i), kDate});
                break;
            default:
                log.push_back(SecureCodeCreationEvent{QStringLiteral("1_s%1").arg(i), QStringLiteral("Door"),
                                                      QStringLiteral("1234"), folderId(i % 500), std::nullopt});
                break;
        }
    }
    return log;
}

void BM_ParseAndFold50kEvents(benchmark::State& state) {
    static const std::string text = vaultText(fiftyThousandEvents());
    for (auto _ : state) benchmark::DoNotOptimize(parseAndFold(text));
    state.SetItemsProcessed(state.iterations() * 50'000);
    state.SetBytesProcessed(state.iterations() * std::int64_t(text.size()));
}
BENCHMARK(BM_ParseAndFold50kEvents)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    TimedApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString firstOpen = QStringLiteral("--first-open=");
    for (const QString& argument : arguments) {
        if (!argument.startsWith(firstOpen)) continue;
        gWholeDocument = arguments.contains(QStringLiteral("--whole-document"));
        gGrowHeap = arguments.contains(QStringLiteral("--grow-heap"));
        return firstOpenInThisProcess(argument.mid(firstOpen.size()));
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
