#include "business_logic/stories/setup/setup_story_support.h"

#include "business_logic/business_state/loaders/loaders.h"
#include "foundation/exceptions/exceptions.h"

namespace kelvaro {

QCoro::Task<CheckPasswordResult> runPasswordCheck(StoryEnvironment environment, QString tag,
                                                  std::function<QCoro::Task<bool>()> attempt) {
    environment.indicators()->showLoader();
    std::exception_ptr failure;
    try {
        auto trying = attempt();
        // The loader stays on after a success: the story goes on with the password.
        if (co_await std::move(trying)) co_return CheckPasswordSuccess{};
    } catch (const DecryptionException&) {
        // A wrong password.
    } catch (...) {
        failure = std::current_exception();
    }
    environment.indicators()->hideLoader();
    if (!failure) co_return CheckPasswordFailed{};
    reportStoryFailure(environment, tag, failure, {});
    co_return CheckPasswordError{storyFailureOf(failure)};
}

}  // namespace kelvaro
