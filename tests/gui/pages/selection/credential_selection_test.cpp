// The multiple selection's app bar: what "Select all" takes, the states of its actions, and how
// the deletion's outcomes reach the user.
#include "gui/pages/selection/credential_selection_view_model.h"

#include "../credentials/credentials_test_support.h"
#include "gui/notifications/kelvaro_notifications.h"
#include "gui/qstring_printer.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

// Checks the selection view model with scripted collaborators in place of the deletion story, the
// dialog and the toasts. The fixture's closures record what the view model sends them, and a test
// steers them through levels, confirmAnswer and deletion. The fixture and the view model share the
// same list states, so a selection changed on one side shows on the other. The closures hold the
// fixture's address, so the fixture is declared before the view model and must outlive it.
struct SelectionFixture : CredentialsFixture {
    // The no-op deleter leaves ownership with the fixture: a deleting pointer would try to free a
    // member.
    std::shared_ptr<CredentialListStates> states{&listStates, [](CredentialListStates*) {}};
    QStringList toasts;
    std::vector<std::pair<QString, NotificationType>> grouped;
    QStringList confirmations;
    bool confirmAnswer = true;
    // What the deletion story does with the reactions it is given.
    std::function<void(DeleteSelectedCallbacks&)> deletion;

    CredentialSelectionViewModel::Dependencies selectionDependencies() {
        CredentialSelectionViewModel::Dependencies d;
        d.listStates = states;
        d.filteredTree = [this] { return trees->filteredCredentials.value(); };
        d.accessLevel = [this](const QString& id) {
            // An id without an entry counts as owned, so a test lists just the restricted items.
            const auto found = levels.find(id);
            return found == levels.end() ? AccessLevel::OwnerAccess : found->second;
        };
        d.storyDeleteSelected = [this](std::shared_ptr<CredentialSelectionState>,
                                       DeleteSelectedCallbacks cb) -> QCoro::Task<void> {
            auto confirm = cb.confirm();
            // A refusal ends the story before any reaction runs, which leaves the recorded
            // question as the only trace.
            if (!co_await std::move(confirm)) co_return;
            if (deletion) deletion(cb);
        };
        d.dialogs.confirmDeletion = [this](TextFn message, std::optional<TextFn>) -> QCoro::Task<bool> {
            confirmations << message();
            co_return confirmAnswer;
        };
        d.toasts.error = [this](QString t) { toasts << "error: " + t; };
        d.toasts.warning = [this](QString t) { toasts << "warning: " + t; };
        d.toasts.success = [this](QString t) { toasts << "success: " + t; };
        // Replaces the lines of an earlier call, while toasts pile up until a test clears them.
        d.notifyMultiple = [this](const std::vector<std::pair<QString, NotificationType>>& lines) { grouped = lines; };
        return d;
    }

    QStringList selectedNames() const {
        QStringList names;
        // No selection and an empty selection both give an empty list here. value_or returns the
        // list by value, and the loop keeps that copy alive.
        for (const auto& element : listStates.selectedCredentials.valueNotifier.value().value_or(CredentialList{}))
            names << element->name;
        return names;
    }
};

