// The vault password page: what it offers for each kind of vault, and the removal, the edit
// and the biometry switch run over a simulated device.
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "gui/pages/settings/vault_password.h"

#include "business_logic/business_state/flags/biometry_flags.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_to_ui_model/flags/master_password_flags.h"
#include "gui/controls/panels.h"
#include "gui/controls/password_field.h"
#include "gui/dialogs/common_dialogs.h"
#include "gui/gui_test_support.h"
#include "gui/pages/pages_test_support.h"
#include "gui/pages/settings/settings_rows.h"
#include "gui/pages/settings/settings_wiring.h"
#include "gui/pages/unlock/unlock_password_dialog.h"
#include "gui/theme/kelvaro_theme_data.h"
#include "support/run_task.h"
#include "support/simulated_device.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

// These tests drive the vault password page in two ways. The layout tests fill VaultPasswordPorts
// by hand, build the page directly and read which controls it offers and where they stand. The
// device tests build it with makeVaultPasswordScreen over a simulated device, click its buttons,
// answer the dialogs that come up in the window and then read the toasts, the flags and the page
// again. Those clicks start work that finishes later, so dialogs and toasts are awaited by
// spinning before the state behind them is checked.
TEST(VaultPasswordPage, OffersWhatFitsTheVault) {
    struct Case {
        const char* name;
        // These three flags and otherDevices are what the ports report; the six flags after them
        // are the visibility expected, in the order in which the checks in the loop read them.
        bool isPro, hasPassword, biometryAvailable;
        QStringList otherDevices;
        bool define, edit, remove, biometry, warning, forgotten;
    };
    // Several conditions must meet for a control to appear. The first row has biometry and another
    // device, yet shows neither the biometry line nor the warning, because the vault has no
    // password. The third has a password and "Laptop" but no biometry, so it shows edit, remove,
    // the warning and the forgotten label. The fourth also has "Laptop" but is pro, so it shows no
    // warning and no removal.
    const std::vector<Case> cases = {
        {"personal, no password", false, false, true, {"Laptop"}, true, false, false, false, false, false},
        {"personal with password", false, true, true, {}, false, true, true, true, false, true},
        {"personal, another device's password", false, true, false, {"Laptop"}, false, true, true, false, true, true},
        {"pro", true, true, true, {"Laptop"}, false, true, false, true, false, false},
        {"pro, no biometry here", true, true, false, {}, false, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The ports keep the addresses of these two observables, so they are declared before the
        // page and are destroyed after it.
        Observable<bool> biometry{false};
        Observable<QStringList> devices{c.otherDevices};
        VaultPasswordPorts ports;
        ports.currentVault = [&] { return std::optional<CurrentVault>(CurrentVault{1, c.isPro}); };
        ports.hasPassword = [&](const CurrentVault&) { return c.hasPassword; };
        ports.biometryEnabled = &biometry;
        ports.devicesWithDifferentPassword = &devices;
        ports.biometryAvailable = [&] { return c.biometryAvailable; };
        // The page receives this label through the factory on the next line, while the test keeps
        // the pointer to ask about its visibility later.
        auto* forgotten = new QLabel("forgotten");
        VaultPassword page(ports, [forgotten] { return forgotten; });
        page.resize(600, 800);
        // The page is never shown here, so isVisible() would be false for its children whatever
        // the layout. isVisibleTo(&page) asks whether the button would appear if the page were
        // shown.
        EXPECT_EQ(page.defineButton()->isVisibleTo(&page), c.define);
        EXPECT_EQ(page.editButton()->isVisibleTo(&page), c.edit);
        EXPECT_EQ(page.removeButton()->isVisibleTo(&page), c.remove);
        EXPECT_EQ(page.biometryRow()->isVisibleTo(&page), c.biometry);
        EXPECT_EQ(page.devicesWarning()->isVisibleTo(&page), c.warning);
        EXPECT_EQ(forgotten->isVisibleTo(&page), c.forgotten);
        if (c.warning) {
            EXPECT_EQ(page.devicesList()->text(), "Laptop");
        }
        // The opening words depend on the kind of vault alone: a personal vault reads "To
        // strengthen" with or without a password.
        EXPECT_TRUE(page.explanation()->text().startsWith(c.isPro ? "Your master password" : "To strengthen"));
    }
}

// The password is one section of the page among others: its actions sit under its text, side by
// side from the text's left edge, each in the main action's shape and none stretched.
TEST(VaultPasswordPage, TheSectionsActionsStartUnderItsText) {
    for (const bool hasPassword : {false, true}) {
        for (const int windowWidth : {800, 1400}) {
            SCOPED_TRACE(::testing::Message() << "password " << hasPassword << " at " << windowWidth);
            Observable<bool> biometry{false};
            Observable<QStringList> devices{QStringList{}};
            VaultPasswordPorts ports;
            // A personal vault is used because it is the kind that offers removal, which gives the
            // row of actions a second button to measure.
            ports.currentVault = [] { return std::optional<CurrentVault>(CurrentVault{1, false}); };
            ports.hasPassword = [&](const CurrentVault&) { return hasPassword; };
            ports.biometryEnabled = &biometry;
            ports.devicesWithDifferentPassword = &devices;
            ports.biometryAvailable = [] { return true; };
            VaultPassword page(ports, {});
            page.resize(windowWidth, 600);
            page.show();
            // Positions and sizes are read only after the page is shown and the layout has
            // settled; before that the rectangles would not be the final ones.
            settle();

            // Widget positions are relative to their own parents, so each rectangle is mapped into
            // the page's coordinates before any two are compared.
            const auto rectOf = [&page](const QWidget* w) { return QRect(w->mapTo(&page, QPoint(0, 0)), w->size()); };
            const QRect text = rectOf(page.explanation());
            std::vector<QPushButton*> actions;
            if (hasPassword) {
                actions = {page.editButton(), page.removeButton()};
            } else {
                actions = {page.defineButton()};
            }
            // Holds the left edge expected for the next button: the text's edge for the first one,
            // then a value worked out from the button just measured.
            int left = text.left();
            for (QPushButton* action : actions) {
                SCOPED_TRACE(action->text().toStdString());
                const QRect r = rectOf(action);
                EXPECT_EQ(r.left(), left);
                EXPECT_EQ(r.top(), rectOf(actions.front()).top());
                EXPECT_GT(r.top(), text.bottom());
                EXPECT_EQ(r.height(), KelvaroThemeData::kMainActionHeight);
                EXPECT_GE(r.width(), KelvaroThemeData::kMainActionMinimumWidth);
                // The limit is half of the text's width, so a button that filled the column would
                // fail even though it passes the minimum width above.
                EXPECT_LT(r.width(), text.width() / 2) << "stretched across the column";
                // QRect::right() is the last column inside the rectangle, hence the 1 before the
                // gap of 16. A button starting at 40 and 200 wide has right() 239, so the next one
                // must start at 256.
                left = r.right() + 1 + 16;
            }
        }
    }
}

class VaultPasswordOnDevice : public ::testing::Test {
protected:
    // The password set here is the one the tests type into the prompt. The vault is made current
    // and the biometry availability is fetched before a page is opened, so the page has both to
    // read.
    void SetUp() override {
        vault = device.createVault(QStringLiteral("Perso"), QStringLiteral("secret-1"));
        index = vault->publicDescription().index;
        device.env->roots->setCurrentVault(index, false);
        runTask(device.env->biometryFlags->fetchBiometryAvailability());
    }
    // The callback given to the page takes the place of the define sequence: it counts the call
    // and reports completion at once, so no new-password page has to be filled in.
    VaultPassword* open() {
        auto* page = makeVaultPasswordScreen({device.env,
                                              window.services(),
                                              [this](std::function<void()> done) {
                                                  ++definitions;
                                                  done();
                                              },
                                              {}});
        window.navigator().push(page);
        settle();
        return page;
    }
    // Waits until the top dialog has the type asked for, and gives null when the wait runs out.
    // Callers therefore assert the result before using it.
    template <typename D>
    D* topDialog() {
        return spinUntil([&] { return dynamic_cast<D*>(window.dialogs().top()) != nullptr; })
                   ? dynamic_cast<D*>(window.dialogs().top())
                   : nullptr;
    }
    // Looks through all the toast texts present rather than the latest one, so another toast
    // beside the expected one does not matter.
    bool toastShown(const QString& text) {
        return spinUntil([&] {
            const auto texts = toastTexts(*window.app);
            return std::find(texts.begin(), texts.end(), text) != texts.end();
        });
    }

    SimulatedNetwork network;
    // The device is built on the network and the pages in the window use the device's environment.
    // Members are destroyed in reverse order, so the window goes first and the network last; keep
    // this order.
    SimulatedDevice device{network};
    TestWindow window{[] { return new Page(); }};
    std::shared_ptr<PersoVaultOrchestrator> vault;
    std::int64_t index = 0;
    int definitions = 0;
};

// Removal passes through a confirmation and then the password prompt. The same page object is
// checked afterwards, so it must change its layout in place.
TEST_F(VaultPasswordOnDevice, RemovingThePasswordAsksTwiceThenShowsTheLayoutWithout) {
    auto* page = open();
    ASSERT_TRUE(page->removeButton()->isVisibleTo(page));
    QTest::mouseClick(page->removeButton(), Qt::LeftButton);
    auto* confirm = topDialog<ConfirmationDialog>();
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->confirmButton()->text(), "CONTINUE");
    QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
    auto* prompt = topDialog<UnlockPasswordDialog>();
    ASSERT_TRUE(prompt);
    prompt->passwordField()->field()->setText("secret-1");
    QTest::mouseClick(prompt->continueButton(), Qt::LeftButton);

    // The wait for the toast has to come first, because the checks after it read the state once
    // and do not wait.
    EXPECT_TRUE(toastShown("Password removed"));
    EXPECT_FALSE(device.env->masterPasswordFlags->hasPassword(CurrentVault{index, false}));
    EXPECT_TRUE(page->defineButton()->isVisibleTo(page));
    EXPECT_FALSE(page->removeButton()->isVisibleTo(page));
    EXPECT_FALSE(page->biometryRow()->isVisibleTo(page));
}

