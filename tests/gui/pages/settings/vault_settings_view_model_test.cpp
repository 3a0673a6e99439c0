// The vault settings page's logic without its widgets: the note under the auto-lock delay, which
// names a server's maximum as the choices do, and a tap on a switch's row.
#include "gui/pages/settings/vault_settings_view_model.h"

#include "gui/gui_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelvaro {
namespace {
namespace vault_settings_view_model_test {

TEST(VaultSettingsViewModel, TheLimitNoteNamesTheServersMaximumOnlyWhenSomeDelaysAreOutOfReach) {
    Observable<std::int64_t> maxDelay{43200};
    VaultSettingsPorts ports;
    ports.autolockMaxDelay = &maxDelay;
    VaultSettingsViewModel model(ports);
    const QString limited = QStringLiteral("Longer delays are unavailable: your company's server allows at most %1.");
    struct Case {
        std::int64_t max;
        std::optional<QString> note;
    };
    const std::vector<Case> cases{
        {43200, std::nullopt},
        {3600, limited.arg(QStringLiteral("1h"))},
        {0, limited.arg(QStringLiteral("0s"))},
        // A maximum between two choices is said in seconds.
        {5400, limited.arg(QStringLiteral("5400s"))},
        {90000, std::nullopt},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.max);
        maxDelay.setValue(each.max);
        EXPECT_EQ(model.autolockLimitNote(), each.note);
    }
}

TEST(VaultSettingsViewModel, ATapOnASwitchsRowAsksForTheOtherValue) {
    Observable<bool> withSession{false};
    Observable<bool> secureClipboard{true};
    std::vector<bool> sessionAsked;
    std::vector<bool> clipboardAsked;
    VaultSettingsPorts ports;
    ports.autolockWithSession = &withSession;
    ports.secureClipboard = &secureClipboard;
    ports.setAutolockWithSession = [&](bool value) -> QCoro::Task<void> {
        sessionAsked.push_back(value);
        co_return;
    };
    ports.setSecureClipboard = [&](bool value) -> QCoro::Task<void> {
        clipboardAsked.push_back(value);
        co_return;
    };
    VaultSettingsViewModel model(ports);
    model.toggleAutolockWithSession();
    model.toggleSecureClipboard();
    withSession.setValue(true);
    secureClipboard.setValue(false);
    model.toggleAutolockWithSession();
    model.toggleSecureClipboard();
    EXPECT_EQ(sessionAsked, (std::vector<bool>{true, false}));
    EXPECT_EQ(clipboardAsked, (std::vector<bool>{false, true}));
}

}  // namespace vault_settings_view_model_test
}  // namespace
}  // namespace kelvaro
