// In the composed program, the creation page of a partner's account offers the vault's known
// e-mail addresses under its e-mail field, and the one chosen is what the partner receives.
#include "app/running_program.h"

#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "gui/controls/suggestion_row.h"
#include "gui/pages/connector_account/connector_account_screens.h"
#include "gui/pages/unlock/choose_vault_to_unlock.h"
#include "support/fake_partner.h"

#include <boost/json/array.hpp>

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using namespace testing;

// Follows one address from the vault's furnished data to the partner's server. The partner and its
// form are set up first, then the link leads through the choice of a vault to the creation page.
// Typing part of an address brings up the suggestion, a click takes it, and the account created is
// looked up on the fake partner to see what arrived.
TEST(ConnectorAccountCreation, AKnownLoginIsOfferedUnderTheEMailFieldAndTaken) {
    ProgramWorld world;
    const QString partnerUrl = QStringLiteral("https://partner.test");
    auto partner = std::make_shared<FakePartner>(partnerUrl);
    // The same address is used for the transport, the personal server and, percent-encoded, the
    // link received below.
    world.network.transport.registerServer(QUrl(partnerUrl), partner);
    world.network.personalServer->registerPartner(partnerUrl);
    // The order of these fields fixes the indices used below: 0 is the name and 1 the e-mail
    // address, on the page and in the partner's data.
    partner->setButtonConfig(
        "b1",
        {{"fields", boost::json::array{{{"type", "firstname"}, {"key", "Name"}}, {{"type", "email"}, {"key", "Mail"}}}},
         {"generalConfigVersion", "1"}});
    furnish(world);
    ASSERT_FALSE(HasFatalFailure());
    RunningProgram p(world);
    ASSERT_TRUE(p.start());
    unlock(p);
    p.links->receive(QUrl(QStringLiteral("kelvaro://protocol?url=https%3A%2F%2Fpartner.test&buttonId=b1")));
    ChooseVaultToUnlock* choice = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (choice = p.current<ChooseVaultToUnlock>()) != nullptr; }));
    QTest::mouseClick(choice->rows().front(), Qt::LeftButton);
    CreateConnectorAccountScreen* creation = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (creation = p.current<CreateConnectorAccountScreen>()) != nullptr; }));
    ASSERT_EQ(creation->loginSuggestions().size(), 2u);
    EXPECT_EQ(creation->loginSuggestions()[0], nullptr);  // none under the name

    // The vault's e-mail addresses holding what is typed.
    SuggestionRow* row = creation->loginSuggestions()[1];
    ASSERT_NE(row, nullptr);
    QLineEdit* mail = creation->fields()[1].field;
    QTest::keyClicks(mail, QStringLiteral("ANN@"));
    ASSERT_TRUE(spinUntil([&] { return !row->isHidden() && row->buttons().size() == 1; }));
    EXPECT_EQ(row->labels(), QStringList{QStringLiteral("ann@example.test")});
    QTest::mouseClick(row->buttons().front(), Qt::LeftButton);
    // The choice replaces the typed text instead of being appended to it.
    EXPECT_EQ(mail->text(), QStringLiteral("ann@example.test"));
    ASSERT_TRUE(spinUntil([&] { return row->isHidden(); }));

    QTest::mouseClick(creation->createButton(), Qt::LeftButton);
    std::shared_ptr<const ConnectorAccountState> account;
    ASSERT_TRUE(spinUntil([&] {
        const auto accounts = p.environment().vaultListStates->connectorAccountListState.value();
        if (!accounts.empty()) account = accounts.front();
        return account != nullptr;
    }));
    // The login stored in the vault's account is the key under which the partner knows it.
    const auto atPartner = partner->account(account->login);
    ASSERT_TRUE(atPartner);
    // The name was left empty and is not marked mandatory, yet the partner holds an entry for both
    // fields, so the address stays at index 1.
    ASSERT_EQ(atPartner->data.size(), 2u);
    EXPECT_EQ(atPartner->data[1].as_object().at("value").as_object().at("address").as_string(), "ann@example.test");
}

}  // namespace
}  // namespace kelvaro
