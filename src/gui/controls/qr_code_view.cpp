/*
 * Encodes the text once at construction, keeps the image and scales it at each paint. An encoder
 * that throws leaves _failed set: paintEvent then draws a message, and showEvent encodes again.
 */
#include "gui/controls/qr_code_view.h"

#include "business_logic/services/export/document_codecs.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QEvent>
#include <QPainter>

#include <exception>

namespace kelvaro {

QImage qrCodeImage(const QString& text, int margin) {
    // The encoder is the module's: its library is loaded only for a code.
    return documentCodecs().qrCodeImage(text, margin);
}

QrCodeView::QrCodeView(const QString& text, int size, QWidget* parent, Encoder encoder)
    : QWidget(parent),
      _text(text),
      _encoder(encoder ? std::move(encoder) : [](const QString& t) { return qrCodeImage(t); }) {
    setFixedSize(size, size);
    _encode();
}

void QrCodeView::_encode() {
    try {
        _image = _encoder(_text);
        _failed = false;
    } catch (const std::exception&) {
        // The module may be back (repaired installation) when the page shows again.
        _image = QImage();
        // Only an exception counts as failure. A null image returned normally leaves this false,
        // so the view stays blank and is not encoded again.
        _failed = true;
    }
    update();
}

void QrCodeView::showEvent(QShowEvent* event) {
    if (_failed) _encode();
    QWidget::showEvent(event);
}

void QrCodeView::changeEvent(QEvent* event) {
    // The message is looked up while painting, so a repaint is enough to translate it.
    if (event->type() == QEvent::LanguageChange) update();
    QWidget::changeEvent(event);
}

void QrCodeView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (_failed) {
        painter.fillRect(rect(), KelvaroColors::lightGrey);
        painter.setPen(KelvaroColors::primary);
        painter.setFont(KelvaroThemeData::font(14));
        painter.drawText(rect().adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap,
                         qtTrId("qr_code_unavailable"));
        return;
    }
    if (_image.isNull()) return;
    // Smoothing would blur the module edges. A code of 21 modules with margin 2 is 25 pixels wide,
    // so at 200 px each module becomes a sharp 8 px square.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(rect(), _image);
}

}  // namespace kelvaro