TEST(CredentialSelection, SelectAllTakesWhatTheUserMayActOnInListOrder) {
    SelectionFixture f;
    PersoVaultStateUnlocked::Contents c;
    c.folders = {folder("1", "Work"), folder("2", "Old", "1"), folder("sv1/0_0", "Team", "0_0", true),
                 folder("sv2/0_0", "Readers", "0_0", true)};
    c.internetAccounts = {account("10", "Zeta"), account("11", "Wiki", "1"), account("12", "Archive", "2"),
                          account("sv1/13", "Team mail", "sv1/0_0"), account("sv2/14", "Read only", "sv2/0_0")};
    c.secureCodes = {code("20", "Door")};
    f.open(std::move(c));
    f.levels = {{"sv1/13", AccessLevel::EditorAccess},
                {"sv1/0_0", AccessLevel::EditorAccess},
                {"sv2/14", AccessLevel::ReaderAccess},
                {"sv2/0_0", AccessLevel::ReaderAccess}};
    CredentialSelectionViewModel vm(f.selectionDependencies());
    EXPECT_FALSE(vm.state().active);

    // An empty list still starts the selection: the bar is active with a count of 0, which differs
    // from having no selection.
    f.listStates.selectedCredentials.selectAll({});
    EXPECT_TRUE(vm.state().active);
    EXPECT_EQ(vm.state().count, 0);
    EXPECT_FALSE(vm.state().moveEnabled);
    EXPECT_FALSE(vm.state().unselectAllEnabled);

    // The root's credentials first, then each folder's, depth first; no folder, no reader's item.
    vm.onSelectAll();
    // Door and Zeta lie at the root. Team comes before Work, so Team mail precedes Wiki, and
    // Archive follows from Old, the folder inside Work. Read only is left out for its reader
    // access.
    EXPECT_EQ(f.selectedNames(), QStringList({"Door", "Zeta", "Team mail", "Wiki", "Archive"}));
    EXPECT_EQ(vm.state().count, 5);
    EXPECT_TRUE(vm.state().moveEnabled);

    // A search narrows it to what the list finds; a folded folder does not.
    f.listStates.foldedFolders.switchFolderState(QStringLiteral("1"));
    f.trees->setSearch(QStringLiteral("a"));
    vm.onSelectAll();
    // Door and Wiki have no "a" and drop out. Read only has one but stays barred by its access
    // level, and Archive is taken although it lies under the folded folder 1.
    EXPECT_EQ(f.selectedNames(), QStringList({"Zeta", "Team mail", "Archive"}));

    vm.onUnselectAll();
    // Unselecting everything keeps the selection open; closing is what ends it.
    EXPECT_TRUE(vm.state().active);
    EXPECT_EQ(vm.state().count, 0);
    vm.onClose();
    EXPECT_FALSE(vm.state().active);
}

TEST(CredentialSelection, DeletionAsksWithTheCountAndGroupsPartialFailures) {
    SelectionFixture f;
    PersoVaultStateUnlocked::Contents c;
    c.internetAccounts = {account("10", "Mail"), account("11", "Blog"), account("12", "Bank")};
    f.open(std::move(c));
    CredentialSelectionViewModel vm(f.selectionDependencies());

    // Nothing selected still asks, with the several-items form.
    f.listStates.selectedCredentials.selectAll({});
    // With the answer set to no, the three calls below leave nothing but their questions.
    f.confirmAnswer = false;
    runTask(vm.onDelete());
    vm.onSelectAll();
    runTask(vm.onDelete());
    f.listStates.selectedCredentials.unselectAll();
    // Going from three items to one brings out the singular question, which carries no number.
    f.listStates.selectedCredentials.select(account("10", "Mail"));
    runTask(vm.onDelete());
    EXPECT_EQ(f.confirmations, QStringList({"Delete these 0 items?", "Delete these 3 items?", "Delete this item?"}));

    f.confirmAnswer = true;
    f.deletion = [](DeleteSelectedCallbacks& cb) {
        cb.onNotAllowed();
        // The failure carries a null second member, and the line expected for Blog then ends with
        // the general error text.
        cb.onPartialFailure({{account("11", "Blog"), nullptr}});
    };
    runTask(vm.onDelete());
    EXPECT_EQ(f.toasts, QStringList({"warning: You are not allowed to delete some of these shared items."}));
    // Stops the test here if lines are missing, since the indexing below would run past the end.
    ASSERT_EQ(f.grouped.size(), 2u);
    EXPECT_EQ(f.grouped[0], std::make_pair(QStringLiteral("Items deleted"), NotificationType::success));
    EXPECT_EQ(f.grouped[1], std::make_pair(QStringLiteral("Cannot delete credential Blog:\nAn error occured."),
                                           NotificationType::error));

    f.toasts.clear();
    f.deletion = [](DeleteSelectedCallbacks& cb) { cb.onError(); };
    runTask(vm.onDelete());
    EXPECT_EQ(f.toasts, QStringList({"error: Cannot delete selected item(s)"}));
}

}  // namespace
}  // namespace kelvaro::testing
