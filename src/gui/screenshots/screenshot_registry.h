#pragma once
// The pages, dialogs and galleries that the screenshot program renders: a name and a function
// that builds the widget with the current language already installed. Each screen adds its
// own entries where its widget tests live, with a static ScreenshotRegistration.

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace kelvaro {

struct ScreenshotEntry {
    QString name;  // the file is page-<name>-<language>.png
    std::function<std::unique_ptr<QWidget>()> build;
};

void registerScreenshot(QString name, std::function<std::unique_ptr<QWidget>()> build);
// In the order registered.
const std::vector<ScreenshotEntry>& registeredScreenshots();

struct ScreenshotRegistration {
    ScreenshotRegistration(QString name, std::function<std::unique_ptr<QWidget>()> build) {
        registerScreenshot(std::move(name), std::move(build));
    }
};

}  // namespace kelvaro
