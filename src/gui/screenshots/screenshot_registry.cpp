/*
 * Keeps one process-wide list that registerScreenshot appends to and registeredScreenshots reads
 * back.
 */
#include "gui/screenshots/screenshot_registry.h"

namespace kelvaro {

namespace {
std::vector<ScreenshotEntry>& entries() {
    // Built on first use, because static ScreenshotRegistration objects in other sources may
    // register during static initialisation.
    static std::vector<ScreenshotEntry> all;
    return all;
}
}  // namespace

void registerScreenshot(QString name, std::function<std::unique_ptr<QWidget>()> build) {
    entries().push_back({std::move(name), std::move(build)});
}

const std::vector<ScreenshotEntry>& registeredScreenshots() { return entries(); }

}  // namespace kelvaro
