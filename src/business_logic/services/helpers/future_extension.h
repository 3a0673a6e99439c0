#pragma once
// Awaiting many operations that are already running, in windows.

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <vector>

namespace kelvaro {

inline constexpr std::size_t kRunWindowedWindowSize = 50;

// Awaits the operations in consecutive windows of 50, each window as a whole before the
// next. When an operation of a window failed, fails with that window's first failure (in
// list order) once the whole window has completed; later windows are then not awaited.
// Starts nothing itself: the caller started the operations.
template <typename T>
QCoro::Task<void> runWindowed(std::vector<QCoro::Task<T>> operations) {
    for (std::size_t start = 0; start < operations.size(); start += kRunWindowedWindowSize) {
        const std::size_t end = std::min(operations.size(), start + kRunWindowedWindowSize);
        std::exception_ptr firstFailure;
        for (std::size_t i = start; i < end; ++i) {
            try {
                co_await std::move(operations[i]);
            } catch (...) {
                if (!firstFailure) firstFailure = std::current_exception();
            }
        }
        if (firstFailure) std::rethrow_exception(firstFailure);
    }
}

}  // namespace kelvaro
