// The pro vault set-up pages' logic with fake stories: the field checks, where each outcome of
// the server check, the e-mail step and the code leads, and what the pages show meanwhile.
#include "gui/pages/pro_setup/pro_setup_screens.h"
#include "gui/pages/pro_setup/pro_setup_view_models.h"

#include "foundation/exceptions/exceptions.h"
#include "gui/gui_test_support.h"
#include "gui/pages/pages_test_support.h"
#include "gui/qstring_printer.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace kelvaro {
namespace {
namespace pro_setup_test {

using namespace testing;

// The validators are compared against these exact texts, so rewording a message in the code under
// test breaks the tests here. kRequired stands for an empty field, the two others for text that
// was typed but refused.
const QString kRequired = QStringLiteral("This field is required");
const QString kInvalidUrl = QStringLiteral("Invalid url");
const QString kInvalidEmail = QStringLiteral("Invalid email");

// Both tables pair an input with the expected result, where std::nullopt means the text is
// accepted. Emptiness is judged before spaces are dropped: "" gives kRequired while three spaces
// give kInvalidUrl, yet spaces around a good address do no harm.
TEST(ProSetupFields, TheAddressAndTheEmailChecks) {
    const struct {
        const char* text;
        std::optional<QString> error;
    } urls[] = {
        {"", kRequired},
        {"https://pro.company.test", std::nullopt},
        {"http://pro.company.test:8080/1", std::nullopt},
        {"  https://pro.company.test  ", std::nullopt},
        {"https://app.kelvaro.com/pro-setup?url=https%3A%2F%2Fpro.company.test", std::nullopt},
        // A scheme that merely contains "http" is not a web address.
        {"xhttp://pro.company.test", kInvalidUrl},
        {"httpx://pro.company.test", kInvalidUrl},
        {"kelvaro://pro-setup?url=https%3A%2F%2Fpro.company.test", kInvalidUrl},
        {"https://", kInvalidUrl},
        {"pro.company.test", kInvalidUrl},
        {"   ", kInvalidUrl},
        // Read leniently where the story reads leniently: a space or a lone "%" past the host passes...
        {"https://app.kelvaro.com/pro-setup?url=https://pro.company.test/a b", std::nullopt},
        {"https://pro.company.test/100%", std::nullopt},
        // ...a host or a port that cannot be one does not.
        {"https://pro company.test", kInvalidUrl},
        {"https://pro.company.test:99999", kInvalidUrl},
    };
    // The trace puts the input into any failure message, and EXPECT rather than ASSERT lets the
    // remaining rows run after one fails.
    for (const auto& c : urls) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(urlValidator(QString::fromUtf8(c.text)), c.error);
    }
    // The refused rows each break one rule: no dot after the "@", no "@" at all, nothing before
    // the "@", and a host name that begins with a hyphen.
    const struct {
        const char* text;
        std::optional<QString> error;
    } emails[] = {
        {"", kRequired},
        {"ann@company.test", std::nullopt},
        {"ann.o'neil+pro@mail.company.test", std::nullopt},
        // Compared without case.
        {"Ann.Smith@Company.TEST", std::nullopt},
        // An address among other words is found.
        {"my address: ann@company.test", std::nullopt},
        {"ann@company", kInvalidEmail},
        {"ann.company.test", kInvalidEmail},
        {"@company.test", kInvalidEmail},
        {"ann@-company.test", kInvalidEmail},
    };
    for (const auto& c : emails) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(emailValidator(QString::fromUtf8(c.text)), c.error);
    }
}

