/*
 * Serves the parts of a zip archive that stays in the caller's memory, with minizip reading it
 * through callbacks over a cursor. The constructor opens the archive and walks its directory once
 * into a hash of part name to position and size. Lookups and reads then go through that hash and
 * never walk the directory again. A read checks the recorded size against both caps, jumps to the
 * recorded position and inflates in pieces to the sink. The running total in the state is shared
 * by all reads, so what one part uses is no longer available to the next.
 */
#include "business_logic/services/csv/zip_archive_reader.h"

#include "business_logic/services/csv/import_errors.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace kelvaro {

namespace {

// minizip reads through these callbacks: a cursor over the bytes in memory.
struct MemoryStream {
    const char* data = nullptr;
    ZPOS64_T size = 0;
    ZPOS64_T position = 0;
};

// Refuses any mode with the write bit, so the const bytes can only be read. The handle given back
// is the cursor itself, which is why the other callbacks cast their handle to it.
voidpf ZCALLBACK openStream(voidpf opaque, const void*, int mode) {
    if ((mode & ZLIB_FILEFUNC_MODE_WRITE) != 0) return nullptr;
    auto* stream = static_cast<MemoryStream*>(opaque);
    stream->position = 0;
    return stream;
}

uLong ZCALLBACK readStream(voidpf, voidpf handle, void* buffer, uLong size) {
    auto* stream = static_cast<MemoryStream*>(handle);
    // Capping the position at the size keeps this unsigned subtraction from wrapping. With 100
    // bytes and the cursor at 90, a request for 64 copies 10; at the end it copies none and
    // returns 0.
    const ZPOS64_T left = stream->size - std::min(stream->position, stream->size);
    const ZPOS64_T count = std::min<ZPOS64_T>(size, left);
    std::memcpy(buffer, stream->data + stream->position, count);
    stream->position += count;
    return uLong(count);
}

uLong ZCALLBACK writeStream(voidpf, voidpf, const void*, uLong) {
    return 0;
}

ZPOS64_T ZCALLBACK tellStream(voidpf, voidpf handle) {
    return static_cast<MemoryStream*>(handle)->position;
}

long ZCALLBACK seekStream(voidpf, voidpf handle, ZPOS64_T offset, int origin) {
    auto* stream = static_cast<MemoryStream*>(handle);
    ZPOS64_T base = 0;
    switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET:
            base = 0;
            break;
        case ZLIB_FILEFUNC_SEEK_CUR:
            base = stream->position;
            break;
        case ZLIB_FILEFUNC_SEEK_END:
            base = stream->size;
            break;
        default:
            return -1;
    }
    // Testing the offset first keeps size - offset from wrapping, and comparing this way avoids an
    // overflow in base + offset. With size 100 and base 50, an offset of 50 lands on the end and
    // is allowed, while 60 fails because 50 > 40. A refused seek leaves the cursor where it was.
    if (offset > stream->size || base > stream->size - offset) return -1;
    stream->position = base + offset;
    return 0;
}

// Nothing to release: the cursor belongs to the reader's state and the bytes to the caller.
int ZCALLBACK closeStream(voidpf, voidpf) {
    return 0;
}

int ZCALLBACK errorOfStream(voidpf, voidpf) {
    return 0;
}

}  // namespace

struct ZipArchiveReader::State {
    struct Part {
        // Where minizip finds the part again without a search through the directory.
        unz64_file_pos position;
        std::int64_t size;
    };

    MemoryStream stream;
    unzFile archive = nullptr;
    std::int64_t maxTotalSize = 0;
    // Grows with every piece inflated, also for a part that is read twice or that its sink stops
    // early.
    std::int64_t inflated = 0;  // by the parts read so far
    QHash<QByteArray, Part> parts;
};

