#include "gui/frame/loading_overlay.h"

#include "foundation/qt_observer.h"
#include "gui/controls/loader.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace kelvaro {

LoadingOverlay::LoadingOverlay(QWidget* covered, Observable<LoadingState>& state, QWidget* parent)
    : QWidget(parent), _block(covered, this) {
    setFocusPolicy(Qt::StrongFocus);
    // Most starts load nothing: the panel is made the first time something loads.
    observe(this, state, [this](const LoadingState& s) { _apply(s); });
    _apply(state.value());
}

QString LoadingOverlay::message() const {
    return _message && _message->isVisible() ? _message->text() : QString();
}

void LoadingOverlay::_build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addStretch();
    // The spinner and its message stand on a panel of their own: over a page or a dialog, the
    // white text never mixes with the texts and buttons under it.
    _panel = new QFrame(this);
    _panel->setObjectName(QStringLiteral("loaderPanel"));
    _panel->setStyleSheet(QStringLiteral(
        "#loaderPanel { background: #263238; border: 1px solid rgba(255, 255, 255, 48); border-radius: 8px; }"));
    _panel->setMinimumWidth(kPanelMinWidth);
    _panel->setMaximumWidth(kPanelMaxWidth);
    auto* column = new QVBoxLayout(_panel);
    column->setContentsMargins(32, 24, 32, 24);
    column->setSpacing(16);
    _loader = new Loader(Qt::white, _panel);
    column->addWidget(_loader, 0, Qt::AlignHCenter);
    _message = new QLabel(_panel);
    _message->setAlignment(Qt::AlignHCenter);
    _message->setWordWrap(true);
    _message->setTextFormat(Qt::PlainText);
    _message->setStyleSheet(QStringLiteral("color: white; font-size: 16px; background: transparent;"));
    column->addWidget(_message);
    layout->addWidget(_panel, 0, Qt::AlignHCenter);
    layout->addStretch();
}

void LoadingOverlay::_apply(const LoadingState& state) {
    _loading = state.loading;
    if (!_loading && !_message) {
        _block.setActive(false);
        setVisible(false);
        return;
    }
    if (!_message) _build();
    _message->setText(state.message.value_or(QString()));
    _message->setVisible(state.message.has_value());
    _block.setActive(_loading);
    setVisible(_loading);
    if (_loading) {
        raise();
        setFocus();
    }
}

void LoadingOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // What is under the loader is dimmed by half, a dialog as much as a page.
    painter.fillRect(rect(), QColor(0, 0, 0, 128));
}

void LoadingOverlay::keyPressEvent(QKeyEvent* event) {
    // Pages may not be left while loading: Escape and the rest are refused.
    event->accept();
}

}  // namespace kelvaro
