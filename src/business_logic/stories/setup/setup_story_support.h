#pragma once
// What the set-up stories share: the user's answers to their questions, the check behind their
// password dialogs and the split of a failure between their two error callbacks.

#include "business_logic/external_models/perso_server/check_password_result.h"
#include "business_logic/stories/story_scope.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <utility>

namespace kelvaro {

// The answer to a yes/no question; no question means no.
inline QCoro::Task<bool> askUser(const std::function<QCoro::Task<bool>()>& question) {
    if (!question) co_return false;
    auto answer = question();
    co_return co_await std::move(answer);
}

// The program's own failures go to onError, the others to onUnexpected.
inline StoryErrorCallback splitStoryFailure(std::function<void(StoryFailure)> onError, std::function<void()> onUnexpected) {
    return [onError = std::move(onError), onUnexpected = std::move(onUnexpected)](StoryFailure failure) {
        if (failure) {
            if (onError) onError(failure);
        } else if (onUnexpected) {
            onUnexpected();
        }
    };
}

// An error callback that takes no argument.
inline StoryErrorCallback errorWithoutArgument(std::function<void()> onError) {
    return [onError = std::move(onError)](StoryFailure) {
        if (onError) onError();
    };
}

// The check behind a password dialog, under the device's loader: true from the attempt accepts
// the password, false or a DecryptionException refuses it; any other failure is reported under
// the story's tag.
QCoro::Task<CheckPasswordResult> runPasswordCheck(StoryEnvironment environment, QString tag,
                                                  std::function<QCoro::Task<bool>()> attempt);

}  // namespace kelvaro
