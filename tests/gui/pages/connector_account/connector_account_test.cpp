// The connector-account pages: the creation page's fields and checks, an account created
// through it at the fake partner on a simulated device, signed in from its tile and edited.
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "gui/pages/connector_account/connector_account_screens.h"
#include "gui/pages/connector_account/connector_account_view_models.h"
#include "gui/pages/connector_account/connector_account_wiring.h"

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_to_ui_model/lists/login_suggestions.h"
#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "gui/gui_test_support.h"
#include "gui/pages/element_services_support.h"
#include "gui/pages/pages_test_support.h"
#include "support/fake_partner.h"
#include "support/simulated_device.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

const QString kPartnerUrl = QStringLiteral("https://partner.example");

TEST(CreateConnectorAccount, PrefillsAndChecksTheDeclaredFields) {
    // Empty until the story is called, which tells a refused submit from one that sends an empty
    // list.
    std::optional<QStringList> sent;
    ConnectorPageDependencies d;
    // Takes the place of the creation story: it keeps the values and reports success at once, with
    // no partner involved.
    d.storyCreate = [&sent](QString, QString, QStringList values, std::vector<ButtonFieldDeclaration>, QString,
                            ConnectorStories::CreateCallbacks cb) -> QCoro::Task<void> {
        sent = values;
        cb.onSuccess();
        co_return;
    };
    const std::vector<ButtonFieldDeclaration> fields = {{RequestableField::email, "Mail", true},
                                                        {RequestableField::firstname, "First name", false},
                                                        {RequestableField::lastname, "Name", std::nullopt},
                                                        {RequestableField::newsletterConsent, "news", true}};
    // In a pro vault e-mails start with the vault's address; the title with the partner's host.
    CreateConnectorAccountViewModel pro({kPartnerUrl + "/shop", "b1", fields, QStringLiteral("ann@corp.test")}, d);
    EXPECT_EQ(pro.title(), "partner.example");
    // One string per declared field, in that order. The newsletter box is held as text too, false
    // until toggled.
    EXPECT_EQ(pro.values(), (QStringList{"ann@corp.test", "", "", "false"}));
    CreateConnectorAccountViewModel perso({"not a url", "b1", fields, std::nullopt}, d);
    EXPECT_EQ(perso.title(), "");
    // Submitting checks the title and the fields together, so both kinds of error show after one
    // attempt. The title is empty because no host could be read from the partner's address.
    perso.submit();
    EXPECT_EQ(perso.titleError(), std::optional<QString>("This field is required"));
    // Only a field declared mandatory is required; the newsletter box never is.
    EXPECT_EQ(perso.fieldErrors(), (std::vector<std::optional<QString>>{"This field is required", std::nullopt,
                                                                        std::nullopt, std::nullopt}));
    EXPECT_FALSE(sent);
    perso.setTitle("Shop");
    perso.setValue(0, "me@mail.test");
    perso.toggleNewsletter(3);
    perso.submit();
    // Optional fields left empty are still sent, as empty strings, so each value keeps the index
    // of its declaration.
    EXPECT_EQ(sent, (QStringList{"me@mail.test", "", "", "true"}));
}

// The proposed title: the partner's host, read as leniently as the link story reads it.
TEST(CreateConnectorAccount, TheTitleIsThePartnersHostOrNothing) {
    // A space in the path or query is accepted, but one in the host, or a port above 65535 such as
    // 99999, leaves no host and so an empty title.
    const std::pair<const char*, const char*> cases[] = {
        {"https://partner.example/shop", "partner.example"},
        {"https://partner.example/join us?ref=a b", "partner.example"},
        {"https://partner example", ""},
        {"https://partner.example:99999", ""},
        {"not a url", ""},
    };
    for (const auto& [url, host] : cases) EXPECT_EQ(connectorUrlHost(QString::fromUtf8(url)), host) << url;
}

