#pragma once
// The password managers whose export the import page explains, in display order.

#include "business_logic/external_models/browser_extension/browser_app.h"

#include <array>

namespace kelvaro {

enum class PasswordManager { chromeDesktop, chromeMobile, brave, safariDesktop, firefox, edge, opera };

inline constexpr std::array<PasswordManager, 7> kPasswordManagers{
    PasswordManager::chromeDesktop, PasswordManager::chromeMobile, PasswordManager::brave,
    PasswordManager::safariDesktop, PasswordManager::firefox,      PasswordManager::edge,
    PasswordManager::opera,
};

// The browser whose icon stands for the manager.
BrowserApp browserOf(PasswordManager manager);

}  // namespace kelvaro
