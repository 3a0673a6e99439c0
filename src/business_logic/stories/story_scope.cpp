#include "business_logic/stories/story_scope.h"

#include "business_logic/business_state/loaders/loaders.h"
#include "foundation/error_reporting.h"

#include <utility>

namespace kelvaro {

namespace {

void reportTo(const std::shared_ptr<ErrorReporter>& reporter, const QString& tag, std::exception_ptr error) {
    if (!reporter) {
        reportException(tag, std::move(error));
        return;
    }
    QString trace = stackTraceOf(error);
    if (trace.isEmpty()) trace = currentStackTrace();
    reporter->reportException(trace, tag, std::move(error));
}

// The error callback belongs to the screen: a throwing callback must not escape the story.
void callBack(const std::shared_ptr<ErrorReporter>& reporter, const QString& tag, const std::exception_ptr& error,
              const StoryErrorCallback& onError, bool passFailure) {
    if (!onError) return;
    try {
        onError(passFailure ? storyFailureOf(error) : nullptr);
    } catch (...) {
        reportTo(reporter, tag + QStringLiteral(" error callback"), std::current_exception());
    }
}

}  // namespace

StoryScope::StoryScope(const StoryOptions& options)
    : _name(options.name),
      _tag(options.tag.value_or(options.name)),
      _reporter(options.reporter),
      _report(options.report),
      _passFailure(options.passFailure),
      _callBackBeforeReport(options.callBackBeforeReport) {
    if (options.log) logName();
    if (options.loader) showLoader();
    if (options.sync) startSync();
}

void StoryScope::logName() const {
    if (_reporter)
        _reporter->addLog(_name);
    else
        addLog(_name);
}

StoryScope::~StoryScope() {
    if (!_ended) finish();
}

void StoryScope::showLoader() {
    if (_loaderShown) return;
    _loaderShown = true;
    kelvaro::showLoader();
}

void StoryScope::showLoader(const QString& text) {
    _loaderShown = true;
    kelvaro::showLoader(text);
}

void StoryScope::hideLoader() {
    if (!_loaderShown) return;
    _loaderShown = false;
    kelvaro::hideLoader();
}

void StoryScope::startSync() {
    if (_syncStarted) return;
    _syncStarted = true;
    syncLoaderStart();
}

void StoryScope::finish() {
    if (_ended) return;
    _ended = true;
    hideLoader();
    if (_syncStarted) syncLoaderSuccess();
}

void StoryScope::fail() {
    if (_ended) return;
    _ended = true;
    hideLoader();
    if (_syncStarted) syncLoaderFailure();
}

void StoryScope::report(std::exception_ptr error) const {
    reportTo(_reporter, _tag, std::move(error));
}

void StoryScope::report(std::exception_ptr error, const QString& tag) const {
    reportTo(_reporter, tag, std::move(error));
}

void StoryScope::reportAndCallBack(std::exception_ptr error, const StoryErrorCallback& onError) const {
    if (_callBackBeforeReport) callBack(_reporter, _tag, error, onError, _passFailure);
    if (_report) report(error);
    if (!_callBackBeforeReport) callBack(_reporter, _tag, error, onError, _passFailure);
}

StoryFailure storyFailureOf(const std::exception_ptr& error) {
    return asKelvaroException(error);
}

StoryErrorCallback withoutFailure(std::function<void()> onError) {
    if (!onError) return {};
    return [onError = std::move(onError)](StoryFailure) { onError(); };
}

void reportStoryFailure(const QString& tag, std::exception_ptr error, const StoryErrorCallback& onError,
                        bool callBackBeforeReport) {
    if (callBackBeforeReport) callBack(nullptr, tag, error, onError, true);
    reportTo(nullptr, tag, error);
    if (!callBackBeforeReport) callBack(nullptr, tag, error, onError, true);
}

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
    scope.fail();
    scope.reportAndCallBack(failure, onError);
    co_return false;
}

}  // namespace kelvaro
