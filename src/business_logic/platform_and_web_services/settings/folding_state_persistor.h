#pragma once

#include "business_logic/platform_and_web_services/settings/settings_persistor.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <cstdint>

namespace kelvaro {

// "VAULT_<i>_FOLDED_FOLDERS": the folders shown folded, as a list of folder ids.
class FoldingStatePersistor final : public SettingsPersistor {
public:
    using SettingsPersistor::SettingsPersistor;
    inline static const QString kName = QStringLiteral("FOLDED_FOLDERS");
    // Empty when absent, or when the stored value is not a list of texts.
    QCoro::Task<QSet<QString>> getFoldingState(std::int64_t vaultIndex);
    // Stored as a list in the given order, each id once.
    QCoro::Task<void> setFoldingState(std::int64_t vaultIndex, QStringList folderIds);
};

}  // namespace kelvaro
