// Resident memory of the program with a 10,000-account personal vault open and listed, per
// account: the peak resident size while the vault is unlocked and shown (its strengths too),
// above what the same process held just before with the vault locked, minus the same figure for
// an empty vault. Each vault is measured in a process of its own, so that neither inherits the
// other's heap; once as it is first unlocked, and once unlocked again after a lock, where what
// the first unlock left in the heap shows. Those processes made the vault themselves, and their
// heaps hold what making it left; beside them, a program started afresh on a copy of the
// device's files, its vault unlocked and shown, as a user meets it after starting the program;
// for it, also what each account adds above a vault of a tenth as many, which pays what every
// vault with accounts pays once. Beside them, the heap that the vault's events alone and its
// folded state alone take, per account, to show what dominates.
//
// The live heap is counted too (every allocation of the process goes through the counting
// functions below): its peak while the vault is unlocked and while its list is published, and
// what stays once it is shown. The resident peak above the live heap's is what the allocator
// keeps of freed blocks (a block freed by one thread serves no other thread's allocations).
// Built with another allocator in place of the C library's (KELVARO_MALLOC), the counting
// functions call that allocator's own, and its freed pages go back the same way before the
// locked process is measured.

#include "business_logic/business_state/vault_state/perso_vault_state.h"
#include "business_logic/external_models/perso_vault/raw_perso_vault_content.h"
#include "foundation/json_io.h"

#include "events_in_order.h"
#include "resident_size.h"
#include "simulated_vaults.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>

// The live heap of the process: every allocation is counted on its way to the allocator's own
// functions, the C library's or the one the program links in its place. Written by hand because
// no allocator's statistics tell a peak of the live heap in an optimised build.
#if defined(KELVARO_MALLOC_MIMALLOC)
#include <mimalloc.h>
#elif defined(KELVARO_MALLOC_JEMALLOC)
#include <jemalloc/jemalloc.h>
#else
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}
#endif

namespace {

namespace heap {
#if defined(KELVARO_MALLOC_MIMALLOC)
void* allocate(std::size_t size) {
    return mi_malloc(size);
}
void* allocateZeroed(std::size_t count, std::size_t size) {
    return mi_calloc(count, size);
}
void* reallocate(void* p, std::size_t size) {
    return mi_realloc(p, size);
}
void* allocateAligned(std::size_t alignment, std::size_t size) {
    return mi_malloc_aligned(size, alignment);
}
void release(void* p) {
    mi_free(p);
}
std::size_t usableSize(void* p) {
    return mi_usable_size(p);
}
// What the allocator holds of freed blocks goes back to the system.
void returnFreedPages() {
    mi_collect(true);
}
#elif defined(KELVARO_MALLOC_JEMALLOC)
// The allocator's own functions, which its malloc and free call too (theirs are these ones here).
void* allocate(std::size_t size) {
    return mallocx(size == 0 ? 1 : size, 0);
}
void* allocateZeroed(std::size_t count, std::size_t size) {
    if (size != 0 && count > std::size_t(-1) / size) return nullptr;
    return mallocx(count * size == 0 ? 1 : count * size, MALLOCX_ZERO);
}
void release(void* p) {
    if (p) dallocx(p, 0);
}
void* reallocate(void* p, std::size_t size) {
    if (p == nullptr) return allocate(size);
    if (size == 0) {
        release(p);
        return nullptr;
    }
    return rallocx(p, size, 0);
}
void* allocateAligned(std::size_t alignment, std::size_t size) {
    return mallocx(size == 0 ? 1 : size, MALLOCX_ALIGN(alignment));
}
std::size_t usableSize(void* p) {
    return sallocx(p, 0);
}
void returnFreedPages() {
    char purge[64];
    std::snprintf(purge, sizeof purge, "arena.%u.purge", unsigned(MALLCTL_ARENAS_ALL));
    mallctl(purge, nullptr, nullptr, nullptr, 0);
}
#else
void* allocate(std::size_t size) {
    return __libc_malloc(size);
}
void* allocateZeroed(std::size_t count, std::size_t size) {
    return __libc_calloc(count, size);
}
void* reallocate(void* p, std::size_t size) {
    return __libc_realloc(p, size);
}
void* allocateAligned(std::size_t alignment, std::size_t size) {
    return __libc_memalign(alignment, size);
}
void release(void* p) {
    __libc_free(p);
}
std::size_t usableSize(void* p) {
    return malloc_usable_size(p);
}
void returnFreedPages() {
    malloc_trim(0);
}
#endif
}  // namespace heap

constinit std::atomic<long long> liveHeap{0};
constinit std::atomic<long long> liveHeapPeak{0};

long long usable(void* p) {
    return p ? static_cast<long long>(heap::usableSize(p)) : 0;
}

void* counted(void* p) {
    if (p) {
        const long long size = usable(p);
        const long long now = liveHeap.fetch_add(size, std::memory_order_relaxed) + size;
        long long peak = liveHeapPeak.load(std::memory_order_relaxed);
        while (now > peak && !liveHeapPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
        }
    }
    return p;
}

void uncount(void* p) {
    liveHeap.fetch_sub(usable(p), std::memory_order_relaxed);
}

}  // namespace

