#include "foundation/thread_heap.h"
#include "foundation/background_threads.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QThreadPool>

#include <cstdlib>
#include <cstring>
#include <thread>

namespace kelvaro::testing {
namespace {

constexpr std::size_t kMiB = std::size_t(1) << 20;

// The resident size of the process, in bytes; 0 where it cannot be read.
std::size_t residentBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return std::size_t(line.mid(6).trimmed().split(' ').front().toULongLong()) * 1024;
    return 0;
}

// A block the compiler may not drop, touched so that its pages are resident.
void* touchedBlock(std::size_t bytes) {
    void* block = std::malloc(bytes);
    std::memset(block, 1, bytes);
    asm volatile("" : : "r"(block) : "memory");
    return block;
}

// Each case runs on a thread of its own: a thread grows its heap once per size.
template <class Work>
void onFreshThread(Work work) {
    std::thread thread(work);
    thread.join();
}

// While a room is held, freeing in its heap keeps it resident for the work it was made for; once
// released, the heap gives it back at the next free that reaches its top.
TEST(ThreadHeap, ARoomStaysResidentWhileHeldAndGoesBackOnceReleased) {
    onFreshThread([] {
        HeapRoom room = growThisThreadsHeap(24 * kMiB);
        if (!room.backing() || residentBytes() == 0) GTEST_SKIP() << "the C library's allocator does not serve";
        const std::size_t grown = residentBytes();
        std::free(touchedBlock(256 << 10));
        EXPECT_GT(residentBytes() + 2 * kMiB, grown);
        room = {};
        std::free(touchedBlock(48 << 10));
        EXPECT_GT(grown, residentBytes() + 12 * kMiB);
    });
}

// The C library would otherwise keep, for good, every block up to the largest it ever mapped
// apart (a vault's text) in its heaps, where freeing it gives nothing back.
TEST(ThreadHeap, ALargeBlockFreedOnceNoRoomIsHeldGoesBack) {
    onFreshThread([] {
        {
            const HeapRoom room = growThisThreadsHeap(16 * kMiB);
            if (!room.backing() || residentBytes() == 0) GTEST_SKIP() << "the C library's allocator does not serve";
        }
        std::free(touchedBlock(12 * kMiB));
        void* block = touchedBlock(6 * kMiB);
        const std::size_t held = residentBytes();
        std::free(block);
        EXPECT_GT(held, residentBytes() + 4 * kMiB);
    });
}

// A worker's room is backed by another thread while the worker goes on: once that thread is
// done, the room is resident without the worker having touched it.
TEST(ThreadHeap, AWorkersRoomIsBackedByAnotherThread) {
    onFreshThread([] {
        const std::size_t before = residentBytes();
        const HeapRoom room = growThisWorkersHeap(24 * kMiB);
        if (!room.backing() || before == 0) GTEST_SKIP() << "the C library's allocator does not serve";
        QThreadPool::globalInstance()->waitForDone();
        EXPECT_GT(residentBytes(), before + 12 * kMiB);
    });
}

}  // namespace
}  // namespace kelvaro::testing
