// Renders every registered page, dialog and gallery in English and French, at the window's
// default size and at its minimum size. With KELVARO_SCREENSHOT_DIR set, the images are written
// there as page-<name>-<lang>.png and page-<name>-<lang>-min.png.
#include "gui_test_support.h"

#include "gui/screenshots/screenshot_registry.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <set>

namespace kelvaro {
namespace {

// The window as the user sees it: with the menus and drop-down lists open above it, which are
// windows of their own.
QImage grabWithPopups(QWidget& window) {
    QImage image = window.grab().toImage();
    QPainter painter(&image);
    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == &window || !top->isVisible() || !(top->windowType() == Qt::Popup)) continue;
        painter.drawPixmap(top->mapToGlobal(QPoint(0, 0)) - origin, top->grab());
    }
    return image;
}

// A blank image is one colour, or nearly so: a page that drew nothing.
bool looksBlank(const QImage& image) {
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4) {
            colours.insert(image.pixel(x, y));
            if (colours.size() > 8) return false;
        }
    return true;
}

TEST(Screenshots, EveryRegisteredPageRendersInBothLanguages) {
    const QString dir = qEnvironmentVariable("KELVARO_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        ASSERT_TRUE(QDir().mkpath(dir));
    }
    ASSERT_FALSE(registeredScreenshots().empty());
    // No control under the pointer: nothing drawn hovered.
    QCursor::setPos(-10000, -10000);
    struct Size {
        QSize size;
        QString suffix;
    };
    const Size sizes[] = {{App::kDefaultSize, QString()}, {App::kMinimumSize, QStringLiteral("-min")}};
    for (const auto& entry : registeredScreenshots()) {
        for (const Language language : {Language::en, Language::fr}) {
            for (const auto& [size, suffix] : sizes) {
                const QString name = entry.name + QLatin1Char('-') + localeName(language) + suffix;
                SCOPED_TRACE(name.toStdString());
                Localization::instance().setLanguage(language);
                auto widget = entry.build();
                widget->resize(size);
                widget->show();
                testing::settle();
                const QImage image = grabWithPopups(*widget);
                EXPECT_EQ(image.size(), size);
                EXPECT_FALSE(looksBlank(image));
                if (!dir.isEmpty()) {
                    EXPECT_TRUE(image.save(QDir(dir).filePath(QStringLiteral("page-%1.png").arg(name))));
                }
                widget.reset();
                testing::settle();
            }
        }
    }
    Localization::instance().setLanguage(Language::en);
}

}  // namespace
}  // namespace kelvaro
