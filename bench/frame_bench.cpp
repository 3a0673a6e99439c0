// What a user of a 10,000-account vault feels, one operation at a time, through the program's
// own orchestrators, list states and trees over the tests' in-memory fake servers (Argon2 at the
// tests' small limits; it runs on a worker anyway). For each operation: the longest task of the
// UI thread in wall time and in the thread's own CPU time (a shared machine lengthens the wall
// time of a task by the time other processes held the core), the UI thread's CPU time over the
// whole operation, and the operation's own time until its result shows. Medians over the
// iterations, in milliseconds, and the worst of the longest tasks (…_max). The bar for every
// task is half a 120 Hz frame, 4 ms of the thread's own time. What the fake servers take to
// answer stands for other machines: it is set aside from the UI thread's figures (not from the
// operation's own time).
//
// Each operation's label names the longest task (in CPU time) of its worst iteration: the
// innermost function of the program that every sample of its stack ran, then the one most
// samples ended in, with their share (see task_sampler.h).
//
// Operations: unlocking a personal vault and a pro vault until the first list shows, the
// strengths arriving afterwards, a search keystroke typed in the same turn as the first list
// and one typed later, an edit, a synchronisation that brings 1,000 events, and a lock of each.
// Apart from those, warm, the first unlock of each vault in a program just started.

#include "business_logic/stories/pro_vault/pro_vault_test_support.h"

#include "restarted_pro_device.h"
#include "simulated_vaults.h"
#include "task_sampler.h"
#include "timed_application.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include <unistd.h>

namespace {

using namespace kelvaro;
using namespace kelvaro::testing;

using namespace kelvaro::bench;

constexpr int kAccounts = 10'000;
constexpr int kReceived = 1'000;
const DateTime kDate = benchDate();

double ms(qint64 ns) {
    return double(ns) / 1e6;
}

double monotonicSeconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Tells where the longest task of each operation ran. Its stack is sampled while it runs, and
// named (longestName()); with FRAME_BENCH_TASKS set, each operation also prints its longest task
// in wall time and in CPU time, with the UI thread's id, the task's span on the monotonic clock
// (the clock of `perf record -k CLOCK_MONOTONIC`, for `perf script --tid --time`), the
// receiver's class and the event's type (52 is a deferred delete, 43 a queued call, 1 a timer).
class TracedApplication final : public TimedApplication {
public:
    using TimedApplication::TimedApplication;
    struct Task {
        double start = 0, end = 0, wallMs = 0, cpuMs = 0;
        QByteArray receiver;
        int event = 0;
    };
    bool notify(QObject* receiver, QEvent* event) override {
        if (_depth > 0) {
            ++_depth;
            const bool handled = TimedApplication::notify(receiver, event);
            --_depth;
            return handled;
        }
        // Read first: the receiver may be gone once the event is handled.
        Task task{monotonicSeconds(), 0, 0, 0, QByteArray(receiver->metaObject()->className()), int(event->type())};
        const qint64 wall = longestTaskNs, cpu = longestTaskCpuNs;
        const qint64 cpuBefore = threadCpuNs(), aside = asideNs, asideCpu = asideCpuNs;
        ++_depth;
        sampler.begin();
        const bool handled = TimedApplication::notify(receiver, event);
        sampler.end();
        --_depth;
        task.end = monotonicSeconds();
        task.wallMs = (task.end - task.start) * 1e3 - ms(asideNs - aside);
        task.cpuMs = ms(threadCpuNs() - cpuBefore - (asideCpuNs - asideCpu));
        if (longestTaskNs != wall) longestWall = task;
        if (longestTaskCpuNs != cpu) {
            longestCpu = task;
            sampler.keep();
        }
        return handled;
    }
    void forget() {
        longestWall = longestCpu = {};
        sampler.forget();
    }
    QString longestName() const {
        return sampler.describeKept() +
               QStringLiteral(" (%1 event %2)").arg(QString::fromLatin1(longestCpu.receiver)).arg(longestCpu.event);
    }
    void print(const char* operation) const {
        if (!tracing) return;
        const auto line = [&](const char* what, const Task& t) {
            std::fprintf(stderr, "%s longest %s: wall %.2f ms cpu %.2f ms, tid %d, %.6f,%.6f, %s event %d\n", operation,
                         what, t.wallMs, t.cpuMs, int(gettid()), t.start, t.end, t.receiver.constData(), t.event);
        };
        line("wall", longestWall);
        line("cpu", longestCpu);
        std::fprintf(stderr, "%s longest cpu ran: %s\n%s\n", operation, qPrintable(longestName()),
                     qPrintable(sampler.histogramOfKept()));
    }

