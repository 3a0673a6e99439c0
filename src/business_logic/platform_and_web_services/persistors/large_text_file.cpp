#include "business_logic/platform_and_web_services/persistors/large_text_file.h"

#include "business_logic/platform_and_web_services/files/file_io.h"
#include "business_logic/platform_and_web_services/files/worker_io.h"

#include <memory>

namespace kelvaro {

namespace {

// A file its reader would refuse is not written: the one there stays, and the failure is known
// now rather than at the next unlock.
void writeReadableBack(const QString& path, const QByteArray& bytes, qint64 maxBytes) {
    if (bytes.size() > maxBytes)
        throw FileAccessError(QStringLiteral("write"), path, QStringLiteral("larger than %1 bytes").arg(maxBytes),
                              FileProblem::tooLarge);
    writeFileAtomically(path, bytes);
}

}  // namespace

QCoro::Task<void> writeTextOnWorker(QString path, QString text, qint64 maxBytes) {
    auto work = [path, text, maxBytes] { writeReadableBack(path, text.toUtf8(), maxBytes); };  // named: see worker_io.h
    co_await fileWorkOnWorker(std::move(work));
}

QCoro::Task<void> writeBytesOnWorker(QString path, QByteArray bytes, qint64 maxBytes) {
    // Megabytes for a large vault: given back to the system by the worker, not the caller.
    auto held = std::make_shared<QByteArray>(std::move(bytes));
    auto work = [path, held, maxBytes] {
        writeReadableBack(path, *held, maxBytes);
        *held = QByteArray();
    };
    co_await fileWorkOnWorker(std::move(work));
}

QCoro::Task<std::optional<QString>> readTextOnWorker(QString path, qint64 maxBytes) {
    auto work = [path, maxBytes] { return readTextIfExists(path, maxBytes); };
    co_return co_await fileWorkOnWorker(std::move(work));
}

QCoro::Task<std::optional<QByteArray>> readBytesOnWorker(QString path, qint64 maxBytes) {
    auto work = [path, maxBytes] { return readFileIfExists(path, maxBytes); };
    co_return co_await fileWorkOnWorker(std::move(work));
}

QCoro::Task<bool> readableTextExistsOnWorker(QString path, qint64 maxBytes) {
    auto work = [path, maxBytes] { return readableFileExists(path, maxBytes); };
    co_return co_await fileWorkOnWorker(std::move(work));
}

}  // namespace kelvaro
