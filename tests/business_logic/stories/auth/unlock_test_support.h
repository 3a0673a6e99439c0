#pragma once
// A scripted master-password dialog and recorded screen reactions for the unlock stories.

#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/stories/auth/unlock_callbacks.h"
#include "business_logic/stories/device_environment/device_environment.h"

#include <QStringList>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelvaro::testing {

// What the dialog got back for a candidate, as a short name.
inline std::string answerName(const CheckPasswordResult& result) {
    return std::visit(
        [](const auto& answer) -> std::string {
            using A = std::decay_t<decltype(answer)>;
            if constexpr (std::is_same_v<A, CheckPasswordSuccess>) return "success";
            if constexpr (std::is_same_v<A, CheckPasswordFailed>) return "failed";
            if constexpr (std::is_same_v<A, CheckPasswordTemporized>) return "temporized";
            if constexpr (std::is_same_v<A, CheckPasswordError>)
                return answer.exception ? std::string("error ") + answer.exception->className() : "error";
        },
        result);
}

// Types the candidates one after the other, as the dialog would, and closes on the first
// accepted one; cancels once the candidates run out.
class ScriptedScreen : public std::enable_shared_from_this<ScriptedScreen> {
public:
    explicit ScriptedScreen(std::vector<QString> typed = {}) : candidates(typed.begin(), typed.end()) {}

    std::deque<QString> candidates;
    std::optional<QString> newMasterPassword;
    // Called before each candidate is checked.
    std::function<void()> beforeCandidate;

    std::vector<PasswordPromptRequest> prompts;
    std::vector<std::string> answers;
    std::vector<UiStoryOnSelectVaultForUnlockErrors> errors;
    std::vector<std::int64_t> pendingAuthorizations;
    std::vector<QString> toasts;  // class names, "Unknown error" for none
    int successes = 0;
    int newPasswordQuestions = 0;
    // The device whose unlock flag the dialog reads.
    std::shared_ptr<DeviceEnvironment> environment;
    bool unlockInProgressInDialog = false;
    bool loaderInDialog = false;

    UnlockCallbacks callbacks() {
        auto self = shared_from_this();
        UnlockCallbacks cb;
        cb.showPasswordPrompt = [self](PasswordPromptRequest request) { return prompt(self, std::move(request)); };
        cb.askNewMasterPassword = [self](bool withSpecialCharacters) { return ask(self, withSpecialCharacters); };
        cb.onError = [self](UiStoryOnSelectVaultForUnlockErrors error) { self->errors.push_back(error); };
        cb.onPendingAuthorization = [self](std::int64_t index) { self->pendingAuthorizations.push_back(index); };
        cb.onSuccess = [self] { ++self->successes; };
        cb.showErrorToast = [self](std::shared_ptr<const KelvaroException> failure) {
            self->toasts.push_back(failure ? QString::fromLatin1(failure->className())
                                           : QStringLiteral("Unknown error"));
        };
        return cb;
    }

private:
    static QCoro::Task<std::optional<QString>> prompt(std::shared_ptr<ScriptedScreen> self,
                                                      PasswordPromptRequest request) {
        self->prompts.push_back(request);
        // The check holds the unlock process: the record keeps what the dialog was shown only.
        self->prompts.back().onCheckPassword = nullptr;
        self->unlockInProgressInDialog = self->environment && self->environment->vaultUnlockInProgress;
        self->loaderInDialog =
            self->environment && self->environment->indicators->loadingStateNotifier().value().loading;
        while (!self->candidates.empty()) {
            const QString candidate = self->candidates.front();
            self->candidates.pop_front();
            if (self->beforeCandidate) self->beforeCandidate();
            auto check = request.onCheckPassword(candidate);
            const CheckPasswordResult result = co_await std::move(check);
            self->answers.push_back(answerName(result));
            if (std::holds_alternative<CheckPasswordSuccess>(result)) co_return candidate;
        }
        co_return std::nullopt;
    }

    static QCoro::Task<std::optional<QString>> ask(std::shared_ptr<ScriptedScreen> self, bool) {
        ++self->newPasswordQuestions;
        co_return self->newMasterPassword;
    }
};

}  // namespace kelvaro::testing
