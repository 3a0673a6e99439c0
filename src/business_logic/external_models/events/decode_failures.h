#pragma once
// What the value decoders pass over (an event they cannot read, an entry of an event list that
// is no event, an event a shared vault's log may not hold) is reported, but a decoder has no
// device, and runs on workers while a vault opens, where a device's reporter must not be called.
// So the device code that runs a decode puts a collector in place on the decoding thread for the
// decode; the decoders add their failures to it, in order; the device code then reports them to
// its own reporter on the event loop.

#include "foundation/error_reporting.h"

#include <QString>

#include <exception>
#include <optional>
#include <vector>

namespace kelvaro {

// One failure a decoder passed over: the name it is reported under, the failure (whose text
// names keys and shapes, never values), and the stack where it happened.
struct DecodeFailure {
    QString storyName;
    std::exception_ptr error;
    QString stackTrace;
};

// The failures of one decode, in the order they happened.
class DecodeFailures {
public:
    void add(DecodeFailure failure) { _failures.push_back(std::move(failure)); }
    bool empty() const { return _failures.empty(); }
    const std::vector<DecodeFailure>& all() const { return _failures; }

    // Reports them in order, as errors, and forgets them. Never throws: a reporter that fails
    // loses that report only.
    void reportTo(ErrorReporter& reporter) noexcept;

private:
    std::vector<DecodeFailure> _failures;
};

// Puts the collector in place for the decoders that run on the calling thread, until it ends;
// the one in place before comes back then. Never held across a co_await: another task would
// resume on this thread under it.
class CollectingDecodeFailures {
public:
    explicit CollectingDecodeFailures(DecodeFailures& into);
    ~CollectingDecodeFailures();
    CollectingDecodeFailures(const CollectingDecodeFailures&) = delete;
    CollectingDecodeFailures& operator=(const CollectingDecodeFailures&) = delete;

private:
    DecodeFailures* _previous;
};

// For a decode on the event loop: collects the failures of its scope and reports them to the
// reporter (the device's) when the scope ends, an exception's unwinding included, so they come
// before whatever the caller reports of that exception. As above, never across a co_await.
class ReportedDecodeFailures {
public:
    explicit ReportedDecodeFailures(ErrorReporter& reporter);
    ~ReportedDecodeFailures();
    ReportedDecodeFailures(const ReportedDecodeFailures&) = delete;
    ReportedDecodeFailures& operator=(const ReportedDecodeFailures&) = delete;

private:
    ErrorReporter& _reporter;
    DecodeFailures _failures;
    std::optional<CollectingDecodeFailures> _collecting;
};

// Where a decoder reports a failure it passes over: to the collector in place on this thread.
void reportDecodeFailure(const QString& storyName, std::exception_ptr error, QString stackTrace);
// The same with the stack the failure carries, else the current one.
void reportDecodeFailure(const QString& storyName, std::exception_ptr error);

}  // namespace kelvaro
