#include "gui/controls/qr_code_view.h"

#include "business_logic/services/export/document_codecs.h"

#include <QPainter>

namespace kelvaro {

QImage qrCodeImage(const QString& text, int margin) {
    // The encoder is the module's: its library is loaded only for a code.
    return documentCodecs().qrCodeImage(text, margin);
}

QrCodeView::QrCodeView(const QString& text, int size, QWidget* parent) : QWidget(parent), _image(qrCodeImage(text)) {
    setFixedSize(size, size);
}

void QrCodeView::paintEvent(QPaintEvent*) {
    if (_image.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(rect(), _image);
}

}  // namespace kelvaro
