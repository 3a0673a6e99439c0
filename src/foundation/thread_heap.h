#pragma once
// Work that builds tens of megabytes of small objects on a worker thread (opening a large
// vault) pays more for the growth of that thread's heap than for the objects: the C library
// grows a thread's own heap a page at a time, one system call per page, and the pages are then
// touched one by one. Growing it once, before the work, makes that one call for the whole.
//
// A room stays in the heap only while the C library keeps the free top of its heaps: while a
// room is held, it keeps them, and blocks up to the room's size come from the heaps. Once none
// is held, blocks from a few tens of kilobytes on are mapped apart, so that each goes back to
// the system as it is freed, and every heap gives its free top back: the buffers a worker uses
// once (a list's copy, a hash table grown twice) do not stay resident in its heap for good.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace kelvaro {

// A room made in a thread's heap, held until the work it was made for is done (move-only).
class HeapRoom {
public:
    HeapRoom() = default;
    ~HeapRoom();
    HeapRoom(HeapRoom&& other) noexcept;
    HeapRoom& operator=(HeapRoom&& other) noexcept;
    HeapRoom(const HeapRoom&) = delete;
    HeapRoom& operator=(const HeapRoom&) = delete;

    // Backs the room's pages on whichever thread calls it; empty when no room was made. The
    // room may serve allocations before its pages are backed: backing a page changes nothing
    // of what it holds.
    std::function<void()> backing() const;

private:
    friend HeapRoom growThisThreadsHeap(std::size_t bytes);
    friend HeapRoom growThisThreadsHeapBackedElsewhere(std::size_t bytes);
    // Pages to back, page-aligned.
    std::uintptr_t _start = 0, _end = 0;
    bool _held = false;
};

// Makes room for about `bytes` of allocations in the calling thread's heap, with the part the
// work is sure to reach backed at once; the rest becomes resident only if the work touches it,
// as backed pages the work never used stayed resident for good. Does nothing where the GNU C
// library's allocator does not serve the process (another one linked in its place) or the size
// is too small to matter; never fails.
[[nodiscard]] HeapRoom growThisThreadsHeap(std::size_t bytes);

// The same room made in the calling thread's heap, for a thread that must not spend the time of
// backing it (the UI thread): the room's backing() backs it, run on another thread meanwhile.
[[nodiscard]] HeapRoom growThisThreadsHeapBackedElsewhere(std::size_t bytes);

}  // namespace kelvaro
