#pragma once

#include "business_logic/platform_and_web_services/settings/settings_persistor.h"

#include <boost/json/object.hpp>

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace kelvaro {

// "APP_RATING": the state of the request to rate the app, {"nbOpenings", "lastRequestDate",
// "firstCheckDate"}. The caller turns it into its record and supplies the default state.
class AppRatingPersistor final : public SettingsPersistor {
public:
    using SettingsPersistor::SettingsPersistor;
    inline static const QString kKey = QStringLiteral("APP_RATING");
    QCoro::Task<std::optional<boost::json::object>> get();  // none when absent
    QCoro::Task<void> set(boost::json::object state);
};

}  // namespace kelvaro