    const bool tracing = std::getenv("FRAME_BENCH_TASKS") != nullptr;
    Task longestWall, longestCpu;
    TaskSampler sampler{asideNs, asideCpuNs};

private:
    int _depth = 0;
};

TracedApplication* traced() {
    return static_cast<TracedApplication*>(app());
}

// One operation's figures, and what its longest task (in CPU time) ran.
struct Figures {
    double longest = 0, longestCpu = 0, uiCpu = 0, whole = 0;
    QString longestRan;
};

// The figures of each iteration of an operation's part.
class Medians {
public:
    void add(const Figures& f) { _figures.push_back(f); }

    // The medians of each figure, and the worst of the longest tasks, as counters under the
    // prefix; returns what the longest task of the worst iteration ran.
    std::string report(benchmark::State& state, const std::string& prefix) const {
        if (_figures.empty()) return {};
        const auto median = [this](double Figures::*field) {
            std::vector<double> values;
            for (const Figures& f : _figures) values.push_back(f.*field);
            std::sort(values.begin(), values.end());
            return values[values.size() / 2];
        };
        const auto worst = [this](double Figures::*field) {
            return std::max_element(_figures.begin(), _figures.end(),
                                    [field](const Figures& a, const Figures& b) { return a.*field < b.*field; });
        };
        state.counters[prefix + "longest_task_ms"] = median(&Figures::longest);
        state.counters[prefix + "longest_task_ms_max"] = worst(&Figures::longest)->longest;
        state.counters[prefix + "longest_task_cpu_ms"] = median(&Figures::longestCpu);
        state.counters[prefix + "longest_task_cpu_ms_max"] = worst(&Figures::longestCpu)->longestCpu;
        state.counters[prefix + "ui_cpu_ms"] = median(&Figures::uiCpu);
        state.counters[prefix + "whole_ms"] = median(&Figures::whole);
        return worst(&Figures::longestCpu)->longestRan.toStdString();
    }

private:
    std::vector<Figures> _figures;
};

// The figures of an operation's parts, each under its prefix; the label names, for each part,
// what the longest task of its worst iteration ran.
void report(benchmark::State& state, std::initializer_list<std::pair<std::string, const Medians*>> parts) {
    std::string label;
    for (const auto& [prefix, medians] : parts) {
        const std::string ran = medians->report(state, prefix);
        if (ran.empty()) continue;
        label += (label.empty() ? "" : "; ") + (prefix.empty() ? std::string() : prefix) + "longest: " + ran;
    }
    state.SetLabel(label);
}

// Times what runs on the UI thread from now until done() holds: the operation is started by an
// event of its own, as a click or a timer starts it, and the loop turns until it is over.
class Timing {
public:
    Timing() {
        traced()->forget();
        app()->longestTaskNs = 0;
        app()->longestTaskCpuNs = 0;
        _cpu = TimedApplication::threadCpuNs();
        _asideCpu = app()->asideCpuNs;
        _wall.start();
    }
    template <class Done>
    Figures until(Done done) {
        // The loop sleeps until an event comes (a timer wakes it now and then, so that an
        // operation that never ends is reported by its caller's checks, not waited for forever):
        // turned without waiting, it would spin, and count its spinning as the UI thread's time.
        QDeadlineTimer deadline(std::chrono::minutes(1));
        QTimer wake;
        wake.start(100);
        while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return now();
    }
    Figures now() const {
        return {ms(app()->longestTaskNs), ms(app()->longestTaskCpuNs),
                ms(TimedApplication::threadCpuNs() - _cpu - (app()->asideCpuNs - _asideCpu)), ms(_wall.nsecsElapsed()),
                traced()->longestName()};
    }

private:
    QElapsedTimer _wall;
    qint64 _cpu = 0;
    qint64 _asideCpu = 0;
};

// Starts the operation in an event of its own; done once it has ended (its failure rethrown).
class Operation {
public:
    explicit Operation(std::function<QCoro::Task<void>()> start) {
        QMetaObject::invokeMethod(
            app(), [this, start = std::move(start)] { _running.emplace(_drive(start())); }, Qt::QueuedConnection);
    }
    bool done() const { return _done; }
    void rethrow() const {
        if (_failure) std::rethrow_exception(_failure);
    }

private:
    QCoro::Task<void> _drive(QCoro::Task<void> task) {
        try {
            co_await std::move(task);
        } catch (...) {
            _failure = std::current_exception();
        }
        _done = true;
    }
    std::optional<QCoro::Task<void>> _running;
    std::exception_ptr _failure;
    bool _done = false;
};

// The servers stand for other machines: what one takes to answer, on the UI thread here, is
// set aside from the UI thread's tasks and time.
class ServerAside final : public FakeServer {
public:
    explicit ServerAside(std::shared_ptr<FakeServer> server) : _server(std::move(server)) {}
    FakeResponse handle(const FakeRequest& request) override {
        traced()->sampler.pause(true);
        QElapsedTimer wall;
        wall.start();
        const qint64 cpu = TimedApplication::threadCpuNs();
        FakeResponse response = _server->handle(request);
        app()->asideNs += wall.nsecsElapsed();
        app()->asideCpuNs += TimedApplication::threadCpuNs() - cpu;
        traced()->sampler.pause(false);
        return response;
    }

private:
    std::shared_ptr<FakeServer> _server;
};

PersoVault& persoVault() {
    static PersoVault* vault = [] {
        auto* made = new PersoVault(kAccounts);
        made->network.transport.registerServer(QUrl(SimulatedNetwork::kPersoServerOrigin),
                                               std::make_shared<ServerAside>(made->network.personalServer));
        return made;
    }();
    return *vault;
}

// Timed: from the password given to the first list of the vault (its rows made), then, apart,
// the strengths arriving. A keystroke typed at once, when asked, is queued behind the first
// list and timed alone.
void unlockPerso(benchmark::State& state, bool keystrokeAtOnce) {
    PersoVault& vault = persoVault();
    Medians unlock, arrivals, keystroke;
    for (auto _ : state) {
        state.PauseTiming();
        if (vault.onB->isUnlocked()) vault.lock();
        state.ResumeTiming();
        Timing timing;
        Operation opening([&vault] { return vault.unlock(); });
        const Figures opened = timing.until([&] { return opening.done() && vault.screens.listed() > 0; });
        traced()->print("perso unlock");
        opening.rethrow();
        state.PauseTiming();
        if (vault.screens.rows() == 0) state.SkipWithError("nothing listed");
        unlock.add(opened);
        if (keystrokeAtOnce) {
            // Typed while the vault opened: it arrives in the turn after the first list.
            Timing typed;
            bool searched = false;
            QMetaObject::invokeMethod(
                app(),
                [&] {
                    vault.screens.search(QStringLiteral("site12"));
                    benchmark::DoNotOptimize(vault.screens.rows());
                    searched = true;
                },
                Qt::QueuedConnection);
            keystroke.add(typed.until([&] { return searched; }));
        }
        Timing arriving;
        arrivals.add(arriving.until([&] { return vault.screens.weighed() >= kAccounts; }));
        traced()->print("perso arrivals");
        vault.screens.search(QString());
        vault.screens.settle(kAccounts);
        state.ResumeTiming();
    }
    if (keystrokeAtOnce)
        report(state, {{"", &unlock}, {"arrivals_", &arrivals}, {"keystroke_", &keystroke}});
    else
        report(state, {{"", &unlock}, {"arrivals_", &arrivals}});
}

void BM_PersoUnlock(benchmark::State& state) {
    unlockPerso(state, false);
}
BENCHMARK(BM_PersoUnlock)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_PersoUnlockWithKeystrokeAtOnce(benchmark::State& state) {
    unlockPerso(state, true);
}
BENCHMARK(BM_PersoUnlockWithKeystrokeAtOnce)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// In a child process: the unlock timed until the device's first list shows, its figures written
// on the standard output (then, on a line of its own, what its longest task ran), and the process ended at once, as
// what it built needs no cleaning up (its files are under the temporary folder of the bench that started it).
int timeUnlockForParent(SimulatedDevice& device, const char* operation, std::function<QCoro::Task<void>()> unlock) {
    QCoreApplication::processEvents();
    Screens screens{device};
    Timing timing;
    Operation opening(std::move(unlock));
    const Figures opened = timing.until([&] { return opening.done() && screens.listed() > 0; });
    traced()->print(operation);
    opening.rethrow();
    if (screens.rows() == 0) return 3;
    std::printf("%f %f %f %f\n%s\n", opened.longest, opened.longestCpu, opened.uiCpu, opened.whole,
                qPrintable(opened.longestRan));
    std::fflush(stdout);
    std::_Exit(0);
}

// Timed: a fresh process per iteration, started with the argument; the medians of what each
// measured.
void inChildProcesses(benchmark::State& state, const QString& argument) {
    Medians unlock;
    for (auto _ : state) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {argument});
        child.waitForFinished(120'000);
        const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
        const QList<QByteArray> figures = lines.value(0).split(' ');
        if (child.exitCode() != 0 || figures.size() != 4) {
            std::fprintf(stderr, "frame_bench: the child ended with %d\n", child.exitCode());
            state.SkipWithError("the child process measured nothing");
            return;
        }
        unlock.add({figures[0].toDouble(), figures[1].toDouble(), figures[2].toDouble(), figures[3].toDouble(),
                    QString::fromUtf8(lines.value(1))});
    }
    report(state, {{"", &unlock}});
}

