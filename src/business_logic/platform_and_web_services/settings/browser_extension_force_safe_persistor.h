#pragma once

#include "business_logic/platform_and_web_services/settings/settings_persistor.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace kelvaro {

// "BROWSER_EXTENSION_FORCE_SAFE_PERSISTOR": the user chose the safe extension set-up.
class BrowserExtensionForceSafePersistor final : public SettingsPersistor {
public:
    using SettingsPersistor::SettingsPersistor;
    inline static const QString kKey = QStringLiteral("BROWSER_EXTENSION_FORCE_SAFE_PERSISTOR");
    QCoro::Task<bool> get();  // false when absent
    QCoro::Task<void> set(bool value);
    QCoro::Task<void> remove();
};

}  // namespace kelvaro
