/*
 * Turns entries into the bytes of a workbook: a first pass measures the seven values of each
 * entry, then the document codecs write them all. A value that is too long throws out of the first
 * pass, so the codecs are not even asked for.
 */
#include "business_logic/services/csv/xlsx_encode.h"

#include "business_logic/services/export/document_codecs.h"
#include "foundation/exceptions/export_exceptions.h"

#include <array>

namespace kelvaro {

QByteArray generateXlsx(const std::vector<ExportStructure>& entries) {
    // Every value is checked before anything is written.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        // Same order as kExportXlsxHeader: the index of a length also picks the column name the
        // exception gives.
        const std::array<qsizetype, 7> lengths = {e.folder.size(),
                                                  e.name.size(),
                                                  e.username.size(),
                                                  e.password.size(),
                                                  e.urls.join(QStringView(kExportXlsxUrlSeparator)).size(),
                                                  e.note.size(),
                                                  e.totp.size()};
        for (std::size_t c = 0; c < lengths.size(); ++c) {
            // A length of 32767 passes, 32768 throws.
            if (lengths[c] > kXlsxCellMaxLength)
                throw ExportCellTooLongException(e.name, qsizetype(i) + 1, QLatin1String(kExportXlsxHeader[c]),
                                                 lengths[c]);
        }
    }
    // The writing is the module's: its library is loaded only for a workbook.
    return documentCodecs().writeXlsx(entries);
}

}  // namespace kelvaro