extern "C" {
void* malloc(std::size_t size) {
    return counted(heap::allocate(size));
}
void* calloc(std::size_t count, std::size_t size) {
    return counted(heap::allocateZeroed(count, size));
}
void* realloc(void* p, std::size_t size) {
    const long long before = usable(p);
    void* moved = heap::reallocate(p, size);
    // A failed reallocation leaves the block as it was.
    if (moved == nullptr && size != 0) return nullptr;
    liveHeap.fetch_sub(before, std::memory_order_relaxed);
    return counted(moved);
}
void free(void* p) {
    uncount(p);
    heap::release(p);
}
void* memalign(std::size_t alignment, std::size_t size) {
    return counted(heap::allocateAligned(alignment, size));
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    return counted(heap::allocateAligned(alignment, size));
}
void* valloc(std::size_t size) {
    return counted(heap::allocateAligned(std::size_t(sysconf(_SC_PAGESIZE)), size));
}
void* pvalloc(std::size_t size) {
    const auto page = std::size_t(sysconf(_SC_PAGESIZE));
    return counted(heap::allocateAligned(page, (size + page - 1) / page * page));
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    void* p = counted(heap::allocateAligned(alignment, size));
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
}

// The allocators that replace the C library's bring their own operators new and delete, which
// call them directly: these send every one through the counting functions above.
namespace {
void* newBlock(std::size_t size, std::size_t alignment = 0) {
    void* p = alignment > alignof(std::max_align_t) ? aligned_alloc(alignment, size) : malloc(size);
    if (!p) throw std::bad_alloc();
    return p;
}
}  // namespace

void* operator new(std::size_t size) {
    return newBlock(size);
}
void* operator new[](std::size_t size) {
    return newBlock(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return newBlock(size, std::size_t(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return newBlock(size, std::size_t(alignment));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return malloc(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return malloc(size);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return aligned_alloc(std::size_t(alignment), size);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return aligned_alloc(std::size_t(alignment), size);
}
void operator delete(void* p) noexcept {
    free(p);
}
void operator delete[](void* p) noexcept {
    free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    free(p);
}

namespace {

using namespace kelvaro;
using namespace kelvaro::bench;

constexpr int kAccounts = 10'000;

double heapInUse() {
    return double(liveHeap.load());
}

struct Measure {
    double locked = 0;                 // bytes resident with the vault locked
    double peakAboveLocked = 0;        // bytes
    double unlockPeakAboveLocked = 0;  // bytes, until the unlock returns
    double listedPeakAboveLocked = 0;  // bytes, until the list is published
    double residentAboveLocked = 0;    // bytes, once the list is shown and the workers are done
    // The live heap above the locked process's: its peak until the unlock returns, its peak
    // while the list is published and the strengths arrive, and what stays once all is shown.
    double unlockHeapPeak = 0;
    double shownHeapPeak = 0;
    double shownHeap = 0;
    double eventsHeap = 0;  // bytes the content read from the text holds
    double stateHeap = 0;   // bytes the fold of it adds
    bool ok = false;
};

// The live heap's peak starts again from what is live now.
double restartHeapPeak() {
    const long long now = liveHeap.load();
    liveHeapPeak.store(now);
    return double(now);
}

// The application object of a measuring process, which ends without returning.
void startApplication() {
    static int argc = 1;
    static char name[] = "memory_bench";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

// In the child: the vault made and locked, then unlocked and shown (after an unlock and a lock
// first when `again`).
Measure measure(int accounts, bool again) {
    startApplication();
    Measure m;
    PersoVault vault(accounts);
    const std::string text = vault.onB->rawContent()->toJsonString();
    vault.onA->lock();
    vault.lock();
    if (again) {
        kelvaro::testing::runTask(vault.unlock());
        vault.screens.settle(accounts);
        vault.lock();
    }
    QCoreApplication::processEvents();
    heap::returnFreedPages();
    const double locked = statusBytes("VmRSS");
    m.locked = locked;
    if (!resetPeak()) {
        std::fprintf(stderr, "memory_bench: the peak resident size cannot be reset here\n");
        return m;
    }
    const double lockedHeap = restartHeapPeak();
    kelvaro::testing::runTask(vault.unlock());
    m.unlockPeakAboveLocked = statusBytes("VmHWM") - locked;
    m.unlockHeapPeak = double(liveHeapPeak.load()) - lockedHeap;
    restartHeapPeak();
    // The list is published on the turns after the unlock.
    QDeadlineTimer deadline(std::chrono::minutes(1));
    while (vault.screens.listed() < std::size_t(accounts) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    m.listedPeakAboveLocked = statusBytes("VmHWM") - locked;
    if (vault.screens.rows() == 0 && accounts > 0) {
        std::fprintf(stderr, "memory_bench: nothing listed\n");
        return m;
    }
    vault.screens.settle(accounts);
    m.peakAboveLocked = statusBytes("VmHWM") - locked;
    m.residentAboveLocked = statusBytes("VmRSS") - locked;
    m.shownHeapPeak = double(liveHeapPeak.load()) - lockedHeap;
    m.shownHeap = double(liveHeap.load()) - lockedHeap;

    // What dominates: the events read back from the vault's text, then the state folded from them.
    const double before = heapInUse();
    {
        const RawPersoVaultContent content = RawPersoVaultContent::fromJsonString(text);
        const double read = heapInUse();
        const auto state = PersoVaultStateUnlocked::initWithEvents(
            bench::EventsInOrder{content.eventList}, std::vector<std::pair<QString, std::vector<KelvaroEvent>>>{});
        m.eventsHeap = read - before;
        m.stateHeap = heapInUse() - read;
    }
    m.ok = true;
    return m;
}

// A program started afresh (with --after-start=<directory>,<vault index>,<accounts>): a device
// built over a copy of the given files, its vault unlocked and shown with every strength. Writes
// the peak resident size above what the process held with the vault locked, in bytes.
int afterStartInThisProcess(const QString& argument) {
    const QString directory = argument.section(QLatin1Char(','), 0, 0);
    const std::int64_t index = argument.section(QLatin1Char(','), 1, 1).toLongLong();
    const int accounts = argument.section(QLatin1Char(','), 2, 2).toInt();
    startApplication();
    kelvaro::testing::SimulatedNetwork network;
    kelvaro::testing::SimulatedDevice device(network, QStringLiteral("b"));
    if (!restartOnFilesOf(device, directory)) return 2;
    const std::shared_ptr<PersoVaultOrchestrator> vault = device.vault(index);
    QCoreApplication::processEvents();
    heap::returnFreedPages();
    const double locked = statusBytes("VmRSS");
    if (!resetPeak()) return 3;
    const Screens screens{device};
    kelvaro::testing::runTask(unlockAndShow(vault, device.env, index));
    QDeadlineTimer deadline(std::chrono::minutes(1));
    while (screens.listed() < std::size_t(accounts) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    if (accounts > 0 && screens.rows() == 0) return 4;
    screens.settle(accounts);
    std::printf("%f\n", statusBytes("VmHWM") - locked);
    std::fflush(stdout);
    std::_Exit(0);
}

// In the child: the vault made and locked, then a program started afresh on a copy of the files
// of the device that shows it; only the peak comes back.
Measure measureAfterStart(int accounts) {
    startApplication();
    Measure m;
    PersoVault vault(accounts);
    vault.onA->lock();
    vault.lock();
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--after-start=%1,%2,%3")
                                                                .arg(vault.b.dir.path())
                                                                .arg(vault.onB->publicDescription().index)
                                                                .arg(accounts)});
    program.waitForFinished(120'000);
    bool read = false;
    const double peak = program.readAllStandardOutput().trimmed().toDouble(&read);
    if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0 || !read) {
        std::fprintf(stderr, "memory_bench: the started program measured nothing (%d)\n", program.exitCode());
        return m;
    }
    m.peakAboveLocked = peak;
    m.ok = true;
    return m;
}

enum class Case { firstUnlock, unlockedAgain, afterStart };

// Runs measure() in a child process; its figures come back through a pipe.
Measure inChild(int accounts, Case which) {
    std::array<int, 2> pipeEnds{};
    if (pipe(pipeEnds.data()) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        Measure m;
        try {
            m = which == Case::afterStart ? measureAfterStart(accounts)
                                          : measure(accounts, which == Case::unlockedAgain);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "memory_bench: %s\n", e.what());
        }
        const bool written = write(pipeEnds[1], &m, sizeof m) == ssize_t(sizeof m);
        _exit(written ? 0 : 1);
    }
    close(pipeEnds[1]);
    Measure m;
    const bool read = child > 0 && ::read(pipeEnds[0], &m, sizeof m) == ssize_t(sizeof m);
    close(pipeEnds[0]);
    int status = 0;
    if (child > 0) waitpid(child, &status, 0);
    if (!read) m.ok = false;
    return m;
}

void residentMemoryPerAccount(benchmark::State& state, Case which) {
    Measure empty, full, tenth;
    for (auto _ : state) {
        empty = inChild(0, which);
        full = inChild(kAccounts, which);
        // A vault of a tenth as many accounts pays what any vault with accounts pays once (the
        // estimator's word lists and code, its threads): above it, what each account adds.
        if (which == Case::afterStart) tenth = inChild(kAccounts / 10, which);
    }
    if (!empty.ok || !full.ok || (which == Case::afterStart && !tenth.ok)) {
        state.SkipWithError("a measuring process failed");
        return;
    }
    const double perAccount = (full.peakAboveLocked - empty.peakAboveLocked) / kAccounts;
    state.counters["peak_bytes_per_account"] = perAccount;
    state.counters["within_2KiB"] = perAccount <= 2048 ? 1 : 0;
    if (which == Case::afterStart) {
        state.counters["peak_bytes_per_added_account"] =
            (full.peakAboveLocked - tenth.peakAboveLocked) / (kAccounts - kAccounts / 10);
        return;
    }
    state.counters["resident_bytes_per_account"] = (full.residentAboveLocked - empty.residentAboveLocked) / kAccounts;
    auto perAccountOf = [&](double Measure::*field) { return (full.*field - empty.*field) / kAccounts; };
    state.counters["unlock_peak_bytes_per_account"] = perAccountOf(&Measure::unlockPeakAboveLocked);
    state.counters["listed_peak_bytes_per_account"] = perAccountOf(&Measure::listedPeakAboveLocked);
    state.counters["unlock_heap_peak_bytes_per_account"] = perAccountOf(&Measure::unlockHeapPeak);
    state.counters["shown_heap_peak_bytes_per_account"] = perAccountOf(&Measure::shownHeapPeak);
    state.counters["shown_heap_bytes_per_account"] = perAccountOf(&Measure::shownHeap);
    state.counters["events_heap_bytes_per_account"] = full.eventsHeap / kAccounts;
    state.counters["state_heap_bytes_per_account"] = full.stateHeap / kAccounts;
    // An allocator that keeps freed blocks resident through the lock shows here, its peak above
    // the locked process then lowered by what the unlock took back from them.
    state.counters["locked_bytes_per_account"] = perAccountOf(&Measure::locked);
}

void BM_ResidentMemoryPerAccount(benchmark::State& state) {
    residentMemoryPerAccount(state, Case::firstUnlock);
}
BENCHMARK(BM_ResidentMemoryPerAccount)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_ResidentMemoryPerAccountUnlockedAgain(benchmark::State& state) {
    residentMemoryPerAccount(state, Case::unlockedAgain);
}
BENCHMARK(BM_ResidentMemoryPerAccountUnlockedAgain)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_ResidentMemoryPerAccountAfterStart(benchmark::State& state) {
    residentMemoryPerAccount(state, Case::afterStart);
}
BENCHMARK(BM_ResidentMemoryPerAccountAfterStart)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// With --write-vault=<directory>,<accounts>[,<server state>]: the files of a device whose
// personal vault holds that many accounts, locked, copied into the directory, for the program
// itself to be started on (bench/real_program_memory.sh), and the personal server's state, which
// knows the vault, as the development server reads it; the vault's password is on the standard
// output.
int writeVault(const QString& argument) {
    const QString directory = argument.section(QLatin1Char(','), 0, 0);
    const int accounts = argument.section(QLatin1Char(','), 1, 1).toInt();
    const QString serverState = argument.section(QLatin1Char(','), 2, 2);
    startApplication();
    PersoVault vault(accounts);
    vault.onA->lock();
    vault.lock();
    QDirIterator files(vault.b.dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString from = files.next();
        const QString to = QDir(directory).filePath(QDir(vault.b.dir.path()).relativeFilePath(from));
        QDir().mkpath(QFileInfo(to).path());
        QFile::remove(to);
        if (!QFile::copy(from, to)) return 2;
    }
    if (!serverState.isEmpty()) {
        const std::string text = json::write(vault.network.personalServer->saveState());
        QFile state(serverState);
        if (!state.open(QIODevice::WriteOnly) || state.write(text.data(), qint64(text.size())) != qint64(text.size()))
            return 2;
    }
    std::printf("%s\n", qPrintable(kPassword));
    std::fflush(stdout);
    std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument.startsWith(QLatin1String("--after-start=")))
            return afterStartInThisProcess(argument.section(QLatin1Char('='), 1));
        if (argument.startsWith(QLatin1String("--write-vault=")))
            return writeVault(argument.section(QLatin1Char('='), 1));
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
