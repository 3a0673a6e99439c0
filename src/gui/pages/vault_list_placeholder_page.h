#pragma once
// Stands in for the vault list, the home page, until that screen exists.

#include "gui/frame/navigator.h"

namespace kelvaro {

class VaultListPlaceholderPage final : public Page {
    Q_OBJECT
public:
    explicit VaultListPlaceholderPage(QWidget* parent = nullptr);
};

}  // namespace kelvaro
