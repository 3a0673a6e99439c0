// The unfolded code's content for a blind recipient, as the screenshot program shows it.
#include "gui/pages/secure_code/secure_code_screens.h"
#include "gui/pages/secure_code/secure_code_tile_content.h"
#include "gui/screenshots/screenshot_registry.h"

#include "gui/controls/buttons.h"
#include "gui/frame/app.h"
#include "gui/gui_test_support.h"
#include "gui/screenshots/screenshot_window.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvaro {
namespace {
namespace secure_code_screenshots {

// Builds a window with a page that shows the unfolded tile of a sample code, and registers it
// under a name for the screenshot program. The static registration holds a closure, so the window
// is built when that closure is called, not when it is registered.
std::shared_ptr<const SecureCodeState> sampleCode() {
    return SecureCodeState::make({.id = QStringLiteral("c1"),
                                  .name = QStringLiteral("Digicode parking"),
                                  .parentID = QStringLiteral("0_0"),
                                  .code = QStringLiteral("4B1972"),
                                  .note = QStringLiteral("Niveau -2, place 118")});
}

std::unique_ptr<App> tile(AccessLevel level) {
    auto app = screenshotWindow();
    auto* page = new Page();
    auto* column = new QVBoxLayout(page);
    SecureCodeTileDependencies d;
    // The same level is answered for any id. The closure copies level because the tile, returned
    // inside the app, outlives this call.
    d.accessLevel = [level](const QString&) { return level; };
    column->addWidget(new SecureCodeTileContent(sampleCode(), d, page));
    // Spare height goes to the stretch, which keeps the tile at the top.
    column->addStretch();
    app->navigator().push(page);
    testing::settle();
    return app;
}

const ScreenshotRegistration blind(QStringLiteral("secure-code-tile-blind"),
                                   [] { return tile(AccessLevel::BlindAccess); });

}  // namespace secure_code_screenshots
}  // namespace
}  // namespace kelvaro