TEST_F(VaultPasswordOnDevice, DecliningOrCancellingChangesNothing) {
    auto* page = open();
    QTest::mouseClick(page->removeButton(), Qt::LeftButton);
    auto* confirm = topDialog<ConfirmationDialog>();
    ASSERT_TRUE(confirm);
    QTest::mouseClick(confirm->cancelButton(), Qt::LeftButton);
    settle();
    // The declined confirmation must not be followed by the password prompt, so no dialog is left
    // open.
    EXPECT_EQ(window.dialogs().count(), 0);

    // Editing with the password dialog cancelled opens no new-password page.
    QTest::mouseClick(page->editButton(), Qt::LeftButton);
    auto* prompt = topDialog<UnlockPasswordDialog>();
    ASSERT_TRUE(prompt);
    QTest::mouseClick(prompt->cancelButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(definitions, 0);
    EXPECT_TRUE(device.env->masterPasswordFlags->hasPassword(CurrentVault{index, false}));

    // Confirmed: the define sequence runs.
    QTest::mouseClick(page->editButton(), Qt::LeftButton);
    // The earlier prompt was cancelled, so the pointer is fetched again for the dialog that the
    // second click opens.
    prompt = topDialog<UnlockPasswordDialog>();
    ASSERT_TRUE(prompt);
    prompt->passwordField()->field()->setText("secret-1");
    QTest::mouseClick(prompt->continueButton(), Qt::LeftButton);
    EXPECT_TRUE(spinUntil([&] { return definitions == 1; }));
}

TEST_F(VaultPasswordOnDevice, TheBiometryLineSwitchesBothWays) {
    auto* page = open();
    ASSERT_TRUE(page->biometryRow()->isVisibleTo(page));
    EXPECT_FALSE(page->biometrySwitch()->isChecked());
    QTest::mouseClick(page->biometrySwitch(), Qt::LeftButton);
    EXPECT_TRUE(toastShown("Biometry activated"));
    EXPECT_TRUE(spinUntil([&] { return page->biometrySwitch()->isChecked(); }));
    // Switching on must also leave an entry for this vault in the simulated biometry, not just
    // move the switch.
    EXPECT_EQ(device.biometry->copies.count(index), 1u);

    // A tap on the line while on switches it off.
    page->biometryRow()->tap();
    EXPECT_TRUE(toastShown("Biometry disabled"));
    EXPECT_TRUE(spinUntil([&] { return !page->biometrySwitch()->isChecked(); }));
}

}  // namespace
}  // namespace kelvaro::testing
