// The multiple selection in the opened vault of a simulated device: "Select" from a
// credential's menu, a second account ticked, and both moved into a folder by the engine.
#include "gui/pages/adapters/opened_vault_screen.h"
#include "gui/pages/credentials/credentials_view.h"
#include "gui/pages/credentials/folder_picker.h"
#include "gui/pages/selection/credential_selection_app_bar.h"
#include "gui/pages/vault/vault_screen.h"

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "foundation/async.h"
#include "gui/dialogs/common_dialogs.h"
#include "gui/gui_test_support.h"
#include "gui/pages/pages_test_support.h"
#include "gui/pages/vault_list/vault_list_view_model.h"
#include "support/run_task.h"
#include "support/simulated_device.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

// Follows a move from mouse clicks down to the stored accounts: the list's clicks build the
// selection, the bar shows its count, the picker and the confirmation release the move, and the
// result is read from the vault's account list. The interface reacts asynchronously, so each click
// is followed by settle or spinUntil before the next check. Rows are looked up by name each time,
// because their positions and geometry can change in between.
TEST(SelectionOnADevice, SelectsTwoAccountsAndMovesThemIntoAFolder) {
    SimulatedNetwork network;
    SimulatedDevice device{network};
    auto vault = device.createVault(QStringLiteral("Home"));
    device.env->roots->setCurrentVault(vaultIndexOf(device.env->vaultListOrchestrator->value().front()), false);
    // The folder and the accounts start under the same parent, "0_0", so an account whose parent
    // is the folder's id can only have got there by the move.
    runTask(vault->folders().createFolder(QStringLiteral("Archive"), QStringLiteral("0_0")));
    for (const char* name : {"Mail", "Blog", "Wiki"})
        runTask(storyAddInternetAccount(device.env, {name, "me", "pw-1", std::nullopt, "0_0", std::nullopt, {}}, {}));

    // The screen and the window get the same services, which lets the test find the screen's
    // dialogs through the window.
    const WindowServices shown;
    TestWindow window(
        [&]() -> Page* {
            OpenedVaultServices services;
            services.environment = device.env;
            services.window = shown;
            services.timers = network.timers.get();
            return makeOpenedVaultScreen(std::move(services), VaultScreenOptions{});
        },
        nullptr, shown);
    auto* screen = current<VaultScreen>(window);
    ASSERT_TRUE(screen);
    auto* view = window.app->findChild<CredentialsView*>();
    ASSERT_TRUE(view);
    auto* bar = dynamic_cast<CredentialSelectionAppBar*>(screen->selectionAppBar());
    ASSERT_TRUE(bar);
    EXPECT_FALSE(bar->isVisible());
    const auto rowOf = [&](const QString& name) {
        const auto& rows = view->viewModel().rows();
        for (int i = 0; i < int(rows.size()); ++i)
            if (rows[i].element->name == name) return i;
        // Callers use the result as a row index, so a name must be known to be in the list before
        // its geometry is asked for.
        return -1;
    };
    // Wiki is added last; waiting for it keeps the clicks below from aiming at row -1.
    ASSERT_TRUE(spinUntil([&] { return rowOf("Wiki") >= 0; }));

    // "Select" in Mail's menu starts the selection: the bar replaces the usual one.
    QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {},
                      view->list()->geometryOf(rowOf("Mail")).menu.center());
    settle();
    ASSERT_TRUE(view->openMenu());
    QAction* select = nullptr;
    // The entry is found by its English label, so this depends on the language in use.
    for (auto* action : view->openMenu()->actions())
        if (action->text() == "Select") select = action;
    ASSERT_TRUE(select);
    select->trigger();
    settle();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(screen->appBar()->isVisible());
    EXPECT_EQ(bar->titleLabel()->text(), "1 selected");

    // Wiki ticked through its check box.
    const auto box = view->list()->geometryOf(rowOf("Wiki")).check;
    // An empty rectangle would mean that the row offers no check box, and the click would land on
    // something else.
    ASSERT_FALSE(box.isEmpty());
    QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {}, box.center());
    settle();
    EXPECT_EQ(bar->titleLabel()->text(), "2 selected");

    QTest::mouseClick(bar->moveButton(), Qt::LeftButton);
    FolderList* picker = nullptr;
    // The assignment inside the condition keeps the picker once found. Casting a null pointer
    // gives null, so polling before the dialog opens does no harm.
    ASSERT_TRUE(spinUntil([&] { return (picker = dynamic_cast<FolderList*>(window.dialogs().top())); }));
    CredentialKey archive;
    for (const auto& row : picker->viewModel().rows())
        if (row.element->name == "Archive") archive = row.key;
    ASSERT_FALSE(archive.id.isEmpty());
    // Detached rather than awaited, so that the test can go on and answer the confirmation.
    detach(picker->viewModel().onTapped(archive), QStringLiteral("test"));
    ConfirmationDialog* confirm = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (confirm = dynamic_cast<ConfirmationDialog*>(window.dialogs().top())); }));
    QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);

    // The accounts below are read once, without polling, so the end of the selection is awaited
    // first.
    ASSERT_TRUE(spinUntil([&] { return !bar->isVisible(); }));
    EXPECT_TRUE(screen->appBar()->isVisible());
    QStringList inArchive;
    for (const auto& account : device.env->vaultListStates->internetAccountListState.value())
        if (account->parentID == archive.id) inArchive << account->name;
    // Sorting makes the comparison independent of the list's order. Blog, which was never ticked,
    // must be missing.
    inArchive.sort();
    EXPECT_EQ(inArchive, QStringList({"Mail", "Wiki"}));
    // The toast may come after the bar has gone, hence a wait of its own.
    EXPECT_TRUE(spinUntil([&] {
        const auto texts = toastTexts(*window.app);
        return std::find(texts.begin(), texts.end(), QStringLiteral("Items moved")) != texts.end();
    }));
}

}  // namespace
}  // namespace kelvaro::testing
