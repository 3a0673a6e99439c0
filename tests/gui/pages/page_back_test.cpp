// Every page pushed over the vault list, built as the program builds it, shows a control that
// leaves it, and Escape does the same from its text fields; the master-password page left that
// way answers nothing.
#include "gui/dialogs/pdf_view.h"
#include "gui/pages/account_form/account_form_adapters.h"
#include "gui/pages/account_form/internet_account_form.h"
#include "gui/pages/account_tile/password_history.h"
#include "gui/pages/adapters/opened_vault_screen.h"
#include "gui/pages/adapters/program_pages.h"
#include "gui/pages/master_password/create_master_password_screen.h"
#include "gui/pages/unlock/choose_vault_to_unlock.h"
#include "gui/pages/vault/vault_screen.h"
#include "gui/pages/vault_creation/vault_creation_screens.h"

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/stories/elements/element_stories.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "gui/controls/password_field.h"
#include "gui/gui_test_support.h"
#include "gui/pages/element_services_support.h"
#include "gui/pages/pages_test_support.h"
#include "support/run_task.h"
#include "support/simulated_device.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace kelvaro {
namespace {
namespace page_back_test {

using namespace testing;

// Pages are built from a table, pushed over the vault list and left again, first by a click on
// their back control and then, where they have a text field, by Escape. BackFixture supplies a
// simulated device with one vault and one account, the program's page factory and a test window.
// Its members depend on those declared before them, so the reverse order of destruction takes the
// window down before the pages, device and network it uses. A separate test awaits the
// master-password page's result and leaves it unanswered.
struct BackFixture {
    SimulatedNetwork network;
    SimulatedDevice device{network};
    std::shared_ptr<ProgramPages> pages;
    std::unique_ptr<TestWindow> window;
    QString accountId;

