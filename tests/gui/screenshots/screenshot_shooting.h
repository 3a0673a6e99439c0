#pragma once
// How a screenshot is taken and kept, for the galleries of the widget tests and for the pages of
// the composed program alike: every shot in English and French, at the window's default size and
// at its minimum size, with the menus open above the window drawn in. With
// KELVARO_SCREENSHOT_DIR set, each image is written there as page-<name>-<lang>[-min].png.

#include "gui/frame/app.h"
#include "gui/l10n/localization.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace kelvaro::testing {

// Fades and turns that come to an end are shown finished, as the user sees them a moment later;
// endless ones (loaders, the synchronisation badge) keep turning.
inline void finishAnimations(QWidget& window) {
    for (QAbstractAnimation* animation : window.findChildren<QAbstractAnimation*>()) {
        if (animation->state() != QAbstractAnimation::Running || animation->loopCount() < 0) continue;
        animation->setCurrentTime(animation->totalDuration());
    }
}

// The window as the user sees it: with the menus and drop-down lists open above it, which are
// windows of their own.
inline QImage grabWithPopups(QWidget& window) {
    finishAnimations(window);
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
inline bool looksBlank(const QImage& image) {
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4) {
            colours.insert(image.pixel(x, y));
            if (colours.size() > 8) return false;
        }
    return true;
}

// One shot: its full name (page name, language and size suffix), the window's size and the
// language, which is installed before the shot is set up.
struct Shot {
    QString name;
    QSize size;
    Language language;
};

// Sets each shot up with `take`, which returns the image of the window as it then stands, and
// checks and keeps it. The language is English again afterwards.
inline void shootEach(const QString& page, const std::function<QImage(const Shot&)>& take) {
    const QString dir = qEnvironmentVariable("KELVARO_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        ASSERT_TRUE(QDir().mkpath(dir));
    }
    // No control under the pointer: nothing drawn hovered.
    QCursor::setPos(-10000, -10000);
    struct Size {
        QSize size;
        QString suffix;
    };
    const Size sizes[] = {{App::kDefaultSize, QString()}, {App::kMinimumSize, QStringLiteral("-min")}};
    for (const Language language : {Language::en, Language::fr}) {
        for (const auto& [size, suffix] : sizes) {
            const Shot shot{page + QLatin1Char('-') + localeName(language) + suffix, size, language};
            SCOPED_TRACE(shot.name.toStdString());
            Localization::instance().setLanguage(language);
            const QImage image = take(shot);
            EXPECT_EQ(image.size(), size);
            EXPECT_FALSE(looksBlank(image));
            if (!dir.isEmpty()) {
                EXPECT_TRUE(image.save(QDir(dir).filePath(QStringLiteral("page-%1.png").arg(shot.name))));
            }
        }
    }
    Localization::instance().setLanguage(Language::en);
}

}  // namespace kelvaro::testing
