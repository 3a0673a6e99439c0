// The multiple selection in the composed program: two accounts selected from their menus and
// moved together into a folder through the selection's app bar; a deletion with nothing
// selected says it failed and keeps the selection.
#include "app/running_program.h"

#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "foundation/async.h"
#include "gui/pages/credentials/folder_picker.h"
#include "gui/pages/selection/credential_selection_app_bar.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using namespace testing;

// Goes through the interface in order: selection, move button, folder picker, confirmation. It
// then reads the accounts' state, so a toast without a real move would fail.
TEST(SelectionJourney, TwoAccountsSelectedFromTheirMenusAreMovedTogether) {
    ProgramWorld world;
    furnish(world);
    ASSERT_FALSE(HasFatalFailure());
    RunningProgram p(world);
    ASSERT_TRUE(p.start());
    unlock(p);
    ASSERT_FALSE(HasFatalFailure());
    auto* view = credentials(p);
    auto* bar = dynamic_cast<CredentialSelectionAppBar*>(p.current<VaultScreen>()->selectionAppBar());
    ASSERT_TRUE(bar);

    for (const char* name : {"Mailbox", "Blog"}) {
        SCOPED_TRACE(name);
        // Looked up afresh for each name, because selecting the first account changes what the
        // rows carry and an iterator from the previous turn may no longer hold.
        const auto& rows = view->viewModel().rows();
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.element->name == name; });
        ASSERT_NE(row, rows.end());
        // A row without a check box is selected through its menu; once a selection has given the
        // rows check boxes, the next account is toggled directly. Either way the count must reach
        // 2 below.
        if (!row->checkBox) {
            view->openRowMenu(*row, view->mapToGlobal(QPoint(10, 10)));
            ASSERT_TRUE(view->openMenu());
            // Stays null when the menu has no such entry, which the assertion after the loop
            // catches before the trigger.
            QAction* select = nullptr;
            for (auto* action : view->openMenu()->actions())
                if (action->text() == QStringLiteral("Select")) select = action;
            ASSERT_TRUE(select);
            select->trigger();
        } else {
            view->viewModel().onSelectionToggled(row->key, true);
        }
        p.passTime();
    }
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->viewModel().state().count, 2);

    QTest::mouseClick(bar->moveButton(), Qt::LeftButton);
    FolderList* picker = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (picker = dynamic_cast<FolderList*>(p.dialogs().top())); }));
    // Its id stays empty if the picker offers no "Work" row. The same id later tells which
    // accounts have the folder as parent.
    CredentialKey work;
    for (const auto& row : picker->viewModel().rows())
        if (row.element->name == QStringLiteral("Work")) work = row.key;
    ASSERT_FALSE(work.id.isEmpty());
    // Detached rather than waited for, since the confirmation that follows is answered further
    // down by this same test.
    detach(picker->viewModel().onTapped(work), QStringLiteral("test"));
    ConfirmationDialog* confirm = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (confirm = dynamic_cast<ConfirmationDialog*>(p.dialogs().top())); }));
    QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);

    // The move finishes some time after the click, so the toast is awaited before the bar and the
    // accounts are read.
    ASSERT_TRUE(spinUntil([&] { return p.toastShown(QStringLiteral("Items moved")); }));
    EXPECT_FALSE(bar->isVisible());
    QStringList inWork;
    for (const auto& account : p.program->environment()->vaultListStates->internetAccountListState.value())
        if (account->parentID == work.id) inWork << account->name;
    // Sorted so that the order of the state's list doesn't matter; the comparison also fails if
    // "Work" holds any third account.
    inWork.sort();
    EXPECT_EQ(inWork, QStringList({"Blog", "Mailbox"}));
}

TEST(SelectionJourney, DeletingAnEmptySelectionSaysItFailedAndKeepsTheSelection) {
    ProgramWorld world;
    furnish(world);
    ASSERT_FALSE(HasFatalFailure());
    RunningProgram p(world);
    ASSERT_TRUE(p.start());
    unlock(p);
    ASSERT_FALSE(HasFatalFailure());
    auto* view = credentials(p);
    auto* bar = dynamic_cast<CredentialSelectionAppBar*>(p.current<VaultScreen>()->selectionAppBar());
    ASSERT_TRUE(bar);
    const auto& rows = view->viewModel().rows();
    const auto row = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.element->name == "Blog"; });
    ASSERT_NE(row, rows.end());
    // Selects "Blog" through the action itself, as the menu's path is covered by the test above.
    detach(view->actions().runCredentialAction(CredentialAction::select, row->element), QStringLiteral("test"));
    p.passTime();
    ASSERT_TRUE(bar->isVisible());
    // Unselecting everything brings the count from 1 to 0 but leaves the bar up, which is how its
    // delete button can be pressed with nothing selected.
    QTest::mouseClick(bar->unselectAllButton(), Qt::LeftButton);
    ASSERT_EQ(bar->viewModel().state().count, 0);

    QTest::mouseClick(bar->deleteButton(), Qt::LeftButton);
    ConfirmationDialog* confirm = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (confirm = dynamic_cast<ConfirmationDialog*>(p.dialogs().top())); }));
    QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return p.toastShown(QStringLiteral("Cannot delete selected item(s)")); }));
    // Unlike after a successful move, the bar stays. Both accounts must remain, including "Blog",
    // which was selected for a moment.
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(account(p, "Blog"));
    EXPECT_TRUE(account(p, "Mailbox"));
}

}  // namespace
}  // namespace kelvaro
