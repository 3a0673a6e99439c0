// The composition root refuses a program that lacks a seam, and what this build does not offer
// is nowhere to be found in the program it composes.
#include "app/not_offered.h"
#include "app/running_program.h"

#include "business_logic/stories/autolock/autolock_stories.h"
#include "gui/pages/account_form/internet_account_form.h"
#include "gui/pages/account_form/internet_account_screens.h"
#include "gui/pages/adapters/program_pages.h"
#include "gui/pages/connector_account/connector_account_screens.h"
#include "gui/pages/credentials/credential_actions.h"
#include "gui/pages/credentials/credential_list_widget.h"
#include "gui/pages/import/import_credentials_screen.h"
#include "gui/pages/payments/payment_screens.h"
#include "gui/pages/payments/payments_view.h"
#include "gui/pages/unlock/choose_vault_to_unlock.h"
#include "gui/pages/vault/vault_tab.h"
#include "support/fake_partner.h"

#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "gui/controls/buttons.h"
#include "gui/controls/search_footer.h"

#include <boost/json/array.hpp>

#include <QLineEdit>
#include <QPushButton>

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

// Where each entry would be in the composed program: true when it is shown there.
using Probe = std::function<bool(RunningProgram&)>;

bool linkIsHandled(RunningProgram& p, const QString& link) {
    const int pages = p.navigator().pageCount();
    p.reporter->logs.clear();
    p.links->receive(QUrl(link));
    p.passTime();
    // A link of a kind not offered is only logged as such: no page, dialog or report.
    const bool ignored = p.reporter->logs.filter(QStringLiteral("AppLink not offered")).size() == 1 &&
                         p.navigator().pageCount() == pages && p.dialogs().count() == 0 && p.reporter->reports.empty();
    return !ignored;
}

std::map<NotOfferedEntry, Probe> probes() {
    using E = NotOfferedEntry;
    const auto onVaultScreen = [](std::function<bool(VaultScreen&)> shown) -> Probe {
        return [shown](RunningProgram& p) {
            unlock(p);
            auto* screen = p.current<VaultScreen>();
            return screen && shown(*screen);
        };
    };
    const auto hasTab = [onVaultScreen](VaultTab tab) {
        return onVaultScreen([tab](VaultScreen& screen) {
            const auto tabs = screen.viewModel().state().tabs;
            return std::find(tabs.begin(), tabs.end(), tab) != tabs.end();
        });
    };
    const auto link = [](const char* text) -> Probe {
        return [text](RunningProgram& p) { return linkIsHandled(p, QString::fromLatin1(text)); };
    };
    const auto onCreationPage = [](std::function<bool(RunningProgram&)> shown) -> Probe {
        return [shown](RunningProgram& p) {
            QTest::mouseClick(p.current<VaultListScreen>()->addVaultButton(), Qt::LeftButton);
            return shown(p);
        };
    };
    return {
        {E::devicesTab, hasTab(VaultTab::devices)},
        {E::trustedContactsTab, hasTab(VaultTab::contacts)},
        {E::proVaultSetup, onCreationPage([](RunningProgram& p) {
             return p.current<CreateVaultScreen>()->radio(CreateVaultChoice::pro)->isVisible();
         })},
        {E::persoVaultPairing, onCreationPage([](RunningProgram& p) {
             QTest::mouseClick(p.current<CreateVaultScreen>()->nextButton(), Qt::LeftButton);
             return p.current<CreatePersoVaultScreen>()->radio(PersoVaultCreationChoice::sync)->isVisible();
         })},
        {E::persoVaultRecovery, onCreationPage([](RunningProgram& p) {
             QTest::mouseClick(p.current<CreateVaultScreen>()->nextButton(), Qt::LeftButton);
             return p.current<CreatePersoVaultScreen>()->radio(PersoVaultCreationChoice::recover)->isVisible();
         })},
        {E::forgottenPassword,
         [](RunningProgram& p) {
             QTest::mouseClick(p.current<VaultListScreen>()->tiles().front(), Qt::LeftButton);
             UnlockPasswordDialog* prompt = nullptr;
             spinUntil([&] { return (prompt = dynamic_cast<UnlockPasswordDialog*>(p.dialogs().top())); });
             return prompt && prompt->forgottenButton() && prompt->forgottenButton()->isVisible();
         }},
        // The pro vaults' unlock asks for these pages when the server says so.
        {E::proVaultEmailConfirmation,
         [](RunningProgram& p) { return bool(p.program->pages().unlockScreens().pushEmailConfirmation); }},
        // On a device with biometry, a vault given its first password would go on to its onboarding.
        {E::biometryOnboarding,
         [](RunningProgram&) {
             ProgramWorld other;
             RunningProgram q(other);
             q.biometry->available = true;
             if (!q.start()) return true;
             createVaultWithPassword(q, QStringLiteral("Other"));
             return q.dialogs().count() > 0 || !q.current<VaultScreen>();
         }},
        {E::proSetupLinks, link("kelvaro://pro-setup?url=https%3A%2F%2Fpro.test")},
        {E::devicePairingLinks, link("kelvaro://device-protocol?code=AAAAAAAA-BBBBBBBB-CCCCCCCC")},
        {E::contactLinks, link("kelvaro://contact-protocol?code=AAAAAAAA-BBBBBBBB-CCCCCCCC")},
    };
}

TEST(Composition, WhatThisBuildDoesNotOfferIsNotShown) {
    ProgramWorld world;
    furnish(world);
    ASSERT_FALSE(HasFatalFailure());
    const auto where = probes();
    std::cout << "Not offered by this build:\n";
    for (const auto& entry : notOffered()) {
        SCOPED_TRACE(entry.where.toStdString());
        std::cout << "  " << entry.where.toStdString() << '\n';
        const auto probe = where.find(entry.entry);
        ASSERT_NE(probe, where.end()) << "no way to look for it";
        RunningProgram p(world);
        ASSERT_TRUE(p.start());
        EXPECT_FALSE(probe->second(p)) << "shown";
    }
}

// The pages this build has are offered where their entries are: the one-time password of
// "Add a field", and the import of the add menu.
TEST(Composition, TheEntriesOfBuiltPagesAreOffered) {
    ProgramWorld world;
    furnish(world);
    ASSERT_FALSE(HasFatalFailure());
    RunningProgram p(world);
    ASSERT_TRUE(p.start());
    unlock(p);
    const auto add = credentials(p)->actions().addEntries();
    EXPECT_NE(std::find(add.begin(), add.end(), AddMenuEntry::importCredentials), add.end());
    credentials(p)->actions().dependencies().pages.pushImportCredentials();
    EXPECT_TRUE(spinUntil([&] { return p.current<ImportCredentialsScreen>() != nullptr; }));
    p.navigator().pop();

    p.navigator().push(p.program->pages().internetAccountCreationScreen(std::nullopt));
    const auto entries = p.current<InternetAccountCreationScreen>()->formViewModel().addEntries();
    EXPECT_NE(std::find(entries.begin(), entries.end(), AccountFormAddEntry::totp), entries.end());
}

// The vault screen's payments tab, as the composed program shows it, creates a card.
TEST(Composition, ThePaymentsTabCreatesACard) {
    ProgramWorld world;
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
    QTest::keyClicks(form->expiry().field, QStringLiteral("1228"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return p.current<VaultScreen>() != nullptr && view->list()->rowCount() == 1; }));
    const auto cards = p.environment().vaultListStates->creditCardListState.value();
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards.front()->cardNumber, QStringLiteral("4970101234567890"));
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

}  // namespace
}  // namespace kelvaro
