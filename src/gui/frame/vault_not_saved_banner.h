#pragma once
// A red strip at the top of the window while a vault open on this computer could not be saved
// there: what the user changed is held by the program only, and saving is tried again. It
// hides once the vault is saved or locked.

#include "foundation/observable.h"

#include <QWidget>

class QLabel;

namespace kelvaro {

class VaultNotSavedBanner final : public QWidget {
    Q_OBJECT
public:
    explicit VaultNotSavedBanner(Observable<bool>& saveFailing, QWidget* parent = nullptr);

    QLabel* label() const { return _label; }

private:
    void _render();

    Observable<bool>& _saveFailing;
    QLabel* _label;
};

}  // namespace kelvaro
