// The secure-code form and pages without widgets, and what an unfolded code shows at each
// access level.
#include "gui/pages/secure_code/secure_code_view_models.h"
#include "business_logic/stories/elements/element_value_limit.h"
#include "gui/pages/secure_code/secure_code_tile_content.h"

#include "gui/gui_test_support.h"
#include "gui/pages/pages_test_support.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {
namespace secure_code_view_models_test {

// Runs the form, the screens' view model and the tile on fake stories and callbacks that record
// what they receive in local variables. Submitting a form either fills its errors or hands its
// values to the callback; the screens' view model passes such values to the add or the edit story
// and turns the outcome into a toast, a return to the vault page, or both. The tile is tried at
// each access level in turn. No fake suspends, so results can be checked as soon as the call
// returns.
std::shared_ptr<const SecureCodeState> code(std::optional<QString> note = std::nullopt) {
    return SecureCodeState::make(
        {.id = "sv1/c1", .name = "Door", .parentID = "f1", .code = "4321", .note = std::move(note)});
}

TEST(SecureCodeForm, ANoteTooLongToSynchroniseIsRefusedWithTheLimit) {
    std::vector<SecureCodeFormValues> submitted;
    SecureCodeFormViewModel form(nullptr, [&](SecureCodeFormValues v) { submitted.push_back(v); });
    form.setName("Door");
    form.setCode("0000");
    form.showNote();
    // One character over the limit, the smallest length that must be refused.
    form.setNote(QString(kMaxElementValueLength + 1, QChar('n')));
    form.submit();
    // The errors stand in the order name, code, note; the first two are empty because those fields
    // were filled.
    EXPECT_EQ(form.errors(),
              (SecureCodeFormErrors{std::nullopt, std::nullopt,
                                    "At most 262,144 characters: a longer value cannot be synchronised."}));
    EXPECT_TRUE(submitted.empty());
}

TEST(SecureCodeForm, ValidatesOnSubmitAndKeepsTheNoteShownOnceAsked) {
    std::vector<SecureCodeFormValues> submitted;
    SecureCodeFormViewModel creation(nullptr, [&](SecureCodeFormValues v) { submitted.push_back(v); });
    EXPECT_FALSE(creation.noteShown());
    // A new form starts in folder 0_0 until setFolder names another.
    EXPECT_EQ(creation.values().folderId, "0_0");
    creation.submit();
    EXPECT_EQ(creation.errors(), (SecureCodeFormErrors{"This field is required", "This field is required", std::nullopt}));
    EXPECT_TRUE(submitted.empty());
    creation.setName("Bike");
    creation.setCode("0000");
    creation.setFolder("f2");
    creation.showNote();
    creation.setNote("");  // emptied: still shown
    EXPECT_TRUE(creation.noteShown());
    creation.submit();
    ASSERT_EQ(submitted.size(), 1u);
    EXPECT_EQ(submitted.front(), (SecureCodeFormValues{"Bike", "0000", "", "f2"}));
    // A disabled form ignores submit even with valid values: the count stays at 1.
    creation.setEnabled(false);
    creation.submit();
    EXPECT_EQ(submitted.size(), 1u);

    // An edition opens with the code's values; the note shows only when there is one.
    EXPECT_FALSE(SecureCodeFormViewModel(code("").get(), {}).noteShown());
    // The shared pointer is released at the end of this statement, so the values checked below
    // must have been taken over while the form was built.
    SecureCodeFormViewModel edition(code("Back door").get(), {});
    EXPECT_TRUE(edition.noteShown());
    EXPECT_EQ(edition.values(), (SecureCodeFormValues{"Door", "4321", "Back door", "f1"}));
}

TEST(SecureCodeScreen, SaysHowEachSaveWentAndWhereItGoes) {
    struct Case {
        const char* what;
        std::optional<QString> id;
        int outcome;  // 0 success, 1 no change, 2 failure
        std::vector<QString> successes;
        std::vector<QString> errors;
        int backs;
    };
    const std::vector<Case> cases = {
        {"created", std::nullopt, 0, {"Code created"}, {}, 1},
        {"creation failed", std::nullopt, 2, {}, {"An error occured."}, 0},
        {"edited", "c1", 0, {"Code edited"}, {}, 1},
        {"unchanged", "c1", 1, {}, {}, 1},
        {"edition failed", "c1", 2, {}, {"An error occured."}, 0},
    };
    for (const auto& c : cases) {
        std::vector<QString> successes, errors;
        int backs = 0;
        // Whichever optional is filled tells which story ran: the id given to the view model
        // decides between them.
        std::optional<NewSecureCode> created;
        std::optional<SecureCodeValues> edited;
        SecureCodeScreenDependencies d;
        // co_return makes the lambda a coroutine, which its Task return type calls for; outcome is
        // copied, while the recording variables are captured by reference.
        d.storyAddSecureCode = [&, outcome = c.outcome](NewSecureCode v, AddElementCallbacks cb) -> QCoro::Task<void> {
            created = v;
            if (outcome == 2)
                cb.onError();
            else
                cb.onSuccess();
            co_return;
        };
        d.storyEditSecureCode = [&, outcome = c.outcome](QString, SecureCodeValues v,
                                                         EditElementCallbacks cb) -> QCoro::Task<void> {
            edited = v;
            // onSuccess carries whether something changed. Outcome 1 passes false, which leads
            // back without a toast; outcome 0 passes true and adds Code edited.
            if (outcome == 2)
                cb.onError();
            else
                cb.onSuccess(outcome == 0);
            co_return;
        };
        d.successToast = [&](QString t) { successes.push_back(t); };
        d.errorToast = [&](QString t) { errors.push_back(t); };
        d.backToVaultScreen = [&] { ++backs; };
        SecureCodeScreenViewModel vm(d, c.id);
        vm.submit({"Bike", "0000", "", "f2"});
        EXPECT_EQ(successes, c.successes) << c.what;
        EXPECT_EQ(errors, c.errors) << c.what;
        EXPECT_EQ(backs, c.backs) << c.what;
        // After a failure the user is still on the page and must be able to try again; after a
        // success or no change, submission stays disabled while the page is left.
        EXPECT_EQ(vm.submitEnabled(), c.outcome == 2) << c.what;
        if (c.id) {
            ASSERT_TRUE(edited) << c.what;
            EXPECT_EQ(edited->name, "Bike");
        } else {
            ASSERT_TRUE(created) << c.what;
            EXPECT_EQ(created->parentID, "f2");
        }
    }
}

TEST(SecureCodeTile, ShowsAndCopiesTheCodeOnlyToReaders) {
    const struct {
        AccessLevel level;
        bool readable;
    } cases[] = {{AccessLevel::OwnerAccess, true},
                 {AccessLevel::EditorAccess, true},
                 {AccessLevel::ReaderAccess, true},
                 {AccessLevel::BlindAccess, false}};
    for (const auto& c : cases) {
        std::vector<std::pair<QString, bool>> copies;
        std::vector<QString> infos, notes;
        SecureCodeTileDependencies d;
        d.accessLevel = [level = c.level](const QString&) { return level; };
        d.copy = [&](std::optional<QString> text, bool sensitive, PlainCallbacks cb) -> QCoro::Task<void> {
            copies.emplace_back(text.value_or(QString()), sensitive);
            cb.onSuccess();
            co_return;
        };
        d.showNote = [&](QString note) { notes.push_back(note); };
        d.infoToast = [&](QString t) { infos.push_back(t); };
        SecureCodeTileContent tile(code("Back door"), d);
        EXPECT_EQ(tile.viewModel().readable(), c.readable);
        // The card exists for a blind recipient too, though the note cannot be opened.
        ASSERT_NE(tile.noteCard(), nullptr);
        // Called on the view model directly, so the refusal for a blind recipient is shown to lie
        // there and not in a hidden button.
        runTask(tile.viewModel().onCopy());
        tile.viewModel().onShowNote();
        if (c.readable) {
            // The true marks the code as sensitive to the copy service.
            EXPECT_EQ(copies, (std::vector<std::pair<QString, bool>>{{"4321", true}}));
            EXPECT_EQ(infos, std::vector<QString>{"Code copied to clipboard"});
            EXPECT_EQ(notes, std::vector<QString>{"Back door"});
        } else {
            EXPECT_TRUE(copies.empty());
            EXPECT_TRUE(notes.empty());
        }
    }
    // No note: no note card.
    SecureCodeTileDependencies d;
    // The owner may read the code, so a missing card can come only from the empty note.
    d.accessLevel = [](const QString&) { return AccessLevel::OwnerAccess; };
    EXPECT_EQ(SecureCodeTileContent(code(""), d).noteCard(), nullptr);
}

}  // namespace secure_code_view_models_test
}  // namespace
}  // namespace kelvaro::testing