// The first unlock after the program started, in a process of its own (started with
// --first-unlock=<directory>,<vault index>): a device built over a copy of B's files, its vault
// unlocked until the first list shows, as above. Nothing of the opening has run in the process
// before: its code, its heap and what it makes once are all new. The servers here know nothing
// of the vault, so the synchronisation that follows the unlock fails, after the list shows.
int firstUnlockInThisProcess(const QString& argument) {
    const QString directory = argument.section(QLatin1Char(','), 0, 0);
    const std::int64_t index = argument.section(QLatin1Char(','), 1, 1).toLongLong();
    SimulatedNetwork network;
    network.transport.registerServer(QUrl(SimulatedNetwork::kPersoServerOrigin),
                                     std::make_shared<ServerAside>(network.personalServer));
    SimulatedDevice device(network, QStringLiteral("b"));
    if (!restartOnFilesOf(device, directory)) return 2;
    const std::shared_ptr<PersoVaultOrchestrator> vault = device.vault(index);
    return timeUnlockForParent(device, "first perso unlock", [&] { return unlockAndShow(vault, device.env, index); });
}

void BM_PersoUnlockFirstInProcess(benchmark::State& state) {
    PersoVault& vault = persoVault();
    if (vault.onB->isUnlocked()) vault.lock();
    inChildProcesses(state, QStringLiteral("--first-unlock=") + vault.b.dir.path() + QLatin1Char(',') +
                                QString::number(vault.onB->publicDescription().index));
}
BENCHMARK(BM_PersoUnlockFirstInProcess)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Timed: one password edit as the user's "save" starts it: queued, synchronised, saved,
// rebuilt and shown. Then, apart, a keystroke on the vault just changed.
void BM_PersoEdit(benchmark::State& state) {
    PersoVault& vault = persoVault();
    if (!vault.onB->isUnlocked()) {
        runTask(vault.unlock());
        vault.screens.settle(kAccounts);
    }
    Medians edit, keystroke;
    static int edits = 0;  // each edit gives another password
    for (auto _ : state) {
        state.PauseTiming();
        vault.screens.settle(kAccounts);
        const int n = edits++;
        state.ResumeTiming();
        Timing timing;
        Operation editing([&vault, n] {
            return vault.onB->elements().editInternetAccountPassword(accountId((n * 37) % kAccounts),
                                                                     QStringLiteral("n3w-p4ss-%1!").arg(n), true);
        });
        edit.add(timing.until([&] { return editing.done(); }));
        traced()->print("perso edit");
        editing.rethrow();
        state.PauseTiming();
        Timing typed;
        bool searched = false;
        QMetaObject::invokeMethod(
            app(),
            [&] {
                vault.screens.search(QStringLiteral("site12"));
                benchmark::DoNotOptimize(vault.screens.rows());
                searched = true;
            },
            Qt::QueuedConnection);
        keystroke.add(typed.until([&] { return searched; }));
        vault.screens.search(QString());
        state.ResumeTiming();
    }
    report(state, {{"", &edit}, {"keystroke_", &keystroke}});
}
BENCHMARK(BM_PersoEdit)->Unit(benchmark::kMillisecond)->Iterations(9)->UseRealTime();

