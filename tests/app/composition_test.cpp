// The composition root refuses a program that lacks a seam, and every page this build has is
// offered where its entry is.
#include "app/running_program.h"

#include "business_logic/business_state/flags/biometry_flags.h"
#include "business_logic/stories/autolock/autolock_stories.h"
#include "gui/pages/account_form/internet_account_form.h"
#include "gui/pages/account_form/internet_account_screens.h"
#include "gui/pages/adapters/program_pages.h"
#include "gui/pages/connector_account/connector_account_screens.h"
#include "gui/pages/credentials/credential_actions.h"
#include "gui/pages/credentials/credential_list_widget.h"
#include "gui/pages/import/import_credentials_screen.h"
#include "gui/pages/pairing/onboard_biometry_view.h"
#include "gui/pages/pairing/pairing_screens.h"
#include "gui/pages/pairing/physical_data_transfer_code_input.h"
#include "gui/pages/payments/payment_screens.h"
#include "gui/pages/payments/payments_view.h"
#include "gui/pages/pro_setup/pro_setup_screens.h"
#include "gui/pages/settings/global_settings.h"
#include "gui/pages/unlock/choose_vault_to_unlock.h"
#include "gui/pages/vault/vault_tab_segment.h"
#include "support/fake_partner.h"

#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "gui/controls/buttons.h"
#include "gui/controls/search_footer.h"

#include <boost/json/array.hpp>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <QToolButton>

#include <gtest/gtest.h>

#include <iostream>
#include <map>