TEST(CreateProVault, EachOutcomeOfTheServerCheckShowsItsTextOrTheNextPage) {
    struct Case {
        const char* name;
        // Plays the server's answer by calling one callback of the set that the view model handed
        // to the story.
        std::function<void(CreateProVaultWithPreconfigCallbacks&)> outcome;
        std::optional<QString> error;
        // Expected navigation, one "bankName url" entry per opened page. An empty list means that
        // the user stays on this page.
        std::vector<QString> opened;
    };
    const std::vector<Case> cases{
        {"server not found",
         [](auto& cb) { cb.onServerNotFound(QStringLiteral("Kelvaro PRO route not found.")); },
         QStringLiteral("Kelvaro PRO route not found."),
         {}},
        {"host lookup failed",
         [](auto& cb) { cb.onHostLookupFailed(); },
         QStringLiteral("This URL cannot be resolved (failed DNS lookup)."),
         {}},
        {"not registered",
         [](auto& cb) { cb.onServerNotRegistered(); },
         QStringLiteral("This URL is not registered with Kelvaro and is therefore not authorized."),
         {}},
        {"other failure",
         [](auto& cb) { cb.onOtherFailure(); },
         QStringLiteral("An error occured. Are you sure this is the URL of an Kelvaro PRO server?"),
         {}},
        {"success",
         [](auto& cb) {
             cb.onSuccess(ProVaultConfig{QStringLiteral("ACME"), false}, QStringLiteral("https://pro.test"));
         },
         std::nullopt,
         {QStringLiteral("ACME https://pro.test")}},
    };
    // Each row gets its own model and its own recorders, so an error or an opened page from one
    // outcome cannot leak into the next. The recorders are declared before the model because the
    // hooks hold references to them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QString> opened;
        std::vector<QString> checked;
        QString loader;
        CreateProVaultViewModel::Dependencies deps;
        deps.openProVaultEmailSetup = [&](ProVaultConfig config, QString url) {
            opened.push_back(config.bankName + QLatin1Char(' ') + url);
        };
        // The story never awaits anything, so its outcome has been delivered by the time the call
        // returns and the expectations can follow submit() directly. The arguments are taken by
        // value, which keeps them in the coroutine's own frame.
        deps.storyCreateProVaultWithUrl = [&](QString url,
                                              CreateProVaultWithPreconfigCallbacks cb) -> QCoro::Task<void> {
            checked.push_back(url);
            // The loader text is built by the view model from the name it is given, so "ACME" here
            // must come back as "Verifying ACME...".
            loader = cb.loaderText(QStringLiteral("ACME"));
            c.outcome(cb);
            co_return;
        };
        // No url is set in the dependencies, so the first submission works on an empty field and
        // ends in kRequired.
        CreateProVaultViewModel model(deps);
        // A field error: nothing is sent.
        start(model.submit());
        EXPECT_EQ(model.state().fieldError, kRequired);
        model.setUrl(QStringLiteral("xhttp://pro.test"));
        start(model.submit());
        EXPECT_EQ(model.state().fieldError, kInvalidUrl);
        // Two submissions were refused by now; an empty record shows that the field check runs
        // before the story is started.
        EXPECT_TRUE(checked.empty());

        model.setUrl(QStringLiteral("https://pro.test"));
        start(model.submit());
        // Exactly one entry: the valid address went out once, and neither refused attempt was sent
        // late.
        EXPECT_EQ(checked, std::vector<QString>{QStringLiteral("https://pro.test")});
        EXPECT_EQ(model.state().fieldError, std::nullopt);
        EXPECT_EQ(loader, QStringLiteral("Verifying ACME..."));
        EXPECT_EQ(model.state().error, c.error);
        EXPECT_EQ(opened, c.opened);
        // The typed address stays in the state whatever the outcome, so after a failure the user
        // can correct it instead of typing it again.
        EXPECT_EQ(model.state().url, QStringLiteral("https://pro.test"));
    }
}

