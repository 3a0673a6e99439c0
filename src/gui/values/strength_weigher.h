#pragma once
// Weighs the password being typed on a worker of its own, so that no keystroke waits for the
// estimator, whose cost grows quickly with the length. Only the newest text counts: a text
// replaced before its weighing started is never weighed (the worker never falls behind the
// typing), and an estimate that comes back for a text already replaced is dropped.

#include "business_logic/services/password/kelvaro_zxcvbn.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace kelvaro {

class StrengthWeigher {
public:
    using Done = std::function<void(const zxcvbn::Result&)>;

    StrengthWeigher();
    ~StrengthWeigher();
    StrengthWeigher(const StrengthWeigher&) = delete;
    StrengthWeigher& operator=(const StrengthWeigher&) = delete;

    // Weighs the text with the estimator on the worker; `done` runs on this thread with the
    // estimate unless another text is weighed, the weighing is dropped or the weigher goes first.
    // The estimator is shared with the worker and must not change any more.
    void weigh(std::shared_ptr<const KelvaroZxcvbn> estimator, const QString& text, Done done);
    // What was asked last is not shown (its owner weighed another text itself).
    void drop();
    // An estimate asked for is still to come.
    bool isWeighing() const;

    // Blocks until the worker has weighed all it was given; what it found then waits in this
    // thread's event queue. For tests: nothing in the program waits for the worker.
    static void waitForTheWorker();

private:
    struct Receiver;
    struct Queue;
    std::shared_ptr<Receiver> _receiver;
    std::shared_ptr<Queue> _queue;
};

}  // namespace kelvaro
