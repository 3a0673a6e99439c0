/*
 * Carries a story from its first log line to its end. runStory builds a StoryScope from the
 * options, awaits the body with it, then ends the scope as finished or failed and, on failure,
 * reports and calls back. The scope remembers what it has shown or started, so an ending touches
 * only that, apart from failures set to mark the synchronisation regardless. The first ending
 * wins: later calls of finish or fail change nothing.
 */
#include "business_logic/stories/story_scope.h"

#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "foundation/report_to.h"

#include <stdexcept>
#include <utility>

namespace kelvaro {

namespace {

// The error callback belongs to the screen: a throwing callback must not escape the story.
void callBack(const std::shared_ptr<ErrorReporter>& reporter, const QString& tag, const std::exception_ptr& error,
              const StoryErrorCallback& onError, bool passFailure) {
    if (!onError) return;
    try {
        onError(passFailure ? storyFailureOf(error) : nullptr);
    } catch (...) {
        // Swallowing the exception also lets the story's own report follow when the callback runs
        // first. The longer tag keeps the two failures apart.
        reportTo(*reporter, tag + QStringLiteral(" error callback"), std::current_exception());
    }
}

const std::shared_ptr<DeviceEnvironment>& requireEnvironment(const std::shared_ptr<DeviceEnvironment>& environment) {
    if (!environment) throw std::invalid_argument("a story runs for a device environment");
    return environment;
}

}  // namespace

StoryEnvironment::StoryEnvironment(const std::shared_ptr<DeviceEnvironment>& environment)
    : StoryEnvironment(requireEnvironment(environment)->indicators, environment->reporter) {}

StoryEnvironment::StoryEnvironment(std::shared_ptr<DeviceIndicators> indicators,
                                   std::shared_ptr<ErrorReporter> reporter)
    : _indicators(std::move(indicators)), _reporter(std::move(reporter)) {
    // The members are tested, not the parameters, which have already been moved from.
    if (!_indicators || !_reporter)
        throw std::invalid_argument("a story runs with its device's indicators and reporter");
}

StoryScope::StoryScope(const StoryOptions& options)
    : _name(options.name),
      _tag(options.tag.value_or(options.name)),
      _environment(options.environment),
      _report(options.report),
      _passFailure(options.passFailure),
      _callBackBeforeReport(options.callBackBeforeReport),
      _failureMarksSync(options.failureMarksSync) {
    if (options.log) logName();
    if (options.loader) showLoader();
    if (options.sync) startSync();
}

void StoryScope::logName() const {
    _environment.reporter()->addLog(_name);
}

// A scope left without an ending counts as a success here: a synchronisation it started is marked
// done, not failed.
StoryScope::~StoryScope() {
    if (!_ended) finish();
}

void StoryScope::showLoader() {
    if (_loaderShown) return;
    _loaderShown = true;
    _environment.indicators()->showLoader();
}

// Unlike the overload without text, this forwards every call, because the text may have changed
// while the loader is up.
void StoryScope::showLoader(const QString& text) {
    _loaderShown = true;
    _environment.indicators()->showLoader(text);
}

void StoryScope::hideLoader() {
    // A scope that shows no loader sends no hide, so it does not disturb a loader shown by
    // something else.
    if (!_loaderShown) return;
    _loaderShown = false;
    _environment.indicators()->hideLoader();
}

void StoryScope::startSync() {
    if (_syncStarted) return;
    _syncStarted = true;
    _environment.indicators()->syncLoaderStart();
}

void StoryScope::finish() {
    if (_ended) return;
    _ended = true;
    hideLoader();
    if (_syncStarted) _environment.indicators()->syncLoaderSuccess();
}

void StoryScope::fail(std::exception_ptr cause) {
    if (_ended) return;
    _ended = true;
    hideLoader();
    // With sync off and failureMarksSync on, the failure is signalled although this scope never
    // sent a start.
    if (_syncStarted || _failureMarksSync) _environment.indicators()->syncLoaderFailure(std::move(cause));
}

void StoryScope::report(std::exception_ptr error) const {
    reportTo(*_environment.reporter(), _tag, std::move(error));
}

void StoryScope::report(std::exception_ptr error, const QString& tag) const {
    reportTo(*_environment.reporter(), tag, std::move(error));
}

void StoryScope::reportAndCallBack(std::exception_ptr error, const StoryErrorCallback& onError) const {
    // With report off the story's failure goes only to the callback, yet an exception thrown by
    // that callback is still reported.
    if (_callBackBeforeReport) callBack(_environment.reporter(), _tag, error, onError, _passFailure);
    if (_report) report(error);
    if (!_callBackBeforeReport) callBack(_environment.reporter(), _tag, error, onError, _passFailure);
}

StoryFailure storyFailureOf(const std::exception_ptr& error) {
    return asKelvaroException(error);
}

StoryErrorCallback withoutFailure(std::function<void()> onError) {
    // Wrapping an empty function would give a callback that looks set and throws when called; an
    // empty result lets callBack skip it.
    if (!onError) return {};
    return [onError = std::move(onError)](StoryFailure) { onError(); };
}

// Under a story with passFailure off the failure arrives as null, so onOwn is not reached and
// onError runs even for the program's own exceptions.
StoryErrorCallback ownFailureOr(std::function<void()> onError, std::function<void(StoryFailure)> onOwn) {
    return [onError = std::move(onError), onOwn = std::move(onOwn)](StoryFailure failure) {
        if (failure && onOwn) {
            onOwn(failure);
        } else if (onError) {
            onError();
        }
    };
}

// Touches neither loader nor synchronisation indicator; a story that uses it still has to end its
// scope.
void reportStoryFailure(const StoryEnvironment& environment, const QString& tag, std::exception_ptr error,
                        const StoryErrorCallback& onError, bool callBackBeforeReport) {
    const auto& reporter = environment.reporter();
    if (callBackBeforeReport) callBack(reporter, tag, error, onError, true);
    reportTo(*reporter, tag, error);
    if (!callBackBeforeReport) callBack(reporter, tag, error, onError, true);
}

// Options, body and callback are taken by value so that they live in the coroutine's frame across
// suspensions. What the body captures by reference must outlive the returned task.
QCoro::Task<bool> runStory(StoryOptions options, StoryBody body, StoryErrorCallback onError) {
    StoryScope scope(options);
    std::exception_ptr failure;
    try {
        auto work = body(scope);
        co_await std::move(work);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        scope.finish();
        co_return true;
    }
    // The loader is hidden before the error callback, which may open a dialog. If the body called
    // finish and its success callback then threw, fail does nothing and the synchronisation stays
    // marked done, but the exception is still reported, onError runs and the result is false.
    scope.fail(failure);
    scope.reportAndCallBack(failure, onError);
    co_return false;
}

}  // namespace kelvaro