// The work meant for after the first frame is collected in a vector and run by hand, which lets
// the test look at the page both before and after the automatic check.
TEST(CreateProVault, APageOpenedWithAnAddressChecksItOnceAfterTheFirstFrameAndClearsTheOldError) {
    std::vector<std::function<void()>> frames;
    std::vector<QString> checked;
    // Captured by reference and switched between submissions, so one story serves both the failing
    // and the quiet run.
    bool fail = true;
    CreateProVaultViewModel::Dependencies deps;
    deps.url = QStringLiteral("https://pro.test");
    deps.afterFrame = [&](std::function<void()> work) { frames.push_back(std::move(work)); };
    deps.storyCreateProVaultWithUrl = [&](QString url, CreateProVaultWithPreconfigCallbacks cb) -> QCoro::Task<void> {
        checked.push_back(url);
        // When fail is false no callback is called at all. The error label can then be hidden only
        // by the submission itself, not by a success that arrives later.
        if (fail) cb.onHostLookupFailed();
        co_return;
    };
    CreateProVaultScreen screen(deps);
    EXPECT_EQ(screen.urlField()->text(), QStringLiteral("https://pro.test"));
    // Building the screen fills the field but must not start the check; it has only queued it.
    EXPECT_TRUE(checked.empty());
    // ASSERT stops the test here, since front() on an empty vector would be undefined behaviour.
    ASSERT_EQ(frames.size(), 1u);
    frames.front()();
    EXPECT_EQ(checked.size(), 1u);
    EXPECT_EQ(screen.errorLabel()->text(), QStringLiteral("This URL cannot be resolved (failed DNS lookup)."));
    // isHidden() reads the label's own state. isVisible() would also depend on the screen being
    // shown, which this test does not do.
    EXPECT_FALSE(screen.errorLabel()->isHidden());
    // The next submission clears the error first.
    fail = false;
    // The field still holds the address the page was opened with, so this click sends it a second
    // time.
    QTest::mouseClick(screen.nextButton(), Qt::LeftButton);
    EXPECT_EQ(checked.size(), 2u);
    EXPECT_TRUE(screen.errorLabel()->isHidden());
    // A field error shows under the field, from typing and Enter.
    screen.urlField()->clear();
    QTest::keyClicks(screen.urlField(), QStringLiteral("kelvaro://pro-setup?url=x"));
    QTest::keyClick(screen.urlField(), Qt::Key_Return);
    EXPECT_EQ(screen.fieldErrorLabel()->text(), kInvalidUrl);
    // Still 2: pressing Enter on a refused address does not reach the story.
    EXPECT_EQ(checked.size(), 2u);
}

