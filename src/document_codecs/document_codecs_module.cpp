// The module of the document codecs: its functions with the libraries they need (Qt's PDF
// reader, libqrencode, libxlsxwriter), loaded by the program on first use.
#include "document_codecs/xlsx_workbook.h"
#include "business_logic/services/export/document_codecs.h"

#include <QBuffer>
#include <QPdfDocument>

#include <qrencode.h>

#include <memory>

namespace kelvaro {

namespace {

class QtPdfPages final : public PdfPages {
public:
    // Whether the bytes read as a document with pages.
    bool load(const QByteArray& bytes) {
        _buffer.setData(bytes);
        _buffer.open(QIODevice::ReadOnly);
        _document.load(&_buffer);
        return _document.status() == QPdfDocument::Status::Ready && _document.pageCount() > 0;
    }
    ~QtPdfPages() override { _document.close(); }

    int pageCount() const override { return _document.pageCount(); }
    QSizeF pagePointSize(int index) const override { return _document.pagePointSize(index); }
    QImage render(int index, QSize size) override { return _document.render(index, size); }

private:
    // The reader reads from the buffer as long as the document is open.
    QBuffer _buffer;
    QPdfDocument _document;
};

class ModuleCodecs final : public DocumentCodecs {
public:
    QImage qrCodeImage(const QString& text, int margin) override {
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

    std::unique_ptr<PdfPages> openPdf(const QByteArray& bytes) override {
        auto pages = std::make_unique<QtPdfPages>();
        if (!pages->load(bytes)) return nullptr;
        return pages;
    }

    QByteArray writeXlsx(const std::vector<ExportStructure>& entries) override { return writeExportWorkbook(entries); }
};

}  // namespace

}  // namespace kelvaro

extern "C" Q_DECL_EXPORT kelvaro::DocumentCodecs* kelvaroDocumentCodecs(int version) {
    static kelvaro::ModuleCodecs codecs;
    return version == kelvaro::kDocumentCodecsVersion ? &codecs : nullptr;
}
