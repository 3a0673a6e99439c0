#include "business_logic/platform_and_web_services/persistors/large_text_file.h"

#include "business_logic/platform_and_web_services/files/file_io.h"
#include "business_logic/platform_and_web_services/files/worker_io.h"

#include <memory>

namespace kelvaro {

QCoro::Task<void> writeTextOnWorker(QString path, QString text) {
    auto work = [path, text] { writeTextAtomically(path, text); };  // named: see worker_io.h
    co_await fileWorkOnWorker(std::move(work));
}

QCoro::Task<void> writeBytesOnWorker(QString path, QByteArray bytes) {
    // Megabytes for a large vault: given back to the system by the worker, not the caller.
    auto held = std::make_shared<QByteArray>(std::move(bytes));
    auto work = [path, held] {
        writeFileAtomically(path, *held);
        *held = QByteArray();
    };
    co_await fileWorkOnWorker(std::move(work));
}

QCoro::Task<std::optional<QString>> readTextOnWorker(QString path) {
    auto work = [path] { return readTextIfExists(path, kDataFileMaxBytes); };
    co_return co_await fileWorkOnWorker(std::move(work));
}

QCoro::Task<std::optional<QByteArray>> readBytesOnWorker(QString path) {
    auto work = [path] { return readFileIfExists(path, kDataFileMaxBytes); };
    co_return co_await fileWorkOnWorker(std::move(work));
}

QCoro::Task<bool> readableTextExistsOnWorker(QString path) {
    auto work = [path] { return readableFileExists(path, kDataFileMaxBytes); };
    co_return co_await fileWorkOnWorker(std::move(work));
}

}  // namespace kelvaro
