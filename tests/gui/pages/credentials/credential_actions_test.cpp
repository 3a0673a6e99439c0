/*
 * Checks which menu entries credentials and folders offer, and what happens when one is chosen.
 * ActionsFixture supplies fake dialogs, pages and stories that write to the logs asked, ran and
 * toasts; a test sets the answers, runs an action to its end with runTask, then compares the logs.
 * The fake stories call the callbacks they receive, so the expected texts are those
 * CredentialActions puts behind each callback. Answers are read when a dialog is opened, so a test
 * can change them between two runs of the same object. The texts are compared literally, so
 * English has to be set first.
 */
#include "gui/pages/credentials/credential_actions.h"

#include "foundation/exceptions/sharing_exceptions.h"
#include "gui/l10n/exception_translations.h"
#include "gui/l10n/localization.h"
#include "gui/qstring_printer.h"
#include "support/recording_error_reporter.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {
namespace credential_actions_test {

// These helpers take their value by copy, so it lives in the coroutine's own frame and a later
// change to the fixture does not alter an answer already given.
QCoro::Task<bool> answer(bool value) { co_return value; }
QCoro::Task<std::optional<bool>> answerForce(std::optional<bool> value) { co_return value; }
QCoro::Task<std::optional<QString>> answerText(std::optional<QString> value) { co_return value; }
// The result always holds a value, so in these tests the folder picker is never dismissed.
QCoro::Task<std::optional<FolderRowPtr>> answerFolder(FolderRowPtr value) { co_return value; }
QCoro::Task<std::optional<FolderCreation>> answerCreation(std::optional<FolderCreation> value) { co_return value; }
QCoro::Task<void> done() { co_return; }

FolderRowPtr folderRow(const QString& id, const QString& name, const QString& parent = "0_0") {
    return std::make_shared<const FolderForDisplay>(id, name, parent, false, 0, 0, FolderIdRange());
}

// Every port given, stories that record what they were asked and answer as told.
struct ActionsFixture {
    std::vector<QString> toasts;  // "kind: text"
    std::vector<QString> asked;   // dialogs opened
    std::vector<QString> ran;     // stories run
    // Confirmations are accepted unless a test says otherwise, while the optional answers below
    // start empty, which stands for a dismissed dialog.
    bool confirmAnswer = true;
    std::optional<bool> forceAnswer;
    std::optional<QString> textAnswer;
    std::optional<FolderCreation> creationAnswer;
    bool lastCreationWithParent = false;
    // Read through folderCount at each call, so a test can change it after the actions are built.
    int folderRows = 1;
    bool isPro = false;
    // What the fake stories do with their callbacks.
    std::function<QCoro::Task<void>(CredentialPtr, DeleteCredentialCallbacks)> deleteStory;
    // The dependencies hold a plain pointer to this, and the selection lives here, so it is shared
    // by every actions object built from one fixture.
    CredentialListStates listStates{
        FoldedFolders::Dependencies{.reporter = std::make_shared<RecordingErrorReporter>()}};

