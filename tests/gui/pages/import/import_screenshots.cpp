// The question whether to delete the file just imported, as the screenshot program shows it: the
// composed program takes the file from the desktop's own file dialog.
#include "gui/pages/import/import_platform.h"
#include "gui/screenshots/screenshot_registry.h"

#include "gui/gui_test_support.h"
#include "gui/screenshots/screenshot_window.h"

#include "foundation/async.h"

namespace kelvaro {
namespace {
namespace import_screenshots {

const ScreenshotRegistration deletion(QStringLiteral("import-delete-question"), [] {
    auto app = screenshotWindow();
    detach(askDeleteImportedFile(&app->navigator()), QStringLiteral("screenshot"));
    return app;
});

}  // namespace import_screenshots
}  // namespace
}  // namespace kelvaro
