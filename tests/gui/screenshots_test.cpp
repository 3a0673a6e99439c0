// Renders every registered page, dialog and gallery at 1024 × 720 in English and French.
// With KELVARO_SCREENSHOT_DIR set, the images are written there as page-<name>-<lang>.png.
#include "gui_test_support.h"

#include "gui/screenshots/screenshot_registry.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <set>

namespace kelvaro {
namespace {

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
    for (const auto& entry : registeredScreenshots()) {
        for (const Language language : {Language::en, Language::fr}) {
            SCOPED_TRACE((entry.name + QLatin1Char('-') + localeName(language)).toStdString());
            Localization::instance().setLanguage(language);
            auto widget = entry.build();
            widget->resize(1024, 720);
            widget->show();
            testing::settle();
            const QImage image = widget->grab().toImage();
            EXPECT_EQ(image.size(), QSize(1024, 720));
            EXPECT_FALSE(looksBlank(image));
            if (!dir.isEmpty()) {
                EXPECT_TRUE(image.save(QDir(dir).filePath(
                    QStringLiteral("page-%1-%2.png").arg(entry.name, localeName(language)))));
            }
            widget.reset();
            testing::settle();
        }
    }
    Localization::instance().setLanguage(Language::en);
}

}  // namespace
}  // namespace kelvaro
