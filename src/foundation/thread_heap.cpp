#include "foundation/thread_heap.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#ifdef __GLIBC__
#include <dlfcn.h>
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

}  // namespace
#endif

namespace {

// Pages to back, page-aligned; empty when none.
struct Room {
    std::uintptr_t start = 0, end = 0;
};

// Grows the calling thread's heap by about `bytes` (once per size and thread) and gives the part
// the work is sure to reach. Its blocks are freed again: the room stays in the heap.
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
    // A block this large is mapped apart; freeing it raises the size from which blocks are
    // mapped apart to its own, so the next, a little smaller, comes from this thread's heap,
    // which grows once to hold it. Freed, it stays in the heap (the trimming threshold is
    // raised with it) for the small allocations that follow.
    void* mapped = std::malloc(bytes);
    keep(mapped);
    std::free(mapped);
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    const std::size_t inHeap = bytes - 4 * page;
    void* grown = std::malloc(inHeap);
    if (grown == nullptr) return {};
    keep(grown);
    // Opening a vault reaches about three quarters of the room made for it: only those are
    // backed ahead.
    const std::size_t backed = inHeap / 4 * 3;
    Room room;
    room.start = (reinterpret_cast<std::uintptr_t>(grown) + page - 1) & ~(page - 1);
    room.end = (reinterpret_cast<std::uintptr_t>(grown) + backed) & ~(page - 1);
    if (room.end <= room.start) room = {};
    std::free(grown);
    return room;
#else
    (void)bytes;
    return {};
#endif
}

// One call backs the pages the work would otherwise fault in one at a time; an older kernel
// refuses it, which changes nothing, as does a room the heap has given back meanwhile.
void back(Room room) {
#if defined(__GLIBC__) && defined(MADV_POPULATE_WRITE)
    if (room.end > room.start)
        madvise(reinterpret_cast<void*>(room.start), room.end - room.start, MADV_POPULATE_WRITE);
#else
    (void)room;
#endif
}

}  // namespace

void growThisThreadsHeap(std::size_t bytes) {
    back(makeRoom(bytes));
}

std::function<void()> growThisThreadsHeapBackedElsewhere(std::size_t bytes) {
    const Room room = makeRoom(bytes);
    if (room.end <= room.start) return {};
    return [room] { back(room); };
}

}  // namespace kelvaro
