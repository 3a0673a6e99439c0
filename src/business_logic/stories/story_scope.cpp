#include "business_logic/stories/story_scope.h"

#include "business_logic/business_state/loaders/loaders.h"
#include "foundation/error_reporting.h"

#include <utility>

namespace kelvaro {

StoryScope::StoryScope(const StoryOptions& options) : _name(options.name), _tag(options.tag.value_or(options.name)) {
    if (options.log) addLog(_name);
    if (options.loader) showLoader();
    if (options.sync) startSync();
}

StoryScope::~StoryScope() {
    if (!_ended) finish();
}

void StoryScope::showLoader() {
    if (_loaderShown) return;
    _loaderShown = true;
    kelvaro::showLoader();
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

StoryFailure storyFailureOf(const std::exception_ptr& error) { return asKelvaroException(error); }

void reportStoryFailure(const QString& tag, std::exception_ptr error, const StoryErrorCallback& onError,
                        bool callBackBeforeReport) {
    // The error callback belongs to the screen: a throwing callback must not escape the story.
    const auto callBack = [&] {
        if (!onError) return;
        try {
            onError(storyFailureOf(error));
        } catch (...) {
            reportException(tag + QStringLiteral(" error callback"), std::current_exception());
        }
    };
    if (callBackBeforeReport) callBack();
    reportException(tag, error);
    if (!callBackBeforeReport) callBack();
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
    reportStoryFailure(scope.tag(), failure, onError, options.callBackBeforeReport);
    co_return false;
}

}  // namespace kelvaro
