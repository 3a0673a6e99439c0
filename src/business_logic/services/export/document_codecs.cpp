#include "business_logic/services/export/document_codecs.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <mutex>

namespace kelvaro {

DocumentCodecs& loadDocumentCodecs(const QString& folder) {
    const QString path = QDir(folder).filePath(QLatin1String(kDocumentCodecsModule));
    // Never unloaded: the codecs and what they made live until the process ends.
    auto* library = new QLibrary(path);
    if (!library->load()) {
        const QString error = library->errorString();
        delete library;
        throw MissingModuleError("The document codecs module cannot be loaded: " + error.toStdString());
    }
    const auto entry = reinterpret_cast<DocumentCodecsEntry>(library->resolve(kDocumentCodecsEntry));
    DocumentCodecs* codecs = entry ? entry(kDocumentCodecsVersion) : nullptr;
    if (!codecs)
        throw MissingModuleError("The document codecs module at " + path.toStdString() +
                                 " is not the one this program was built with");
    return *codecs;
}

DocumentCodecs& documentCodecs() {
    static std::mutex mutex;
    static DocumentCodecs* codecs = nullptr;
    const std::lock_guard lock(mutex);
    // Only the program's own folder: a module found anywhere else could be anyone's code.
    if (!codecs) codecs = &loadDocumentCodecs(QCoreApplication::applicationDirPath());
    return *codecs;
}

}  // namespace kelvaro
