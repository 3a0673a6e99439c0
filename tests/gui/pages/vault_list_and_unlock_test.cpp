// The home page's logic and the unlock glue with fake stories: opening, deleting, the pro vault
// opened by itself, the unlock's prompts and error toasts, and the password prompt's outcomes.
#include "gui/pages/unlock/choose_vault_to_unlock.h"
#include "gui/pages/unlock/select_vault_to_unlock.h"
#include "gui/pages/unlock/unlock_password_dialog.h"
#include "gui/pages/vault/next_retry_timer.h"
#include "gui/pages/vault_list/vault_list_screen.h"
#include "gui/pages/vault_list/vault_list_view_model.h"

#include "foundation/exceptions/exceptions.h"
#include "gui/controls/password_field.h"
#include "gui/gui_test_support.h"
#include "gui/l10n/exception_translations.h"
#include "gui/pages/pages_test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace kelvaro {
namespace {
namespace vault_list_and_unlock_test {

using namespace testing;

// Positional initialization: the index comes first, then the name, so the order has to match the
// members of the description type.
PersoVaultPublicDescription perso(std::int64_t index, const char* name) {
    return PersoVaultPublicDescription{index, QString::fromUtf8(name)};
}

// Fills the members by name and leaves the rest at their defaults. The company text goes into
// config.bankName, not into a name member.
ProVaultPublicDescription pro(std::int64_t index, const char* company, const char* email) {
    ProVaultPublicDescription vault;
    vault.index = index;
    vault.email = QString::fromUtf8(email);
    vault.config.bankName = QString::fromUtf8(company);
    return vault;
}

// Stands in for everything the view model reaches through its dependencies and records the outcome
// in one ordered log. The callbacks made by deps() capture this, so a fixture has to stay in place
// and outlive the model or screen built from it.
struct ListFixture {
    // Handed over by address, so a setValue made after the model or screen is built still reaches
    // it.
    Observable<std::vector<VaultPublicDescription>> vaults;
    Observable<std::optional<std::int64_t>> initialIndex;
    ToastRecorder toasts;
    std::vector<QString> log;
    // Work the model wants to run after the next frame. It stays here until flushFrames, which
    // lets a test look at the state in between.
    std::vector<std::function<void()>> frames;
    // The three flags below are read when a callback runs, not when deps() is called, so a test
    // may change them at any time before the action.
    bool shown = true;
    bool unlockSucceeds = true;
    bool deletionFails = false;