TEST(CreateConnectorAccount, OffersKnownLoginsUnderEMailFieldsOnly) {
    ConnectorPageDependencies d;
    // Records what the view model asks for. The single empty text found below shows that the two
    // fields of other kinds were answered without calling the function at all.
    std::vector<QString> asked;
    d.loginSuggestions = [&asked](const QString& typed) {
        asked.push_back(typed);
        return filterLoginSuggestions({"ann@mail.test", "Bob@Mail.test", "carl"}, typed);
    };
    const std::vector<ButtonFieldDeclaration> fields = {{RequestableField::firstname, "First name", false},
                                                        {RequestableField::email, "Mail", true},
                                                        {RequestableField::newsletterConsent, "news", false}};
    CreateConnectorAccountViewModel vm({kPartnerUrl, "b1", fields, std::nullopt}, d);
    // An empty field is offered every known login; other kinds are offered none.
    EXPECT_EQ(vm.loginSuggestions(1), (QStringList{"ann@mail.test", "Bob@Mail.test", "carl"}));
    EXPECT_TRUE(vm.loginSuggestions(0).isEmpty());
    EXPECT_TRUE(vm.loginSuggestions(2).isEmpty());
    EXPECT_EQ(asked, std::vector<QString>{""});
    vm.setValue(1, "MAIL");
    EXPECT_EQ(vm.loginSuggestions(1), (QStringList{"ann@mail.test", "Bob@Mail.test"}));
    // Choosing one replaces the text; the exact text is no longer offered.
    int changes = 0;
    // Connected after the earlier edits, so the count covers the choice alone, which has to give
    // one signal and no more.
    QObject::connect(&vm, &CreateConnectorAccountViewModel::changed, [&changes] { ++changes; });
    vm.selectLogin(1, "Bob@Mail.test");
    EXPECT_EQ(vm.values().at(1), "Bob@Mail.test");
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(vm.loginSuggestions(1).isEmpty());
}

TEST(CreateConnectorAccount, EnterInTheLastTextFieldSubmitsUnlessTheNewsletterBoxComesLast) {
    const ButtonFieldDeclaration mail{RequestableField::email, "Mail", true};
    const ButtonFieldDeclaration news{RequestableField::newsletterConsent, "news", false};
    const ButtonFieldDeclaration phone{RequestableField::phoneNumber, "Phone", false};
    struct Case {
        const char* name;
        std::vector<ButtonFieldDeclaration> fields;
        bool submits;
    };
    // What counts is the kind of the last declared field. News then phone submits, since the phone
    // comes last; with no field, or with the box last, Enter does not.
    const std::vector<Case> cases{
        {"only the title", {}, false},         {"a text field last", {mail}, true},
        {"the box last", {mail, news}, false}, {"the box first", {news, phone}, true},
        {"only the box", {news}, false},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        CreateConnectorAccountViewModel vm({kPartnerUrl, "b1", each.fields, std::nullopt}, {});
        EXPECT_EQ(vm.returnInLastFieldSubmits(), each.submits);
    }
}

TEST(ConnectorAccountTitleDialog, AnswersTheTypedTitleOrNothing) {
    TestWindow window([] { return new Page(); });
    // Cancelled: nothing.
    auto* dialog = new ConnectorAccountAccountTitleDialog(QStringLiteral("partner.example"));
    auto cancelled = start(window.dialogs().open(dialog));
    EXPECT_EQ(dialog->field()->text(), "partner.example");
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return cancelled->done; }));
    // There are two layers: value is filled once the task is done, and what it then holds is
    // itself an optional, empty after a cancel.
    EXPECT_EQ(*cancelled->value, std::nullopt);
    // Emptied: refused with its message; typed again: the title.
    dialog = new ConnectorAccountAccountTitleDialog(QStringLiteral("partner.example"));
    auto saved = start(window.dialogs().open(dialog));
    dialog->field()->clear();
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    settle();
    // A refused save leaves the dialog open and its answer pending, so the same field can be
    // filled again.
    EXPECT_FALSE(saved->done);
    EXPECT_EQ(dialog->errorText(), "This field is required");
    QTest::keyClicks(dialog->field(), QStringLiteral("Club"));
    // Enter saves as the button does, and the earlier refusal does not block the corrected text.
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return saved->done; }));
    EXPECT_EQ(*saved->value, std::optional<QString>("Club"));
}