// As Screens::settle, but the workers are waited for without ending their threads: the program
// keeps them once started, so an operation never starts them on the UI thread, as it would
// after a wait that ended them.
void settleKeepingWorkers(const Screens& screens) {
    while (screens.weighed() < kAccounts) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    while (backgroundPool().activeThreadCount() > 0) QThread::msleep(1);
    QCoreApplication::processEvents();
}

// Timed: device B's synchronisation that receives 1,000 name edits made on device A, until
// they show.
void BM_PersoSynchroReceiving1000Events(benchmark::State& state) {
    PersoVault& vault = persoVault();
    if (!vault.onB->isUnlocked()) {
        runTask(vault.unlock());
        vault.screens.settle(kAccounts);
    }
    Medians synchro;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto& queue = vault.onA->mutableRawContent().eventQueue;
        for (int i = 0; i < kReceived; ++i)
            queue.push_back(InternetAccountNameEditionEvent{accountId((i * 7 + round) % kAccounts),
                                                            QStringLiteral("Renamed %1-%2").arg(i).arg(round), kDate});
        ++round;
        runTask(vault.onA->synchro().launchDeviceSynchro());
        settleKeepingWorkers(vault.screens);
        state.ResumeTiming();
        Timing timing;
        Operation synchronising([&vault] { return vault.onB->synchro().launchDeviceSynchroThenRefreshState(); });
        synchro.add(timing.until([&] { return synchronising.done(); }));
        traced()->print("perso synchro");
        synchronising.rethrow();
    }
    report(state, {{"", &synchro}});
}
BENCHMARK(BM_PersoSynchroReceiving1000Events)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Timed: a lock of the open vault, until its content is gone.
void BM_PersoLock(benchmark::State& state) {
    PersoVault& vault = persoVault();
    Medians locking;
    for (auto _ : state) {
        state.PauseTiming();
        if (!vault.onB->isUnlocked()) runTask(vault.unlock());
        vault.screens.settle(kAccounts);
        state.ResumeTiming();
        Timing timing;
        bool asked = false;
        QMetaObject::invokeMethod(
            app(),
            [&] {
                vault.onB->lock();
                asked = true;
            },
            Qt::QueuedConnection);
        locking.add(timing.until([&] { return asked && !vault.onB->rawContent() && vault.screens.listed() == 0; }));
        traced()->print("perso lock");
    }
    report(state, {{"", &locking}});
}
BENCHMARK(BM_PersoLock)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The pro server answering, its time set aside.
void serveProAside(ProNetwork& net) {
    net.network.transport.registerServer(
        QUrl(kProUrl), std::make_shared<ServerAside>(std::make_shared<FakeProServerHost>(net.server)));
}

