// The menus of a credential shared alone and of a shared folder, by access level, and the
// entries that must ask before they run.
#include "gui/pages/sharing/shared_element_actions.h"

#include "../credentials/credentials_test_support.h"
#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/stories/device_environment/forwarding_error_reporter.h"
#include "gui/l10n/localization.h"
#include "gui/qstring_printer.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

// Checks which entries the two menus offer at each access level, and what has to happen before an
// entry reaches its story. The texts helpers turn entries into their displayed words, so that one
// comparison covers both order and wording. Each test fills the dependencies its path needs with
// lambdas that record what was pushed, asked or toasted, then lists the entries or runs one
// through the actions object. The interface language is shared by the whole program, so a test
// that changes it has to set English back.
QStringList texts(const std::vector<SharedCredentialAction>& entries) {
    QStringList out;
    for (auto entry : entries) out << sharedCredentialActionText(entry)();
    return out;
}

QStringList texts(const std::vector<SharedFolderAction>& entries) {
    QStringList out;
    for (auto entry : entries) out << sharedFolderActionText(entry)();
    return out;
}

TEST(SharedElementMenus, EntriesFollowTheAccessLevel) {
    CredentialsFixture f;
    SharedElementActions::Dependencies d;
    d.listStates = &f.listStates;
    // "Edit" needs both this answer and the access level: a reader gets none on an account, and an
    // editor gets none on a secure code.
    d.hasEditionScreen = [](CredentialKind kind) { return kind == CredentialKind::internetAccount; };
    d.pushEdition = [](CredentialPtr) {};
    auto actions = std::make_shared<SharedElementActions>(d);
    const auto alone = account("sv1/10", "Bank");

    struct Case {
        AccessLevel level;
        QStringList credential;
        QStringList folder;
    };
    // Owners alone get "Unshare" and "Delete" for a credential; the other levels can only stop
    // receiving it. Reader and blind access give the same menus.
    const Case cases[] = {
        {AccessLevel::OwnerAccess,
         {"Edit", "Move to folder", "Select", "Unshare", "Delete"},
         {"Move to folder", "Rename", "Delete"}},
        {AccessLevel::EditorAccess,
         {"Edit", "Move to folder", "Select", "No longer receive\nthis item"},
         {"Move to folder", "Leave shared vault"}},
        {AccessLevel::ReaderAccess,
         {"Move to folder", "Select", "No longer receive\nthis item"},
         {"Move to folder", "Leave shared vault"}},
        {AccessLevel::BlindAccess,
         {"Move to folder", "Select", "No longer receive\nthis item"},
         {"Move to folder", "Leave shared vault"}},
    };
    for (const auto& c : cases) {
        // Names the level of the failing row, as the expectations are shared by the whole table.
        SCOPED_TRACE(int(c.level));
        EXPECT_EQ(texts(actions->credentialEntries(*alone, c.level)), c.credential);
        EXPECT_EQ(texts(actions->folderEntries(c.level)), c.folder);
    }
    // A secure code has no edition page here; a selected credential offers "Unselect".
    EXPECT_EQ(texts(actions->credentialEntries(*code("sv2/11", "Door"), AccessLevel::EditorAccess)).first(),
              "Move to folder");
    f.listStates.selectedCredentials.select(account("sv1/10", "Bank"));
    // A reader has no "Edit", so index 1 is where "Select" stood: selecting changes the text, not
    // the position.
    EXPECT_EQ(texts(actions->credentialEntries(*alone, AccessLevel::ReaderAccess))[1], "Unselect");

    // The underscore is there only because delete is a C++ keyword; the name given out must not
    // carry it.
    EXPECT_EQ(sharedCredentialActionName(SharedCredentialAction::delete_), "SharedCredentialAction.delete");
    EXPECT_EQ(sharedFolderActionName(SharedFolderAction::leave), "SharedFolderAction.leave");
}

