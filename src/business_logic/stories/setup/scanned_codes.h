#pragma once
// The codes scanned on the set-up screens: tests that never throw (the pairing link's are
// PersoPairingStories').

#include "business_logic/stories/setup/perso_pairing_stories.h"

#include <QString>

#include <optional>

namespace kelvaro {

bool storyValidatePersoVaultRecoveryQrCode(const std::optional<QString>& scanned);
bool storyValidatePersoPasswordForgottenQrCode(const std::optional<QString>& scanned);

}  // namespace kelvaro