namespace kelvaro {
namespace {

using namespace testing;

TEST(Composition, AProgramWithoutOneOfItsSeamsIsRefusedWhenComposed) {
    ProgramWorld world;
    const struct {
        const char* seam;
        std::function<void(PlatformSeams&)> erase;
    } cases[] = {
        {"a files directory", [](PlatformSeams& s) { s.files = nullptr; }},
        {"a clock", [](PlatformSeams& s) { s.clock = nullptr; }},
        {"timers", [](PlatformSeams& s) { s.timers = nullptr; }},
        {"the pages' timers", [](PlatformSeams& s) { s.pageTimers = nullptr; }},
        {"a URL launcher", [](PlatformSeams& s) { s.urlLauncher = nullptr; }},
        {"a link service", [](PlatformSeams& s) { s.appLinks = nullptr; }},
        {"a clipboard", [](PlatformSeams& s) { s.copyToClipboard = nullptr; }},
        {"the clipboard's clearing", [](PlatformSeams& s) { s.clearClipboard = nullptr; }},
        {"the HTTP basic question", [](PlatformSeams& s) { s.isHttpBasicUrl = nullptr; }},
        {"a window", [](PlatformSeams& s) { s.window = nullptr; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seam);
        RunningProgram p(world);
        PlatformSeams seams = p.seams();
        c.erase(seams);
        try {
            composeProgram(std::move(seams), RunningProgram::settings());
            ADD_FAILURE() << "composed without it";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), std::string("the program needs ") + c.seam);
        }
    }
    // With every seam, the program is composed and starts.
    RunningProgram p(world);
    EXPECT_TRUE(p.start());
}

// The window's first frame waits for none of the start's requests: the version check and the
// emergency message are asked once the window has shown.
TEST(Composition, TheStartAsksTheServerNothingBeforeTheWindowShows) {
    ProgramWorld world;
    RunningProgram p(world);
    p.compose(p.seams());
    ASSERT_TRUE(runTask(p.program->start()));
    p.passTime();
    const auto asked = [&world](const char* endpoint) { return world.network.transport.exchangesTo(endpoint).size(); };
    EXPECT_EQ(asked("get-app-versions"), 0u);
    EXPECT_EQ(asked("get-emergency-message"), 0u);
    p.window->show();
    p.passTime();
    EXPECT_EQ(asked("get-app-versions"), 1u);
    EXPECT_EQ(asked("get-emergency-message"), 1u);
}

// On a desktop without a notification area the tray cannot be made, so its "Quit" is nowhere:
// closing the window ends the program instead of leaving it running, unlocked, out of reach.
TEST(Composition, WithoutANotificationAreaClosingTheWindowQuits) {
    ProgramWorld world;
    RunningProgram p(world);
    int quits = 0;
    PlatformSeams seams = p.seams();
    seams.tray.createTrayIcon = []() -> std::unique_ptr<TrayIcon> { throw std::runtime_error("No system tray"); };
    seams.tray.quitApplication = [&quits] { ++quits; };
    ASSERT_TRUE(p.start(std::move(seams)));
    p.app().flushAfterFirstFrame();
    settle();

    p.window->close();
    EXPECT_FALSE(p.window->isVisible());
    EXPECT_EQ(quits, 1);
}

// Whether a link opened a page or a dialog.
bool linkIsHandled(RunningProgram& p, const QString& link) {
    const int pages = p.navigator().pageCount();
    p.links->receive(QUrl(link));
    p.passTime();
    return p.navigator().pageCount() != pages || p.dialogs().count() > 0;
}

// The pages this build has are offered where their entries are: the one-time password of
// "Add a field", the import of the add menu, and the vault screen's devices tab.
TEST(Composition, TheEntriesOfBuiltPagesAreOffered) {
    ProgramWorld world;
    furnish(world);
    ASSERT_FALSE(HasFatalFailure());
    RunningProgram p(world);
    ASSERT_TRUE(p.start());
    unlock(p);
    const auto tabs = p.current<VaultScreen>()->viewModel().state().tabs;
    EXPECT_NE(std::find(tabs.begin(), tabs.end(), VaultTab::devices), tabs.end());
    const auto add = credentials(p)->actions().addEntries();
    EXPECT_NE(std::find(add.begin(), add.end(), AddMenuEntry::importCredentials), add.end());
    credentials(p)->actions().dependencies().pages.pushImportCredentials();
    EXPECT_TRUE(spinUntil([&] { return p.current<ImportCredentialsScreen>() != nullptr; }));
    p.navigator().pop();

    p.navigator().push(p.program->pages().internetAccountCreationScreen(std::nullopt));
    const auto entries = p.current<InternetAccountCreationScreen>()->formViewModel().addEntries();
    EXPECT_NE(std::find(entries.begin(), entries.end(), AccountFormAddEntry::totp), entries.end());
    p.navigator().pop();

    // The trusted contacts: the tab of a personal vault, and the invitation link, which asks
    // for the vault that accepts it.
    EXPECT_NE(std::find(tabs.begin(), tabs.end(), VaultTab::contacts), tabs.end());
    EXPECT_TRUE(linkIsHandled(p, QStringLiteral("kelvaro://contact-protocol?code=AAAAAAAA-BBBBBBBB-CCCCCCCC")));
    EXPECT_NE(p.current<ChooseVaultToUnlock>(), nullptr);
}

// The pro vault set-up is offered from the vault creation's pro choice, from the unlock of a
// device that waits for its e-mailed code, and from a pro set-up link, which opens the
// address page with the link's server address.
TEST(Composition, TheProVaultSetUpIsOfferedWhereItsEntriesAre) {
    ProgramWorld world;
    RunningProgram p(world);
    ASSERT_TRUE(p.start());
    QTest::mouseClick(p.current<VaultListScreen>()->addVaultButton(), Qt::LeftButton);
    EXPECT_TRUE(p.current<CreateVaultScreen>()->radio(CreateVaultChoice::pro)->isVisible());
    p.navigator().popToRoot();
    EXPECT_TRUE(bool(p.program->pages().unlockScreens().pushEmailConfirmation));
    EXPECT_TRUE(linkIsHandled(p, QStringLiteral("kelvaro://pro-setup?url=https%3A%2F%2Fpro.test")));
    auto* page = p.current<CreateProVaultScreen>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->urlField()->text(), QStringLiteral("https://pro.test"));
}

