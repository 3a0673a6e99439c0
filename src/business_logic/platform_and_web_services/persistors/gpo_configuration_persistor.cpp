/*
 * Hands out the raw text of one small file, read afresh on each call and neither parsed nor cached
 * here; the lock makes overlapping calls read in turn.
 */
#include "business_logic/platform_and_web_services/persistors/gpo_configuration_persistor.h"

#include "business_logic/platform_and_web_services/files/file_io.h"
#include "business_logic/platform_and_web_services/files/kelvaro_files.h"

namespace kelvaro {

GpoConfigurationPersistor::GpoConfigurationPersistor(std::shared_ptr<KelvaroFiles> files) : _files(std::move(files)) {}

QCoro::Task<std::optional<QString>> GpoConfigurationPersistor::get() {
    auto guard = co_await _lock.lock();
    co_return readTextIfExists(_files->getFile(kFileName), kSmallFileMaxBytes);
}

}  // namespace kelvaro
