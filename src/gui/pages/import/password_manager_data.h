#pragma once
// The help of each password manager: a title, an icon and the steps of its export, as display
// items (texts, copy buttons for addresses, spacing).

#include "gui/pages/import/password_manager.h"

#include <QString>

#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace kelvaro {

// The three-dot menu icon that ends some texts.
enum class MenuIcon { vertical, horizontal };

struct InstructionText {
    QString text;
    std::optional<MenuIcon> trailingIcon;
    bool operator==(const InstructionText&) const = default;
};
// A button that shows the address and copies it (not a secret).
struct InstructionCopyButton {
    QString address;
    bool operator==(const InstructionCopyButton&) const = default;
};
struct InstructionSpacing {
    int height = 0;
    bool operator==(const InstructionSpacing&) const = default;
};
using InstructionItem = std::variant<InstructionText, InstructionCopyButton, InstructionSpacing>;

struct PasswordManagerData {
    QString title;
    BrowserApp icon;
    std::vector<InstructionItem> instructions;
    bool operator==(const PasswordManagerData&) const = default;
};

// In the current language, in display order; built again each time the page is shown.
std::vector<std::pair<PasswordManager, PasswordManagerData>> getPasswordManagersMap();

}  // namespace kelvaro