// Pairing and recovery on the personal vault's creation page, the forgotten password in a
// personal vault's unlock prompt, and the device-pairing link, which opens the pairing page with
// its code.
TEST(Composition, TheTransferCodePagesAreOffered) {
    ProgramWorld world;
    furnish(world);
    ASSERT_FALSE(HasFatalFailure());
    RunningProgram p(world);
    ASSERT_TRUE(p.start());

    QTest::mouseClick(p.current<VaultListScreen>()->addVaultButton(), Qt::LeftButton);
    QTest::mouseClick(p.current<CreateVaultScreen>()->nextButton(), Qt::LeftButton);
    auto* creation = p.current<CreatePersoVaultScreen>();
    ASSERT_NE(creation, nullptr);
    for (const auto choice : {PersoVaultCreationChoice::sync, PersoVaultCreationChoice::recover}) {
        EXPECT_TRUE(creation->radio(choice)->isVisible());
        QTest::mouseClick(creation->radio(choice)->radio(), Qt::LeftButton);
        QTest::mouseClick(creation->nextButton(), Qt::LeftButton);
        if (choice == PersoVaultCreationChoice::sync)
            EXPECT_NE(p.current<VaultPairingScreen>(), nullptr);
        else
            EXPECT_NE(p.current<RecoverVaultScreen>(), nullptr);
        QTest::mouseClick(p.current<CreateVaultScaffold>()->backButton(), Qt::LeftButton);
        ASSERT_EQ(p.current<CreatePersoVaultScreen>(), creation);
    }
    p.navigator().popToRoot();
    settle();

    QTest::mouseClick(p.current<VaultListScreen>()->tiles().front(), Qt::LeftButton);
    UnlockPasswordDialog* prompt = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (prompt = dynamic_cast<UnlockPasswordDialog*>(p.dialogs().top())); }));
    ASSERT_NE(prompt->forgottenButton(), nullptr);
    EXPECT_TRUE(prompt->forgottenButton()->isVisible());
    QTest::mouseClick(prompt->forgottenButton(), Qt::LeftButton);
    EXPECT_TRUE(spinUntil([&] { return p.current<ForgottenPasswordScreen>() != nullptr; }));
    p.navigator().popToRoot();
    settle();

    p.links->receive(QUrl(QStringLiteral("kelvaro://device-protocol?code=AAAAAAAA-BBBBBBBB-CCCCCCCC")));
    p.passTime();
    auto* pairing = p.current<VaultPairingScreen>();
    ASSERT_NE(pairing, nullptr);
    EXPECT_EQ(pairing->codeInput()->field()->text(), QStringLiteral("AAAAAAAA-BBBBBBBB-CCCCCCCC"));
    EXPECT_EQ(pairing->nameField()->text(), QString());
    EXPECT_TRUE(p.reporter->reports.empty());
}

// On a device with biometry, a vault given its first password goes on to the biometry offer,
// whose choice sets biometric unlock up for it.
TEST(Composition, TheBiometryOfferFollowsAFirstPasswordWhereBiometryIsAvailable) {
    ProgramWorld world;
    RunningProgram p(world);
    p.biometry->available = true;
    ASSERT_TRUE(p.start());
    createVaultWithPassword(p, QStringLiteral("Other"));
    ASSERT_FALSE(HasFatalFailure());
    OnBoardBiometryView* offer = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (offer = dynamic_cast<OnBoardBiometryView*>(p.dialogs().top())); }));
    EXPECT_NE(p.current<VaultScreen>(), nullptr);
    offer->biometryChoice()->click();
    QTest::mouseClick(offer->continueButton(), Qt::LeftButton);
    EXPECT_TRUE(spinUntil([&] { return p.toastShown(QStringLiteral("Biometry activated")); }));
    EXPECT_EQ(p.dialogs().count(), 0);
    EXPECT_EQ(p.biometry->copies.size(), 1u);
    EXPECT_TRUE(p.environment().biometryFlags->biometryEnabledForCurrentVaultState.value());
}