TEST(ConnectorAccountPages, CreatedAtThePartnerSignedInAndEditedOnADevice) {
    SimulatedNetwork network;
    SimulatedDevice device{network};
    auto partner = std::make_shared<FakePartner>(kPartnerUrl);
    // The fake is registered twice: with the transport, so that requests to its address reach it,
    // and with the personal server, which has its own record of partners.
    network.transport.registerServer(QUrl(kPartnerUrl), partner);
    network.personalServer->registerPartner(kPartnerUrl);
    partner->setButtonConfig("b1", {{"fields", boost::json::array{}}, {"generalConfigVersion", "1"}});
    auto vault = device.createVault(QStringLiteral("Perso"));
    runTask(vault->synchro().launchDeviceSynchro());
    device.env->roots->setCurrentVault(vault->publicDescription().index, false);
    auto launcher = std::make_shared<RecordingUrlLauncher>();
    TestWindow window([] { return new Page(); });

    const std::vector<ButtonFieldDeclaration> fields = {{RequestableField::email, "Mail", true},
                                                        {RequestableField::newsletterConsent, "news", false}};
    // The factory returns the page by a base type, so the cast is checked before use. Its last
    // argument runs after the creation and goes back to the root page, which is what the wait on
    // pageCount() looks for.
    auto* page = dynamic_cast<CreateConnectorAccountScreen*>(
        makeCreateConnectorAccountScreen(device.env, window.services(), launcher, kPartnerUrl, "b1", fields,
                                         [&window] { window.navigator().popToRoot(); }));
    ASSERT_NE(page, nullptr);
    window.navigator().push(page);
    settle();
    EXPECT_EQ(page->title().field->text(), "partner.example");
    ASSERT_EQ(page->fields().size(), 2u);
    EXPECT_EQ(page->checkBoxes().at(1)->text(), "Receive the newsletter");
    QTest::keyClicks(page->fields().at(0).field, QStringLiteral("me@mail.test"));
    // The index is the field's place among the declared ones, not a count of boxes: the only box
    // is at 1, after the e-mail.
    page->checkBoxes().at(1)->click();
    QTest::mouseClick(page->createButton(), Qt::LeftButton);

    ASSERT_TRUE(spinUntil([&] { return window.navigator().pageCount() == 1; }));
    const auto accounts = device.env->vaultListStates->connectorAccountListState.value();
    ASSERT_EQ(accounts.size(), 1u);
    const auto account = accounts.front();
    EXPECT_EQ(account->name, "partner.example");
    // The login kept in the vault is also what the fake partner finds the account by, so the two
    // sides can be compared.
    const auto atPartner = partner->account(account->login);
    ASSERT_TRUE(atPartner);
    ASSERT_EQ(atPartner->data.size(), 2u);
    // The e-mail arrives as an object with an address, the newsletter consent as the plain text
    // true.
    EXPECT_EQ(atPartner->data[0].as_object().at("value").as_object().at("address").as_string(), "me@mail.test");
    EXPECT_EQ(atPartner->data[1].as_object().at("value").as_string(), "true");
    ASSERT_EQ(launcher->opened.size(), 1);  // signed in after the creation

    // The tile's "Connect" signs in again with the stored account.
    auto* tile = makeConnectorAccountTile(device.env, window.services(), launcher, account, nullptr);
    QTest::mouseClick(dynamic_cast<ConnectorAccountTile*>(tile)->connectButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return launcher->opened.size() == 2; }));
    EXPECT_TRUE(launcher->opened.back().toString().contains(QStringLiteral("userId=") + account->login));
    // Refused by the partner: the toast names the failure itself, not the sentence shown elsewhere for it.
    network.transport.forceStatus(RequestTarget::under(QUrl(kPartnerUrl), QStringLiteral("connect")), 401);
    QTest::mouseClick(dynamic_cast<ConnectorAccountTile*>(tile)->connectButton(), Qt::LeftButton);
    // Gives the first toast that starts with "Cannot connect", or an empty text while there is
    // none, passing over other toasts. The wait below polls it until the refusal shows.
    const auto refusal = [&] {
        for (const auto& text : toastTexts(*window.app))
            if (text.startsWith(QStringLiteral("Cannot connect"))) return text;
        return QString();
    };
    ASSERT_TRUE(spinUntil([&] { return !refusal().isEmpty(); }));
    EXPECT_EQ(refusal(), "Cannot connect: ConnectorAccountConnectionRefusedException 401");
    // The forced 401 stops the sign-in before an address is opened, so the count stays at 2.
    EXPECT_EQ(launcher->opened.size(), 2);
    // The tile was made without a parent, so no Qt object deletes it and the test has to.
    delete tile;

    // Edition: the e-mail entry only, checked, then sent to the partner.
    auto* edition =
        new EditConnectorAccountScreen(account, connectorPageDependencies(device.env, window.services(), launcher, {}));
    window.navigator().push(edition);
    settle();
    // The account's newsletter entry is not an e-mail, so one field is left.
    ASSERT_EQ(edition->emails().size(), 1u);
    EXPECT_EQ(edition->emails().front().field->text(), "me@mail.test");
    edition->emails().front().field->setText(QStringLiteral("not-an-address"));
    QTest::keyClick(edition->emails().front().field, Qt::Key_Return);
    // The format is refused during the key press itself, so no settle() is needed before the
    // message is read.
    EXPECT_EQ(edition->emails().front().error->text(), "Invalid format");
    edition->emails().front().field->setText(QStringLiteral("new@mail.test"));
    QTest::keyClick(edition->emails().front().field, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return window.navigator().pageCount() == 1; }));
    // Read from the fake and not from the vault, so the check proves that the edit reached the
    // partner. The 401 was forced for the connect address only and does not hinder it.
    EXPECT_EQ(partner->account(account->login)->data[0].as_object().at("value").as_object().at("address").as_string(),
              "new@mail.test");
}

}  // namespace
}  // namespace kelvaro::testing