ZipArchiveReader::ZipArchiveReader(const QByteArray& bytes, std::int64_t maxTotalSize)
    : _state(std::make_unique<State>()) {
    _state->maxTotalSize = maxTotalSize;
    _state->stream = MemoryStream{bytes.constData(), ZPOS64_T(bytes.size()), 0};
    zlib_filefunc64_def functions{};
    functions.zopen64_file = openStream;
    functions.zread_file = readStream;
    functions.zwrite_file = writeStream;
    functions.ztell64_file = tellStream;
    functions.zseek64_file = seekStream;
    functions.zclose_file = closeStream;
    functions.zerror_file = errorOfStream;
    // The callbacks keep this pointer for as long as the archive is open, so the cursor has to
    // live in the heap-held state and not in a local of the constructor.
    functions.opaque = &_state->stream;
    _state->archive = unzOpen2_64("workbook", &functions);
    if (!_state->archive) refuseImportFile(ImportFileProblem::notAWorkbook, "the file is not a zip archive");

    // The directory, once: looking each part up in it would read it again for every part.
    unzFile archive = _state->archive;
    int status = unzGoToFirstFile(archive);
    for (; status == UNZ_OK; status = unzGoToNextFile(archive)) {
        unz_file_info64 info{};
        // The first call only fetches the name's length. Leaving the loop here keeps status at
        // UNZ_OK, which is not the end of the list, so the archive is refused as damaged below.
        if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) break;
        QByteArray name(qsizetype(info.size_filename), Qt::Uninitialized);
        State::Part part{};
        // The buffer has exactly the length of the name, with no room asked for a terminator: the
        // byte array carries its own length.
        if (unzGetCurrentFileInfo64(archive, &info, name.data(), uLong(name.size()), nullptr, 0, nullptr, 0) !=
                UNZ_OK ||
            unzGetFilePos64(archive, &part.position) != UNZ_OK) {
            status = UNZ_BADZIPFILE;
            break;
        }
        // A size beyond the signed range is held at the largest value instead of turning negative,
        // since a negative size would pass both cap checks in read().
        part.size = info.uncompressed_size > ZPOS64_T(std::numeric_limits<std::int64_t>::max())
                        ? std::numeric_limits<std::int64_t>::max()
                        : std::int64_t(info.uncompressed_size);
        // The first of two parts of one name, as a search by name would find it.
        if (!_state->parts.contains(name)) _state->parts.insert(name, part);
    }
    if (status != UNZ_END_OF_LIST_OF_FILE)
        refuseImportFile(ImportFileProblem::damaged, "the directory of the archive cannot be read");
}

ZipArchiveReader::~ZipArchiveReader() {
    if (_state->archive) unzClose(_state->archive);
}

std::optional<std::int64_t> ZipArchiveReader::declaredSize(const QString& name) const {
    const auto found = _state->parts.constFind(name.toUtf8());
    if (found == _state->parts.constEnd()) return std::nullopt;
    return found->size;
}

// With a total of 100 MB and 70 MB inflated so far, 30 MB is left, and a part recorded as 31 MB is
// refused.
std::int64_t ZipArchiveReader::left() const {
    return _state->maxTotalSize - _state->inflated;
}

bool ZipArchiveReader::read(const QString& name, std::int64_t maxSize, const Sink& sink) {
    const QByteArray path = name.toUtf8();
    const auto found = _state->parts.constFind(path);
    if (found == _state->parts.constEnd()) return false;
    const std::string part = "workbook part " + path.toStdString();
    // The directory's size bounds what the part inflates to: a part too large is refused before
    // anything of it is inflated.
    if (found->size > maxSize)
        refuseImportFile(
            ImportFileProblem::tooLarge,
            part + " inflates past " + std::to_string(maxSize / (1024 * 1024)) + " MB: the workbook is refused");
    // Measured against what earlier reads have left, so whether a part is accepted can depend on
    // the parts read before it.
    if (found->size > left())
        refuseImportFile(ImportFileProblem::tooLarge, "the workbook's parts inflate past " +
                                                          std::to_string(_state->maxTotalSize / (1024 * 1024)) +
                                                          " MB together: the workbook is refused");
    unzFile archive = _state->archive;
    unz64_file_pos position = found->position;
    // Moving to the position only selects the part; it must then be opened before its data can be
    // read.
    if (unzGoToFilePos64(archive, &position) != UNZ_OK || unzOpenCurrentFile(archive) != UNZ_OK)
        refuseImportFile(ImportFileProblem::damaged, part + " cannot be opened");

    // Closed whatever ends the reading, the sink's failures included.
    struct Open {
        unzFile archive;
        bool closed = false;
        int close() {
            // Set before the call, so the destructor does not close the part a second time even
            // when closing reports an error.
            closed = true;
            return unzCloseCurrentFile(archive);
        }
        ~Open() {
            if (!closed) unzCloseCurrentFile(archive);
        }
    } open{archive};

    std::int64_t inflated = 0;
    char buffer[64 * 1024];
    bool whole = true;
    for (;;) {
        // At most 64 KB is inflated per turn, so the caps checked below are overrun by no more
        // than one piece, and that piece never reaches the sink.
        const int count = unzReadCurrentFile(archive, buffer, sizeof buffer);
        // A negative count is minizip's error code and zero is the end of the part, so the error
        // must be told apart before the count is added to the totals.
        if (count < 0) refuseImportFile(ImportFileProblem::damaged, part + " is damaged");
        if (count == 0) break;
        inflated += count;
        _state->inflated += count;
        // The reader stops at the directory's size; counted all the same.
        if (inflated > maxSize || _state->inflated > _state->maxTotalSize)
            refuseImportFile(ImportFileProblem::tooLarge, part + " inflates past its cap: the workbook is refused");
        // The piece points into the buffer that the next turn overwrites: a sink must copy what it
        // wants to keep.
        if (!sink(std::string_view(buffer, std::size_t(count)))) {
            // A part left early has no complete checksum to compare, so the status of its closing
            // is ignored and the read still counts as a success.
            whole = false;
            break;
        }
    }
    // A part read whole is checked against its checksum.
    if (open.close() != UNZ_OK && whole) refuseImportFile(ImportFileProblem::damaged, part + " is damaged");
    return true;
}

}  // namespace kelvaro
