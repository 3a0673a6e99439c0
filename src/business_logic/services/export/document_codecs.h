#pragma once
// The codecs of the few documents that most runs never meet — PDF pages, QR codes, workbooks —
// and the libraries they need live in a module beside the program, loaded the first time one
// of them is used: linked into the program, those libraries would be loaded at every start.

#include "business_logic/services/csv/export_structure.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

namespace kelvaro {

// A PDF document read from bytes.
class PdfPages {
public:
    virtual ~PdfPages() = default;
    virtual int pageCount() const = 0;
    virtual QSizeF pagePointSize(int index) const = 0;
    // The page drawn at that size in pixels.
    virtual QImage render(int index, QSize size) = 0;
};

class DocumentCodecs {
public:
    virtual ~DocumentCodecs() = default;
    // One pixel per module with a quiet zone of `margin` modules, black on white; a null image
    // when the text does not fit a QR code.
    virtual QImage qrCodeImage(const QString& text, int margin) = 0;
    // The document, or nothing when the bytes are no PDF document or it has no page.
    virtual std::unique_ptr<PdfPages> openPdf(const QByteArray& bytes) = 0;
    // The export's workbook of entries whose every value fits a cell (see generateXlsx);
    // std::runtime_error when it cannot be written.
    virtual QByteArray writeXlsx(const std::vector<ExportStructure>& entries) = 0;
};

// The module cannot be found in the program's folder or is not the one this program was built
// with: the installation is broken.
class MissingModuleError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The codecs, the module loaded from the program's folder on the first call; MissingModuleError
// when it cannot be.
DocumentCodecs& documentCodecs();

// The codecs of the module in that folder, loaded for the life of the process; MissingModuleError
// when it is not there or is not the one this program was built with.
DocumentCodecs& loadDocumentCodecs(const QString& folder);

// The module's base file name, and the function it exports that hands out its codecs, checked
// against the version of the interface it was built with.
inline constexpr char kDocumentCodecsModule[] = "kelvaro_document_codecs";
inline constexpr char kDocumentCodecsEntry[] = "kelvaroDocumentCodecs";
inline constexpr int kDocumentCodecsVersion = 1;
using DocumentCodecsEntry = DocumentCodecs* (*)(int version);

}  // namespace kelvaro
