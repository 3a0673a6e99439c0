// The credentials tab of an open vault in its states, as the program shows them: the list with a
// folder folded and an account open, a search that finds nothing, the filters, the selection,
// and what the menus of the rows open (the folder picker, the folder and deletion questions), with
// the common dialogs shot over the page they come over.
#include "app/screenshot_worlds.h"

#include "gui/pages/credentials/credential_filters.h"
#include "gui/pages/credentials/folder_picker.h"
#include "gui/pages/selection/credential_selection_app_bar.h"

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

CredentialListView* list(RunningProgram& p) {
    return credentials(p)->list();
}

// A tap on the row: a folder folds or unfolds, a credential opens or closes.
void tapRow(RunningProgram& p, const QString& name, bool isFolder) {
    int row = -1;
    ASSERT_TRUE(spinUntil([&] { return (row = rowOf(p, name, isFolder)) >= 0; })) << name.toStdString();
    // Clear of the search footer, which floats over the list's foot.
    list(p)->scrollTo(list(p)->model()->index(row, 0), QAbstractItemView::PositionAtCenter);
    QTest::mouseClick(list(p)->viewport(), Qt::LeftButton, {}, list(p)->geometryOf(row).tap.center());
    settle();
}

// The folder folded; the folding is kept from one run of the program to the next.
void fold(RunningProgram& p, const QString& name) {
    const int row = rowOf(p, name, true);
    ASSERT_GE(row, 0) << name.toStdString();
    if (!credentials(p)->viewModel().rows()[row].folded) tapRow(p, name, true);
    ASSERT_TRUE(credentials(p)->viewModel().rows()[rowOf(p, name, true)].folded);
}

void chooseForCredential(RunningProgram& p, const QString& name, CredentialAction action) {
    openRowMenu(p, name, false);
    chooseInMenu(credentialActionText(action)());
    p.passTime();
}

void chooseForFolder(RunningProgram& p, const QString& name, FolderAction action) {
    openRowMenu(p, name, true);
    chooseInMenu(folderActionText(action)());
    p.passTime();
}

// The selection begun from the row's menu, and the other rows ticked.
void select(RunningProgram& p, const QString& first, const QStringList& others) {
    chooseForCredential(p, first, CredentialAction::select);
    for (const QString& name : others) {
        const int row = rowOf(p, name, false);
        ASSERT_GE(row, 0) << name.toStdString();
        QTest::mouseClick(list(p)->viewport(), Qt::LeftButton, {}, list(p)->geometryOf(row).check.center());
        settle();
    }
}

FolderList* moveToPicker(RunningProgram& p) {
    chooseForCredential(p, QStringLiteral("Mailbox"), CredentialAction::move);
    return dialogOnTop<FolderList>(p);
}

// "Add a folder", then its "Create in folder" field: the picker over the folder's dialog.
FolderList* pickerOverFolderCreation(RunningProgram& p) {
    chooseAddEntry(credentials(p)->footer(), 2);
    auto* creation = dialogOnTop<FolderCreationDialog>(p);
    if (!creation) return nullptr;
    auto* field = creation->findChild<FolderPickerFormField*>();
    if (!field) return nullptr;
    QTest::mouseClick(field, Qt::LeftButton);
    return dialogOnTop<FolderList>(p);
}

// A tap on the picker's row of that folder: the question over the picker.
void tapPickerRow(RunningProgram& p, FolderList* picker, const QString& name) {
    auto* rows = picker->list();
    int row = -1;
    for (int i = 0; i < rows->listModel().rowCount(); ++i)
        if (rows->listModel().row(i)->element->name == name) row = i;
    ASSERT_GE(row, 0);
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->geometryOf(row).tap.center());
    ASSERT_NE(dialogOnTop<ConfirmationDialog>(p), nullptr);
}

void askDeletion(RunningProgram& p) {
    chooseForCredential(p, QStringLiteral("Forum"), CredentialAction::delete_);
    ASSERT_NE(dialogOnTop<ConfirmationDialog>(p), nullptr);
}

void refuseDeletion(RunningProgram& p) {
    chooseForCredential(p, QStringLiteral("Cloud console"), CredentialAction::delete_);
    ASSERT_NE(dialogOnTop<InformationDialog>(p), nullptr);
}

