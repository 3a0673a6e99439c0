#pragma once
// The page an opened vault shows until the vault screen exists: the vault's name and a way to
// lock it. A new vault without a master password is asked for one first.

#include "gui/frame/navigator.h"

#include <functional>

class QPushButton;

namespace kelvaro {

class OpenedVaultPage final : public Page {
    Q_OBJECT
public:
    OpenedVaultPage(QString vaultName, std::function<void()> onLock, QWidget* parent = nullptr);
    QPushButton* lockButton() const { return _lock; }

private:
    QPushButton* _lock;
};

}  // namespace kelvaro
