// The vault screen on a simulated device: what it shows for a personal vault, the tab row and
// its bodies, the selection app bar, and the lock (refused while a synchronisation runs).
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "gui/pages/vault/vault_screen_wiring.h"

#include "business_logic/business_state/state_roots/state_roots.h"
#include "gui/controls/sync_button.h"
#include "gui/gui_test_support.h"
#include "gui/pages/pages_test_support.h"
#include "gui/pages/vault/vault_tab_segment.h"
#include "gui/pages/vault_list/vault_list_view_model.h"
#include "support/simulated_device.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using namespace testing;

// Builds the real vault screen over a simulated device and drives it with mouse and key events.
// The constructor creates a personal vault and makes it the current one; open() then wires the
// screen with plain labels as tab bodies, pushes it on the test window's navigator and settles.
// The tests read the shown tab back from the label's text, and the multiple selection is a plain
// observable with a count of its resets. The screen belongs to the window's page stack, so the
// pointer from open() is for use while that page is there.
struct ScreenFixture {
    SimulatedNetwork network;
    // Built from network, so it must stay declared after it: members are initialised in
    // declaration order.
    SimulatedDevice device{network};
    std::shared_ptr<PersoVaultOrchestrator> vault;
    std::unique_ptr<TestWindow> window = std::make_unique<TestWindow>();
    Observable<bool> selecting{false};
    int resets = 0;

    ScreenFixture() {
        vault = device.createVault(QStringLiteral("Family"));
        device.env->roots->setCurrentVault(vault->publicDescription().index, false);
    }
    VaultScreen* open() {
        VaultScreenWiring wiring;
        wiring.environment = device.env;
        wiring.window = window->services();
        auto body = [](const char* text) {
            // The closure keeps only the pointer, which stays valid because the texts passed below
            // are string literals. The label is owned by the parent it is given.
            return [text](QWidget* parent) { return new QLabel(QString::fromLatin1(text), parent); };
        };
        wiring.widgets.credentials = body("credentials");
        wiring.widgets.payment = body("payment");
        wiring.widgets.persoDevices = body("devices");
        wiring.widgets.selectionAppBar = body("selection");
        wiring.selection.isActive = [this] { return selecting.value(); };
        wiring.selection.watch = [this](std::function<void()> f) { return selecting.subscribe([f] { f(); }); };
        wiring.selection.reset = [this] {
            ++resets;
            selecting.setValue(false);
        };
        auto* screen = makeVaultScreen(std::move(wiring), VaultScreenOptions{});
        window->navigator().push(screen);
        settle();
        return screen;
    }
};

// A body that is missing or is no label gives an empty string, so a comparison fails with a
// readable message instead of a crash.
QString bodyText(VaultScreen* screen) {
    auto* label = qobject_cast<QLabel*>(screen->body());
    return label ? label->text() : QString();
}

TEST(VaultScreenWidget, ShowsThePersonalVaultAndSwitchesTabs) {
    ScreenFixture f;
    auto* screen = f.open();
    EXPECT_EQ(screen->titleLabel()->text(), QStringLiteral("Family"));
    EXPECT_TRUE(screen->titleLabel()->isVisible());
    // No contacts body yet: three segments.
    ASSERT_EQ(screen->segments().size(), 3u);
    EXPECT_EQ(screen->segments()[2]->toolTip(), QStringLiteral("Synchronized devices"));
    EXPECT_TRUE(screen->segments()[2]->badge());  // a single device
    EXPECT_EQ(bodyText(screen), QStringLiteral("credentials"));
    EXPECT_FALSE(screen->browserExtensionButton()->isVisible());
    EXPECT_FALSE(screen->settingsButton()->isVisible());
    EXPECT_EQ(screen->lockButton()->toolTip(), QStringLiteral("Lock vault"));

    // The pointer ends a multiple selection and its app bar.
    f.selecting.setValue(true);
    EXPECT_TRUE(screen->selectionAppBar()->isVisible());
    EXPECT_FALSE(screen->appBar()->isVisible());
    QTest::mouseClick(screen->segments()[1], Qt::LeftButton);
    EXPECT_EQ(bodyText(screen), QStringLiteral("payment"));
    // Counted by the fake reset. It must still be 1 after the key press further down, which proves
    // that the keyboard did not reset the selection.
    EXPECT_EQ(f.resets, 1);
    EXPECT_TRUE(screen->appBar()->isVisible());

    // Enter on a focused segment keeps the selection.
    f.selecting.setValue(true);
    screen->segments()[2]->setFocus();
    QTest::keyClick(screen->segments()[2], Qt::Key_Return);
    EXPECT_EQ(bodyText(screen), QStringLiteral("devices"));
    EXPECT_EQ(f.resets, 1);
    EXPECT_TRUE(screen->selectionAppBar()->isVisible());
    // The segment just chosen no longer takes the focus.
    EXPECT_EQ(screen->segments()[2]->focusPolicy(), Qt::NoFocus);
}

TEST(VaultScreenWidget, LockingReturnsToTheListButNotWhileASynchronisationRuns) {
    ScreenFixture f;
    auto* screen = f.open();
    auto& indicators = *f.device.env->indicators;
    // Opening the page starts a synchronisation of its own. It has to be over first, so that the
    // one begun by hand below is what refuses the lock.
    ASSERT_TRUE(spinUntil([&] { return indicators.synchronizationState().value() != SyncState::syncing; }));

    indicators.syncLoaderStart();
    QTest::mouseClick(screen->lockButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(f.vault->isUnlocked());
    // Two pages, the list at the root and the vault screen above it: the refused lock popped
    // nothing.
    EXPECT_EQ(f.window->navigator().pageCount(), 2);
    // Without this the indicator would stay on syncing and the back action would be refused as
    // well.
    indicators.syncLoaderSuccess();

    QTest::keyClick(screen, Qt::Key_Escape);  // the back action locks too
    ASSERT_TRUE(spinUntil([&] { return !f.vault->isUnlocked(); }));
    // Read without another wait, so the return to the list must be done by the time the vault
    // counts as locked.
    EXPECT_EQ(f.window->navigator().pageCount(), 1);
}

}  // namespace
}  // namespace kelvaro