    // The vault becomes current before the account is added, because the story is given the
    // environment and no vault. The pages come before the window, whose first page they build.
    BackFixture() {
        auto vault = device.createVault(QStringLiteral("Perso"), QStringLiteral("pw-1"));
        device.env->roots->setCurrentVault(vault->publicDescription().index, false);
        runTask(storyAddInternetAccount(device.env,
                                        {QStringLiteral("Mail"),
                                         QStringLiteral("me@mail.test"),
                                         QStringLiteral("pw"),
                                         std::nullopt,
                                         QStringLiteral("0_0"),
                                         std::nullopt,
                                         {}},
                                        {}));
        // front() needs a list that is not empty; the account just added is the one in it.
        accountId = device.env->vaultListStates->internetAccountListState.value().front()->id;
        const WindowServices shown;
        ProgramPages::Options options;
        options.environment = device.env;
        options.window = shown;
        options.timers = network.timers.get();
        // Fills the services left unset with test forms, so no page copies to the desktop or opens
        // a link there.
        options.elementServices = completeElementServices(options.elementServices);
        pages = ProgramPages::create(options);
        // The lambda captures this, so the fixture has to stay at its address while the window
        // lives.
        window = std::make_unique<TestWindow>([this] { return pages->vaultListScreen(); }, nullptr, shown);
    }
    // Takes the window's services, so it can be called only once the constructor has made the
    // window.
    InternetAccountScreenDependencies accountPages() {
        AccountFormServices services;
        services.environment = device.env;
        services.window = window->services();
        services.timers = network.timers.get();
        return internetAccountScreenDependencies(services);
    }
};

struct Case {
    const char* name;
    // Called a second time for pages with a field, so it must return a new page at each call.
    std::function<Page*(BackFixture&)> build;
    // A single-line field of the page, for Escape; none on pages without one.
    std::function<QLineEdit*(Page*)> field;
};

// The builders receive the fixture as an argument and capture none, which lets the test give each
// case its own. The static_casts in the field functions are valid because each stands beside the
// builder of that very class.
std::vector<Case> pushedPages() {
    return {
        {"vault set-up", [](BackFixture& f) { return f.pages->createVaultScreen(); }, {}},
        {"personal vault ways", [](BackFixture& f) { return f.pages->createPersoVaultScreen(); }, {}},
        {"new empty vault", [](BackFixture& f) { return f.pages->createVirginVaultScreen(); },
         [](Page* p) { return static_cast<CreateVirginVaultScreen*>(p)->nameField(); }},
        {"master password",
         [](BackFixture& f) { return f.pages->createMasterPasswordScreen(QStringLiteral("Choose"), false); },
         [](Page* p) { return static_cast<CreateMasterPasswordScreen*>(p)->repeatField()->field(); }},
        {"vault choice",
         [](BackFixture& f) { return f.pages->chooseVaultToUnlock(QStringLiteral("Which vault?"), false, {}, {}); },
         {}},
        {"new account", [](BackFixture& f) { return new InternetAccountCreationScreen(f.accountPages()); },
         [](Page* p) { return static_cast<InternetAccountScreen*>(p)->form()->urlRows().front().field; }},
        {"account edition",
         [](BackFixture& f) { return new InternetAccountEditionScreen(f.accountPages(), f.accountId); },
         [](Page* p) { return static_cast<InternetAccountScreen*>(p)->form()->loginField(); }},
        {"password history",
         [](BackFixture&) {
             return new PasswordHistory({{QStringLiteral("1"), QStringLiteral("old"), DateTime::now()}}, {}, {});
         },
         {}},
        {"document",
         [](BackFixture&) {
             // The download gives no bytes, so the page has to offer its way back even without a
             // document to show.
             return new PDFView(
                 QUrl(QStringLiteral("https://example.org/tos.pdf")), [] { return QString(); },
                 [](QUrl) -> QCoro::Task<std::optional<QByteArray>> { co_return std::nullopt; });
         },
         {}},
        {"opened vault",
         [](BackFixture& f) -> Page* {
             // The services are put together from the fixture at the moment of the call, when its
             // window already exists.
             OpenedVaultServices services;
             services.environment = f.device.env;
             services.window = f.window->services();
             services.timers = f.network.timers.get();
             services.elementServices = completeElementServices({});
             return makeOpenedVaultScreen(std::move(services), VaultScreenOptions{});
         },
         {}},
    };
}

TEST(PageBack, EveryPushedPageHasAVisibleWayBackThatEscapeAlsoTakes) {
    for (const auto& c : pushedPages()) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, so the page count starts from the vault list alone.
        BackFixture f;
        Navigator& navigator = f.window->navigator();

        // A QPointer turns null when the page is deleted, which the waits below rely on.
        QPointer<Page> page = c.build(f);
        navigator.push(page);
        settle();
        ASSERT_NE(page->backControl(), nullptr);
        EXPECT_TRUE(page->backControl()->isVisible());
        EXPECT_TRUE(page->backControl()->isEnabled());
        QTest::mouseClick(page->backControl(), Qt::LeftButton);
        // Leaving may take some turns of the event loop. A deleted page counts as left, and the
        // null test comes first so that the navigator is not asked about it.
        EXPECT_TRUE(spinUntil([&] { return !page || !navigator.contains(page); }));
        // The one page remaining is the vault list: going back removed the pushed page and nothing
        // beneath it.
        EXPECT_EQ(navigator.pageCount(), 1);

        if (!c.field) continue;
        // The first page has been left, so Escape is tried on a new one.
        page = c.build(f);
        navigator.push(page);
        settle();
        QLineEdit* field = c.field(page);
        ASSERT_NE(field, nullptr);
        field->setFocus();
        // Text is entered first, so Escape has to leave the page from a field in use and not
        // merely from an empty one.
        QTest::keyClicks(field, QStringLiteral("typed"));
        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_TRUE(spinUntil([&] { return !page || !navigator.contains(page); }));
        EXPECT_EQ(navigator.pageCount(), 1);
    }
}

TEST(PageBack, LeavingTheMasterPasswordPageAnswersNothing) {
    BackFixture f;
    auto* page = f.pages->createMasterPasswordScreen(QStringLiteral("Choose"), false);
    // Pushed for a result, so that the test can see what a caller waiting for the password would
    // receive.
    auto answer = start(f.window->navigator().pushForResult<QString>(page));
    settle();
    // Both fields get the same text, so there is an entry that could be answered; going back must
    // still not hand it over.
    QTest::keyClicks(page->passwordField()->field(), QStringLiteral("Typed-but-left-42"));
    QTest::keyClicks(page->repeatField()->field(), QStringLiteral("Typed-but-left-42"));
    QTest::mouseClick(page->backControl(), Qt::LeftButton);
    // An assertion, as the value is dereferenced next and is there only once the task is done.
    ASSERT_TRUE(spinUntil([&] { return answer->done; }));
    // The dereference removes the task's own optional; the empty one inside is the missing answer.
    EXPECT_EQ(*answer->value, std::nullopt);
}

}  // namespace page_back_test
}  // namespace
}  // namespace kelvaro