    VaultListViewModel::Dependencies deps() {
        VaultListViewModel::Dependencies d;
        d.vaultList = &vaults;
        d.initialProVaultIndexNotifier = &initialIndex;
        // Logs the attempt before looking at the flag, so a failed unlock still leaves its entry.
        // With unlockSucceeds false the task ends normally and onSuccess is simply not called, as
        // when the user gives up.
        d.selectVaultToUnlock = [this](VaultPublicDescription vault,
                                       std::function<void()> onSuccess) -> QCoro::Task<void> {
            log.push_back(QStringLiteral("unlock %1").arg(vaultIndexOf(vault)));
            if (unlockSucceeds) onSuccess();
            co_return;
        };
        // Follows the steps of a deletion: ask the question for the vault's kind, stop on a
        // refusal, then report an error if deletionFails is set. Nothing is removed from vaults.
        d.storyDeleteLockedVault = [this](VaultPublicDescription vault,
                                          StoryDeleteLockedVaultCallbacks cb) -> QCoro::Task<void> {
            const bool isPro = std::holds_alternative<ProVaultPublicDescription>(vault);
            // The conditional calls just one of the two callbacks, so a single question reaches
            // the log for each deletion.
            auto question = isPro ? cb.confirmProVaultDeletion() : cb.confirmPersoVaultDeletion();
            if (!co_await std::move(question)) co_return;
            if (deletionFails) cb.onError();
        };
        // Answers yes to every question. The log keeps the title and the first 20 characters of
        // the message, so "Your data will be er" is a cut text and not a whole one.
        d.confirmDeletion = [this](TextFn title, TextFn message) -> QCoro::Task<bool> {
            log.push_back(title() + QStringLiteral(" / ") + message().left(20));
            co_return true;
        };
        d.errorToast = toasts.error();
        d.isShown = [this] { return shown; };
        // The flag is written as a number, so the tests compare with biometry=0 or biometry=1.
        d.openVaultScreen = [this](VaultScreenOptions o) {
            log.push_back(QStringLiteral("vault screen biometry=%1").arg(o.shouldSuggestBiometry));
        };
        d.afterFrame = [this](std::function<void()> work) { frames.push_back(std::move(work)); };
        return d;
    }
    // Takes the pending work out before running it. Work queued by a running item therefore lands
    // in the emptied list, waits for the next flush and cannot disturb the loop. The final settle
    // lets the tasks started by that work go on.
    void flushFrames() {
        auto work = std::move(frames);
        frames.clear();
        for (auto& w : work) w();
        settle();
    }
};

TEST(VaultList, ShowsTheVaultsInTheListsOrderAndTheWelcomeTextWhenThereIsNone) {
    ListFixture f;
    // Built while the list is still empty, so the tiles checked further down can come only from a
    // change notification and not from the constructor.
    VaultListScreen screen(f.deps(), QStringLiteral("6.0.0"));
    EXPECT_TRUE(screen.tiles().empty());
    EXPECT_FALSE(screen.welcomeLabel()->isHidden());
    // The indexes 2, 3, 1 are deliberately not ascending: a page that sorted by index would put
    // vault 1 first and fail the two index checks.
    f.vaults.setValue({perso(2, "A"), perso(3, "B"), pro(1, "ACME", "someone.with.a.very.long.address@example.com")});
    settle();
    const auto tiles = screen.tiles();
    // Has to be an assertion that stops the test, since the next lines index into the tiles.
    ASSERT_EQ(tiles.size(), 3u);
    EXPECT_EQ(vaultIndexOf(tiles[0]->vault()), 2);
    EXPECT_EQ(vaultIndexOf(tiles[2]->vault()), 1);
    EXPECT_TRUE(screen.welcomeLabel()->isHidden());
    // At 220 pixels the 44-character address does not fit beside the tile's other content, so the
    // shown text must end with the single ellipsis character, not with three dots.
    tiles[2]->resize(220, 52);
    EXPECT_TRUE(tiles[2]->shownEmail().endsWith(QStringLiteral("…")));
}

TEST(VaultList, OpeningShowsTheVaultScreenOnlyAfterAnUnlockWhileTheListIsShown) {
    struct Case {
        bool unlocks;
        bool shown;
        std::vector<QString> log;
    };
    // Each row logs the unlock, because that comes first in all of them. The vault screen needs
    // both conditions: row two lacks the success, and row three succeeds after the list has gone
    // out of view.
    for (const auto& c : std::vector<Case>{{true, true, {"unlock 4", "vault screen biometry=0"}},
                                           {false, true, {"unlock 4"}},
                                           {true, false, {"unlock 4"}}}) {
        ListFixture f;
        f.unlockSucceeds = c.unlocks;
        f.shown = c.shown;
        VaultListViewModel model(f.deps());
        // No frame is flushed in this test, so the vault screen entry must be written directly on
        // success. This differs from the automatic opening of a pro vault, which waits for a
        // frame.
        start(model.onSelectVault(perso(4, "A"), false));
        EXPECT_EQ(f.log, c.log);
    }
}

TEST(VaultList, DeletionAsksTheConfirmationOfTheVaultsKindAndToastsAFailure) {
    struct Case {
        VaultPublicDescription vault;
        bool fails;
        QString asked;
        std::vector<QString> toasts;
    };
    // The expected question is the title, a slash and the first 20 characters of the message,
    // compared letter for letter. A change to either text therefore has to be repeated here.
    for (const auto& c : std::vector<Case>{
             {perso(1, "A"), false, QStringLiteral("Remove this vault? / Your data will be er"), {}},
             {pro(2, "ACME", "a@b.c"), false, QStringLiteral("Delete vault on this device / You will loose the a"), {}},
             {perso(1, "A"),
              true,
              QStringLiteral("Remove this vault? / Your data will be er"),
              {QStringLiteral("The vault deletion failed")}}}) {
        ListFixture f;
        f.deletionFails = c.fails;
        VaultListViewModel model(f.deps());
        start(model.onDeleteVaultPressed(c.vault));
        settle();
        // The log must hold exactly the one question, including when the deletion fails: no second
        // prompt, no unlock and no vault screen.
        EXPECT_EQ(f.log, std::vector<QString>{c.asked});
        EXPECT_EQ(f.toasts.errors, c.toasts);
    }
}

TEST(VaultList, AProVaultJustSetUpOpensByItselfAfterTheFrameAndOnlyOnce) {
    ListFixture f;
    // The list is filled before the model exists, so the index set later can be looked up at once.
    f.vaults.setValue({perso(1, "A"), pro(5, "ACME", "a@b.c")});
    VaultListViewModel model(f.deps());
    f.initialIndex.setValue(std::int64_t{1});  // no pro vault has it
    f.flushFrames();
    // Index 1 does exist in the list, but it belongs to a personal vault. Flushing first makes the
    // check meaningful, since an opening still waiting for its frame would otherwise go unnoticed.
    EXPECT_TRUE(f.log.empty());
    f.initialIndex.setValue(std::int64_t{5});
    EXPECT_TRUE(f.log.empty());  // not before the frame
    f.flushFrames();
    // This path suggests biometry, whereas the press on a tile tested above, made with false as
    // its second argument, ends in biometry=0.
    EXPECT_EQ(f.log, (std::vector<QString>{QStringLiteral("unlock 5"), QStringLiteral("vault screen biometry=1")}));
    f.initialIndex.setValue(std::int64_t{5});
    f.flushFrames();
    // The two entries are those of the first opening. Announcing index 5 again adds neither an
    // unlock nor a screen, even after another flush.
    EXPECT_EQ(f.log.size(), 2u);
}

// ---- Unlock glue ----

TEST(SelectVaultToUnlock, ErrorKindsBecomeTheirToasts) {
    using K = UiStoryOnSelectVaultForUnlockErrors;
    // One row for each error kind with the exact text of its toast. The two outdated biometric
    // kinds differ in their text: the temporized one tells the user to wait instead of using the
    // password.
    const std::vector<std::pair<K, QString>> table{
        {K::pendingAdminAuthorization, QStringLiteral("Waiting for an administrator authorization.")},
        {K::deactivatedByAdmin, QStringLiteral("Your device was deactivated by an administrator.")},
        {K::deviceRevoked, QStringLiteral("Your device was revoked.")},
        {K::connectionIssue, QStringLiteral("You have no internet connection.")},
        {K::outdatedBiometricPassword,
         QStringLiteral("Biometric setup is outdated, please use your password to reconfigure.")},
        {K::outdatedBiometricPasswordTemporized,
         QStringLiteral("Biometric setup outdated, your vault is temporarily blocked. Please retry in a few minutes.")},
    };
    for (const auto& [kind, text] : table) {
        ToastRecorder toasts;
        // Just the error toast is set, so reporting an error must get by without any of the other
        // screens.
        UnlockScreens screens;
        screens.errorToast = toasts.error();
        bool succeeded = false;
        // The kind is copied into the closure. A lambda coroutine reads its captures from the
        // closure object and not from its own frame, so story has to live until the task has
        // finished.
        StoryOnSelectVaultForUnlock story =
            [kind = kind](VaultPublicDescription, StoryOnSelectVaultForUnlockCallbacks cb) -> QCoro::Task<void> {
            cb.onError(kind);
            co_return;
        };
        start(selectVaultToUnlock(story, screens, perso(1, "A"), [&] { succeeded = true; }));
        EXPECT_EQ(toasts.errors, std::vector<QString>{text});
        // The story returned normally after its error, so this shows that the end of the task is
        // not taken for a successful unlock.
        EXPECT_FALSE(succeeded);
    }
}

TEST(SelectVaultToUnlock, AFailureIsToastedByItsTextOrAsAnUnknownError) {
    const auto known = std::make_shared<const ProServerNotFoundException>();
    // The first expected text is computed with errorText, so it follows the translations. The null
    // row covers a failure that carries no exception, which must still give the user a message.
    const std::vector<std::pair<std::shared_ptr<const KelvaroException>, QString>> table{
        {known, errorText(known.get())},
        {nullptr, QStringLiteral("Unknown error")},
    };
    for (const auto& [failure, text] : table) {
        ToastRecorder toasts;
        UnlockScreens screens;
        screens.errorToast = toasts.error();
        StoryOnSelectVaultForUnlock story =
            [failure = failure](VaultPublicDescription, StoryOnSelectVaultForUnlockCallbacks cb) -> QCoro::Task<void> {
            cb.showErrorToast(failure);
            co_return;
        };
        start(selectVaultToUnlock(story, screens, perso(1, "A"), {}));
        EXPECT_EQ(toasts.errors, std::vector<QString>{text});
    }
}

TEST(SelectVaultToUnlock, TheForgottenLinkLeadsToThePageOfTheVaultsKindOnlyWhenOffered) {
    struct Case {
        bool isPro;
        bool canShowForgotten;
        QString opened;  // "" when no link
    };
    // Rows one and two differ in the kind of vault and so in the page opened. Row three takes the
    // pro vault again with the link withheld, which shows that the kind alone does not bring the
    // link.
    for (const auto& c : std::vector<Case>{{false, true, QStringLiteral("forgotten 3")},
                                           {true, true, QStringLiteral("pro reset 3")},
                                           {true, false, QString()}}) {
        std::optional<PasswordDialogRequest> shown;
        QString opened;
        UnlockScreens screens;
        // Keeps the request for inspection and answers with no password, as a dismissed dialog
        // does.
        screens.showPasswordDialog = [&](PasswordDialogRequest r) -> QCoro::Task<std::optional<QString>> {
            shown = r;
            co_return std::nullopt;
        };
        // Both page ports write to the same string, so opening the wrong page shows up as a wrong
        // text and not as a missing one.
        screens.pushForgottenPassword = [&](std::int64_t i) { opened = QStringLiteral("forgotten %1").arg(i); };
        screens.pushProVaultResetPassword = [&](std::int64_t i) { opened = QStringLiteral("pro reset %1").arg(i); };
        auto callbacks = unlockCallbacks(screens, {});
        EXPECT_EQ(callbacks.biometricPromptText, QStringLiteral("Unlock vault"));
        // The first member, 3, is the vault index that must come back in the opened page's text.
        // The third holds the two name parts counted below.
        start(callbacks.showPasswordPrompt(
            {3, c.isPro, {QStringLiteral("ACME"), QStringLiteral("a@b.c")}, {}, c.canShowForgotten}));
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->message, QStringLiteral("Type your master password to continue"));
        EXPECT_EQ(shown->vaultNameDescriptors.size(), 2);
        // The link is offered by setting the callback and withheld by leaving it empty, so its
        // truth value tells whether the dialog has a link.
        EXPECT_EQ(static_cast<bool>(shown->onForgotPasswordPressed), !c.opened.isEmpty());
        if (shown->onForgotPasswordPressed) shown->onForgotPasswordPressed();
        EXPECT_EQ(opened, c.opened);
    }
}

TEST(SelectVaultToUnlock, AFirstProPasswordAlwaysRequiresSpecialCharacters) {
    std::optional<std::pair<QString, bool>> pushed;
    UnlockScreens screens;
    screens.pushCreateMasterPassword = [&](QString title, bool special) -> QCoro::Task<std::optional<QString>> {
        pushed = std::make_pair(title, special);
        co_return QStringLiteral("Chosen-Pass-123");
    };
    // The argument is false, yet the page below must still be opened with special characters
    // required: for a first password the requirement does not come from this argument.
    auto answer = start(unlockCallbacks(screens, {}).askNewMasterPassword(false));
    settle();
    ASSERT_TRUE(pushed);
    EXPECT_EQ(pushed->first, QStringLiteral("Choose a master password"));
    EXPECT_TRUE(pushed->second);
    // The value is an optional inside an optional: the outer one is empty while the task runs, the
    // inner one when no password was chosen. An unfinished task thus also fails this comparison.
    EXPECT_EQ(answer->value.value_or(std::nullopt), std::optional<QString>(QStringLiteral("Chosen-Pass-123")));
}

// ---- Password prompt ----

TEST(UnlockPasswordDialog, ShowsEachCheckOutcomeAndClosesOnlyOnSuccess) {
    // Taken once, so that the two delays at the end are measured from the very instant their dates
    // were built from.
    const DateTime now = DateTime::now();
    struct Case {
        const char* name;
        CheckPasswordResult result;
        QString error;  // "" when the dialog closes
    };
    // A refusal has a fixed text, an error with an exception shows that exception's own text, and
    // an error without one falls back to a general message. The empty text of the last row marks
    // the case where the dialog closes.
    const std::vector<Case> cases{
        {"wrong", CheckPasswordFailed{}, QStringLiteral("Wrong password")},
        {"program exception", CheckPasswordError{std::make_shared<const WrongMasterPasswordException>()},
         QStringLiteral("Wrong master password.")},
        {"no exception", CheckPasswordError{}, QStringLiteral("An error occured.")},
        {"accepted", CheckPasswordSuccess{}, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestWindow window;
        PasswordDialogRequest request;
        request.message = QStringLiteral("Type your master password to continue");
        request.onCheckPassword = [result = c.result](QString) -> QCoro::Task<CheckPasswordResult> {
            co_return result;
        };
        auto answer = start(showUnlockPasswordDialog(window.dialogs(), request));
        // The dialog is already on top here because start runs the task up to its first wait,
        // before any event is processed.
        auto* dialog = dynamic_cast<UnlockPasswordDialog*>(window.dialogs().top());
        ASSERT_NE(dialog, nullptr);
        // Enter on the empty field must be stopped by the dialog itself. Had the check run, the
        // accepted case would have closed the dialog here.
        QTest::keyClick(dialog->passwordField()->field(), Qt::Key_Return);
        EXPECT_EQ(dialog->errorText(), QStringLiteral("This field is required"));
        QTest::keyClicks(dialog->passwordField()->field(), QStringLiteral("typed"));
        QTest::mouseClick(dialog->continueButton(), Qt::LeftButton);
        settle();
        if (c.error.isEmpty()) {
            // Stops the test if the dialog is still open, because the next line dereferences the
            // answer. That answer is the typed password itself, not the result of the check.
            ASSERT_TRUE(answer->done);
            EXPECT_EQ(*answer->value, std::optional<QString>(QStringLiteral("typed")));
        } else {
            EXPECT_FALSE(answer->done);
            EXPECT_EQ(dialog->errorText(), c.error);
            EXPECT_EQ(dialog->passwordField()->field()->text(), QStringLiteral("typed"));
            // Ready for the next try: the field has the focus, its text selected.
            EXPECT_EQ(dialog->focusWidget(), dialog->passwordField()->field());
            EXPECT_EQ(dialog->passwordField()->field()->selectedText(), QStringLiteral("typed"));
        }
    }
    // 125 seconds are 2 minutes and 5 seconds, written 2'5" without a leading zero. Below one
    // minute the minutes part is left out, so 42 seconds give 42".
    EXPECT_EQ(retryDelayText(CheckPasswordTemporized{now.addSeconds(125)}, now), QStringLiteral("2'5\""));
    EXPECT_EQ(retryDelayText(CheckPasswordTemporized{now.addSeconds(42)}, now), QStringLiteral("42\""));
}

TEST(UnlockPasswordDialog, ABlockedTryCountsDownWithContinueDisabledThenAllowsTheNextOne) {
    TestWindow window;
    // One clock is shared by the dialog, the timers and the check, so the retry date, the
    // remaining time and the ticks agree without any real waiting.
    auto clock = std::make_shared<FakeClock>();
    FakeTimerFactory timers(clock);
    int checks = 0;
    PasswordDialogRequest request;
    request.message = QStringLiteral("Type your master password to continue");
    request.onCheckPassword = [&checks, clock](QString) -> QCoro::Task<CheckPasswordResult> {
        // The first try is blocked for 125 seconds from the clock's current time and any later one
        // is accepted. The count therefore tells whether a key press reached the check.
        if (++checks == 1) co_return CheckPasswordTemporized{clock->now().addSeconds(125)};
        co_return CheckPasswordSuccess{};
    };
    // Built directly instead of through showUnlockPasswordDialog, so that the test's clock and
    // timers can be passed in.
    auto* dialog = new UnlockPasswordDialog(request, nullptr, clock, &timers);
    auto answer = start(window.dialogs().open<QString>(dialog));
    QTest::keyClicks(dialog->passwordField()->field(), QStringLiteral("typed"));
    QTest::keyClick(dialog->passwordField()->field(), Qt::Key_Return);
    settle();
    ASSERT_NE(dialog->countdown(), nullptr);
    EXPECT_EQ(dialog->countdown()->text(), QStringLiteral("Too many attempts, retry in 2'5\""));
    EXPECT_FALSE(dialog->continueButton()->isEnabled());

    // Enter is ignored while the try is blocked; the countdown follows the clock.
    QTest::keyClick(dialog->passwordField()->field(), Qt::Key_Return);
    settle();
    EXPECT_EQ(checks, 1);
    timers.advance(std::chrono::seconds(80));
    // 125 seconds less the 80 that have passed leave 45, which is under a minute and so has no
    // minutes part.
    EXPECT_EQ(dialog->countdown()->text(), QStringLiteral("Too many attempts, retry in 45\""));

    // Once the date has passed, the countdown goes and the next try is taken.
    timers.advance(std::chrono::seconds(46));
    // 80 and 46 make 126 seconds, one more than the block lasts, so the date is clearly in the
    // past.
    settle();
    EXPECT_EQ(dialog->countdown(), nullptr);
    EXPECT_TRUE(dialog->continueButton()->isEnabled());
    QTest::mouseClick(dialog->continueButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(checks, 2);
    ASSERT_TRUE(answer->done);
    EXPECT_EQ(*answer->value, std::optional<QString>(QStringLiteral("typed")));
}

}  // namespace vault_list_and_unlock_test
}  // namespace
}  // namespace kelvaro

