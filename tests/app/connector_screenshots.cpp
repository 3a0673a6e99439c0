// A partner's accounts in an open vault as the program shows them: the creation page that the
// partner's link opens, refused for a missing field and offering the vault's known addresses, an
// account's tile and edition page, and the question whether to remove it from the vault when the
// partner does not answer its deletion.
#include "app/screenshot_worlds.h"

#include "gui/controls/suggestion_row.h"
#include "gui/pages/connector_account/connector_account_screens.h"
#include "gui/pages/credentials/credential_dialogs.h"
#include "gui/pages/unlock/choose_vault_to_unlock.h"
#include "support/fake_partner.h"

#include <boost/json/array.hpp>

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

const QString kPartnerUrl = QStringLiteral("https://partner-shop.test");
const QUrl kLink(QStringLiteral("kelvaro://protocol?url=https%3A%2F%2Fpartner-shop.test&buttonId=b1"));

// The partner asks for an e-mail address and a phone number, and may have a first name and a
// consent to its newsletter.
struct PartnerWorld {
    ProgramWorld world;
    // A vault without an account at the partner yet.
    ProgramWorld newcomer{world.servers};
    std::shared_ptr<FakePartner> partner = std::make_shared<FakePartner>(kPartnerUrl);
};

// The creation page that the partner's button opens, for the vault "Home".
CreateConnectorAccountScreen* creationPage(RunningProgram& p) {
    p.links->receive(kLink);
    auto* choice = pageShown<ChooseVaultToUnlock>(p);
    if (!choice || choice->rows().empty()) return nullptr;
    QTest::mouseClick(choice->rows().front(), Qt::LeftButton);
    auto* page = pageShown<CreateConnectorAccountScreen>(p);
    p.passTime();
    return page;
}

// The vault "Home" of the world's furnishing, twice: one with the partner's account made from
// its button.
void furnish(PartnerWorld& world) {
    world.world.network.transport.registerServer(QUrl(kPartnerUrl), world.partner);
    world.world.network.personalServer->registerPartner(kPartnerUrl);
    world.partner->setButtonConfig(
        "b1", {{"fields", boost::json::array{{{"type", "email"}, {"key", "Mail"}, {"mandatory", true}},
                                             {{"type", "firstname"}, {"key", "Name"}, {"mandatory", false}},
                                             {{"type", "phoneNumber"}, {"key", "Phone"}, {"mandatory", true}},
                                             {{"type", "newsletterConsent"}, {"key", "News"}, {"mandatory", false}}}},
               {"generalConfigVersion", "1"}});
    testing::furnish(world.newcomer);
    testing::furnish(world.world);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    RunningProgram p(world.world);
    ASSERT_TRUE(p.start());
    unlock(p);
    auto* page = creationPage(p);
    ASSERT_NE(page, nullptr);
    ASSERT_GE(page->fields().size(), 3u);
    QTest::keyClicks(page->fields()[0].field, QStringLiteral("ann@example.test"));
    QTest::keyClicks(page->fields()[1].field, QStringLiteral("Ann"));
    QTest::keyClicks(page->fields()[2].field, QStringLiteral("+33 6 12 34 56 78"));
    QTest::mouseClick(page->createButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] {
        p.passTime();
        return !p.environment().vaultListStates->connectorAccountListState.value().empty();
    }));
    ASSERT_TRUE(spinUntil([&] { return p.current<VaultScreen>() != nullptr; }));
    p.passTime();
    QTest::mouseClick(p.current<VaultScreen>()->lockButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return p.current<VaultListScreen>() != nullptr; }));
}

// The name the partner's account is listed under.
QString connectorName(RunningProgram& p) {
    const auto accounts = p.environment().vaultListStates->connectorAccountListState.value();
    return accounts.empty() ? QString() : accounts.front()->name;
}

TEST(Screenshots, ThePartnersAccountsOfAnOpenVault) {
    const ProgramTheme theme;
    PartnerWorld world;
    furnish(world);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const Opening& opening = kOpenedWithItsPassword;
    const std::vector<Scene> creation{
        // The phone number is required.
        {QStringLiteral("connector-account-new"),
         [](RunningProgram& p) {
             auto* page = creationPage(p);
             ASSERT_NE(page, nullptr);
             QTest::mouseClick(page->createButton(), Qt::LeftButton);
             settle();
         }},
        {QStringLiteral("connector-account-new-login-suggestions"),
         [](RunningProgram& p) {
             auto* page = creationPage(p);
             ASSERT_NE(page, nullptr);
             QTest::keyClicks(page->fields()[0].field, QStringLiteral("ann"));
             p.passTime();
         }},
    };
    shootScenes(world.newcomer, opening, creation);

    const std::vector<Scene> scenes{
        {QStringLiteral("connector-account-tile"),
         [](RunningProgram& p) {
             const int row = rowOf(p, connectorName(p), false);
             ASSERT_GE(row, 0);
             auto* list = credentials(p)->list();
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->geometryOf(row).tap.center());
             ASSERT_TRUE(spinUntil([&] { return list->expandedWidget() != nullptr; }));
         }},
        {QStringLiteral("connector-account-edition"),
         [](RunningProgram& p) {
             openRowMenu(p, connectorName(p), false);
             chooseInMenu(credentialActionText(CredentialAction::edit)());
             ASSERT_NE(pageShown<EditConnectorAccountScreen>(p), nullptr);
         }},
        {QStringLiteral("credentials-forced-deletion"),
         [](RunningProgram& p) {
             p.world.network.transport.forceStatus("delete-account-and-data", 500, {}, 1 << 10);
             openRowMenu(p, connectorName(p), false);
             chooseInMenu(credentialActionText(CredentialAction::delete_)());
             auto* question = dialogOnTop<ConfirmationDialog>(p);
             ASSERT_NE(question, nullptr);
             QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
             p.passTime();
             ASSERT_NE(dialogOnTop<ForcedDeletionDialog>(p), nullptr);
         },
         [](RunningProgram& p) { p.world.network.transport.clearFaults(); }},
    };
    shootScenes(world.world, opening, scenes);
}

}  // namespace
}  // namespace kelvaro::testing
