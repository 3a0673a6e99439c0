#include "business_logic/services/helpers/future_extension.h"

#include <gtest/gtest.h>

#include <coroutine>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelvaro {
namespace {

// An operation the test finishes by hand, with success or a failure.
class Gate {
public:
    // The awaiter refers to the gate (a coroutine's promise may copy what it awaits).
    struct Awaiter {
        Gate* gate;
        bool await_ready() const { return gate->_outcome.has_value(); }
        void await_suspend(std::coroutine_handle<> h) { gate->_waiter = h; }
        void await_resume() const {
            if (!gate->_outcome->empty()) throw std::runtime_error(*gate->_outcome);
        }
    };
    Awaiter operator co_await() { return Awaiter{this}; }

    void finish(std::string failure = {}) {
        _outcome = std::move(failure);
        if (auto h = std::exchange(_waiter, nullptr)) h.resume();
    }

private:
    std::optional<std::string> _outcome;
    std::coroutine_handle<> _waiter;
};

QCoro::Task<void> operation(Gate* gate) {
    co_await *gate;
}

struct Outcome {
    bool done = false;
    std::string failure;
};

QCoro::Task<void> observe(QCoro::Task<void> task, Outcome* outcome) {
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        outcome->failure = e.what();
    }
    outcome->done = true;
}

struct Fixture {
    explicit Fixture(int count) : gates(static_cast<std::size_t>(count)) {
        std::vector<QCoro::Task<void>> operations;
        for (auto& gate : gates) operations.push_back(operation(&gate));
        run.emplace(observe(runWindowed(std::move(operations)), &outcome));
    }
    void finish(int from, int to, std::string failure = {}) {
        for (int i = from; i < to; ++i) gates[static_cast<std::size_t>(i)].finish(failure);
    }
    std::vector<Gate> gates;
    Outcome outcome;
    std::optional<QCoro::Task<void>> run;
};

TEST(RunWindowedTest, CompletesWhenEveryWindowHasCompleted) {
    Fixture f(120);  // windows of 50, 50 and 20
    f.finish(50, 120);
    EXPECT_FALSE(f.outcome.done);  // the first window is still running
    f.finish(1, 50);
    EXPECT_FALSE(f.outcome.done);
    f.finish(0, 1);
    EXPECT_TRUE(f.outcome.done);
    EXPECT_EQ(f.outcome.failure, "");
}

TEST(RunWindowedTest, FailsWithTheWindowsFirstFailureOnceTheWindowHasEnded) {
    Fixture f(120);
    f.finish(70, 71, "late failure");
    f.finish(60, 61, "second window");
    f.finish(55, 56, "first of second window");
    f.finish(0, 50);
    EXPECT_FALSE(f.outcome.done);
    f.finish(50, 55);
    f.finish(56, 60);
    f.finish(61, 70);
    EXPECT_FALSE(f.outcome.done);  // operations 71..99 of the window are still running
    f.finish(71, 100);
    EXPECT_TRUE(f.outcome.done);
    EXPECT_EQ(f.outcome.failure, "first of second window");
    // The third window is never awaited: finishing it changes nothing.
    f.finish(100, 120, "ignored");
    EXPECT_EQ(f.outcome.failure, "first of second window");
}

TEST(RunWindowedTest, NoOperations) {
    Fixture f(0);
    EXPECT_TRUE(f.outcome.done);
    EXPECT_EQ(f.outcome.failure, "");
}

}  // namespace
}  // namespace kelvaro