namespace kelvaro {
namespace {
namespace vault_list_and_unlock_test {

using namespace testing;

// ---- Choice of a vault for a link ----

struct ChooseFixture {
    // Vault 1 sits at position 0 and vault 2 at position 1. The test of the choices relies on this
    // when it turns a pressed index into a position.
    Observable<std::vector<VaultPublicDescription>> vaults{
        {PersoVaultPublicDescription{1, QStringLiteral("A")}, PersoVaultPublicDescription{2, QStringLiteral("B")}}};
    // Empty means that no vault is open. The model reads it through a callback at the time of the
    // press.
    std::optional<CurrentVault> current;
    std::vector<QString> log;
    std::vector<std::function<void()>> frames;
    bool unlocks = true;

    ChooseVaultToUnlockViewModel::Dependencies deps(bool personalOnly = false) {
        ChooseVaultToUnlockViewModel::Dependencies d;
        d.vaultList = &vaults;
        d.personalVaultsOnly = personalOnly;
        d.currentVault = [this] { return current; };
        // Clears the current vault as well as logging, so a later look at currentVault sees the
        // locked state.
        d.lockAll = [this]() -> QCoro::Task<void> {
            log.push_back(QStringLiteral("lockAll"));
            current.reset();
            co_return;
        };
        d.selectVaultToUnlock = [this](VaultPublicDescription v, std::function<void()> ok) -> QCoro::Task<void> {
            log.push_back(QStringLiteral("unlock %1").arg(vaultIndexOf(v)));
            if (unlocks) ok();
            co_return;
        };
        d.isShown = [] { return true; };
        d.popToRoot = [this] { log.push_back(QStringLiteral("popToRoot")); };
        d.afterFrame = [this](std::function<void()> w) { frames.push_back(std::move(w)); };
        d.openVaultScreen = [this](VaultScreenOptions) { log.push_back(QStringLiteral("vault screen")); };
        d.onChoice = [this](std::int64_t i, bool pro) {
            log.push_back(QStringLiteral("choice %1 %2").arg(i).arg(pro));
        };
        d.onCancel = [this] { log.push_back(QStringLiteral("cancel")); };
        d.close = [this] { log.push_back(QStringLiteral("close")); };
        return d;
    }
    void flush() {
        // The exchange empties the member before the first item runs, so work queued meanwhile
        // waits for the next flush. The loop keeps the taken list alive until it ends.
        for (auto& w : std::exchange(frames, {})) w();
    }
};

TEST(ChooseVaultToUnlock, TheOpenVaultIsReopenedWithoutLockAndAnotherIsUnlockedAfterLockingAll) {
    struct Case {
        const char* name;
        std::int64_t pressed;
        bool unlocks;
        std::vector<QString> log;
    };
    // The open vault needs neither lockAll nor unlock. For another one the locking comes first, so
    // a cancelled unlock leaves everything locked: the page stays, no choice is reported and no
    // screen opens. On success the page is popped before the choice is told, and the vault screen
    // comes last.
    const std::vector<Case> cases{
        {"already open", 1, true, {"popToRoot", "choice 1 0", "vault screen"}},
        {"another vault", 2, true, {"lockAll", "unlock 2", "popToRoot", "choice 2 0", "vault screen"}},
        {"another vault, unlock cancelled", 2, false, {"lockAll", "unlock 2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChooseFixture f;
        f.current = CurrentVault{1, false};
        f.unlocks = c.unlocks;
        ChooseVaultToUnlockViewModel model(f.deps());
        start(model.onVaultPressed(f.vaults.value()[static_cast<std::size_t>(c.pressed - 1)]));
        // Runs the deferred work before the comparison, so an opening that waits for a frame is
        // counted too.
        f.flush();
        EXPECT_EQ(f.log, c.log);
    }
}

TEST(ChooseVaultToUnlock, PersonalOnlyHidesProVaultsAndCloseCancelsOnce) {
    ChooseFixture f;
    f.vaults.setValue({pro(3, "ACME", "a@b.c")});
    // Both models read the same list with its single pro vault, so the differing counts come from
    // the filter alone.
    ChooseVaultToUnlockViewModel personalOnly(f.deps(true));
    EXPECT_TRUE(personalOnly.vaults().empty());
    ChooseVaultToUnlockViewModel all(f.deps(false));
    EXPECT_EQ(all.vaults().size(), 1u);
    all.onClosePressed();
    // The cancellation is reported before the page closes, and just once.
    EXPECT_EQ(f.log, (std::vector<QString>{QStringLiteral("cancel"), QStringLiteral("close")}));
}

TEST(ChooseVaultToUnlock, ANewerPageReplacesTheOldOneWithoutRunningItsActions) {
    TestWindow window;
    ChooseFixture f;
    auto* home = window.navigator().currentPage();
    auto* first = new ChooseVaultToUnlock(chooseVaultToUnlockMessage(ChooseVaultToUnlockReason::totp), f.deps());
    auto firstShown = start(showChooseVaultToUnlockPage(&window.navigator(), home, first));
    settle();
    // Shows that the first page was really up with both vaults, so its replacement below is not
    // that of an empty page.
    EXPECT_EQ(first->rows().size(), 2u);
    auto* second = new ChooseVaultToUnlock(chooseVaultToUnlockMessage(ChooseVaultToUnlockReason::contact), f.deps());
    auto secondShown = start(showChooseVaultToUnlockPage(&window.navigator(), home, second));
    settle();
    // Replacing the page ends the first caller's wait. Without this, whoever awaited the old page
    // would hang for good.
    EXPECT_TRUE(firstShown->done);
    EXPECT_FALSE(secondShown->done);
    // The home page and the second choice: the new page took the old one's place and was not
    // stacked on it.
    EXPECT_EQ(window.navigator().pageCount(), 2);
    EXPECT_EQ(window.navigator().currentPage(), second);
    // Being replaced is not a cancellation, so the first page must not report one. An entry here
    // would tell the old link's caller about a decision the user did not make.
    EXPECT_TRUE(f.log.empty());
    second->closeButton()->click();
    settle();
    EXPECT_TRUE(secondShown->done);
    // One cancellation, from the second page. Unlike in the model's own test there is no close
    // entry: the page leaves the navigator without the fixture's close callback.
    EXPECT_EQ(f.log, (std::vector<QString>{QStringLiteral("cancel")}));
}

}  // namespace vault_list_and_unlock_test
}  // namespace
}  // namespace kelvaro
