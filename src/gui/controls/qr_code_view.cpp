#include "gui/controls/qr_code_view.h"

#include <QPainter>

#include <qrencode.h>

#include <memory>

namespace kelvaro {

QImage qrCodeImage(const QString& text, int margin) {
    const QByteArray utf8 = text.toUtf8();
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code) return {};
    const int width = code->width;
    const int side = width + 2 * margin;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < width; ++y)
        for (int x = 0; x < width; ++x)
            if (code->data[y * width + x] & 1) image.setPixel(x + margin, y + margin, qRgb(0, 0, 0));
    return image;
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
