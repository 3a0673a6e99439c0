#pragma once
// Reading the parts of a zip archive held in memory (a workbook), each inflated under a size cap
// and all of them together under another, so that a small archive cannot expand into all the
// memory, nor into hours of reading part after part.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace kelvaro {

class ZipArchiveReader {
public:
    // ImportFileRefusedException (notAWorkbook) when the bytes are not a zip archive. The bytes must outlive the
    // reader. The parts read inflate to at most maxTotalSize together.
    ZipArchiveReader(const QByteArray& bytes, std::int64_t maxTotalSize);
    ~ZipArchiveReader();
    ZipArchiveReader(const ZipArchiveReader&) = delete;
    ZipArchiveReader& operator=(const ZipArchiveReader&) = delete;

    // The inflated part, none when the archive has no part of that name (exact case).
    // ImportFileRefusedException when it inflates past maxSize, or past what is left of the total
    // (tooLarge), or is damaged (damaged).
    std::optional<QByteArray> read(const QString& name, std::int64_t maxSize);

private:
    struct State;
    std::unique_ptr<State> _state;
};

}  // namespace kelvaro
