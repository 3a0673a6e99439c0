// The import page, one password manager's export steps and the deletion question, as the
// screenshot program shows them.
#include "gui/pages/import/export_password_from_another_manager_dialog.h"
#include "gui/pages/import/import_credentials_screen.h"
#include "gui/pages/import/import_platform.h"
#include "gui/screenshots/screenshot_registry.h"

#include "gui/gui_test_support.h"
#include "gui/screenshots/screenshot_window.h"

#include "foundation/async.h"

#include <QScrollArea>
#include <QScrollBar>

namespace kelvaro {
namespace {
namespace import_screenshots {

ImportCredentialsPorts inertPorts() {
    return {
        .storyOnImportPressed = [](ImportCallbacks) -> QCoro::Task<void> { co_return; },
        .pickFile = [](QString, QStringList) -> QCoro::Task<std::optional<PickFileResult>> { co_return std::nullopt; },
        .askDeleteImportedFile = []() -> QCoro::Task<bool> { co_return false; },
        .errorToast = [](QString) {},
        .successToast = [](QString) {},
        .browserIcon = browserBadge,
    };
}

std::unique_ptr<App> importPage() {
    auto app = screenshotWindow();
    app->navigator().push(new ImportCredentialsScreen(inertPorts()));
    return app;
}

const ScreenshotRegistration page(QStringLiteral("import-credentials"), [] { return importPage(); });

// The lower half: the column names a hand-made file must use.
const ScreenshotRegistration columns(QStringLiteral("import-credentials-columns"), [] {
    auto app = importPage();
    if (auto* scroll = app->navigator().currentPage()->findChild<QScrollArea*>()) {
        QScrollBar* bar = scroll->verticalScrollBar();
        QObject::connect(bar, &QScrollBar::rangeChanged, bar, [bar](int, int max) { bar->setValue(max); });
    }
    return app;
});

const ScreenshotRegistration help(QStringLiteral("import-help-chrome-desktop"), [] {
    auto app = importPage();
    app->navigator().dialogs().show(
        new ExportPasswordFromAnotherManagerDialog(getPasswordManagersMap().front().second.instructions));
    return app;
});

const ScreenshotRegistration firefox(QStringLiteral("import-help-firefox"), [] {
    auto app = importPage();
    app->navigator().dialogs().show(
        new ExportPasswordFromAnotherManagerDialog(getPasswordManagersMap()[4].second.instructions));
    return app;
});

const ScreenshotRegistration deletion(QStringLiteral("import-delete-question"), [] {
    auto app = screenshotWindow();
    detach(askDeleteImportedFile(&app->navigator()), QStringLiteral("screenshot"));
    return app;
});

}  // namespace import_screenshots
}  // namespace
}  // namespace kelvaro
