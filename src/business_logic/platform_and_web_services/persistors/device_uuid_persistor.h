#pragma once
// The installation's random identifier, "v6-uuid": a version 4 UUID in lower-case canonical
// form, created at the first request.

#include "foundation/async.h"
#include "foundation/clock.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace kelvaro {

class KelvaroFiles;

class DeviceUUIDPersistor {
public:
    inline static const QString kFileName = QStringLiteral("uuid");

    DeviceUUIDPersistor(std::shared_ptr<KelvaroFiles> files, std::shared_ptr<const Clock> clock);

    // The stored UUID text as it is; a new one is generated and stored when there is none or
    // the file is empty.
    QCoro::Task<QString> get();
    // When the UUID file was last modified, or now when it does not exist yet.
    QCoro::Task<DateTime> getUUIDCreationDate();

private:
    std::shared_ptr<KelvaroFiles> _files;
    std::shared_ptr<const Clock> _clock;
    AsyncMutex _lock;
};

}  // namespace kelvaro