TEST(Screenshots, TheCredentialListOfAnOpenVault) {
    FurnishedShots<PersoWorld> shots;
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    auto& world = shots.world;

    shootScenes(world.carla, kOpenedWithItsPassword, {{QStringLiteral("credentials-empty"), [](RunningProgram&) {}}});

    const std::vector<Scene> scenes{
        {QStringLiteral("credentials-no-match"),
         [](RunningProgram& p) { search(p, credentials(p)->footer(), QStringLiteral("zz")); }},
        {QStringLiteral("credentials-filters"),
         [](RunningProgram& p) {
             QTest::mouseClick(credentials(p)->filtersButton(), Qt::LeftButton);
             auto* filters = dialogOnTop<CredentialFilters>(p);
             ASSERT_NE(filters, nullptr);
             filters->checkBox(CredentialFilterBox::showWeakPasswords)->click();
             p.passTime();
         }},
        {QStringLiteral("credentials-selection"),
         [](RunningProgram& p) {
             chooseForCredential(p, QStringLiteral("Forum"), CredentialAction::select);
             auto* bar = p.current<VaultScreen>()->findChild<CredentialSelectionAppBar*>();
             ASSERT_NE(bar, nullptr);
             QTest::mouseClick(bar->selectAllButton(), Qt::LeftButton);
         }},
        {QStringLiteral("credential-selection"),
         [](RunningProgram& p) { select(p, QStringLiteral("Mailbox"), {QStringLiteral("My bank")}); }},
        {QStringLiteral("credentials-folder-picker"), [](RunningProgram& p) { ASSERT_NE(moveToPicker(p), nullptr); }},
        // The question asked on a tap in the picker, over the picker.
        {QStringLiteral("credentials-folder-picker-confirmation"),
         [](RunningProgram& p) {
             auto* picker = moveToPicker(p);
             ASSERT_NE(picker, nullptr);
             tapPickerRow(p, picker, QStringLiteral("Shopping"));
         }},
        // The picker opened from the new folder's dialog, and its question: three dialogs, each
        // seen whole over the one below.
        {QStringLiteral("dialog-folder-creation-picker"),
         [](RunningProgram& p) { ASSERT_NE(pickerOverFolderCreation(p), nullptr); }},
        {QStringLiteral("dialog-folder-creation-picker-confirmation"),
         [](RunningProgram& p) {
             auto* picker = pickerOverFolderCreation(p);
             ASSERT_NE(picker, nullptr);
             tapPickerRow(p, picker, QStringLiteral("Shopping"));
         }},
        {QStringLiteral("credentials-rename-folder"),
         [](RunningProgram& p) {
             chooseForFolder(p, QStringLiteral("Banking"), FolderAction::rename);
             ASSERT_NE(dialogOnTop<TextEditDialog>(p), nullptr);
         }},
        {QStringLiteral("credentials-share-folder"),
         [](RunningProgram& p) {
             chooseForFolder(p, QStringLiteral("Banking"), FolderAction::share);
             ASSERT_NE(dialogOnTop<ConfirmationDialog>(p), nullptr);
         }},
        {QStringLiteral("credentials-delete-folder"),
         [](RunningProgram& p) {
             chooseForFolder(p, QStringLiteral("Shopping"), FolderAction::delete_);
             ASSERT_NE(dialogOnTop<ConfirmationDialog>(p), nullptr);
         }},
        {QStringLiteral("credentials-delete-credential"), askDeletion},
        // The same question as the common dialogs' own shot.
        {QStringLiteral("dialog-deletion"), askDeletion},
        // The deletion just confirmed: its story runs under the loader while the dialog is still there.
        {QStringLiteral("frame-loader-over-dialog"),
         [](RunningProgram& p) {
             askDeletion(p);
             p.environment().indicators->loadingStateNotifier().setValue({true, std::nullopt});
             settle();
         },
         [](RunningProgram& p) { p.environment().indicators->loadingStateNotifier().setValue({}); }},
        // An account with a one-time password is not deleted from the list.
        {QStringLiteral("credentials-deletion-forbidden"), refuseDeletion},
        {QStringLiteral("dialog-information"), refuseDeletion},
        {QStringLiteral("dialog-folder-creation"),
         [](RunningProgram& p) {
             ASSERT_NO_FATAL_FAILURE(chooseAddEntry(credentials(p)->footer(), 2));
             ASSERT_NE(dialogOnTop<FolderCreationDialog>(p), nullptr);
         }},
        // "Save" with the name wiped out: the required-field error.
        {QStringLiteral("dialog-text-edition"),
         [](RunningProgram& p) {
             chooseForFolder(p, QStringLiteral("Banking"), FolderAction::rename);
             auto* dialog = dialogOnTop<TextEditDialog>(p);
             ASSERT_NE(dialog, nullptr);
             dialog->field()->clear();
             QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
             settle();
             ASSERT_FALSE(dialog->errorText().isEmpty());
         }},
        {QStringLiteral("credentials-list"),
         [](RunningProgram& p) {
             // The reused password's advice, with the folders below folded (last: the folding is kept).
             fold(p, QStringLiteral("Family"));
             fold(p, QStringLiteral("Shopping"));
             tapRow(p, QStringLiteral("Savings"), false);
             ASSERT_NE(list(p)->expandedWidget(), nullptr);
             list(p)->scrollToBottom();
         }},
    };
    shootScenes(world.anna, kOpenedWithItsPassword, scenes);
}

}  // namespace
}  // namespace kelvaro::testing
