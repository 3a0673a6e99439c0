#pragma once
// The global loader: while the loading state says so, a black barrier over the navigator
// (pages and dialogs alike, which then take no input, and dimmed by half), and in its centre a dark
// panel holding the white spinner and, 16 px under it, the state's message.

#include "business_logic/business_state/loaders/loaders.h"
#include "gui/frame/input_blocker.h"

#include <QWidget>

class QFrame;
class QLabel;

namespace kelvaro {

class Loader;

class LoadingOverlay final : public QWidget {
    Q_OBJECT
public:
    // `covered` is what the barrier covers; it takes no input while loading.
    LoadingOverlay(QWidget* covered, Observable<LoadingState>& state, QWidget* parent = nullptr);

    bool isLoading() const { return _loading; }
    QString message() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void _build();
    void _apply(const LoadingState& state);

    static constexpr int kPanelMinWidth = 280;
    static constexpr int kPanelMaxWidth = 400;

    InputBlocker _block;
    bool _loading = false;
    QFrame* _panel = nullptr;
    Loader* _loader = nullptr;
    QLabel* _message = nullptr;
};

}  // namespace kelvaro
