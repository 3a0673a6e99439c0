#pragma once
// Work that builds tens of megabytes of small objects on a worker thread (opening a large
// vault) pays more for the growth of that thread's heap than for the objects: the C library
// grows a thread's own heap a page at a time, one system call per page, and the pages are then
// touched one by one. Growing it once, before the work, makes that one call for the whole.

#include <cstddef>
#include <functional>

namespace kelvaro {

// Makes room for about `bytes` of allocations in the calling thread's heap, with the part the
// work is sure to reach backed at once; the rest becomes resident only if the work touches it,
// as backed pages the work never used stayed resident for good. Does nothing where the GNU C
// library's allocator does not serve the process (another one linked in its place) or the size
// is too small to matter; never fails.
void growThisThreadsHeap(std::size_t bytes);

// The same room made in the calling thread's heap, for a thread that must not spend the time of
// backing it (the UI thread): the work returned backs it, run on another thread meanwhile.
// Empty when no room was made. The room may serve allocations before its pages are backed:
// backing a page changes nothing of what it holds.
std::function<void()> growThisThreadsHeapBackedElsewhere(std::size_t bytes);

}  // namespace kelvaro
