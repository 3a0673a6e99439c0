#pragma once
// The administrator's pre-configuration, "v6-gpo-configuration.json": placed by the
// deployment and only ever read.

#include "foundation/async.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace kelvaro {

class KelvaroFiles;

class GpoConfigurationPersistor {
public:
    inline static const QString kFileName = QStringLiteral("gpo-configuration.json");

    explicit GpoConfigurationPersistor(std::shared_ptr<KelvaroFiles> files);

    // The file's text, or none when it does not exist.
    QCoro::Task<std::optional<QString>> get();

private:
    std::shared_ptr<KelvaroFiles> _files;
    AsyncMutex _lock;
};

}  // namespace kelvaro
