#pragma once
// What the unlock story needs from the screens and what the screens give it: the texts of the
// biometric prompt, the prompts it may raise on its way, the errors it reports, and the success
// that ends it. The reactions are the story's own callbacks.

#include "business_logic/external_models/vault_list/vault_public_description.h"
#include "business_logic/stories/auth/unlock_callbacks.h"
#include "gui/pages/master_password/password_dialog_view_model.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace kelvaro {

struct StoryOnSelectVaultForUnlockCallbacks : UnlockCallbacks {
    QString biometricPromptText;
    QString biometricCancelText;
};

using StoryOnSelectVaultForUnlock =
    std::function<QCoro::Task<void>(VaultPublicDescription vault, StoryOnSelectVaultForUnlockCallbacks callbacks)>;

}  // namespace kelvaro