// A pro vault of 500 folders and 10,000 accounts on the fake pro server, locked.
struct ProVault {
    ProNetwork net;
    ProDevice device{net, QStringLiteral("device-1")};
    std::shared_ptr<ProVaultOrchestrator> vault;
    Screens screens{device.device};

    ProVault() {
        serveProAside(net);
        vault = device.setUpNewUser(kAlice);
        auto& content = vault->mutableRawContent();
        std::vector<QString> folders;
        for (int i = 0; i < kFolders; ++i) {
            folders.push_back(content.nextElementID());
            content.applyEvent(
                FolderCreationEvent{folders.back(), QStringLiteral("Folder %1").arg(i),
                                    i % 5 == 0 ? QStringLiteral("0_0") : folders[std::size_t(i - i % 5)]});
        }
        for (int i = 0; i < kAccounts; ++i)
            content.applyEvent(accountCreation(content.nextElementID(), i, folders[std::size_t(i % kFolders)]));
        runTask(vault->synchro().launchProVaultSynchroThenRefreshState());
        device.device.env->roots->setCurrentVault(vault->publicDescription().index, true);
        runTask(vault->lock(nullptr));
        QCoreApplication::processEvents();
    }
};

ProVault& proVault() {
    static ProVault* pro = new ProVault;
    return *pro;
}

// Locked, its content gone and no worker left.
void lockPro(ProVault& pro) {
    runTask(pro.vault->lock(nullptr));
    QCoreApplication::processEvents();
    waitForIdleWorkers(backgroundPool());
}

// An online unlock, shown again as the current vault in the next turn of the loop, as the unlock
// story does: the lock took it away.
QCoro::Task<void> unlockProAndShow(std::shared_ptr<ProVaultOrchestrator> vault,
                                   std::shared_ptr<DeviceEnvironment> env) {
    co_await vault->synchro().initVaultData(true);
    co_await nextTurn();
    env->roots->setCurrentVault(vault->publicDescription().index, true);
}

