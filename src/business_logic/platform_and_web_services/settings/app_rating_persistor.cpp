/*
 * Keeps the app-rating state under one global key, as a JSON object whose fields are not checked
 * here.
 */
#include "business_logic/platform_and_web_services/settings/app_rating_persistor.h"

#include "business_logic/platform_and_web_services/settings/simple_storage.h"

namespace kelvaro {

QCoro::Task<std::optional<boost::json::object>> AppRatingPersistor::get() {
    // A stored null also reads as none.
    co_return co_await _storage->getObject(kKey);
}
QCoro::Task<void> AppRatingPersistor::set(boost::json::object state) {
    co_await _storage->set(kKey, boost::json::value(std::move(state)));
}

}  // namespace kelvaro
