#pragma once
// The native end of one message channel, scripted by a test: it records every call, answers
// from a script (a value, a computed value, an error reply, or nothing: a missing handler),
// can hold a method's answers until the test releases them, and sends calls to the program.
// Header-only, so that only the test executables that use it need the channel library.

#include "kelvaro_core_platform_interface/message_channel.h"

#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelvaro::testing {

// Runs a task to completion and rethrows its failure. (QCoro::waitFor never returns from a
// task that fails, so runTask cannot be used where a failure is expected.)
template <typename T>
T runTaskRethrowing(QCoro::Task<T>&& task) {
    struct Outcome {
        std::optional<T> value;
        std::exception_ptr failure;
    };
    auto outcome = QCoro::waitFor([](QCoro::Task<T> t) -> QCoro::Task<Outcome> {
        Outcome o;
        try {
            o.value.emplace(co_await std::move(t));
        } catch (...) {
            o.failure = std::current_exception();
        }
        co_return o;
    }(std::move(task)));
    if (outcome.failure) std::rethrow_exception(outcome.failure);
    return std::move(*outcome.value);
}

inline void runTaskRethrowing(QCoro::Task<void>&& task) {
    struct Outcome {
        std::exception_ptr failure;
    };
    auto outcome = QCoro::waitFor([](QCoro::Task<void> t) -> QCoro::Task<Outcome> {
        Outcome o;
        try {
            co_await std::move(t);
        } catch (...) {
            o.failure = std::current_exception();
        }
        co_return o;
    }(std::move(task)));
    if (outcome.failure) std::rethrow_exception(outcome.failure);
}

class FakeChannel {
public:
    struct Call {
        QString method;
        ChannelValue arguments;
    };
    using Answer = std::function<ChannelValue(const ChannelValue& arguments)>;

    explicit FakeChannel(QString name = kKelvaroCoreChannel,
                         std::shared_ptr<ChannelMessenger> messenger = std::make_shared<ChannelMessenger>())
        : _name(std::move(name)), _messenger(std::move(messenger)), _state(std::make_shared<State>()) {
        _messenger->setNativeHandler(_name, [state = _state](QString method, ChannelValue arguments) {
            return _handle(state, std::move(method), std::move(arguments));
        });
    }
    ~FakeChannel() {
        _messenger->setNativeHandler(_name, nullptr);
        for (const auto& gate : std::exchange(_state->gates, {})) gate->open();
    }
    FakeChannel(const FakeChannel&) = delete;
    FakeChannel& operator=(const FakeChannel&) = delete;

    const std::shared_ptr<ChannelMessenger>& messenger() const { return _messenger; }
    // The program's end of the channel.
    MessageChannel channel() const { return MessageChannel(_name, _messenger); }

    void answer(const QString& method, ChannelValue value) {
        _state->answers.insert(method, [value](const ChannelValue&) { return value; });
    }
    void answerWith(const QString& method, Answer answer) { _state->answers.insert(method, std::move(answer)); }
    void replyError(const QString& method, QString code, QString message = {}) {
        _state->answers.insert(
            method, [code, message](const ChannelValue&) -> ChannelValue { throw ChannelErrorReply(code, message); });
    }
    // The method's calls wait until release (calls already waiting included).
    void hold(const QString& method) { _state->gates.insert(method, std::make_shared<Gate>()); }
    void release(const QString& method) {
        if (auto gate = _state->gates.take(method)) gate->open();
    }

    const std::vector<Call>& calls() const { return _state->calls; }
    std::vector<Call> callsOf(const QString& method) const {
        std::vector<Call> out;
        for (const auto& c : _state->calls)
            if (c.method == method) out.push_back(c);
        return out;
    }
    // The argument map of the method's only call (fails the test's expectations otherwise).
    ChannelMap onlyArgumentsOf(const QString& method) const {
        const auto calls = callsOf(method);
        return calls.size() == 1 ? calls.front().arguments.toMap()
                                 : ChannelMap{{QStringLiteral("<calls>"), int(calls.size())}};
    }
    void clearCalls() { _state->calls.clear(); }

    // A call from the native side to the program's handler.
    QCoro::Task<ChannelValue> sendToProgram(const QString& method, ChannelValue arguments = {}) {
        return _messenger->callProgram(_name, method, std::move(arguments));
    }

private:
    struct Gate {
        bool isOpen = false;
        std::vector<std::coroutine_handle<>> waiters;
        void open() {
            isOpen = true;
            for (auto h : std::exchange(waiters, {})) h.resume();
        }
    };
    // Awaiters may be copied on their way to the coroutine: this one only points at its gate.
    struct GateAwaiter {
        Gate* gate;
        bool await_ready() const noexcept { return gate->isOpen; }
        void await_suspend(std::coroutine_handle<> h) { gate->waiters.push_back(h); }
        void await_resume() const noexcept {}
    };
    struct State {
        QHash<QString, Answer> answers;
        QHash<QString, std::shared_ptr<Gate>> gates;
        std::vector<Call> calls;
    };

    static QCoro::Task<ChannelValue> _handle(std::shared_ptr<State> state, QString method, ChannelValue arguments) {
        state->calls.push_back({method, arguments});
        auto gate = state->gates.value(method);
        if (gate) co_await GateAwaiter{gate.get()};
        const auto answer = state->answers.value(method);
        if (!answer) throw MissingChannelHandlerError(QStringLiteral("fake"), method);
        co_return answer(arguments);
    }

    QString _name;
    std::shared_ptr<ChannelMessenger> _messenger;
    std::shared_ptr<State> _state;
};

}  // namespace kelvaro::testing
