#include "foundation/thread_heap.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <utility>

#ifdef __GLIBC__
#include <dlfcn.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace kelvaro {

#ifdef __GLIBC__
namespace {

// Whether the C library's allocator serves the process: another allocator linked in its place (or
// a sanitizer's) is found first, with its own functions, and grows no thread's heap this way.
// Told by a function every allocator replaces but a program counting its allocations does not.
bool cLibraryServesMalloc() {
    static const bool serves = [] {
        void* library = dlopen("libc.so.6", RTLD_LAZY | RTLD_NOLOAD);
        if (library == nullptr) return false;
        const bool same = dlsym(library, "malloc_usable_size") == dlsym(RTLD_DEFAULT, "malloc_usable_size");
        dlclose(library);
        return same;
    }();
    return serves;
}

// What the C library does with freed memory, set here once a room was made. Left to itself, it
// raises for good, at the first large mapped block freed (a vault's text), the size from which
// blocks are mapped apart and the free top a heap keeps, and then no heap of any thread gives
// anything back.
class FreedMemoryPolicy {
public:
    // While a room of `bytes` is held: blocks that large come from the thread's heap, and the
    // heap keeps its free top, where the room is.
    void hold(std::size_t bytes) {
        const std::lock_guard lock(_mutex);
        ++_held;
        if (bytes <= _largestHeld) return;
        _largestHeld = bytes;
        mallopt(M_MMAP_THRESHOLD, int(bytes + kPage));
        mallopt(M_TRIM_THRESHOLD, int(2 * (bytes + kPage)));
    }
    // Once no room is held: large blocks are mapped apart and freed heap tops go back.
    void release() {
        const std::lock_guard lock(_mutex);
        if (_held == 0 || --_held > 0) return;
        _largestHeld = 0;
        mallopt(M_MMAP_THRESHOLD, kMappedFrom);
        mallopt(M_TRIM_THRESHOLD, kKeptTop);
        mallopt(M_TOP_PAD, 0);
    }

private:
    static constexpr std::size_t kPage = 4096;
    // Below this a block is a small object's, allocated and freed too often to map each apart.
    static constexpr int kMappedFrom = 64 << 10;
    static constexpr int kKeptTop = 64 << 10;
    std::mutex _mutex;
    int _held = 0;
    std::size_t _largestHeld = 0;
};

FreedMemoryPolicy& freedMemoryPolicy() {
    // Never destroyed: rooms may be released by threads that outlive static destruction.
    static auto* policy = new FreedMemoryPolicy;
    return *policy;
}

}  // namespace
#endif

namespace {

// Pages to back, page-aligned; empty when none.
struct Room {
    std::uintptr_t start = 0, end = 0;
    bool held = false;
};

// The room's whole huge pages, where the system gives them on request: a page's first write
// costs more than the work it holds on some machines (a virtual machine's host maps each page
// again as it is first touched), and a huge page is mapped once for 512 small ones. Elsewhere
// it changes nothing.
void askForHugePages(std::uintptr_t start, std::uintptr_t end) {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t huge = std::uintptr_t(2) << 20;
    start = (start + huge - 1) & ~(huge - 1);
    end &= ~(huge - 1);
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)start;
    (void)end;
#endif
}

// Grows the calling thread's heap by about `bytes` (once per size and thread) and gives the part
// the work is sure to reach. Its block is freed again: the room stays in the heap while it is
// held.
Room makeRoom(std::size_t bytes) {
#ifdef __GLIBC__
    if (!cLibraryServesMalloc()) return {};
    // Below a few hundred kilobytes the page-by-page growth costs little; a thread's heap holds
    // at most 64 MiB and blocks from 32 MiB on are always mapped apart.
    constexpr std::size_t smallest = std::size_t(512) << 10;
    constexpr std::size_t largest = std::size_t(30) << 20;
    if (bytes < smallest) return {};
    bytes = std::min(bytes, largest);
    // Grown once, the heap keeps what the earlier work freed (opening the vault unlocked before
    // this one): grown again, a block this large would find no room among those pieces and
    // the heap would grow past them, resident on top of them.
    thread_local std::size_t grownBy = 0;
    if (bytes <= grownBy) return {};
    grownBy = bytes;
    const auto keep = [](void* p) { asm volatile("" : : "r"(p) : "memory"); };
    freedMemoryPolicy().hold(bytes);
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    const std::size_t inHeap = bytes - 4 * page;
    void* grown = std::malloc(inHeap);
    if (grown == nullptr) {
        freedMemoryPolicy().release();
        return {};
    }
    keep(grown);
    // Opening a vault reaches about three quarters of the room made for it: only those are
    // backed ahead.
    const std::size_t backed = inHeap / 4 * 3;
    Room room;
    room.held = true;
    room.start = (reinterpret_cast<std::uintptr_t>(grown) + page - 1) & ~(page - 1);
    room.end = (reinterpret_cast<std::uintptr_t>(grown) + backed) & ~(page - 1);
    if (room.end <= room.start) room.start = room.end = 0;
    // Only there: the rest stays resident a small page at a time, as the work reaches it.
    askForHugePages(room.start, room.end);
    std::free(grown);
    return room;
#else
    (void)bytes;
    return {};
#endif
}

// One call backs the pages the work would otherwise fault in one at a time; an older kernel
// refuses it, which changes nothing, as does a room the heap has given back meanwhile.
void back(std::uintptr_t start, std::uintptr_t end) {
#if defined(__GLIBC__) && defined(MADV_POPULATE_WRITE)
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#else
    (void)start;
    (void)end;
#endif
}

}  // namespace

HeapRoom::~HeapRoom() {
#ifdef __GLIBC__
    if (_held) freedMemoryPolicy().release();
#endif
}

HeapRoom::HeapRoom(HeapRoom&& other) noexcept
    : _start(std::exchange(other._start, 0)),
      _end(std::exchange(other._end, 0)),
      _held(std::exchange(other._held, false)) {}

HeapRoom& HeapRoom::operator=(HeapRoom&& other) noexcept {
    if (this != &other) {
        HeapRoom released(std::move(*this));
        _start = std::exchange(other._start, 0);
        _end = std::exchange(other._end, 0);
        _held = std::exchange(other._held, false);
    }
    return *this;
}

std::function<void()> HeapRoom::backing() const {
    if (_end <= _start) return {};
    return [start = _start, end = _end] { back(start, end); };
}

HeapRoom growThisThreadsHeap(std::size_t bytes) {
    HeapRoom room = growThisThreadsHeapBackedElsewhere(bytes);
    back(room._start, room._end);
    return room;
}

HeapRoom growThisThreadsHeapBackedElsewhere(std::size_t bytes) {
    const Room made = makeRoom(bytes);
    HeapRoom room;
    room._start = made.start;
    room._end = made.end;
    room._held = made.held;
    return room;
}

}  // namespace kelvaro
