// What the creation and edition pages do with a valid form: the story runs once, "Save" waits
// for it, and its outcome decides the toast and the way back.
#include "gui/pages/account_form/internet_account_screen_view_model.h"

#include "gui/gui_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelvaro {
namespace {
namespace internet_account_screen_test {

using namespace testing;

// Runs the account form's view model against a fixture that stands in for the two stories, the
// toasts and the way back. deps() hands the page lambdas that record what they get and keep the
// story's callbacks. submit() therefore leaves the page waiting until the test itself calls
// onSuccess, onEditsQueued or onError, and the recorded toasts and back count then show what the
// page did with that outcome. The lambdas point at the fixture, so it has to outlive the page and
// any callback called later.
struct PageFixture {
    std::vector<NewInternetAccount> added;
    std::vector<std::pair<QString, InternetAccountValues>> edited;
    std::optional<AddElementCallbacks> addCallbacks;
    std::optional<EditElementCallbacks> editCallbacks;
    std::vector<QString> successes;
    std::vector<QString> errors;
    int backs = 0;

    InternetAccountScreenViewModel::Dependencies deps() {
        InternetAccountScreenViewModel::Dependencies d;
        // The story ends at once but reports nothing: the page sees an outcome only when a test
        // calls the callbacks kept here. That gap is what lets a test look at the page while it is
        // still waiting.
        d.storyAddInternetAccount = [this](NewInternetAccount values, AddElementCallbacks cb) -> QCoro::Task<void> {
            added.push_back(std::move(values));
            addCallbacks = std::move(cb);
            co_return;
        };
        // Takes the edited account's id apart from its values, so a test can check that the id
        // given to the page's constructor reaches the story.
        d.storyEditInternetAccount = [this](QString id, InternetAccountValues values,
                                            EditElementCallbacks cb) -> QCoro::Task<void> {
            edited.emplace_back(std::move(id), std::move(values));
            editCallbacks = std::move(cb);
            co_return;
        };
        d.successToast = [this](QString text) { successes.push_back(std::move(text)); };
        d.errorToast = [this](QString text) { errors.push_back(std::move(text)); };
        d.backToVaultScreen = [this] { ++backs; };
        return d;
    }
};

// Built anew on each call with equal content, so a test can submit one copy and compare with
// another. The second address is empty on purpose: comparing whole url lists shows that the page
// passes it on instead of dropping it.
NewInternetAccount values() {
    NewInternetAccount v;
    v.name = QStringLiteral("Bank");
    v.login = QStringLiteral("me");
    v.password = QStringLiteral("pw");
    v.note = QStringLiteral("note");
    v.parentID = QStringLiteral("folder-1");
    v.urls = {QStringLiteral("bank.test"), QString()};
    return v;
}

TEST(InternetAccountScreen, CreationRunsOnceThenGoesBackWithAToastOrStaysWithSaveEnabledAgain) {
    // The toasts are compared as English text, and the language sits in a shared instance that
    // another test may have changed.
    Localization::instance().setLanguage(Language::en);
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        PageFixture f;
        // No id makes this the creation page; the edition tests pass one.
        InternetAccountScreenViewModel page(f.deps(), std::nullopt);
        page.submit(values());
        page.submit(values());  // a second Enter while the story runs
        // An assertion that stops the test, since front() on an empty vector below would be
        // undefined.
        ASSERT_EQ(f.added.size(), 1u);
        EXPECT_EQ(f.added.front().parentID, QStringLiteral("folder-1"));
        EXPECT_EQ(f.added.front().urls, values().urls);
        // Still waiting for the outcome, which is also why the second submit added nothing.
        EXPECT_FALSE(page.submitEnabled());
        if (fails) f.addCallbacks->onError();
        else f.addCallbacks->onSuccess();
        EXPECT_EQ(f.successes, fails ? std::vector<QString>{} : std::vector<QString>{QStringLiteral("Account created")});
        EXPECT_EQ(f.errors, fails ? std::vector<QString>{QStringLiteral("An error occured.")} : std::vector<QString>{});
        EXPECT_EQ(f.backs, fails ? 0 : 1);
        // Only a failure enables "Save" again; after a success the page is being left and it stays
        // disabled.
        EXPECT_EQ(page.submitEnabled(), fails);
    }
}

TEST(InternetAccountScreen, EditionGoesBackOnceQueuedAndSaysEditedOnlyWhenSomethingChanged) {
    Localization::instance().setLanguage(Language::en);
    // One way the edit story can end: the callbacks it calls, in order, and what the page must
    // have done once they have run.
    struct Case {
        const char* name;
        std::function<void(EditElementCallbacks&)> outcome;
        std::vector<QString> successes;
        std::vector<QString> errors;
        int backs;
        bool enabledAgain;
    };
    // Leaving the page and the toast come from separate callbacks. "changed" and "unchanged" both
    // expect one way back although two callbacks run, so onSuccess must not go back a second time.
    // Its flag decides the toast: true gives "Account edited", false gives none. In "missing
    // account" nothing was queued, so the page stays and "Save" is enabled again.
    const std::vector<Case> cases{
        {"changed", [](EditElementCallbacks& cb) { cb.onEditsQueued(); cb.onSuccess(true); },
         {QStringLiteral("Account edited")}, {}, 1, false},
        {"unchanged", [](EditElementCallbacks& cb) { cb.onEditsQueued(); cb.onSuccess(false); }, {}, {}, 1, false},
        {"missing account", [](EditElementCallbacks& cb) { cb.onError(); }, {}, {QStringLiteral("An error occured.")},
         0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PageFixture f;
        InternetAccountScreenViewModel page(f.deps(), QStringLiteral("acc-1"));
        page.submit(values());
        ASSERT_EQ(f.edited.size(), 1u);
        EXPECT_EQ(f.edited.front().first, QStringLiteral("acc-1"));
        EXPECT_EQ(f.edited.front().second.urls, values().urls);
        EXPECT_EQ(f.edited.front().second.note, values().note);
        c.outcome(*f.editCallbacks);
        EXPECT_EQ(f.successes, c.successes);
        EXPECT_EQ(f.errors, c.errors);
        EXPECT_EQ(f.backs, c.backs);
        EXPECT_EQ(page.submitEnabled(), c.enabledAgain);
    }
}

// The edit story can fail after the page was left, because the way back follows queuing and not
// the final outcome. The fixture is declared outside the inner block, so it still records the
// toast once the page is destroyed.
TEST(InternetAccountScreen, AnOutcomeAfterThePageHasGoneStillShowsItsToast) {
    Localization::instance().setLanguage(Language::en);
    PageFixture f;
    {
        InternetAccountScreenViewModel page(f.deps(), QStringLiteral("acc-1"));
        page.submit(values());
        f.editCallbacks->onEditsQueued();
    }
    // The page no longer exists here, so onError has to reach the toast without touching it.
    f.editCallbacks->onError();
    EXPECT_EQ(f.errors, std::vector<QString>{QStringLiteral("An error occured.")});
}

}  // namespace internet_account_screen_test
}  // namespace
}  // namespace kelvaro
