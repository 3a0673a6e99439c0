#pragma once
// The application bar's cloud: offline, a crossed cloud that does nothing; online, a cloud
// with a badge following the synchronisation state (turning while syncing, when it cannot be
// pressed; a check after a success; a problem sign after a failure; a warning while a vault is
// not saved on this computer), a press forcing a synchronisation.

#include "business_logic/business_state/loaders/loaders.h"
#include "foundation/observable.h"

#include <QToolButton>

#include <functional>

class QVariantAnimation;

namespace kelvaro {

class SyncButton final : public QToolButton {
    Q_OBJECT
public:
    SyncButton(std::function<void()> onForceSync, Observable<SyncState>& state, Observable<bool>& online,
               QWidget* parent = nullptr);

    bool isTurning() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _render();

    std::function<void()> _onForceSync;
    Observable<SyncState>& _state;
    Observable<bool>& _online;
    QVariantAnimation* _turn;
    qreal _angle = 0;
};

}  // namespace kelvaro
