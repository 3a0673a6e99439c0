#pragma once
// Reading the parts of a zip archive held in memory (a workbook), each inflated under a size cap
// and all of them together under another, so that a small archive cannot expand into all the
// memory, nor into hours of reading part after part. A part is inflated piece by piece into its
// reader: it never needs to be held whole.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace kelvaro {

class ZipArchiveReader {
public:
    // ImportFileRefusedException (notAWorkbook) when the bytes are not a zip archive. The bytes must outlive the
    // reader. The parts read inflate to at most maxTotalSize together. The archive's directory is read once:
    // finding a part afterwards costs the same in an archive of a hundred thousand parts.
    ZipArchiveReader(const QByteArray& bytes, std::int64_t maxTotalSize);
    ~ZipArchiveReader();
    ZipArchiveReader(const ZipArchiveReader&) = delete;
    ZipArchiveReader& operator=(const ZipArchiveReader&) = delete;

    // The size the part inflates to, as the archive's directory gives it (nothing inflates past
    // it); none when the archive has no part of that name (exact case).
    std::optional<std::int64_t> declaredSize(const QString& name) const;
    // What is left of the total the parts may inflate to.
    std::int64_t left() const;

    // Receives the inflated part piece by piece; false stops the inflating (the rest is not read).
    using Sink = std::function<bool(std::string_view piece)>;
    // Inflates the part into the sink; false when the archive has no part of that name.
    // ImportFileRefusedException before anything inflates when its size is past maxSize or past
    // what is left of the total (tooLarge); when it does not inflate (damaged).
    bool read(const QString& name, std::int64_t maxSize, const Sink& sink);

private:
    struct State;
    std::unique_ptr<State> _state;
};

}  // namespace kelvaro
