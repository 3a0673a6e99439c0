#pragma once
// The page of an opened vault over one device: the vault screen whose credentials tab is the
// credential list, with the internet account forms and tile contents it opens.

#include "business_logic/services/password/kelvaro_password_generator.h"
#include "business_logic/stories/elements/element_stories.h"
#include "foundation/clock.h"

#include <functional>
#include <memory>

namespace kelvaro {

class DeviceEnvironment;
class VaultScreen;
struct VaultScreenOptions;

struct OpenedVaultServices {
    std::shared_ptr<DeviceEnvironment> environment;
    TimerFactory* timers = &qtTimerFactory();
    KelvaroPasswordGenerator::UniformDraw draw;  // libsodium's when none
    // Copies and links of the tiles and the generator (the device's own when left empty).
    ElementStoryServices elementServices;
    // The master-password flow, run when the user accepts the vault screen's proposal.
    std::function<void()> definePassword;
};

VaultScreen* makeOpenedVaultScreen(OpenedVaultServices services, const VaultScreenOptions& options);

}  // namespace kelvaro
