#include "gui/frame/loading_overlay.h"

#include "foundation/qt_observer.h"
#include "gui/controls/loader.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace kelvaro {

LoadingOverlay::LoadingOverlay(QWidget* covered, Observable<LoadingState>& state, QWidget* parent)
    : QWidget(parent), _block(covered, this) {
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 0, 24, 0);
    layout->setSpacing(16);
    layout->addStretch();
    _loader = new Loader(Qt::white, this);
    layout->addWidget(_loader, 0, Qt::AlignHCenter);
    _message = new QLabel(this);
    _message->setAlignment(Qt::AlignHCenter);
    _message->setWordWrap(true);
    _message->setStyleSheet(QStringLiteral("color: white; font-size: 16px;"));
    layout->addWidget(_message);
    layout->addStretch();
    observe(this, state, [this](const LoadingState& s) { _apply(s); });
    _apply(state.value());
}

QString LoadingOverlay::message() const { return _message->isVisible() ? _message->text() : QString(); }

void LoadingOverlay::_apply(const LoadingState& state) {
    _loading = state.loading;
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
    painter.fillRect(rect(), QColor(0, 0, 0, 128));
}

void LoadingOverlay::keyPressEvent(QKeyEvent* event) {
    // Pages may not be left while loading: Escape and the rest are refused.
    event->accept();
}

}  // namespace kelvaro
