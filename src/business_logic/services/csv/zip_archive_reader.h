#pragma once
// Reading the parts of a zip archive held in memory (a workbook), each inflated under a size cap
// so that a small archive cannot expand into all the memory.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace kelvaro {

class ZipArchiveReader {
public:
    // ImportFormatError when the bytes are not a zip archive. The bytes must outlive the reader.
    explicit ZipArchiveReader(const QByteArray& bytes);
    ~ZipArchiveReader();
    ZipArchiveReader(const ZipArchiveReader&) = delete;
    ZipArchiveReader& operator=(const ZipArchiveReader&) = delete;

    // The inflated part, none when the archive has no part of that name (exact case).
    // ImportFormatError when it inflates past maxSize, or is damaged.
    std::optional<QByteArray> read(const QString& name, std::int64_t maxSize);

private:
    struct State;
    std::unique_ptr<State> _state;
};

}  // namespace kelvaro
