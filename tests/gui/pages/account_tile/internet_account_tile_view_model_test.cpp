// The unfolded account's logic without widgets: which cards it shows by what the account holds
// and what the user may see, the copies and their toasts, links, the history and its restore.
#include "gui/pages/account_tile/internet_account_tile_view_model.h"

#include "gui/gui_test_support.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {
namespace internet_account_tile_view_model_test {

using namespace testing;
using K = AccountCardKind;

// Tests the tile's view model alone, with every effect replaced by a recording function. This
// account holds one of everything, and Fixture supplies stories that succeed or fail by its
// switches and report through the callbacks they are handed. A call on the view model thus runs
// through a story double and ends in a recorded toast, copy or closed page. Calls that return a
// task are run with start(), while the history's restore is a plain call, so settle() lets its
// work finish before the checks.
std::shared_ptr<const InternetAccountState> fullAccount() {
    return InternetAccountState::make(
        {.id = QStringLiteral("a1"),
         .name = QStringLiteral("Forum"),
         .urls = {QStringLiteral("https://forum.example"), QString(), QStringLiteral("http://old.example")},
         .login = QStringLiteral("jane"),
         .password = QStringLiteral("s3cret!"),
         .note = QStringLiteral("pin 1234"),
         .totp = TotpUrlDescriptor::fromSecret(QStringLiteral("JBFHX9CSUMMI2IFV"))});
}

TEST(InternetAccountTile, CardsFollowWhatTheAccountHoldsAndWhatTheUserMaySee) {
    const auto full = fullAccount();
    const auto empty = InternetAccountState::make({.id = QStringLiteral("a2"), .name = QStringLiteral("Empty")});
    const QString a = QStringLiteral("https://forum.example"), b = QStringLiteral("http://old.example");
    struct Case {
        const char* name;
        std::shared_ptr<const InternetAccountState> account;
        bool maySee;
        std::vector<AccountCard> expected;
    };
    // The expected lists fix the order as well as the kinds. The empty address in the middle of
    // the full account gives no link card, so its three addresses make two. Without the right to
    // see secrets, the password, code and note turn into forbidden cards and the advice has no
    // replacement. An account with only a name has no cards at all.
    const std::vector<Case> cases = {
        {"owner",
         full,
         true,
         {{K::login, {}},
          {K::password, {}},
          {K::advice, {}},
          {K::totp, {}},
          {K::link, a},
          {K::link, b},
          {K::note, {}}}},
        {"blind recipient",
         full,
         false,
         {{K::login, {}},
          {K::forbiddenPassword, {}},
          {K::forbiddenTotp, {}},
          {K::link, a},
          {K::link, b},
          {K::forbiddenNote, {}}}},
        {"empty account", empty, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(accountCards(*c.account, c.maySee), c.expected);
    }
}

// The lambdas read these fields when they run, not when deps() is called, so a test can flip a
// switch after the view model was built. They also point at the fixture, which must therefore
// outlive the view model.
struct Fixture {
    struct Copy {
        std::optional<QString> text;
        bool sensitive;
    };
    std::vector<Copy> copies;
    bool copyFails = false;
    AccessLevel level = AccessLevel::OwnerAccess;
    std::vector<QString> infos, successes, errors;
    std::vector<PasswordHistoryEntry> history;
    // What the history page would call when the user picks a password. Empty until openHistory has
    // run, which is how a test can tell that the history was not opened.
    std::function<void(QString)> restoreFromPage;
    int historyClosed = 0;
    bool restoreFails = false;
    std::vector<QString> restored;
    bool linkFails = false;
    // Empty as long as the question was not asked, so "not asked" and "refused" stay apart.
    std::optional<bool> insecureAnswer;

    AccountTileDependencies deps() {
        AccountTileDependencies d;
        d.accessLevel = [this](const QString&) { return level; };
        // Notes the copy before it looks at the switch, so a failed attempt is recorded too. The
        // outcome is reported before the task ends.
        d.copy = [this](std::optional<QString> text, bool sensitive, PlainCallbacks cb) -> QCoro::Task<void> {
            copies.push_back({text, sensitive});
            if (copyFails)
                cb.onError();
            else
                cb.onSuccess();
            co_return;
        };
        // Asks the insecure question for any address and reports by linkFails, whatever the
        // answer. This tests how the view model passes on the question and the outcome, not how an
        // address is judged.
        d.openLink = [this](std::shared_ptr<const InternetAccountState>, QString,
                            OpenAccountLinkCallbacks cb) -> QCoro::Task<void> {
            auto ask = cb.confirmInsecure();
            insecureAnswer = co_await std::move(ask);
            if (linkFails)
                cb.onError();
            else
                cb.onSuccess();
        };
        d.confirmInsecureLink = []() -> QCoro::Task<bool> { co_return true; };
        d.passwordHistory = [this](const QString&) { return history; };
        // Opens no page: it keeps the restore callback for the test to call and leaves the last
        // callback aside.
        d.openHistory = [this](std::vector<PasswordHistoryEntry> entries, std::function<void(QString)> onRestore,
                               std::function<void(QString)>) {
            EXPECT_EQ(entries.size(), history.size());
            restoreFromPage = std::move(onRestore);
        };
        d.closeHistory = [this] { ++historyClosed; };
        d.restorePassword = [this](QString, QString password, PlainCallbacks cb) -> QCoro::Task<void> {
            // Recorded before the outcome is chosen, so a failed restore counts as an attempt.
            restored.push_back(password);
            if (restoreFails)
                cb.onError();
            else
                cb.onSuccess();
            co_return;
        };
        d.infoToast = [this](QString t) { infos.push_back(t); };
        d.successToast = [this](QString t) { successes.push_back(t); };
        d.errorToast = [this](QString t) { errors.push_back(t); };
        return d;
    }
};

TEST(InternetAccountTile, CopiesFollowTheirSensitivityAndSayWhatWasCopied) {
    Localization::instance().setLanguage(Language::en);
    Fixture f;
    InternetAccountTileViewModel vm(fullAccount(), f.deps());
    start(vm.onCopyLogin());
    start(vm.onCopyPassword());
    start(vm.onCopyUrl(QStringLiteral("https://forum.example")));
    ASSERT_EQ(f.copies.size(), 3u);
    EXPECT_EQ(f.copies[0].text, QStringLiteral("jane"));
    // A login counts as sensitive, just as the password does.
    EXPECT_TRUE(f.copies[0].sensitive);
    EXPECT_EQ(f.copies[1].text, QStringLiteral("s3cret!"));
    EXPECT_TRUE(f.copies[1].sensitive);
    // An address is no secret: it ignores the secure-clipboard setting.
    EXPECT_FALSE(f.copies[2].sensitive);
    // One toast for each copy, in the order of the three calls above.
    EXPECT_EQ(f.infos, (std::vector<QString>{"Login/email for this website copied to clipboard",
                                             "Password copied to clipboard", "Url copied to clipboard"}));
    // Takes effect at once on the view model already built.
    f.copyFails = true;
    start(vm.onCopyPassword());
    EXPECT_EQ(f.errors, std::vector<QString>{"Could not copy content to clipboard."});
}

TEST(InternetAccountTile, ThePasswordStartsObscuredAndFollowsTheAccount) {
    Fixture f;
    InternetAccountTileViewModel vm(fullAccount(), f.deps());
    // Seven stars for the seven characters of "s3cret!".
    EXPECT_EQ(vm.passwordSubtitle(), QStringLiteral("*******"));
    vm.passwordObscured().setValue(false);
    EXPECT_EQ(vm.passwordSubtitle(), QStringLiteral("s3cret!"));
    // The account was replaced while the password was showing, so the new one must appear without
    // another reveal.
    vm.setAccount(fullAccount()->copyWith({.password = QStringLiteral("new-one")}));
    EXPECT_EQ(vm.displayedPassword(), QStringLiteral("new-one"));
    // Another change leaves the password shown as it was.
    vm.setAccount(vm.account()->copyWith({.login = QStringLiteral("john")}));
    // The change above starts from vm.account(), which already holds "new-one"; starting from
    // fullAccount() would have brought "s3cret!" back.
    EXPECT_EQ(vm.displayedPassword(), QStringLiteral("new-one"));
}

TEST(InternetAccountTile, RestoringFromTheHistoryShowsThePasswordAndClosesThePageOnlyOnSuccess) {
    Localization::instance().setLanguage(Language::en);
    Fixture f;
    // The last entry is the password the account has now, and "old" is the one to restore.
    f.history = {{QStringLiteral("a1"), QStringLiteral("old"), DateTime::local(2025, 1, 1)},
                 {QStringLiteral("a1"), QStringLiteral("s3cret!"), DateTime::local(2026, 1, 1)}};
    InternetAccountTileViewModel vm(fullAccount(), f.deps());

    // The failure comes first, so the same open history can then be used for a second try.
    f.restoreFails = true;
    vm.onOpenHistory();
    ASSERT_TRUE(f.restoreFromPage);
    // Returns nothing to wait on, so settle() is needed before the results are checked.
    f.restoreFromPage(QStringLiteral("old"));
    settle();
    EXPECT_EQ(f.errors, std::vector<QString>{"An error occured."});
    // After a failure the page stays open and the tile keeps its password, which leaves the user
    // free to try again.
    EXPECT_EQ(f.historyClosed, 0);
    EXPECT_EQ(vm.displayedPassword(), QStringLiteral("s3cret!"));

    f.restoreFails = false;
    // The callback kept from the first opening is used again, as a second click on the same page
    // would do.
    f.restoreFromPage(QStringLiteral("old"));
    settle();
    EXPECT_EQ(f.successes, std::vector<QString>{"Account edited"});
    EXPECT_EQ(f.historyClosed, 1);
    // The tile shows the restored password although no test code gave it a new account.
    EXPECT_EQ(vm.displayedPassword(), QStringLiteral("old"));
    // Two attempts, the failed one and the one that worked.
    EXPECT_EQ(f.restored, (std::vector<QString>{"old", "old"}));
}

TEST(InternetAccountTile, ABlindUserReachesNeitherTheHistoryNorTheNote) {
    Fixture f;
    // Set before the view model is built, so it has this level from the start.
    f.level = AccessLevel::BlindAccess;
    bool noteShown = false;
    auto deps = f.deps();
    // Fixture leaves showNote unset; this test adds it to see whether a blind user's request gets
    // through.
    deps.showNote = [&](QString) { noteShown = true; };
    InternetAccountTileViewModel vm(fullAccount(), std::move(deps));
    EXPECT_FALSE(vm.maySeeSecrets());
    vm.onOpenHistory();
    vm.onShowNote();
    // Still empty, so the request stopped before openHistory was called.
    EXPECT_FALSE(f.restoreFromPage);
    EXPECT_FALSE(noteShown);
}

TEST(InternetAccountTile, ALinkAsksTheInsecureQuestionThroughTheDialogAndReportsFailures) {
    Localization::instance().setLanguage(Language::en);
    Fixture f;
    InternetAccountTileViewModel vm(fullAccount(), f.deps());
    start(vm.onOpenLink(QStringLiteral("http://user:pw@old.example")));
    settle();
    // Compared as an optional: this fails if the dialog refused and also if it was not asked.
    EXPECT_EQ(f.insecureAnswer, true);
    EXPECT_TRUE(f.errors.empty());
    f.linkFails = true;
    // The failure comes from linkFails; the story double does not look at the address.
    start(vm.onOpenLink(QStringLiteral("::not a url")));
    settle();
    EXPECT_EQ(f.errors, std::vector<QString>{"An error occured."});
}

}  // namespace internet_account_tile_view_model_test
}  // namespace
}  // namespace kelvaro
