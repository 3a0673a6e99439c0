#pragma once
// A QR code of a text, drawn square at the widget's size.

#include <QImage>
#include <QString>
#include <QWidget>

namespace kelvaro {

// One pixel per module with a quiet zone of `margin` modules, black on white; a null image
// when the text does not fit a QR code.
QImage qrCodeImage(const QString& text, int margin = 2);

class QrCodeView final : public QWidget {
    Q_OBJECT
public:
    QrCodeView(const QString& text, int size, QWidget* parent = nullptr);
    const QImage& image() const { return _image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage _image;
};

}  // namespace kelvaro