// The vault screen's payments tab, as the composed program shows it, creates a card; its expiry's
// century comes from the device's clock, by the year: on a day of 2026 before December, 12/46 is
// December 2046.
TEST(Composition, ThePaymentsTabCreatesACard) {
    ProgramWorld world;
    world.network.clock->set(DateTime::local(2026, 6, 15, 10, 0));
    furnish(world);
    ASSERT_FALSE(HasFatalFailure());
    RunningProgram p(world);
    ASSERT_TRUE(p.start());
    unlock(p);
    auto* screen = p.current<VaultScreen>();
    ASSERT_NE(screen, nullptr);
    VaultTabSegment* payment = nullptr;
    for (auto* segment : screen->segments())
        if (segment->tab() == VaultTab::payment) payment = segment;
    ASSERT_NE(payment, nullptr);
    QTest::mouseClick(payment, Qt::LeftButton);
    auto* view = dynamic_cast<PaymentsView*>(screen->body());
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(view->firstElementButton(), Qt::LeftButton);
    const auto entries = view->footer()->addMenu()->findChildren<QToolButton*>();
    ASSERT_EQ(entries.size(), 2);
    QTest::mouseClick(entries.front(), Qt::LeftButton);
    auto* creation = p.current<CreditCardCreationScreen>();
    ASSERT_NE(creation, nullptr);
    auto* form = creation->form();
    QTest::keyClicks(form->title().field, QStringLiteral("Visa"));
    QTest::keyClicks(form->number().field, QStringLiteral("4970101234567890"));
    QTest::keyClicks(form->name().field, QStringLiteral("M DOE"));
    QTest::keyClicks(form->expiry().field, QStringLiteral("1246"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return p.current<VaultScreen>() != nullptr && view->list()->rowCount() == 1; }));
    const auto cards = p.environment().vaultListStates->creditCardListState.value();
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards.front()->cardNumber, QStringLiteral("4970101234567890"));
    EXPECT_EQ(cards.front()->expiryDate, DateTime::local(2046, 12, 1));
}

// A partner's link, in the composed program, leads through the choice of a vault to the
// creation page of the partner's account.
TEST(Composition, APartnersLinkOpensTheConnectorAccountCreation) {
    ProgramWorld world;
    const QString partnerUrl = QStringLiteral("https://partner.test");
    auto partner = std::make_shared<FakePartner>(partnerUrl);
    world.network.transport.registerServer(QUrl(partnerUrl), partner);
    world.network.personalServer->registerPartner(partnerUrl);
    partner->setButtonConfig("b1",
                             {{"fields", boost::json::array{{{"type", "email"}, {"key", "Mail"}, {"mandatory", true}}}},
                              {"generalConfigVersion", "1"}});
    furnish(world);
    ASSERT_FALSE(HasFatalFailure());
    RunningProgram p(world);
    ASSERT_TRUE(p.start());
    unlock(p);
    p.links->receive(QUrl(QStringLiteral("kelvaro://protocol?url=https%3A%2F%2Fpartner.test&buttonId=b1")));
    ChooseVaultToUnlock* choice = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (choice = p.current<ChooseVaultToUnlock>()) != nullptr; }));
    ASSERT_EQ(choice->rows().size(), 1u);
    QTest::mouseClick(choice->rows().front(), Qt::LeftButton);
    CreateConnectorAccountScreen* creation = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (creation = p.current<CreateConnectorAccountScreen>()) != nullptr; }));
    EXPECT_EQ(creation->title().field->text(), QStringLiteral("partner.test"));
    ASSERT_EQ(creation->fields().size(), 1u);
}

// Two programs composed in one process (two devices side by side) each open their pages and
// show their toasts in their own window, whichever was composed last.
TEST(Composition, TwoProgramsInOneProcessKeepTheirPagesAndToastsToThemselves) {
    ProgramWorld firstWorld;
    ProgramWorld secondWorld(firstWorld.servers);
    RunningProgram first(firstWorld);
    ASSERT_TRUE(first.start());
    RunningProgram second(secondWorld);
    ASSERT_TRUE(second.start());

    const struct {
        const char* name;
        RunningProgram& actor;
        RunningProgram& other;
    } cases[] = {{"the first program acts", first, second}, {"the second program acts", second, first}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int otherPages = c.other.navigator().pageCount();
        const auto otherToasts = c.other.toasts();

        // A page its window's vault list opens, and a toast of one of its stories.
        QTest::mouseClick(c.actor.current<VaultListScreen>()->settingsButton(), Qt::LeftButton);
        settle();
        c.actor.program->pages().totpLinkCallbacks().onAccountUpdateError();

        EXPECT_NE(c.actor.current<SettingsScreen>(), nullptr);
        EXPECT_TRUE(c.actor.toastShown(qtTrId("totp_link_update_error")));
        EXPECT_EQ(c.other.navigator().pageCount(), otherPages);
        EXPECT_EQ(c.other.toasts(), otherToasts);
    }
}

}  // namespace
}  // namespace kelvaro