TEST(ProVaultEmailSetup, EachOutcomeOfTheEmailStepLeadsWhereItShould) {
    struct Case {
        const char* name;
        std::function<void(ProSetupSubmitEmailCallbacks&)> outcome;
        std::optional<QString> error;
        // Both ways out of the page write into this one list, "root" or "confirm" with the vault's
        // index, so a wrong or an extra move shows up as a difference.
        std::vector<QString> went;
    };
    // The index must pass through unchanged: needsConfirmation(4) has to end as "confirm 4".
    const std::vector<Case> cases{
        {"authorised at once", [](auto& cb) { cb.openVault(); }, std::nullopt, {QStringLiteral("root")}},
        {"needs the code", [](auto& cb) { cb.needsConfirmation(4); }, std::nullopt, {QStringLiteral("confirm 4")}},
        {"refused e-mail",
         [](auto& cb) { cb.onError(std::make_shared<UnauthorizedEmailAddressException>()); },
         QStringLiteral("Unauthorized email address."),
         {}},
        {"unexpected", [](auto& cb) { cb.onUnexpectedError(); }, QStringLiteral("An error occured."), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QString> went;
        std::vector<QString> sent;
        ProVaultEmailSetupViewModel::Dependencies deps;
        deps.bankConfig = ProVaultConfig{QStringLiteral("ACME"), false};
        deps.url = QStringLiteral("https://pro.test");
        deps.popToRoot = [&] { went.push_back(QStringLiteral("root")); };
        deps.openEmailConfirmation = [&](std::int64_t index) {
            went.push_back(QStringLiteral("confirm %1").arg(index));
        };
        // Records the address before playing the outcome, so what was sent can be checked for
        // failing rows too.
        deps.storyProSetupSubmitEmail = [&](QString email, ProSetupSubmitEmailCallbacks cb) -> QCoro::Task<void> {
            sent.push_back(email);
            c.outcome(cb);
            co_return;
        };
        ProVaultEmailSetupScreen screen(deps);
        // Clicking with an empty field must stop at the field check. The later comparison of sent
        // with a single address also proves that this click sent nothing.
        QTest::mouseClick(screen.nextButton(), Qt::LeftButton);
        EXPECT_EQ(screen.fieldErrorLabel()->text(), kRequired);
        QTest::keyClicks(screen.emailField(), QStringLiteral("Ann@Company.test"));
        QTest::keyClick(screen.emailField(), Qt::Key_Return);
        // Sent as typed; the story compares without case.
        EXPECT_EQ(sent, std::vector<QString>{QStringLiteral("Ann@Company.test")});
        EXPECT_TRUE(screen.fieldErrorLabel()->isHidden());
        EXPECT_EQ(screen.viewModel().state().error, c.error);
        // The label is hidden exactly when the row expects no error: hidden for the first two
        // rows, shown for the last two.
        EXPECT_EQ(screen.errorLabel()->isHidden(), !c.error.has_value());
        EXPECT_EQ(went, c.went);
    }
}

// Sets just the index, the company name and the address; the other fields keep their defaults.
ProVaultPublicDescription proVault(std::int64_t index, const char* company, const char* email) {
    ProVaultPublicDescription vault;
    vault.index = index;
    vault.config.bankName = QString::fromUtf8(company);
    vault.email = QString::fromUtf8(email);
    return vault;
}

struct ConfirmationFixture {
    // The vault under test has index 3 but sits second in the list, behind another company, so
    // taking it by position or simply taking the first one would fail the checks for "ACME".
    Observable<std::vector<VaultPublicDescription>> list{std::vector<VaultPublicDescription>{
        proVault(1, "Other", "x@other.test"), proVault(3, "ACME", "ann@acme.test")}};
    ToastRecorder toasts;
    std::vector<QString> infos;
    int popsToRoot = 0;
    std::vector<QString> codes;
    int resends = 0;
    // Set this before a code is submitted, and resend before another e-mail is asked for: calling
    // an empty std::function throws.
    std::function<void(ProValidateEmailCallbacks&)> validation;
    std::function<void(ProResendEmailCallbacks&)> resend;

    EmailConfirmationViewModel::Dependencies dependencies() {
        EmailConfirmationViewModel::Dependencies deps;
        deps.vaultIndex = 3;
        deps.vaultList = &list;
        deps.popToRoot = [this] { ++popsToRoot; };
        deps.errorToast = toasts.error();
        deps.infoToast = [this](QString text) { infos.push_back(text); };
        deps.storyValidateEmail = [this](QString code, ProValidateEmailCallbacks cb) -> QCoro::Task<void> {
            codes.push_back(code);
            validation(cb);
            co_return;
        };
        // Reads the resend member at each call, so a test can swap the outcome between two clicks
        // on the same screen.
        deps.storyResendEmail = [this](ProResendEmailCallbacks cb) -> QCoro::Task<void> {
            ++resends;
            resend(cb);
            co_return;
        };
        return deps;
    }
};

TEST(EmailConfirmation, EachOutcomeOfTheCodeShowsItsTextOrToastAndLeavesWhenDone) {
    struct Case {
        const char* name;
        std::function<void(ProValidateEmailCallbacks&)> outcome;
        std::optional<QString> error;
        std::vector<QString> toasts;
        // 1 where the page has nothing left to do, confirmed or revoked; 0 where the user may try
        // again.
        int popsToRoot;
    };
    // A wrong code is told under the field, while a revoked device and an unexpected failure go to
    // a toast and leave the field's error empty.
    const std::vector<Case> cases{
        {"confirmed", [](auto& cb) { cb.onSuccess(); }, std::nullopt, {}, 1},
        {"wrong code",
         [](auto& cb) { cb.onError(std::make_shared<WrongValidationCodeException>()); },
         QStringLiteral("Wrong validation code."),
         {},
         0},
        {"revoked",
         [](auto& cb) { cb.revoked(std::make_shared<ProDeviceRevokedException>()); },
         std::nullopt,
         {QStringLiteral("Your device was revoked.")},
         1},
        {"unexpected",
         [](auto& cb) { cb.onUnexpectedError(); },
         std::nullopt,
         {QStringLiteral("An error occured.")},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConfirmationFixture f;
        f.validation = c.outcome;
        EmailConfirmationScreen screen(f.dependencies());
        EXPECT_EQ(screen.viewModel().state().bankName, QStringLiteral("ACME"));
        EXPECT_EQ(screen.instruction()->text(),
                  QStringLiteral("Type here the code you received by email at ann@acme.test"));
        QTest::keyClicks(screen.codeField(), QStringLiteral("123456"));
        QTest::mouseClick(screen.validateButton(), Qt::LeftButton);
        EXPECT_EQ(f.codes, std::vector<QString>{QStringLiteral("123456")});
        EXPECT_EQ(screen.viewModel().state().error, c.error);
        // Without an expected error the label's text must be empty, hence the fallback to an empty
        // QString.
        EXPECT_EQ(screen.errorLabel()->text(), c.error.value_or(QString()));
        EXPECT_EQ(f.toasts.errors, c.toasts);
        EXPECT_EQ(f.popsToRoot, c.popsToRoot);
        // The code stays for another try.
        EXPECT_EQ(screen.codeField()->text(), QStringLiteral("123456"));
    }
}

// One screen goes through a wrong code, a failed resend and a successful one in turn, so each step
// also shows what it does to the message left by the step before.
TEST(EmailConfirmation, AnotherEmailEmptiesTheCodeAndItsFailuresShowUnderTheField) {
    ConfirmationFixture f;
    f.validation = [](auto& cb) { cb.onError(std::make_shared<WrongValidationCodeException>()); };
    EmailConfirmationScreen screen(f.dependencies());
    QTest::keyClicks(screen.codeField(), QStringLiteral("000000"));
    QTest::keyClick(screen.codeField(), Qt::Key_Return);
    EXPECT_EQ(screen.errorLabel()->text(), QStringLiteral("Wrong validation code."));

    // The failed resend replaces "Wrong validation code." in the same label, keeps the typed code
    // and announces nothing.
    f.resend = [](auto& cb) { cb.onUnexpectedError(); };
    QTest::mouseClick(screen.resendButton(), Qt::LeftButton);
    EXPECT_EQ(screen.errorLabel()->text(), QStringLiteral("An error occured."));
    EXPECT_EQ(screen.codeField()->text(), QStringLiteral("000000"));
    EXPECT_TRUE(f.infos.empty());

    f.resend = [](auto& cb) { cb.emailSent(); };
    QTest::mouseClick(screen.resendButton(), Qt::LeftButton);
    // One failed and one successful request make 2.
    EXPECT_EQ(f.resends, 2);
    EXPECT_TRUE(screen.errorLabel()->isHidden());
    EXPECT_EQ(screen.codeField()->text(), QString());
    // A counter, not a flag: after a refused code, a failed resend and a successful one it stands
    // at 1, so the failures asked for no focus.
    EXPECT_EQ(screen.viewModel().state().focusRequests, 1);
    EXPECT_EQ(f.infos, std::vector<QString>{QStringLiteral("Email sent")});

    // The page follows the list; a vault that has left it leaves the lines empty.
    f.list.setValue({proVault(1, "Other", "x@other.test")});
    // The remaining vault has index 1, and its name must not be shown in place of the one that is
    // gone.
    EXPECT_EQ(screen.viewModel().state().bankName, QString());
    EXPECT_EQ(screen.viewModel().state().email, QString());
}

}  // namespace pro_setup_test
}  // namespace
}  // namespace kelvaro
