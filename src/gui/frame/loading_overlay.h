#pragma once
// The global loader: while the loading state says so, a black barrier at 50 % over the
// navigator (pages and dialogs alike, which then take no input), the white spinner and,
// 16 px under it, the state's message.

#include "business_logic/business_state/loaders/loaders.h"
#include "gui/frame/input_blocker.h"

#include <QWidget>

class QLabel;

namespace kelvaro {

class Loader;

class LoadingOverlay final : public QWidget {
    Q_OBJECT
public:
    // `covered` is what the barrier covers; it takes no input while loading.
    LoadingOverlay(QWidget* covered, Observable<LoadingState>& state = loadingStateNotifier(),
                   QWidget* parent = nullptr);

    bool isLoading() const { return _loading; }
    QString message() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void _apply(const LoadingState& state);

    InputBlocker _block;
    bool _loading = false;
    Loader* _loader;
    QLabel* _message;
};

}  // namespace kelvaro
