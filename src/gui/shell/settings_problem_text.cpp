#include "gui/shell/settings_problem_text.h"

#include "business_logic/platform_and_web_services/keychain/biometry_persistor.h"
#include "business_logic/platform_and_web_services/settings/browser_extension_unsafe_config_persistor.h"
#include "business_logic/platform_and_web_services/settings/settings_persistors.h"
#include "gui/l10n/exception_translations.h"
#include "gui/shell/window_geometry.h"

#include <QHash>

namespace kelvaro {

QString readableSettingName(const QString& settingName) {
    // Each text is read when asked, so that a change of language is followed.
    using Text = QString (*)();
    static const QHash<QString, Text> names{
        {HasPasswordPersistor::kName, [] { return qtTrId("setting_name_has_password"); }},
        {ShouldForceBackupUpdates::kName, [] { return qtTrId("setting_name_has_forced_backup_updates"); }},
        {BiometryPersistor::kUsesBiometryName, [] { return qtTrId("setting_name_uses_biometry"); }},
        {LockDelayPersistor::kName, [] { return qtTrId("setting_name_auto_lock_delay"); }},
        {ServerMaxLockDelayPersistor::kName, [] { return qtTrId("setting_name_auto_lock_delay_server_max"); }},
        {ServerDefaultLockDelayPersistor::kName, [] { return qtTrId("setting_name_auto_lock_delay_server_default"); }},
        {LockWithSessionPersistor::kName, [] { return qtTrId("setting_name_autolock_with_session"); }},
        {SecureClipboardPrefPersistor::kName, [] { return qtTrId("setting_name_secure_clipboard"); }},
        {FoldingStatePersistor::kName, [] { return qtTrId("setting_name_folded_folders"); }},
        {AppRatingPersistor::kKey, [] { return qtTrId("setting_name_app_rating"); }},
        {BrowserExtensionForceSafePersistor::kKey, [] { return qtTrId("setting_name_browser_extension_force_safe"); }},
        {BrowserExtensionUnsafeConfigPersistor::kKey,
         [] { return qtTrId("setting_name_browser_extension_quick_mode"); }},
        {SettingsWindowGeometryStore::kKey, [] { return qtTrId("setting_name_window_geometry"); }},
    };
    const auto found = names.constFind(settingName);
    return found == names.constEnd() ? settingName : (*found)();
}

QString settingsProblemText(const SettingsProblem& problem, const VaultNameOf& vaultNameOf) {
    switch (problem.kind) {
        case SettingsProblem::Kind::unreadableFile:
            return qtTrId("settings_unreadable").arg(fileProblemText(problem.fileProblem));
        case SettingsProblem::Kind::damagedFile:
            return qtTrId("settings_damaged").arg(problem.keptAs);
        case SettingsProblem::Kind::wrongType: {
            const auto setting = SimpleStorage::settingOfKey(problem.key);
            const QString name = readableSettingName(setting.name);
            std::optional<QString> vault;
            if (setting.vaultIndex && vaultNameOf) vault = vaultNameOf(*setting.vaultIndex);
            if (vault && !vault->isEmpty()) return qtTrId("settings_wrong_type_of_vault").arg(name, *vault);
            return qtTrId("settings_wrong_type").arg(name);
        }
    }
    return {};
}

}  // namespace kelvaro
