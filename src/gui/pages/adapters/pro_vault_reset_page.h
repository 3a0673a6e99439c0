#pragma once
// The pro master-password reset page as the program's pages open it: the new password chosen
// on the program's own page, the vault screen opened at the end.

#include "gui/frame/window_services.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace kelvaro {

class DeviceEnvironment;
class Page;
class ProgramPages;

// The pages are given once they exist (they take this factory when they are made).
std::function<Page*(std::int64_t vaultIndex)> proVaultResetPasswordPage(
    std::shared_ptr<DeviceEnvironment> environment, WindowServices window,
    std::shared_ptr<std::weak_ptr<ProgramPages>> pages);

}  // namespace kelvaro
