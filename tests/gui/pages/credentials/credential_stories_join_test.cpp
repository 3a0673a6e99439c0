// The credentials tab over a simulated device with the engine's own folder and move stories:
// the menus offer them, and what the user does through the menus and dialogs reaches the vault.
#include "gui/pages/credentials/credentials_adapter.h"
#include "gui/pages/credentials/credentials_view.h"
#include "gui/pages/credentials/folder_picker.h"

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/business_to_ui_model/tree/folder_tree_states.h"
#include "business_logic/stories/elements/element_stories.h"
#include "business_logic/stories/elements/folder_stories.h"
#include "gui/controls/search_footer.h"
#include "gui/dialogs/common_dialogs.h"
#include "gui/gui_test_support.h"
#include "gui/pages/credentials/credential_list_widget.h"
#include "gui/pages/pages_test_support.h"
#include "support/run_task.h"
#include "support/simulated_device.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

// The order of the members matters: they are destroyed from last to first, so the window and the
// view in it go before the device whose environment they read, and the device before its network.
// The view belongs to the page, hence the QPointer, which turns null when the page is deleted.
struct JoinedTab {
    SimulatedNetwork network;
    SimulatedDevice device{network};
    QPointer<CredentialsView> view;
    std::unique_ptr<TestWindow> window;

    JoinedTab() {
        Localization::instance().setLanguage(Language::en);
        device.createVault(QStringLiteral("Perso"));
        // The stories below name no vault, so the new one is made current before any account is
        // added.
        device.env->roots->setCurrentVault(vaultIndexOf(device.env->vaultListOrchestrator->value().front()), false);
        // Both accounts are created with parent "0_0", the value the tests later compare with to
        // see that an account has not moved.
        for (const char* name : {"Mail", "Blog"})
            runTask(
                storyAddInternetAccount(device.env, {name, "me", "pw-1", std::nullopt, "0_0", std::nullopt, {}}, {}));
        // The vault is filled before the window exists, and the lambda sets the view as a side
        // effect of building the page.
        window = std::make_unique<TestWindow>([this] {
            auto* page = new Page();
            auto* column = new QVBoxLayout(page);
            view = makeCredentialsView(device.env, {}, page);
            column->addWidget(view);
            return page;
        });
        window->app->resize(1024, 720);
        settle();
    }

    // Reads the tree's current value at each call and gives null when no folder has the name, so
    // it can be polled for a folder appearing or disappearing. The first match wins: names must be
    // unique in a test.
    std::shared_ptr<const CredentialElementState> folder(const QString& name) const {
        for (const auto& row : device.env->folderTreeStates->flatFolderListState.value())
            if (row.element->name == name) return row.element;
        return nullptr;
    }
    std::shared_ptr<const InternetAccountState> account(const QString& name) const {
        for (const auto& a : device.env->vaultListStates->internetAccountListState.value())
            if (a->name == name) return a.account;
        return nullptr;
    }
    // Gives -1 for an element without a row. The index holds only until the rows change, so it is
    // looked up again before each use.
    int row(const QString& name, bool isFolder) const {
        const auto& rows = view->viewModel().rows();
        for (int i = 0; i < int(rows.size()); ++i)
            if (rows[i].isFolder == isFolder && rows[i].element->name == name) return i;
        return -1;
    }
    // Opens the row's menu with the mouse and gives its entries (dividers left out).
    QStringList openMenu(const QString& name, bool isFolder) {
        // EXPECT and an early return are used because the ASSERT macros work only in functions
        // returning void.
        const int at = row(name, isFolder);
        EXPECT_GE(at, 0) << name.toStdString();
        if (at < 0) return {};
        // The click below goes to a position in the viewport, so the row is scrolled into view
        // before its geometry is asked for.
        view->list()->scrollTo(view->list()->model()->index(at, 0));
        settle();
        QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {}, view->list()->geometryOf(at).menu.center());
        settle();
        QStringList entries;
        // If the click opened no menu the list stays empty, and the caller's comparison fails
        // instead of reading through a null pointer.
        if (view->openMenu())
            for (auto* action : view->openMenu()->actions())
                if (!action->isSeparator()) entries << action->text();
        return entries;
    }
    // Needs the menu left open by openMenu. A failure here ends this helper only, not the test
    // that called it.
    void choose(const QString& entry) {
        ASSERT_TRUE(view->openMenu());
        for (auto* action : view->openMenu()->actions())
            if (action->text() == entry) {
                // Returns right after the trigger, so no other action is touched once the entry
                // has run.
                action->trigger();
                settle();
                return;
            }
        FAIL() << "no entry " << entry.toStdString();
    }
    template <class D>
    D* dialog() {
        // Polls the top dialog only, since the stories open theirs some time after the click. Each
        // poll overwrites the result, so a time-out, or another kind of dialog on top, leaves null
        // for the caller to check.
        D* found = nullptr;
        spinUntil([&] { return (found = dynamic_cast<D*>(window->navigator().dialogs().top())) != nullptr; });
        return found;
    }
    // Chooses the folder in the open picker and confirms the move.
    void pick(const QString& name) {
        auto* picker = dialog<FolderList>();
        ASSERT_NE(picker, nullptr);
        const auto& rows = picker->viewModel().rows();
        int at = -1;
        for (int i = 0; i < int(rows.size()); ++i)
            if (rows[i].element->name == name) at = i;
        ASSERT_GE(at, 0) << name.toStdString();
        // The tap on the row brings up a confirmation over the picker, which the next dialog call
        // waits for.
        QTest::mouseClick(picker->list()->viewport(), Qt::LeftButton, {}, picker->list()->geometryOf(at).tap.center());
        settle();
        auto* confirm = dialog<ConfirmationDialog>();
        ASSERT_NE(confirm, nullptr);
        // Returns without waiting for the move, so callers poll the element's parentID afterwards.
        QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
    }
    bool toasted(const QString& text) const {
        // The toast may come after the change in the vault, so the texts are read again at each
        // poll until the time runs out.
        return spinUntil([&] {
            const auto texts = toastTexts(*window->app);
            return std::find(texts.begin(), texts.end(), text) != texts.end();
        });
    }
};