// The menu is never built for a folder; an edit asked for one anyway fails with its own text,
// in the interface language, and opens no page.
TEST(SharedElementMenus, EditingAFolderFailsWithItsText) {
    bool pushed = false;
    SharedElementActions::Dependencies d;
    // Set so that a page opened by mistake would be noticed; the failure has to come before this
    // call.
    d.pushEdition = [&](CredentialPtr) { pushed = true; };
    auto actions = std::make_shared<SharedElementActions>(d);
    const CredentialPtr team =
        std::make_shared<const FolderForDisplay>("sv1/0_0", "Team", "0_0", true, 0, 0, FolderIdRange());
    // Gives the text of the error that runTask passes on from the task. An empty string means
    // nothing was thrown, which matches neither expected text.
    auto failure = [&] {
        try {
            runTask(actions->runCredentialAction(SharedCredentialAction::edit, team));
        } catch (const std::logic_error& error) {
            return QString::fromStdString(error.what());
        }
        return QString();
    };
    EXPECT_EQ(failure(), "Cannot edit [Folder] here");
    // Changed after the actions were built: the text has to be looked up when the edit fails, not
    // stored beforehand.
    Localization::instance().setLanguage(Language::fr);
    EXPECT_EQ(failure(), "Impossible de modifier [Dossier] ici");
    // The checks above are EXPECT, not ASSERT, so this line is reached even when they fail and
    // later tests keep English.
    Localization::instance().setLanguage(Language::en);
    EXPECT_FALSE(pushed);
}

// Declined questions, a closed rename dialog and an unchanged name reach no story: the stories
// here have no current vault, so any call would end in an error toast.
TEST(SharedElementMenus, NothingRunsWithoutTheUsersAnswer) {
    SharedVaultStories::Dependencies none;
    none.currentVault = [] { return std::optional<CurrentVault>(); };
    none.indicators = std::make_shared<DeviceIndicators>();
    none.reporter = std::make_shared<ForwardingErrorReporter>();
    QStringList toasts;
    QStringList asked;
    // No value means the dialog was closed. The lambda below holds it by reference, so each run
    // sees what was set last.
    std::optional<QString> renamed;
    SharedElementActions::Dependencies d;
    d.stories = std::make_shared<SharedVaultStories>(none);
    d.ask = [&](SharingQuestion q) -> QCoro::Task<bool> {
        // A question may lack a title: the one about no longer receiving an item has only its
        // message and its button.
        asked << (q.title ? (*q.title)() + " | " : QString()) + q.message() + " | " + q.confirm();
        co_return false;
    };
    d.dialogs.editText = [&](TextFn, QString) -> QCoro::Task<std::optional<QString>> { co_return renamed; };
    d.dialogs.confirmDeletion = [&](TextFn message, std::optional<TextFn> title) -> QCoro::Task<bool> {
        asked << (title ? (*title)() + " | " : QString()) + message();
        co_return false;
    };
    // Errors and successes go to one list, so the emptiness check below excludes both.
    d.toasts.error = [&](QString t) { toasts << t; };
    d.toasts.success = [&](QString t) { toasts << t; };
    auto actions = std::make_shared<SharedElementActions>(d);
    const CredentialPtr alone = account("sv1/10", "Bank");
    CredentialsFixture f;
    PersoVaultStateUnlocked::Contents c;
    c.folders = {folder("sv1/0_0", "Team", "0_0", true)};
    f.open(std::move(c));
    FolderRowPtr team;
    // The folder is taken from the opened vault's own list, in the form the menus receive; the
    // cast gives null for a row of another kind.
    for (const auto& row : f.trees->flatFolderListState.value())
        if (row.element->id == "sv1/0_0") team = std::dynamic_pointer_cast<const FolderForDisplay>(row.element);
    ASSERT_TRUE(team);

    // Five runs but three questions: a rename goes through the text dialog, first closed, then
    // confirmed with the folder's present name, "Team".
    runTask(actions->runCredentialAction(SharedCredentialAction::unshare, alone));
    runTask(actions->runCredentialAction(SharedCredentialAction::leave, alone));
    runTask(actions->runFolderAction(SharedFolderAction::leave, team));
    runTask(actions->runFolderAction(SharedFolderAction::rename, team));
    renamed = QStringLiteral("Team");
    runTask(actions->runFolderAction(SharedFolderAction::rename, team));
    EXPECT_EQ(asked, QStringList({"Unshare this credential? | It will be deleted for all recipients | OK",
                                  "No longer receive this item? | OK",
                                  "Leave this shared vault? | You will not be able to access it anymore. | Leave"}));
    EXPECT_TRUE(toasts.isEmpty());

    // A real rename runs the story, whose failure shows its own text.
    renamed = QStringLiteral("Team 2");
    // "Team 2" differs from the present name, so the story is called and fails for want of a
    // vault. The single toast also shows that the silent runs before it never got that far.
    runTask(actions->runFolderAction(SharedFolderAction::rename, team));
    EXPECT_EQ(toasts, QStringList({"Cannot rename this folder"}));
}

}  // namespace
}  // namespace kelvaro::testing
