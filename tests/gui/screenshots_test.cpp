// Renders every registered page, dialog and gallery in English and French, at the window's
// default size and at its minimum size (see screenshot_shooting.h for where they are written).
#include "gui_test_support.h"

#include "gui/screenshots/screenshot_registry.h"
#include "gui/screenshots/screenshot_shooting.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

TEST(Screenshots, EveryRegisteredPageRendersInBothLanguages) {
    ASSERT_FALSE(registeredScreenshots().empty());
    for (const auto& entry : registeredScreenshots()) {
        testing::shootEach(entry.name, [&entry](const testing::Shot& shot) {
            auto widget = entry.build();
            widget->resize(shot.size);
            widget->show();
            testing::settle();
            const QImage image = testing::grabWithPopups(*widget);
            widget.reset();
            testing::settle();
            return image;
        });
    }
}

}  // namespace
}  // namespace kelvaro
