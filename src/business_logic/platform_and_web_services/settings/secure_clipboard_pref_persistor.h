#pragma once

#include "business_logic/platform_and_web_services/settings/settings_persistor.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>

namespace kelvaro {

// "VAULT_<i>_SHOULD_USE_SECURE_CLIPBOARD": copies go through the secure clipboard.
class SecureClipboardPrefPersistor final : public SettingsPersistor {
public:
    using SettingsPersistor::SettingsPersistor;
    inline static const QString kName = QStringLiteral("SHOULD_USE_SECURE_CLIPBOARD");
    QCoro::Task<bool> isSecureClipboardActivated(std::int64_t vaultIndex);         // true when absent
    QCoro::Task<void> toggleSecureClipboard(std::int64_t vaultIndex, bool value);  // stores the value given
};

}  // namespace kelvaro
