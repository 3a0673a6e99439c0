// The vault creation pages' logic with fake stories: where each choice leads, what each
// outcome of the pro preset shows, and the new empty personal vault's form and story.
#include "gui/dialogs/pdf_view.h"
#include "gui/pages/vault_creation/vault_creation_screens.h"
#include "gui/pages/vault_creation/vault_creation_view_models.h"

#include "foundation/exceptions/exceptions.h"
#include "gui/controls/privacy_policy_tile.h"
#include "gui/gui_test_support.h"
#include "gui/pages/pages_test_support.h"
#include "gui/qstring_printer.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace kelvaro {
namespace {

using namespace testing;

// Checks the creation pages by replacing the stories and the page openers with lambdas that record
// what was called. A test makes a choice or fills in the form, presses the continue or finish
// button's handler, and compares the recorded pages and toasts with a table. The fake stories
// report their outcome through the same callbacks a real one would get, so the tables map
// callbacks to what the user sees. Dependencies left empty stand for pages the program does not
// have, and the screens are built from the same dependencies to check that such choices are
// hidden.
TEST(CreateVault, PersonalIsChosenFirstAndEachProPresetOutcomeShowsWhatItShould) {
    struct Case {
        const char* name;
        std::function<void(CreateProVaultWithPreconfigCallbacks&)> outcome;
        std::vector<QString> toasts;
        // Empty when the outcome leaves the user on the page.
        std::vector<QString> opened;
    };
    // A toast and a page are independent: a server that is not found shows its message and still
    // opens the manual set-up, while a failed lookup, an unregistered server and any other failure
    // show a message and open nothing.
    const std::vector<Case> cases{
        {"no preset", [](auto& cb) { cb.onNoPreset(); }, {}, {"manual"}},
        {"server not found", [](auto& cb) { cb.onServerNotFound(QStringLiteral("Kelvaro PRO route not found.")); },
         {"Kelvaro PRO route not found."}, {"manual"}},
        {"host lookup failed", [](auto& cb) { cb.onHostLookupFailed(); },
         {"This URL cannot be resolved (failed DNS lookup)."}, {}},
        {"not registered", [](auto& cb) { cb.onServerNotRegistered(); },
         {"This URL is not registered with Kelvaro and is therefore not authorized."}, {}},
        {"other failure", [](auto& cb) { cb.onOtherFailure(); }, {"An error occured."}, {}},
        {"success", [](auto& cb) { cb.onSuccess(ProVaultConfig{}, QStringLiteral("https://pro.test")); }, {},
         {"email https://pro.test"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ToastRecorder toasts;
        std::vector<QString> opened;
        QString loader;
        CreateVaultViewModel::Dependencies deps;
        deps.errorToast = toasts.error();
        deps.openCreatePersoVault = [&] { opened.push_back(QStringLiteral("personal")); };
        deps.openCreateProVault = [&] { opened.push_back(QStringLiteral("manual")); };
        deps.openProVaultEmailSetup = [&](ProVaultConfig, QString url) { opened.push_back(QStringLiteral("email ") + url); };
        // Nothing suspends in this fake, and a QCoro task starts at once, so the outcome has been
        // delivered before the checks after start(). The loader's text is asked for first, as it
        // is the model that words it.
        deps.storyCreateProVaultWithPreconfig = [&](CreateProVaultWithPreconfigCallbacks cb) -> QCoro::Task<void> {
            loader = cb.loaderText(QStringLiteral("ACME"));
            c.outcome(cb);
            co_return;
        };
        // A new model for each row, so neither the choice nor a toast carries over.
        CreateVaultViewModel model(deps);
        EXPECT_EQ(model.choice(), CreateVaultChoice::personal);
        model.choose(CreateVaultChoice::pro);
        start(model.onContinuePressed());
        EXPECT_EQ(loader, QStringLiteral("Verifying ACME..."));
        EXPECT_EQ(toasts.errors, c.toasts);
        EXPECT_EQ(opened, c.opened);
    }
    ToastRecorder toasts;
    std::vector<QString> opened;
    CreateVaultViewModel::Dependencies deps;
    deps.errorToast = toasts.error();
    deps.openCreatePersoVault = [&] { opened.push_back(QStringLiteral("personal")); };
    CreateVaultViewModel model(deps);
    start(model.onContinuePressed());
    EXPECT_EQ(opened, std::vector<QString>{QStringLiteral("personal")});
    // Without a pro set-up in the program, the pro choice is not offered at all.
    EXPECT_FALSE(model.offers(CreateVaultChoice::pro));
    // Choosing what is not offered is ignored, so the choice stays on personal.
    model.choose(CreateVaultChoice::pro);
    EXPECT_EQ(model.choice(), CreateVaultChoice::personal);
    CreateVaultScreen screen(deps);
    // The screen is never shown, so isVisible() would be false for every child. isVisibleTo()
    // tells whether the radio button would appear if the screen did.
    EXPECT_FALSE(screen.radio(CreateVaultChoice::pro)->isVisibleTo(&screen));
    EXPECT_TRUE(toasts.errors.empty());
}

TEST(CreatePersoVault, EachChoiceOpensItsPage) {
    for (const auto& [choice, expected] : std::vector<std::pair<PersoVaultCreationChoice, QString>>{
             {PersoVaultCreationChoice::virgin, QStringLiteral("virgin")},
             {PersoVaultCreationChoice::sync, QStringLiteral("pairing")},
             {PersoVaultCreationChoice::recover, QStringLiteral("recover")}}) {
        QString opened;
        // Filled by position: the openers for a new vault, for pairing and for recovery, then a
        // last member left empty.
        CreatePersoVaultViewModel model({[&] { opened = QStringLiteral("virgin"); },
                                         [&] { opened = QStringLiteral("pairing"); },
                                         [&] { opened = QStringLiteral("recover"); }, {}});
        EXPECT_EQ(model.choice(), PersoVaultCreationChoice::virgin);
        model.choose(choice);
        model.onContinuePressed();
        EXPECT_EQ(opened, expected);
    }
    // Pages this program does not have yet are not offered.
    QString opened;
    CreatePersoVaultViewModel::Dependencies deps{[&] { opened = QStringLiteral("virgin"); }, {}, {}, {}};
    CreatePersoVaultViewModel model(deps);
    // No opener was given for recovery, so this has no effect and the next press opens the page of
    // the default choice.
    model.choose(PersoVaultCreationChoice::recover);
    model.onContinuePressed();
    EXPECT_EQ(opened, QStringLiteral("virgin"));
    CreatePersoVaultScreen screen(deps);
    EXPECT_TRUE(screen.radio(PersoVaultCreationChoice::virgin)->isVisibleTo(&screen));
    EXPECT_FALSE(screen.radio(PersoVaultCreationChoice::sync)->isVisibleTo(&screen));
    EXPECT_FALSE(screen.radio(PersoVaultCreationChoice::recover)->isVisibleTo(&screen));
}

// Runs the form's model against one fake story. With outcome empty the story succeeds; a test sets
// it to play another ending. The model is declared last and so destroyed first, before the members
// its callbacks use through this.
struct VirginFixture {
    ToastRecorder toasts;
    std::vector<QString> log;
    QStringList names{QStringLiteral("Family")};
    std::function<void(StoryCreatePersoVaultCallbacks&)> outcome;
    Gate gate{true};
    int storyRuns = 0;
    std::unique_ptr<CreateVirginVaultViewModel> model;

    VirginFixture() {
        CreateVirginVaultViewModel::Dependencies deps;
        deps.isVaultNameTaken = [this](const QString& name) { return names.contains(name); };
        deps.errorToast = toasts.error();
        deps.successToast = toasts.success();
        deps.popToRoot = [this] { log.push_back(QStringLiteral("popToRoot")); };
        deps.openVaultScreen = [this](VaultScreenOptions o) {
            log.push_back(QStringLiteral("vault screen prompt=%1 biometry=%2")
                              .arg(o.shouldPromptPasswordSetup)
                              .arg(o.shouldSuggestBiometry));
        };
        // Name and callbacks are taken by value, which keeps them in the coroutine's frame while
        // it waits at the gate.
        deps.storyCreatePersoVault = [this](QString name, StoryCreatePersoVaultCallbacks cb) -> QCoro::Task<void> {
            // Counted before the gate, so a story that is still waiting is counted too.
            ++storyRuns;
            // With gate.open false the story stops here before any callback, which holds the
            // creation in its running state.
            auto waiting = gate.wait();
            co_await std::move(waiting);
            if (outcome) outcome(cb);
            else {
                cb.onCreated(name);
                cb.onDone();
            }
        };
        model = std::make_unique<CreateVirginVaultViewModel>(deps);
    }
    // Sets both things canSubmit() asks for; what remains to refuse is the name itself.
    void fill(const QString& name) {
        model->setName(name);
        model->setTermsAccepted(true);
    }
};

TEST(CreateVirginVault, FinishNeedsANameAndTheTermsAndIsOffWhileTheCreationRuns) {
    VirginFixture f;
    EXPECT_FALSE(f.model->canSubmit());
    f.model->setName(QStringLiteral("Mine"));
    EXPECT_FALSE(f.model->canSubmit());
    f.model->setTermsAccepted(true);
    EXPECT_TRUE(f.model->canSubmit());
    f.gate.open = false;
    auto running = start(f.model->onFinishPressed());
    EXPECT_FALSE(f.model->canSubmit());
    // Pressed while the first story waits at the closed gate. storyRuns must stay at 1, so the
    // handler itself has to refuse, not just a disabled button.
    start(f.model->onFinishPressed());  // a second press while it runs
    f.gate.open = true;
    ASSERT_TRUE(spinUntil([&] { return running->done; }));
    EXPECT_EQ(f.storyRuns, 1);
    EXPECT_TRUE(f.model->canSubmit());
}

TEST(CreateVirginVault, NamesAreComparedExactlyWithThePersonalVaultsOnly) {
    struct Case {
        QString name;
        QString error;  // "" when accepted
    };
    // Only an exact match is taken: "family" differs from "Family" by its case and passes, and
    // three spaces pass because the name is neither trimmed nor counted as empty.
    for (const auto& c : std::vector<Case>{{QStringLiteral("Family"), QStringLiteral("Name \"Family\" is already used.")},
                                          {QStringLiteral("family"), QString()},
                                          {QStringLiteral("   "), QString()},
                                          {QString(), QStringLiteral("This field is required")}}) {
        SCOPED_TRACE(c.name.toStdString());
        VirginFixture f;
        // Makes the empty row go from "x" to nothing, so the required-field error is tested on a
        // field the user has cleared.
        f.model->setName(QStringLiteral("x"));  // the user has typed
        f.fill(c.name);
        EXPECT_EQ(f.model->state().nameError.value_or(QString()), c.error);
        start(f.model->onFinishPressed());
        settle();
        // The terms are accepted in every row, so a story that does not run was stopped by the
        // name.
        EXPECT_EQ(f.storyRuns, c.error.isEmpty() ? 1 : 0);
    }
}

TEST(CreateVirginVault, StoryOutcomesBecomeToastsAndPages) {
    struct Case {
        const char* name;
        std::function<void(StoryCreatePersoVaultCallbacks&)> outcome;
        std::vector<QString> errors;
        std::vector<QString> successes;
        std::vector<QString> log;
    };
    // The first row leaves the outcome empty and so takes the fixture's success path, onCreated
    // then onDone. The order of its log matters: the creation pages are popped before the vault
    // screen opens. The failures open nothing, and a null exception gets the general sentence.
    const std::vector<Case> cases{
        {"created", {}, {}, {"Vault My vault created"}, {"popToRoot", "vault screen prompt=1 biometry=0"}},
        {"name taken meanwhile", [](auto& cb) { cb.onNameTaken(); }, {"Name \"My vault\" is already used."}, {}, {}},
        {"program exception",
         [](auto& cb) { cb.onError(std::make_shared<const WrongMasterPasswordException>()); },
         {"Wrong master password."}, {}, {}},
        {"other failure", [](auto& cb) { cb.onError(nullptr); },
         {"An error occured."}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VirginFixture f;
        f.outcome = c.outcome;
        f.fill(QStringLiteral("My vault"));
        start(f.model->onFinishPressed());
        settle();
        EXPECT_EQ(f.toasts.errors, c.errors);
        EXPECT_EQ(f.toasts.successes, c.successes);
        EXPECT_EQ(f.log, c.log);
        // The name stays in the form and it can be submitted again, so after a failure the user
        // can retry without typing anew.
        EXPECT_EQ(f.model->state().name, QStringLiteral("My vault"));
        EXPECT_TRUE(f.model->canSubmit());
    }
}

TEST(CreateVirginVault, ThePrivacyLineUnderTheTermsOpensThePrivacyPolicy) {
    TestWindow window;
    // Empty dependencies are enough, as the privacy line opens its document without any of them.
    auto* page = new CreateVirginVaultScreen({});
    window.navigator().push(page);
    settle();
    ASSERT_FALSE(page->privacyPolicy()->isHidden());
    QTest::mouseClick(page->privacyPolicy()->text(), Qt::LeftButton);
    settle();
    auto* document = current<PDFView>(window);
    // current gives null when the page on top is of another type, so this checks that the document
    // was really opened.
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(page->termsCheckBox()->isChecked(), false);  // the line does not touch the terms
}

}  // namespace
}  // namespace kelvaro
