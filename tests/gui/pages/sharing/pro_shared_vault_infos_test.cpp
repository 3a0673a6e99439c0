// The pro accesses page: the groups by level and who may tick what, the owner never left out,
// the dialog's answers and the questions they ask, leaving, and the addition page's answer.
#include "gui/pages/sharing/pro_shared_vault_infos_view_model.h"

#include "gui/controls/elided_label.h"
#include "gui/dialogs/common_dialogs.h"
#include "gui/gui_test_support.h"
#include "gui/pages/sharing/access_level_dialog.h"
#include "gui/pages/sharing/pro_shared_vault_infos_screen.h"
#include "gui/pages/sharing/sharing_dialogs.h"
#include "gui/qstring_printer.h"
#include "gui/theme/kelvaro_theme_data.h"
#include "support/run_task.h"

#include <QLabel>
#include <QScrollArea>

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {
namespace pro_shared_vault_infos_test {

// The address by which the view model finds the user's own row. The tests put it in a ProInfos,
// whose lambdas serve the recipient list and log questions, stories and toasts, and build the view
// model on top. An edit runs from ticks to the level dialog, then to a question for some answers,
// then to a story, and a success clears the ticks and fetches the list again. The later tests put
// the real screen and dialogs in a window and measure what is drawn.
const QString kMe = QStringLiteral("me@corp.test");

// The lambdas handed out below capture this, so the object must stay in place and outlive the view
// models made from it. Tests change its fields between calls to steer the next answer.
struct ProInfos {
    std::vector<ProSharedVaultRecipientWithEmail> recipients;
    bool loadFailed = false;
    int fetches = 0;
    // The level dialog's answer; empty means that the dialog was cancelled.
    std::optional<EditAccessLevelResult> level;
    bool answer = true;
    bool storyFails = false;
    bool additionAnswer = true;
    std::optional<ProSharedVaultRecipientAdditionInput> additionInput;
    QStringList asked, ran, toasts;
    int backs = 0;

    ProSharedVaultInfosViewModel::Dependencies dependencies(std::optional<QString> elementName = std::nullopt) {
        ProSharedVaultInfosViewModel::Dependencies d;
        d.sharedVaultId = 7;
        d.elementName = elementName;
        d.sharedVaultName = [] { return QStringLiteral("Team"); };
        d.myEmail = [] { return kMe; };
        // Fetching only counts the call. The recipients stay as the test left them, so a test that
        // wants a changed list edits the field and calls refresh() itself.
        Refetch refetch = [this]() -> QCoro::Task<void> {
            ++fetches;
            co_return;
        };
        d.recipients = [this, refetch]() -> RecipientListResult {
            // The failed result carries the refetch as well, which is what lets a retry after an
            // error be counted.
            if (loadFailed) return RecipientListError{refetch};
            return RecipientList{recipients, refetch};
        };
        d.updateLevel = [this](AccessLevel l, SharedVaultStories::RecipientCallbacks cb,
                               std::vector<QString> ids) -> QCoro::Task<void> {
            // Ids are joined with commas in the order received, so a change to recipient 3 alone
            // reads "level reader 3".
            ran << "level " + toName(l) + " " + QStringList(ids.begin(), ids.end()).join(",");
            if (storyFails)
                cb.onError(nullptr);
            else
                cb.onSuccess();
            co_return;
        };
        d.exclude = [this](SharedVaultStories::PlainCallbacks cb, std::vector<QString> ids) -> QCoro::Task<void> {
            ran << "exclude " + QStringList(ids.begin(), ids.end()).join(",");
            if (storyFails)
                cb.onError();
            else
                cb.onSuccess();
            co_return;
        };
        // Despite its name, the argument is the user's recipient id as text, not the address: the
        // test for leaving expects "leave 5".
        d.leave = [this](QString me, SharedVaultStories::PlainCallbacks cb) -> QCoro::Task<void> {
            ran << "leave " + me;
            cb.onSuccess();
            co_return;
        };
        // The number logged is how many recipients the dialog was opened for.
        d.askLevel = [this](int n) -> QCoro::Task<std::optional<EditAccessLevelResult>> {
            asked << "level dialog for " + QString::number(n);
            const auto chosen = level;
            co_return chosen;
        };
        d.ask = [this](SharingQuestion q) -> QCoro::Task<bool> {
            // The title is optional and leaves an empty start when absent, as in " | Give owner
            // access level to these recipients? | Make owner". The suffix records that the
            // question asks for its confirm label to be kept as written.
            asked << (q.title ? (*q.title)() : QString()) + " | " + q.message() + " | " + q.confirm() +
                         (q.confirmAsWritten ? " (as written)" : "");
            const bool given = answer;
            co_return given;
        };
        d.openAddition = [this](ProSharedVaultRecipientAdditionInput input) -> QCoro::Task<bool> {
            // The input is kept before the answer is given, so it can be examined even when the
            // addition answers false.
            additionInput = input;
            const bool given = additionAnswer;
            co_return given;
        };
        // Errors and warnings get a prefix while successes stay bare, so one list shows both the
        // order of messages and their kind.
        d.toasts.error = [this](QString t) { toasts << "error: " + t; };
        d.toasts.success = [this](QString t) { toasts << t; };
        d.toasts.warning = [this](QString t) { toasts << "warning: " + t; };
        d.backToVaultScreen = [this] { ++backs; };
        return d;
    }
};

ProSharedVaultRecipientWithEmail person(std::int64_t id, const QString& email, AccessLevel level) {
    return {id, email, level};
}

// "level: email[*me][ tick]" per row, groups in order.
QStringList shown(const ProSharedVaultInfosState& s) {
    // A group's title is written even when it has no rows, so "Editors" directly followed by
    // "Readers" means that there are no editors. "[ ]" says that a row may be ticked, not that it
    // is.
    QStringList out;
    for (const auto& group : s.groups) {
        out << accessLevelTitleText(group.level)();
        for (const auto& row : group.rows)
            out << "  " + row.email + (row.isMe ? " (me)" : "") + (row.selectable ? " [ ]" : "");
    }
    return out;
}

TEST(ProSharedVaultInfos, GroupsByLevelAndWhoMayTick) {
    struct Case {
        const char* what;
        std::vector<ProSharedVaultRecipientWithEmail> people;
        QStringList rows;
        bool ownerView, lastOwner;
    };
    // The second case lists the editor before the owner, yet "Owners" comes first: groups have a
    // fixed order whatever the order of the list. Its owner row has no tick because that would
    // select the only owner; the third case has two owners, so both rows have one.
    const Case cases[] = {
        {"a reader sees everyone, ticks nothing",
         {person(1, "boss@corp.test", AccessLevel::OwnerAccess), person(2, kMe, AccessLevel::ReaderAccess),
          person(3, "eve@corp.test", AccessLevel::BlindAccess)},
         {"Owners", "  boss@corp.test", "Editors", "Readers", "  me@corp.test (me)", "Blind", "  eve@corp.test"},
         false,
         false},
        {"the only owner ticks the others, not the owners' group",
         {person(2, "ed@corp.test", AccessLevel::EditorAccess), person(1, kMe, AccessLevel::OwnerAccess),
          person(3, "eve@corp.test", AccessLevel::BlindAccess)},
         {"Owners", "  me@corp.test (me)", "Editors", "  ed@corp.test [ ]", "Readers", "Blind", "  eve@corp.test [ ]"},
         true,
         true},
        {"with a second owner every row has a tick, the user's own too",
         {person(1, kMe, AccessLevel::OwnerAccess), person(4, "co@corp.test", AccessLevel::OwnerAccess)},
         {"Owners", "  me@corp.test (me) [ ]", "  co@corp.test [ ]", "Editors", "Readers", "Blind"},
         true,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProInfos f;
        f.recipients = c.people;
        ProSharedVaultInfosViewModel vm(f.dependencies());
        const auto& s = vm.state();
        EXPECT_EQ(s.title, "Team accesses");
        EXPECT_EQ(shown(s), c.rows);
        EXPECT_EQ(s.ownerView, c.ownerView);
        // Adding recipients is offered to owners alone, so it is compared with the same expected
        // flag as the owner's view.
        EXPECT_EQ(s.canAdd, c.ownerView);
        EXPECT_EQ(s.lastOwner, c.lastOwner);
        // Nothing is ticked yet, so there is no label for an edit.
        EXPECT_TRUE(s.editLabel.isEmpty());
    }
}

TEST(ProSharedVaultInfos, TicksNeverCoverEveryOwner) {
    ProInfos f;
    f.recipients = {person(1, kMe, AccessLevel::OwnerAccess), person(2, "co@corp.test", AccessLevel::OwnerAccess),
                    person(3, "ed@corp.test", AccessLevel::EditorAccess),
                    person(4, "eve@corp.test", AccessLevel::BlindAccess)};
    ProSharedVaultInfosViewModel vm(f.dependencies());
    // One of two owners may be ticked, since the other remains.
    vm.onToggleRecipientSelect(2, true);
    EXPECT_EQ(vm.state().editLabel, "Edit 1 recipient");
    vm.onToggleRecipientSelect(1, true);
    EXPECT_EQ(f.toasts, QStringList{"warning: You cannot select all the owners."});
    // The refused tick leaves the selection as it was: recipient 2 stays ticked and the user is
    // not added.
    EXPECT_EQ(vm.selection(), (std::vector<std::int64_t>{2}));
    // The limit concerns owners only. An editor and a blind recipient join the owner already
    // ticked, which makes the three in the label.
    vm.onToggleRecipientSelect(3, true);
    vm.onToggleRecipientSelect(4, true);
    EXPECT_EQ(vm.state().editLabel, "Edit 3 recipients");
    for (const std::int64_t id : {2, 3, 4}) vm.onToggleRecipientSelect(id, false);
    EXPECT_TRUE(vm.state().editLabel.isEmpty());

    // A list reloaded under the ticks (the other owner demoted elsewhere) makes the user the
    // last owner: their own tick goes, and nothing can be sent for it.
    vm.onToggleRecipientSelect(1, true);
    // The user's tick is accepted this time because the other owner's was taken off just before.
    ASSERT_EQ(vm.state().selectedCount, 1);
    // Only the data changes here; the view model learns of it through refresh(), which must then
    // drop a tick that was valid when it was set.
    f.recipients[1].accessLevel = AccessLevel::EditorAccess;
    vm.refresh();
    EXPECT_EQ(vm.state().selectedCount, 0);
    EXPECT_TRUE(vm.state().editLabel.isEmpty());
    f.level = EditAccessLevelResult::reader;
    // A level is ready as the dialog's answer, so the empty lists below show that the dialog was
    // not even opened for an empty selection.
    runTask(vm.onEdit());
    EXPECT_TRUE(f.asked.isEmpty());
    EXPECT_TRUE(f.ran.isEmpty());
}

// Reader and blind go straight to the story, while owner, editor and exclude ask first. With
// reader, asked holds just "level dialog for 1", ran holds "level reader 3" and the toast is
// "Done".
TEST(ProSharedVaultInfos, TheDialogsAnswerAsksWhereItMustThenRunsTheStory) {
    struct Case {
        std::optional<EditAccessLevelResult> answer;
        QString question;  // "" when none is asked
        QString story;     // "" when none runs
        QString toast;
    };
    const Case cases[] = {
        {EditAccessLevelResult::reader, "", "level reader 3", "Done"},
        {EditAccessLevelResult::blind, "", "level blind 3", "Done"},
        {EditAccessLevelResult::owner, " | Give owner access level to these recipients? | Make owner", "level owner 3",
         "Done"},
        {EditAccessLevelResult::editor, " | Give editor access level to these recipients? | Make editor",
         "level editor 3", "Done"},
        {EditAccessLevelResult::exclude,
         "Exclude these recipients from shared vault? | This action cannot be undone. | Exclude", "exclude 3",
         "Contact exluded"},
        {std::nullopt, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer ? editAccessLevelResultName(*c.answer).toStdString() : "cancelled");
        ProInfos f;
        f.recipients = {person(1, kMe, AccessLevel::OwnerAccess), person(3, "ed@corp.test", AccessLevel::EditorAccess)};
        f.level = c.answer;
        ProSharedVaultInfosViewModel vm(f.dependencies());
        vm.onToggleRecipientSelect(3, true);
        runTask(vm.onEdit());
        // The level dialog comes first in each case, the cancelled one included; a question, where
        // there is one, follows it.
        QStringList expectedAsked{"level dialog for 1"};
        if (!c.question.isEmpty()) expectedAsked << c.question;
        EXPECT_EQ(f.asked, expectedAsked);
        EXPECT_EQ(f.ran, c.story.isEmpty() ? QStringList{} : QStringList{c.story});
        EXPECT_EQ(f.toasts, c.toast.isEmpty() ? QStringList{} : QStringList{c.toast});
        // After a change the ticks are gone and the list is fetched again.
        EXPECT_EQ(vm.selection().empty(), !c.story.isEmpty());
        // A cancelled dialog runs no story, so it must not cost a fetch either, and recipient 3
        // stays ticked.
        EXPECT_EQ(f.fetches, c.story.isEmpty() ? 0 : 1);
    }
}

TEST(ProSharedVaultInfos, AFailedChangeKeepsTheTicksAndTheList) {
    // The two answers take different stories with different error callbacks, so both failure paths
    // are covered.
    for (const auto answer : {EditAccessLevelResult::reader, EditAccessLevelResult::exclude}) {
        ProInfos f;
        f.recipients = {person(1, kMe, AccessLevel::OwnerAccess), person(3, "ed@corp.test", AccessLevel::EditorAccess),
                        person(4, "eve@corp.test", AccessLevel::BlindAccess)};
        f.level = answer;
        f.storyFails = true;
        ProSharedVaultInfosViewModel vm(f.dependencies());
        vm.onToggleRecipientSelect(3, true);
        vm.onToggleRecipientSelect(4, true);
        // A copy, not a reference: the state is compared with it after the edit, and a reference
        // would compare the state with itself.
        const auto before = vm.state();
        runTask(vm.onEdit());
        EXPECT_EQ(f.toasts,
                  QStringList{answer == EditAccessLevelResult::reader ? "error: An error occured."
                                                                      : "error: The recipients exclusion failed."});
        // The whole state must be equal, ticks and label included, so the user can try again
        // without choosing the recipients anew.
        EXPECT_EQ(vm.state(), before);
        EXPECT_EQ(f.fetches, 0);
    }
}

TEST(ProSharedVaultInfos, TheLastOwnerIsToldBeforeAnyQuestionOthersLeave) {
    ProInfos f;
    f.recipients = {person(1, kMe, AccessLevel::OwnerAccess), person(3, "ed@corp.test", AccessLevel::EditorAccess)};
    ProSharedVaultInfosViewModel owner(f.dependencies());
    // The user is the single owner here, so leaving ends with an error before the question is put.
    runTask(owner.onLeave());
    EXPECT_TRUE(f.asked.isEmpty());
    EXPECT_TRUE(f.ran.isEmpty());
    EXPECT_EQ(f.toasts, QStringList{"error: You are the last owner of this shared vault."});

    ProInfos r;
    r.recipients = {person(1, "boss@corp.test", AccessLevel::OwnerAccess), person(5, kMe, AccessLevel::ReaderAccess)};
    ProSharedVaultInfosViewModel reader(r.dependencies());
    // A declined question must stop before the story; the same view model then leaves once the
    // answer turns to yes.
    r.answer = false;
    runTask(reader.onLeave());
    EXPECT_TRUE(r.ran.isEmpty());
    r.answer = true;
    runTask(reader.onLeave());
    // The declined attempt logged its question as well, so the last entry is the one that belongs
    // to the accepted attempt.
    EXPECT_EQ(r.asked.back(),
              "Leave this shared vault? | You will not be able to access it anymore. | Leave (as written)");
    EXPECT_EQ(r.ran, QStringList{"leave 5"});
    EXPECT_EQ(r.toasts, QStringList{"Shared vault left"});
    // The return to the vault screen happens once, for the accepted attempt; the declined one does
    // not move the user.
    EXPECT_EQ(r.backs, 1);
}

TEST(ProSharedVaultInfos, TheAdditionGetsTheRecipientsAndItsTrueReloads) {
    ProInfos f;
    f.recipients = {person(1, kMe, AccessLevel::OwnerAccess), person(3, "ed@corp.test", AccessLevel::EditorAccess)};
    // With an element name the page uses "Wiki" where it would otherwise say "Team", both in its
    // title and in the name passed to the addition page, and credentialAlone is set.
    ProSharedVaultInfosViewModel vm(f.dependencies(QStringLiteral("Wiki")));
    EXPECT_EQ(vm.state().title, "Wiki accesses");
    f.additionAnswer = false;
    runTask(vm.onAdd());
    ASSERT_TRUE(f.additionInput);
    EXPECT_EQ(f.additionInput->sharedVaultName, "Wiki");
    EXPECT_EQ(f.additionInput->sharedVaultId, 7);
    EXPECT_EQ(f.additionInput->currentRecipients, (QStringList{kMe, "ed@corp.test"}));
    EXPECT_TRUE(f.additionInput->credentialAlone);
    // An addition that answers false changed nothing, so the list is not fetched; the true answer
    // below brings the count to 1.
    EXPECT_EQ(f.fetches, 0);
    f.additionAnswer = true;
    runTask(vm.onAdd());
    EXPECT_EQ(f.fetches, 1);

    f.loadFailed = true;
    // The reload now gives the error result. The user's ownership can't be read from it, and
    // adding is withdrawn.
    vm.refresh();
    EXPECT_EQ(vm.state().status, ProSharedVaultInfosState::Status::error);
    EXPECT_FALSE(vm.state().canAdd);
    // The retry calls the refetch that came with the error, which takes the count from 1 to 2.
    runTask(vm.onRetry());
    EXPECT_EQ(f.fetches, 2);
}

// Renders the widget to an image and looks for one pixel with exactly this red, green and blue.
// Blended pixels at the edges of text or corners do not match, so the colour has to be drawn
// plainly somewhere.
bool drawsColour(QWidget* widget, const QColor& colour) {
    const QImage image = widget->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (QColor(image.pixel(x, y)).rgb() == colour.rgb()) return true;
    return false;
}

// In the smallest window, in either language, the five choices and "Cancel" stand whole in the
// dialog: none is cut by the edge of its scrolling area.
TEST(ProSharedVaultInfos, TheAccessLevelChoicesStandWholeInTheSmallestWindow) {
    for (const Language language : {Language::en, Language::fr}) {
        SCOPED_TRACE(localeName(language).toStdString());
        TestWindow window;
        // The guard is declared after the window and inside the loop, so the language is put back
        // before the window goes and before the next turn.
        LanguageGuard guard(language);
        window.app->resize(App::kMinimumSize);
        settle();
        // The request stays pending until the dialog is answered, so it is started and kept in
        // level while the test works on the open dialog.
        auto level = start(requestAccessLevelInput(window.dialogs(), 2));
        settle();
        auto* dialog = dynamic_cast<AccessLevelDialog*>(window.dialogs().top());
        ASSERT_NE(dialog, nullptr);
        const QWidget* viewport = dialog->frame().scrollArea()->viewport();
        // The visible part of the scrolling area in the dialog's coordinates, the same frame as
        // the choices are mapped into.
        const QRect seen(viewport->mapTo(dialog, QPoint(0, 0)), viewport->size());
        for (const auto result :
             {EditAccessLevelResult::owner, EditAccessLevelResult::editor, EditAccessLevelResult::reader,
              EditAccessLevelResult::blind, EditAccessLevelResult::exclude}) {
            const QWidget* choice = dialog->choice(result);
            const QRect at(choice->mapTo(dialog, QPoint(0, 0)), choice->size());
            // A choice scrolled partly out of view fails: with a view of 80..400, one at 380..430
            // is not contained.
            EXPECT_TRUE(seen.contains(at)) << "choice " << int(result) << " at " << at.top() << ".." << at.bottom()
                                           << ", view " << seen.top() << ".." << seen.bottom();
        }
        // "Cancel" is held against the dialog's own rectangle rather than the viewport, as it only
        // has to fit inside the dialog.
        EXPECT_TRUE(dialog->rect().contains(
            QRect(dialog->cancelButton()->mapTo(dialog, QPoint(0, 0)), dialog->cancelButton()->size())));
        dialog->cancelButton()->click();
        settle();
        // Cancelling must finish the pending request, otherwise the caller would wait forever on a
        // closed dialog.
        EXPECT_TRUE(level->done);
    }
}

// An address too long for the row stays on one line, cut with an ellipsis.
TEST(ProSharedVaultInfos, ALongAddressIsCutWithAnEllipsis) {
    TestWindow window;
    window.app->resize(App::kMinimumSize);
    // Twelve repeats of a 12-character piece and the 10 characters of the domain make 154, to
    // overflow the row at the minimum window size.
    const QString address = QStringLiteral("a.long.name.").repeated(12) + QStringLiteral("@corp.test");
    ProInfos f;
    f.recipients = {person(1, kMe, AccessLevel::OwnerAccess), person(2, address, AccessLevel::EditorAccess)};
    auto* page = new ProSharedVaultInfosScreen(f.dependencies());
    window.navigator().push(page);
    settle();
    const ElidedLabel* shown = nullptr;
    for (const auto* label : page->findChildren<ElidedLabel*>())
        if (label->fullText() == address) shown = label;
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->text().endsWith(QStringLiteral("…"))) << shown->text().toStdString();
    // The ellipsis alone does not prove a fit, so the drawn text is also measured against the room
    // inside the label.
    EXPECT_LE(shown->fontMetrics().horizontalAdvance(shown->text()), shown->contentsRect().width());
}

TEST(ProSharedVaultInfos, TheButtonsTakeTheirRolesColoursAndLeaveComesBeforeEdit) {
    TestWindow window;
    ProInfos f;
    f.recipients = {person(1, kMe, AccessLevel::OwnerAccess), person(2, "boss@corp.test", AccessLevel::OwnerAccess),
                    person(3, "ed@corp.test", AccessLevel::EditorAccess)};
    auto* page = new ProSharedVaultInfosScreen(f.dependencies());
    window.navigator().push(page);
    settle();
    // The tick gives the edit button something to act on, and the layout settles again before the
    // two buttons' positions are compared.
    page->viewModel().onToggleRecipientSelect(3, true);
    settle();
    ASSERT_NE(page->leaveButton(), nullptr);
    ASSERT_NE(page->editButton(), nullptr);
    EXPECT_LT(page->leaveButton()->x(), page->editButton()->x());
    EXPECT_TRUE(drawsColour(page->leaveButton(), KelvaroColors::error));

    auto level = start(requestAccessLevelInput(window.dialogs(), 2));
    settle();
    auto* dialog = dynamic_cast<AccessLevelDialog*>(window.dialogs().top());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->frame().titleLabel()->alignment() & Qt::AlignHCenter);
    auto* exclude = dialog->choice(EditAccessLevelResult::exclude);
    // One pixel is sampled at half the button's width and two rows from the top, rather than in
    // the middle where the label's letters would be.
    EXPECT_EQ(QColor(exclude->grab().toImage().pixel(exclude->width() / 2, 2)), KelvaroColors::amber);
    dialog->cancelButton()->click();
    settle();
    EXPECT_TRUE(level->done);

    // The questions keep the confirm colour the page asks for: amber to give rights, red to exclude or leave.
    const auto ask = sharingQuestionsFor([&]() -> QWidget* { return page; });
    // Each role is passed through a question and read back from the confirm button's property, so
    // this checks that the role arrives unchanged rather than the colour drawn for it.
    for (const char* role : {"warning", "danger", "text"}) {
        SCOPED_TRACE(role);
        SharingQuestion question{std::nullopt, [] { return QStringLiteral("Sure?"); },
                                 [] { return QStringLiteral("Cancel"); }, [] { return QStringLiteral("Go"); }, role};
        auto answer = start(ask(question));
        settle();
        auto* confirmation = dynamic_cast<ConfirmationDialog*>(window.dialogs().top());
        ASSERT_NE(confirmation, nullptr);
        EXPECT_EQ(confirmation->confirmButton()->property("kelvaroRole").toString(), QString::fromLatin1(role));
        // The dialog is cancelled before the next role, so the following turn finds its own
        // confirmation on top.
        confirmation->cancelButton()->click();
        settle();
        EXPECT_TRUE(answer->done);
    }
}

}  // namespace pro_shared_vault_infos_test
}  // namespace
}  // namespace kelvaro::testing