QCoro::Task<void> unlockPro() {
    ProVault& pro = proVault();
    return unlockProAndShow(pro.vault, pro.device.device.env);
}

// Timed: an online unlock of the pro vault until its first list shows; the strengths apart.
void BM_ProUnlock(benchmark::State& state) {
    ProVault* pro = &proVault();
    Medians unlock, arrivals;
    for (auto _ : state) {
        state.PauseTiming();
        if (pro->vault->isUnlocked()) lockPro(*pro);
        pro->vault->password().setMasterPassword(kMasterPassword);
        state.ResumeTiming();
        Timing timing;
        Operation opening(unlockPro);
        unlock.add(timing.until([&] { return opening.done() && pro->screens.listed() > 0; }));
        traced()->print("pro unlock");
        opening.rethrow();
        state.PauseTiming();
        if (pro->screens.rows() == 0) state.SkipWithError("nothing listed");
        Timing arriving;
        arrivals.add(arriving.until([&] { return pro->screens.weighed() >= kAccounts; }));
        pro->screens.settle(kAccounts);
        state.ResumeTiming();
    }
    report(state, {{"", &unlock}, {"arrivals_", &arrivals}});
}
BENCHMARK(BM_ProUnlock)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The first online unlock of the pro vault after the program started, in a process of its own
// (started with --first-pro-unlock=<device's files>,<saved server and keyring>,<vault index>):
// the server and the keyring restored, a device built over a copy of the device's files, its
// vault unlocked until the first list shows, as above. Nothing of the opening has run in the
// process before.
int firstProUnlockInThisProcess(const QString& argument) {
    const QString files = argument.section(QLatin1Char(','), 0, 0);
    const QString saved = argument.section(QLatin1Char(','), 1, 1);
    const std::int64_t index = argument.section(QLatin1Char(','), 2, 2).toLongLong();
    ProNetwork net;
    serveProAside(net);
    ProDevice device(net, QStringLiteral("device-1"));
    if (!restartProOnFilesOf(net, device, files, saved)) return 2;
    const std::shared_ptr<ProVaultOrchestrator> vault = device.vault(index);
    vault->password().setMasterPassword(kMasterPassword);
    return timeUnlockForParent(device.device, "first pro unlock",
                               [&] { return unlockProAndShow(vault, device.device.env); });
}

void BM_ProUnlockFirstInProcess(benchmark::State& state) {
    ProVault& pro = proVault();
    if (pro.vault->isUnlocked()) lockPro(pro);
    const TempDir saved;
    if (!saveProServerAndKeyring(pro.net, pro.device, saved.path())) {
        state.SkipWithError("the server and the keyring could not be saved");
        return;
    }
    inChildProcesses(state, QStringLiteral("--first-pro-unlock=") + pro.device.device.dir.path() + QLatin1Char(',') +
                                saved.path() + QLatin1Char(',') +
                                QString::number(pro.vault->publicDescription().index));
}
BENCHMARK(BM_ProUnlockFirstInProcess)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Timed: a lock of the open pro vault, until its content is gone and nothing of it is listed.
void BM_ProLock(benchmark::State& state) {
    ProVault& pro = proVault();
    Medians locks;
    for (auto _ : state) {
        state.PauseTiming();
        if (!pro.vault->isUnlocked()) {
            pro.vault->password().setMasterPassword(kMasterPassword);
            runTask(unlockPro());
        }
        pro.screens.settle(kAccounts);
        state.ResumeTiming();
        Timing timing;
        Operation locking([&pro] { return pro.vault->lock(nullptr); });
        locks.add(
            timing.until([&] { return locking.done() && !pro.vault->isUnlocked() && pro.screens.listed() == 0; }));
        traced()->print("pro lock");
        locking.rethrow();
    }
    report(state, {{"", &locks}});
}
BENCHMARK(BM_ProLock)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    TracedApplication application(argc, argv);
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument.startsWith(QLatin1String("--first-unlock=")))
            return firstUnlockInThisProcess(argument.section(QLatin1Char('='), 1));
        if (argument.startsWith(QLatin1String("--first-pro-unlock=")))
            return firstProUnlockInThisProcess(argument.section(QLatin1Char('='), 1));
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
