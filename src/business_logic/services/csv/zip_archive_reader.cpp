#include "business_logic/services/csv/zip_archive_reader.h"

#include "business_logic/services/csv/import_errors.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace kelvaro {

namespace {

// minizip reads through these callbacks: a cursor over the bytes in memory.
struct MemoryStream {
    const char* data = nullptr;
    ZPOS64_T size = 0;
    ZPOS64_T position = 0;
};

voidpf ZCALLBACK openStream(voidpf opaque, const void*, int mode) {
    if ((mode & ZLIB_FILEFUNC_MODE_WRITE) != 0) return nullptr;
    auto* stream = static_cast<MemoryStream*>(opaque);
    stream->position = 0;
    return stream;
}

uLong ZCALLBACK readStream(voidpf, voidpf handle, void* buffer, uLong size) {
    auto* stream = static_cast<MemoryStream*>(handle);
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
    if (offset > stream->size || base > stream->size - offset) return -1;
    stream->position = base + offset;
    return 0;
}

int ZCALLBACK closeStream(voidpf, voidpf) {
    return 0;
}

int ZCALLBACK errorOfStream(voidpf, voidpf) {
    return 0;
}

}  // namespace

struct ZipArchiveReader::State {
    MemoryStream stream;
    unzFile archive = nullptr;
    std::int64_t maxTotalSize = 0;
    std::int64_t inflated = 0;  // by the parts read so far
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
    functions.opaque = &_state->stream;
    _state->archive = unzOpen2_64("workbook", &functions);
    if (!_state->archive) refuseImportFile(ImportFileProblem::notAWorkbook, "the file is not a zip archive");
}

ZipArchiveReader::~ZipArchiveReader() {
    if (_state->archive) unzClose(_state->archive);
}

std::optional<QByteArray> ZipArchiveReader::read(const QString& name, std::int64_t maxSize) {
    const QByteArray path = name.toUtf8();
    unzFile archive = _state->archive;
    if (unzLocateFile(archive, path.constData(), 1) != UNZ_OK) return std::nullopt;
    const std::string part = "workbook part " + path.toStdString();
    if (unzOpenCurrentFile(archive) != UNZ_OK) refuseImportFile(ImportFileProblem::damaged, part + " cannot be opened");

    QByteArray content;
    char buffer[64 * 1024];
    for (;;) {
        const int count = unzReadCurrentFile(archive, buffer, sizeof buffer);
        if (count < 0) {
            unzCloseCurrentFile(archive);
            refuseImportFile(ImportFileProblem::damaged, part + " is damaged");
        }
        if (count == 0) break;
        // The declared size cannot be trusted: the cap is checked on what actually inflates.
        if (content.size() + count > maxSize) {
            unzCloseCurrentFile(archive);
            refuseImportFile(
                ImportFileProblem::tooLarge,
                part + " inflates past " + std::to_string(maxSize / (1024 * 1024)) + " MB: the workbook is refused");
        }
        if (_state->inflated + content.size() + count > _state->maxTotalSize) {
            unzCloseCurrentFile(archive);
            refuseImportFile(ImportFileProblem::tooLarge, "the workbook's parts inflate past " +
                                                              std::to_string(_state->maxTotalSize / (1024 * 1024)) +
                                                              " MB together: the workbook is refused");
        }
        content.append(buffer, count);
    }
    _state->inflated += content.size();
    if (unzCloseCurrentFile(archive) != UNZ_OK) refuseImportFile(ImportFileProblem::damaged, part + " is damaged");
    return content;
}

}  // namespace kelvaro
