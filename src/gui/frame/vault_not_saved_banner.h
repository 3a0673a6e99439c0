#pragma once
// A red strip at the top of the window while a vault open on this computer could not be saved
// there: what the user changed is held by the program only, and saving is tried again. It
// hides once the vault is saved or locked. A vault that locked before it could be saved, with
// changes the server lacked too, is named there until the user closes the strip.

#include "foundation/observable.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace kelvaro {

class VaultNotSavedBanner final : public QWidget {
    Q_OBJECT
public:
    VaultNotSavedBanner(Observable<bool>& saveFailing, Observable<QStringList>& changesLost,
                        std::function<void()> dismissChangesLost, QWidget* parent = nullptr);

    // Its contents are made when it first shows: none of them exists before.
    QLabel* label() const { return _label; }
    // Shown with the vaults whose changes were lost.
    QToolButton* closeButton() const { return _close; }

private:
    void _build();
    void _render();

    Observable<bool>& _saveFailing;
    Observable<QStringList>& _changesLost;
    std::function<void()> _dismissChangesLost;
    QLabel* _label = nullptr;
    QToolButton* _close = nullptr;
};

}  // namespace kelvaro