TEST(CredentialStoriesJoin, FoldersAreCreatedRenamedMovedAndDeletedThroughTheMenus) {
    JoinedTab t;
    ASSERT_TRUE(t.view);
    ASSERT_TRUE(spinUntil([&] { return t.row("Mail", false) >= 0; }));

    // "Add a folder" from the footer's add menu, then its dialog.
    const auto entries = t.view->actions().addEntries();
    // The entry's place in this list is used below as the index of its button, which is why the
    // two sizes are compared before the click.
    const auto folderEntry = std::find(entries.begin(), entries.end(), AddMenuEntry::folder);
    ASSERT_NE(folderEntry, entries.end());
    QTest::mouseClick(t.view->footer()->addButton(), Qt::LeftButton);
    settle();
    ASSERT_NE(t.view->footer()->addMenu(), nullptr);
    const auto buttons = t.view->footer()->addMenu()->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), qsizetype(entries.size()));
    QTest::mouseClick(buttons.at(folderEntry - entries.begin()), Qt::LeftButton);
    auto* creation = t.dialog<FolderCreationDialog>();
    ASSERT_NE(creation, nullptr);
    QTest::keyClicks(creation->nameField(), "Work");
    QTest::mouseClick(creation->saveButton(), Qt::LeftButton);
    // Waits for the row as well as the folder, because the next step opens the menu on that row.
    ASSERT_TRUE(spinUntil([&] { return t.folder("Work") && t.row("Work", true) >= 0; }));
    EXPECT_TRUE(t.toasted("Folder created"));

    // Every entry of the folder menu is offered now that its stories are given.
    EXPECT_EQ(t.openMenu("Work", true), QStringList({"Rename", "Move to folder", "Share", "Delete"}));
    t.choose("Rename");
    auto* rename = t.dialog<TextEditDialog>();
    ASSERT_NE(rename, nullptr);
    // setText replaces the whole content of the field, where typed keys would be added to it.
    rename->field()->setText("Office");
    QTest::mouseClick(rename->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return t.folder("Office") != nullptr; }));
    // The old name must be gone: a rename that made a second folder would pass the wait above.
    EXPECT_EQ(t.folder("Work"), nullptr);
    // The id is kept because the later checks compare it with the parentID of what is moved into
    // the folder.
    const QString officeId = t.folder("Office")->id;

    // An account goes into the folder through its menu and the picker.
    EXPECT_EQ(t.openMenu("Mail", false), QStringList({"Move to folder", "Share", "Delete"}));
    t.choose("Move to folder");
    t.pick("Office");
    // The account is fetched anew in each poll, since a state already held would not show the
    // move.
    ASSERT_TRUE(spinUntil([&] { return t.account("Mail")->parentID == officeId; }));
    EXPECT_EQ(t.account("Blog")->parentID, "0_0");

    // The folder, account and all, goes into another one.
    runTask(storyCreateFolder(t.device.env, "Archive", "0_0", {}));
    ASSERT_TRUE(spinUntil([&] { return t.folder("Archive") && t.row("Archive", true) >= 0; }));
    const QString archiveId = t.folder("Archive")->id;
    t.openMenu("Office", true);
    t.choose("Move to folder");
    t.pick("Archive");
    ASSERT_TRUE(spinUntil([&] { return t.folder("Office")->parentID == archiveId; }));
    // Moving a folder changes its own parent only; the account in it still points to the same
    // folder id.
    EXPECT_EQ(t.account("Mail")->parentID, officeId);

    // Deleting the folder asks first, then removes it from the vault.
    t.openMenu("Office", true);
    t.choose("Delete");
    auto* deletion = t.dialog<ConfirmationDialog>();
    ASSERT_NE(deletion, nullptr);
    QTest::mouseClick(deletion->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return t.folder("Office") == nullptr; }));
    // The deletion stops at the folder: its parent Archive and the account outside it both stay.
    EXPECT_NE(t.folder("Archive"), nullptr);
    EXPECT_NE(t.account("Blog"), nullptr);
}

}  // namespace
}  // namespace kelvaro::testing