    // The callbacks capture this, so the fixture must stay in place and outlive the actions built
    // from it. Each call gives a new set of callbacks that write to the same logs.
    CredentialActions::Dependencies deps() {
        CredentialActions::Dependencies d;
        // Makes one toast callback per kind. The kind is put before the text, so a single log
        // shows both the order of the toasts and which channel each one used.
        auto record = [this](const char* kind) {
            return [this, kind](QString text) { toasts.push_back(QString::fromLatin1(kind) + ": " + text); };
        };
        d.toasts = {record("error"), record("success"), record("info"), record("warning")};
        d.dialogs.confirm = [this](TextFn message) {
            asked.push_back("confirm " + message());
            return answer(confirmAnswer);
        };
        // The title is logged after a slash only when there is one, so an expected entry without a
        // slash also checks that no title was given.
        d.dialogs.confirmDeletion = [this](TextFn message, std::optional<TextFn> title) {
            asked.push_back("confirmDeletion " + message() + (title ? " / " + (*title)() : QString()));
            return answer(confirmAnswer);
        };
        d.dialogs.editText = [this](TextFn label, QString initial) {
            asked.push_back("edit " + label() + " [" + initial + "]");
            return answerText(textAnswer);
        };
        // Only the title goes into the log; the message is left out of the comparison.
        d.dialogs.inform = [this](TextFn message, TextFn title) {
            asked.push_back("inform " + title());
            (void)message;
            return done();
        };
        d.dialogs.askForcedDeletion = [this] {
            asked.push_back("force?");
            return answerForce(forceAnswer);
        };
        d.dialogs.pickFolder = [this](std::vector<CredentialPtr> elements) {
            asked.push_back(QStringLiteral("pick %1").arg(elements.size()));
            return answerFolder(folderRow("7", "Target"));
        };
        d.dialogs.createFolder = [this](bool withParent) {
            lastCreationWithParent = withParent;
            asked.push_back("createFolder");
            return answerCreation(creationAnswer);
        };
        d.pages.pushInternetAccountCreation = [this] { ran.push_back("pushCreation"); };
        // Only internet accounts have an edition page here, which is how a secure code comes to
        // lose its edit entry.
        d.pages.hasEditionScreen = [](CredentialKind kind) { return kind == CredentialKind::internetAccount; };
        d.pages.pushEdition = [this](CredentialPtr e) { ran.push_back("pushEdition " + e->id); };
        d.pages.selectionMode = true;
        // A coroutine lambda reads its captures from the lambda object, so the actions holding
        // this story must stay alive until the task is done. Success is reported only if a folder
        // was picked.
        d.stories.storyMoveCredential = [this](CredentialPtr e, MoveCredentialCallbacks cb) -> QCoro::Task<void> {
            ran.push_back("move " + e->id);
            auto pick = cb.pickFolder({e});
            auto target = co_await std::move(pick);
            if (target) cb.onSuccess();
        };
        // There are two ways out before "share" is logged: a refused confirmation and a missing
        // display name. Neither calls a callback that could raise a toast.
        d.stories.storyShareCredential = [this](CredentialPtr, ShareCredentialCallbacks cb) -> QCoro::Task<void> {
            auto confirm = cb.confirm();
            if (!co_await std::move(confirm)) co_return;
            auto name = cb.askDisplayName("My vault");
            if (!co_await std::move(name)) co_return;
            ran.push_back("share");
            cb.onSuccess();
        };
        // Looks up deleteStory when the story runs, so a test may set it after the actions have
        // been built.
        d.stories.storyDeleteCredential = [this](CredentialPtr e, DeleteCredentialCallbacks cb) {
            return deleteStory(std::move(e), std::move(cb));
        };
        d.stories.storyRenameFolder = [this](QString id, QString name, FolderStoryCallbacks cb) {
            ran.push_back("rename " + id + " " + name);
            cb.onSuccess();
            return done();
        };
        // Always answers that the folder cannot leave its shared vault, so a folder move in these
        // tests ends in that message and not in a success.
        d.stories.storyMoveFolder = [this](FolderRowPtr f, MoveFolderCallbacks cb) {
            ran.push_back("moveFolder " + f->id);
            cb.onCannotLeaveSharedVault();
            return done();
        };
        // The folder's id picks the outcome once confirmed: "known" reports a typed error that has
        // its own text, any other id the general error.
        d.stories.storyShareFolder = [this](FolderRowPtr f, ShareFolderCallbacks cb) -> QCoro::Task<void> {
            auto confirm = cb.confirm();
            if (!co_await std::move(confirm)) co_return;
            ran.push_back("shareFolder " + f->id);
            if (f->id == "known") cb.onKnownError(std::make_shared<CannotShareAFolderAlreadyContainingASharedFolder>());
            else cb.onError();
        };
        // Always reports a one-time code in the folder, which leads to an information dialog
        // instead of a toast.
        d.stories.storyDeleteFolder = [this](QString id, DeleteFolderCallbacks cb) {
            ran.push_back("deleteFolder " + id);
            cb.onHasTotp();
            return done();
        };
        d.stories.storyCreateFolder = [this](QString name, QString parent, FolderStoryCallbacks cb) {
            ran.push_back("createFolder " + name + " in " + parent);
            cb.onError();
            return done();
        };
        // The id "noshare" stands for a folder that cannot be shared, whatever the access level.
        d.stories.canShareFolder = [](const FolderForDisplay& f) { return f.id != "noshare"; };
        d.listStates = &listStates;
        d.currentVault = [this] { return std::optional(CurrentVault{1, isPro}); };
        d.folderCount = [this] { return folderRows; };
        return d;
    }
    std::shared_ptr<CredentialActions> actions() { return std::make_shared<CredentialActions>(deps()); }
};

// Builds a new state object at each call, so two calls with the same id give different pointers.
// The selection tests rely on this to show that items are matched by id.
std::shared_ptr<const InternetAccountState> anAccount(const QString& id, bool totp = false) {
    InternetAccountState::Fields fields{.id = id, .name = "Mail", .parentID = "0_0", .password = "pw"};
    if (totp) fields.totp = TotpUrlDescriptor{};
    return InternetAccountState::make(fields);
}

// Sets the language of the one shared Localization and does not put the former one back, so each
// test that compares texts creates its own.
struct English {
    English() { Localization::instance().setLanguage(Language::en); }
};

TEST(CredentialActions, CredentialMenuEntriesByPlaceAndLevel) {
    English english;
    ActionsFixture f;
    auto a = f.actions();
    using A = CredentialAction;
    struct Case {
        QString id;
        AccessLevel level;
        std::vector<A> entries;
    };
    // An id starting with "sv1/" loses the share entry even for an owner. Going down the levels
    // then removes delete for an editor, and select as well for a reader, who still keeps edit and
    // move.
    const Case cases[] = {
        {"1", AccessLevel::OwnerAccess, {A::edit, A::move, A::select, A::share, A::delete_}},
        {"sv1/1", AccessLevel::OwnerAccess, {A::edit, A::move, A::select, A::delete_}},
        {"sv1/1", AccessLevel::EditorAccess, {A::edit, A::move, A::select}},
        {"sv1/1", AccessLevel::ReaderAccess, {A::edit, A::move}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.id.toStdString() + " " + std::to_string(int(k.level)));
        EXPECT_EQ(a->credentialEntries(*anAccount(k.id), k.level), k.entries);
    }
    // Selected: "Unselect" instead, whichever state object was selected.
    f.listStates.selectedCredentials.select(anAccount("1"));
    // Index 2 is the place select holds in the lists above, so this also checks that unselect
    // takes its position.
    EXPECT_EQ(a->credentialEntries(*anAccount("1"), AccessLevel::OwnerAccess).at(2), A::unselect);
    // A kind without its edition page here, and no move story: not offered.
    auto d = f.deps();
    // Assigning empty braces removes the story, and an entry whose story is absent is not offered.
    // With selection off and no edition page for a secure code, only share and delete remain.
    d.stories.storyMoveCredential = {};
    d.pages.selectionMode = false;
    CredentialActions bare(d);
    EXPECT_EQ(bare.credentialEntries(*SecureCodeState::make({.id = "2", .name = "Door", .parentID = "0_0"}),
                                     AccessLevel::OwnerAccess),
              (std::vector<A>{A::share, A::delete_}));
}

TEST(CredentialActions, FolderMenuEntriesByLevelAndSharing) {
    English english;
    ActionsFixture f;
    auto a = f.actions();
    using F = FolderAction;
    EXPECT_EQ(a->folderEntries(*folderRow("1", "A"), AccessLevel::OwnerAccess),
              (std::vector<F>{F::rename, F::move, F::share, F::delete_}));
    // Share depends on what canShareFolder answers, so the refused id is used here to leave only
    // the entries that come from the access level.
    EXPECT_EQ(a->folderEntries(*folderRow("noshare", "A"), AccessLevel::EditorAccess),
              (std::vector<F>{F::rename, F::move}));
    EXPECT_EQ(a->folderEntries(*folderRow("noshare", "A"), AccessLevel::ReaderAccess), (std::vector<F>{F::rename}));
}

TEST(CredentialActions, OnlyTheExplicitButtonForcesAConnectorAccountsDeletion) {
    English english;
    // The three answers of the dialog: force, do not force, and dismissed.
    for (std::optional<bool> choice : {std::optional<bool>(true), std::optional<bool>(false), std::optional<bool>()}) {
        ActionsFixture f;
        f.forceAnswer = choice;
        // Starts empty, so the comparison below also fails if the story never ran or never got its
        // answer.
        std::optional<bool> forced;
        f.deleteStory = [&](CredentialPtr, DeleteCredentialCallbacks cb) -> QCoro::Task<void> {
            auto ask = cb.confirmForce();
            forced = co_await std::move(ask);
        };
        // The temporary actions object lives until the end of this full expression, which covers
        // the whole run of the task.
        runTask(f.actions()->runCredentialAction(CredentialAction::delete_, anAccount("1")));
        EXPECT_EQ(forced, choice.value_or(false));  // dismissed: kept
        EXPECT_TRUE(f.toasts.empty());
    }
}

TEST(CredentialActions, DeletionReactions) {
    English english;
    ActionsFixture f;
    // Calls the callbacks one after the other, without regard to the answer of confirm, so that
    // one run shows the reaction to each of them.
    f.deleteStory = [&](CredentialPtr, DeleteCredentialCallbacks cb) -> QCoro::Task<void> {
        cb.onHasTotp();
        auto confirm = cb.confirm();
        co_await std::move(confirm);
        cb.onPending();
        cb.onSuccess();
    };
    runTask(f.actions()->runCredentialAction(CredentialAction::delete_, anAccount("1")));
    // Dialogs and toasts have separate logs, so the order is checked within each one but not
    // between them.
    EXPECT_EQ(f.asked, (std::vector<QString>{"inform Deletion forbidden", "confirmDeletion Delete this item?"}));
    EXPECT_EQ(f.toasts, (std::vector<QString>{
                            "warning: The account deletion on the website is in process. This item will be deleted "
                            "from you vault soon.",
                            "success: Credential deleted"}));
}

TEST(CredentialActions, MoveShareAndEditOfACredential) {
    English english;
    ActionsFixture f;
    auto a = f.actions();
    runTask(a->runCredentialAction(CredentialAction::move, anAccount("1")));
    runTask(a->runCredentialAction(CredentialAction::move, SecureCodeState::make({.id = "2", .name = "D", .parentID = "0_0"})));
    // The success text follows the kind of the credential, which is why an account and a secure
    // code are both moved.
    EXPECT_EQ(f.toasts, (std::vector<QString>{"success: Account moved", "success: Secure code moved"}));
    EXPECT_EQ(f.asked, (std::vector<QString>{"pick 1", "pick 1"}));

    f.toasts.clear();
    f.asked.clear();
    f.textAnswer = std::nullopt;  // no display name: the story ends, nothing shown
    runTask(a->runCredentialAction(CredentialAction::share, anAccount("1")));
    EXPECT_TRUE(f.toasts.empty());
    f.textAnswer = QStringLiteral("Me");
    runTask(a->runCredentialAction(CredentialAction::share, anAccount("1")));
    EXPECT_EQ(f.toasts, (std::vector<QString>{"success: Credential successfully shared"}));
    // Each share logs a confirmation and then the name question, so index 1 belongs to the first
    // run, the one given up. The text in brackets is the name the story proposed, used as the
    // initial value.
    EXPECT_EQ(f.asked.at(1), "edit Your name to display for this shared credential [My vault]");

    runTask(a->runCredentialAction(CredentialAction::edit, anAccount("1")));
    runTask(a->runCredentialAction(CredentialAction::select, anAccount("1")));
    EXPECT_EQ(f.listStates.selectedCredentials.valueNotifier.value()->size(), 1u);
    runTask(a->runCredentialAction(CredentialAction::unselect, anAccount("1")));  // another state object
    EXPECT_TRUE(f.listStates.selectedCredentials.valueNotifier.value()->empty());
    // Selecting and unselecting change only the list states and run no story or page, so the
    // edition is still the last entry.
    EXPECT_EQ(f.ran.back(), "pushEdition 1");
}

TEST(CredentialActions, FolderActions) {
    English english;
    ActionsFixture f;
    auto a = f.actions();
    // Renaming to the present name runs nothing; another name renames.
    f.textAnswer = QStringLiteral("Bank");
    runTask(a->runFolderAction(FolderAction::rename, folderRow("1", "Bank")));
    EXPECT_TRUE(f.ran.empty());
    f.textAnswer = QStringLiteral("Banks");
    runTask(a->runFolderAction(FolderAction::rename, folderRow("1", "Bank")));
    EXPECT_EQ(f.ran, (std::vector<QString>{"rename 1 Banks"}));
    // The brackets show that the field opens with the present name.
    EXPECT_EQ(f.asked.back(), "edit Folder name [Bank]");

    runTask(a->runFolderAction(FolderAction::move, folderRow("1", "Bank")));
    runTask(a->runFolderAction(FolderAction::delete_, folderRow("1", "Bank")));
    runTask(a->runFolderAction(FolderAction::share, folderRow("known", "Bank")));
    runTask(a->runFolderAction(FolderAction::share, folderRow("2", "Bank")));
    EXPECT_EQ(f.asked.back(), "confirm Share folder \"Bank\"?");
    // Four toasts for five completed actions: the deletion opens a dialog instead. The third text
    // is computed with errorText, so it follows the translation of that exception, while the last
    // is the general one.
    EXPECT_EQ(f.toasts, (std::vector<QString>{
                            "success: Folder edited",
                            "info: You cannot move elements out of this this shared vault",
                            "error: " + errorText(std::make_shared<CannotShareAFolderAlreadyContainingASharedFolder>().get()),
                            "error: An error occured.",
                        }));
    // Searched for in the whole log, because the two shares after the deletion have added their
    // own confirmations.
    EXPECT_NE(std::find(f.asked.begin(), f.asked.end(), "inform Deletion forbidden"), f.asked.end());
}

TEST(CredentialActions, AddMenuAndFolderCreation) {
    English english;
    ActionsFixture f;
    auto a = f.actions();
    // No secure-code form, no import and no personal shared-folder form in this build.
    EXPECT_EQ(a->addEntries(), (std::vector<AddMenuEntry>{AddMenuEntry::account, AddMenuEntry::folder}));

    runTask(a->runAddEntry(AddMenuEntry::folder));  // cancelled
    EXPECT_FALSE(f.lastCreationWithParent);         // only the root: no parent asked
    EXPECT_TRUE(f.ran.empty());
    // The same actions object sees the new count, since folderCount is asked at each run. With
    // more than one row there is a choice of parent, so the dialog must ask for it.
    f.folderRows = 2;
    f.creationAnswer = FolderCreation{"New", "5"};
    runTask(a->runAddEntry(AddMenuEntry::folder));
    EXPECT_TRUE(f.lastCreationWithParent);
    EXPECT_EQ(f.ran, (std::vector<QString>{"createFolder New in 5"}));
    // The fake always fails the creation, and the toast has a text of its own, not the general
    // error used for a failed share.
    EXPECT_EQ(f.toasts, (std::vector<QString>{"error: Cannot create folder"}));
}

}  // namespace credential_actions_test
}  // namespace
}  // namespace kelvaro::testing
