#pragma once
// A QR code of a text, drawn square at the widget's size.

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>

namespace kelvaro {

// One pixel per module with a quiet zone of `margin` modules, black on white; a null image
// when the text does not fit a QR code.
QImage qrCodeImage(const QString& text, int margin = 2);

class QrCodeView final : public QWidget {
    Q_OBJECT
public:
    // Makes the image of a text; throws when the encoder cannot be had (its module missing).
    using Encoder = std::function<QImage(const QString& text)>;

    QrCodeView(const QString& text, int size, QWidget* parent = nullptr, Encoder encoder = {});
    const QImage& image() const { return _image; }
    // The encoder could not be had: the view says the code cannot be shown, and tries again
    // each time it is shown.
    bool failed() const { return _failed; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _encode();

    QString _text;
    Encoder _encoder;
    QImage _image;
    bool _failed = false;
};

}  // namespace kelvaro
