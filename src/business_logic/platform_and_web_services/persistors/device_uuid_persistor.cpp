#include "business_logic/platform_and_web_services/persistors/device_uuid_persistor.h"

#include "business_logic/platform_and_web_services/files/file_io.h"
#include "business_logic/platform_and_web_services/files/kelvaro_files.h"

#include <QFileInfo>
#include <QUuid>

namespace kelvaro {

DeviceUUIDPersistor::DeviceUUIDPersistor(std::shared_ptr<KelvaroFiles> files, std::shared_ptr<const Clock> clock)
    : _files(std::move(files)), _clock(std::move(clock)) {}

QCoro::Task<QString> DeviceUUIDPersistor::get() {
    auto guard = co_await _lock.lock();
    const QString path = _files->getFile(kFileName);
    // An empty file (a write cut short, a disk that was full) is no identifier: "" would be
    // every such installation's id.
    if (auto stored = readTextIfExists(path, kSmallFileMaxBytes); stored && !stored->trimmed().isEmpty())
        co_return *stored;
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    writeTextAtomically(path, uuid);
    co_return uuid;
}

QCoro::Task<DateTime> DeviceUUIDPersistor::getUUIDCreationDate() {
    const QFileInfo info(_files->getFile(kFileName));
    if (!info.exists()) co_return _clock->now();
    co_return DateTime::fromQDateTime(info.lastModified());
}

}  // namespace kelvaro
