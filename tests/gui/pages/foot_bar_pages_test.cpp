// Steps that ask for one thing end on their action in the bar at their foot, not under their
// field: on the narrowest and on a wide window, the action ends the readable column at the
// page's bottom, below everything the page asks for, and a page's lesser action starts the bar.
#include "gui/controls/buttons.h"
#include "gui/frame/readable_width.h"
#include "gui/gui_test_support.h"
#include "gui/pages/pro_setup/pro_setup_screens.h"
#include "gui/pages/totp/new_totp_scan_screen.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace kelvaro {
namespace {

// Two pages are built at two window widths, and the place of their foot-bar buttons is checked by
// arithmetic on rectangles. Each run takes a fresh page from a table of builders, resizes and
// shows it, and lets the layout settle before measuring, since the geometry is not final earlier.
// The rectangles are brought into page coordinates so that bar, buttons and field can be compared
// directly. StepPage owns the page, while its other pointers lead to widgets inside it and are
// valid only as long as that page lives.
struct StepPage {
    std::unique_ptr<QWidget> page;
    QWidget* field;
    QPushButton* action;
    QPushButton* lesserAction;  // nullptr when the bar holds only the action
    int sideMargin;
};

// The index 3 has to match the vaultIndex given to the e-mailed code page, which is handed this
// vault in its list.
ProVaultPublicDescription confirmedVault() {
    ProVaultPublicDescription vault;
    vault.index = 3;
    vault.config.bankName = QStringLiteral("ACME");
    vault.email = QStringLiteral("ann@acme.test");
    return vault;
}

// The widget must be a descendant of the page, as mapTo requires. QRect's right() and bottom()
// name the last pixel inside, hence the "- 1" in the expectations.
QRect rectIn(const QWidget* widget, const QWidget* page) {
    return {widget->mapTo(page, QPoint(0, 0)), widget->size()};
}

TEST(FootBarPages, TheStepsActionEndsTheBarAtThePagesFoot) {
    Observable<std::vector<VaultPublicDescription>> vaults{std::vector<VaultPublicDescription>{confirmedVault()}};
    struct Case {
        const char* name;
        std::function<StepPage()> open;
    };
    const std::vector<Case> cases = {
        {"one-time-password key",
         [] {
             auto page = std::make_unique<NewTotpScanScreen>();
             // The child pointers are read before the move, which leaves the local page pointer
             // null. The widgets themselves stay where they are.
             QWidget* field = page->keyField();
             QPushButton* action = page->validateButton();
             return StepPage{std::move(page), field, action, nullptr, 24};
         }},
        {"e-mailed code",
         [&vaults] {
             EmailConfirmationViewModel::Dependencies deps;
             deps.vaultIndex = 3;
             deps.vaultList = &vaults;
             auto page = std::make_unique<EmailConfirmationScreen>(deps);
             QWidget* field = page->codeField();
             QPushButton* action = page->validateButton();
             QPushButton* lesser = page->resendButton();
             return StepPage{std::move(page), field, action, lesser, 48};
         }},
    };
    for (const auto& c : cases) {
        for (const int windowWidth : {800, 1400}) {
            SCOPED_TRACE(::testing::Message() << c.name << " at " << windowWidth);
            StepPage step = c.open();
            step.page->resize(windowWidth, 600);
            step.page->show();
            testing::settle();

            // The button sits in a holder inside the bar, so the bar is two parents up.
            // qobject_cast gives null for a widget of another class.
            auto* bar = qobject_cast<MainActionBar*>(step.action->parentWidget()->parentWidget());
            ASSERT_NE(bar, nullptr) << "the action is not in the foot bar";
            EXPECT_EQ(bar->mainAction(), step.action);
            EXPECT_EQ(rectIn(bar, step.page.get()).bottom(), step.page->height() - 1);

            // A column of 600 in a window of 800 would run from pixel 100 to pixel (800 + 600) / 2
            // - 1 = 699.
            const int columnWidth = std::min(windowWidth, kReadableWidth);
            const int columnRight = (windowWidth + columnWidth) / 2 - 1;
            const QRect action = rectIn(step.action, step.page.get());
            EXPECT_EQ(action.right(), columnRight - step.sideMargin);
            EXPECT_EQ(action.height(), KelvaroThemeData::kMainActionHeight);
            EXPECT_GE(action.width(), KelvaroThemeData::kMainActionMinimumWidth);
            EXPECT_GT(action.top(), rectIn(step.field, step.page.get()).bottom());
            if (step.lesserAction) {
                const QRect lesser = rectIn(step.lesserAction, step.page.get());
                // Sharing a parent proves that both buttons are in the same bar.
                EXPECT_EQ(step.lesserAction->parentWidget(), step.action->parentWidget());
                EXPECT_EQ(lesser.left(), (windowWidth - columnWidth) / 2 + step.sideMargin);
                EXPECT_LT(lesser.right(), action.left());
            }
        }
    }
}

}  // namespace
}  // namespace kelvaro
