#pragma once
// Work that builds tens of megabytes of small objects on a worker thread (opening a large
// vault) pays more for the growth of that thread's heap than for the objects: the C library
// grows a thread's own heap a page at a time, one system call per page. Growing it once, before
// the work, makes that one call for the whole.

#include <cstddef>

namespace kelvaro {

// Makes room for about `bytes` of allocations in the calling thread's heap; a page becomes
// resident when the work first touches it. Does nothing where the C library is not the GNU one
// or the size is too small to matter; never fails.
void growThisThreadsHeap(std::size_t bytes);

}  // namespace kelvaro
