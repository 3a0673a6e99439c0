// The connector account stories against a fake partner and the fake personal server: following
// a partner's link, creating, editing and signing in.
#include "business_logic/stories/connector/connector_stories.h"
#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/business_to_ui_model/tree/folder_tree_states.h"
#include "business_logic/services/helpers/string_extension.h"
#include "business_logic/services/helpers/url_launcher.h"
#include "business_logic/stories/engine_test_support.h"
#include "business_logic/stories/perso_vault/perso_event_test_support.h"
#include "business_logic/stories/pro_vault/pro_vault_test_support.h"
#include "foundation/json_io.h"
#include "support/fake_partner.h"
#include "support/simulated_device.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

// Stands in for the system browser: it records the addresses in the order they were opened, so the
// tests can check both that a sign-in page was opened and that none was. The list grows over a
// test; one that signs in more than once clears it in between.
class ConnectorUrlLauncher final : public UrlLauncher {
public:
    QCoro::Task<void> openUrl(QUrl url) override {
        opened.append(url);
        co_return;
    }
    QList<QUrl> opened;
};

// Builds a field in the shape in which the partner and the vault hold it. The address goes through
// generateEmailValue, so expected values have to be built with this helper too; a plain address
// string as the value would not compare equal.
boost::json::object emailField(const QString& key, const QString& address) {
    return {{"type", "email"}, {"key", json::stringValue(key)}, {"value", generateEmailValue(address)}};
}

// Brings together one device with an open personal vault, a fake partner and a set of callbacks
// that write into shown. A test steers the story through choice and importTitle, runs it, then
// compares shown, the launcher and the recorded requests. The network is declared before the
// device, which is built on it. The callbacks capture this, so they are valid only as long as the
// fixture.
struct Connector : ::testing::Test {
    SimulatedNetwork network;
    SimulatedDevice device{network};
    std::shared_ptr<PersoVaultOrchestrator> vault;
    std::shared_ptr<FakePartner> partner = std::make_shared<FakePartner>(kPartnerUrl);
    std::shared_ptr<ConnectorUrlLauncher> launcher = std::make_shared<ConnectorUrlLauncher>();
    ConnectorStories::LinkCallbacks s;
    // What reached the shell's slots, in order.
    QStringList shown;
    std::vector<ButtonFieldDeclaration> creationPageFields;
    // The answer to the vault question, read when the story asks, so a test can still change it
    // after SetUp. Without a value the user has left the choice.
    std::optional<ConnectorStories::ChosenVault> choice;
    // Answer to the title question with three cases: a text, an empty text, and no value when the
    // question is left. Only a real text leads to a stored account.
    std::optional<QString> importTitle = QStringLiteral("Club");
    // Stays empty until the story asks for a title, which lets a test prove that the question was
    // never reached.
    std::optional<QString> askedHost;

    void SetUp() override {
        // Gives each test the same synchronisation state to start from. Tests that end in the
        // failure state put it back with the same call.
        device.env->indicators->syncLoaderSuccess();
        // Two registrations are needed: the transport routes requests for this address to the
        // fake, and the personal server counts the address as a partner. Without the second one a
        // link would end in the not-a-partner warning.
        network.transport.registerServer(QUrl(kPartnerUrl), partner);
        network.personalServer->registerPartner(kPartnerUrl);
        // One mandatory and one optional field, so that the creation page can be checked for
        // receiving both, in this order.
        partner->setButtonConfig(
            "b1", {{"fields", boost::json::array{{{"type", "email"}, {"key", "mail"}, {"mandatory", true}},
                                                 {{"type", "firstname"}, {"key", "first"}, {"mandatory", false}}}},
                   {"generalConfigVersion", "1"}});
        vault = device.createVault("Perso");
        runTask(vault->synchro().launchDeviceSynchro());
        // The false here and in choice marks a personal vault; the pro fixture below passes true
        // in both places.
        device.env->roots->setCurrentVault(vault->publicDescription().index, false);
        choice = ConnectorStories::ChosenVault{vault->publicDescription().index, false};

        s = {};
        s.urlLauncher = launcher;
        s.onRequestChooseVault = [this]() -> QCoro::Task<std::optional<ConnectorStories::ChosenVault>> {
            co_return choice;
        };
        // Notes the proposed host before answering, so askedHost is set even when the answer is
        // that the user left the question.
        s.onRequestAccountNameForAutoImport =
            [this](std::optional<QString> host) -> QCoro::Task<std::optional<QString>> {
            askedHost = host;
            co_return importTitle;
        };
        // Each error callback leaves one fixed word and drops the text it was given. Tests compare
        // the whole list, so an extra or missing callback fails them as well as a wrong one.
        s.onNotAPartnerError = [this] { shown << "notAPartner"; };
        s.onImportDataError = [this](QString) { shown << "importError"; };
        s.onAccountCreationError = [this](QString) { shown << "creationError"; };
        s.onAccountCreationSuccess = [this](QString title) { shown << "created " + title; };
        // The address and the button id go into the text; the fields are kept apart in
        // creationPageFields because a test looks at them one by one.
        s.onGoToCreateConnectorAccount = [this](QString url, QString buttonId, std::vector<ButtonFieldDeclaration> f) {
            shown << "creationPage " + url + " " + buttonId;
            creationPageFields = std::move(f);
        };
        s.onConnectError = [this](QString) { shown << "connectError"; };
        s.onLinkStoryError = [this](StoryFailure) { shown << "linkError"; };
        // Last step on purpose: the requests of the set-up above would otherwise be counted by
        // requestsTo.
        network.transport.clearExchanges();
    }

    // The partner's address is percent-encoded because it travels as a query value inside another
    // address. The extra part is appended as it is and must bring its own "&", as in
    // "&connectionToken=t".
    static QUrl link(const QString& extra = {}) {
        return QUrl(QStringLiteral("kelvaro://protocol?url=") + QUrl::toPercentEncoding(kPartnerUrl) +
                    QStringLiteral("&buttonId=b1") + extra);
    }
    // Reads the vault's state anew on each call, so a call after a story sees its result. The list
    // is a copy of shared pointers: an account taken from it stays valid after a later change of
    // the vault.
    std::vector<std::shared_ptr<const ConnectorAccountState>> accounts() const {
        return vault->unlockedState()->connectorAccounts;
    }
    std::shared_ptr<const ConnectorAccountState> byName(const QString& name) const {
        for (const auto& account : accounts())
            if (account->name == name) return account;
        return nullptr;
    }
    // Counts from the last clearExchanges on, which is why tests clear right before the story they
    // measure.
    int requestsTo(const char* endpoint) const { return int(network.transport.exchangesTo(endpoint).size()); }
    bool loading() const { return device.env->indicators->loadingStateNotifier().value().loading; }
    // The partner's sign-in page was opened for that user with a token the partner issued.
    void expectSignedIn(const QString& userId) const {
        // The list must hold exactly one address, so an earlier sign-in has to be cleared first.
        // ASSERT ends only this helper, before front() would be called on an empty list; the
        // calling test continues.
        ASSERT_EQ(launcher->opened.size(), 1);
        const QUrl opened = launcher->opened.front();
        EXPECT_EQ(opened.scheme(), "https");
        EXPECT_EQ(opened.host(), "partner.example");
        const QUrlQuery query(opened);
        EXPECT_EQ(query.queryItemValue("userId"), userId);
        // The token differs from run to run, so only its presence is checked.
        EXPECT_FALSE(query.queryItemValue("connectionToken").isEmpty());
    }
};

}  // namespace

// The table shows what the check looks at. The host must be "protocol" and both parameters must be
// there, in either order. The scheme does not matter, as the second case shows, nor does the
// content of the address: "x" is accepted.
TEST(ConnectorLinks, AConnectorLinkNeedsTheProtocolHostAUrlAndAButton) {
    const struct {
        const char* link;
        bool expected;
    } cases[] = {
        {"kelvaro://protocol?url=https%3A%2F%2Fp.test&buttonId=b", true},
        {"other-scheme://protocol?buttonId=b&url=x", true},
        {"kelvaro://protocol?url=https%3A%2F%2Fp.test", false},
        {"kelvaro://protocol?buttonId=b", false},
        {"kelvaro://elsewhere?url=x&buttonId=b", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConnectorStories::isConnectorProcotolLink(QUrl(c.link)), c.expected) << c.link;
}

TEST_F(Connector, ALinkToAStoredAccountSignsInWithoutAskingWhetherThePartnerIsOne) {
    const QString userId = partner->addAccount("pw-1", {});
    // The vault gets the same user id and password as the partner, since the sign-in sends them
    // and the partner compares them.
    runTask(vault->elements().createConnectorAccount("Shop", kPartnerUrl, userId, "pw-1", {}));
    network.transport.clearExchanges();

    runTask(ConnectorStories::handleConnectorLink(device.env, link(), s));

    expectSignedIn(userId);
    // The stored account already answers whether this address is a partner, so no such request may
    // go out. A successful sign-in calls none of the callbacks; it shows only in the launcher.
    EXPECT_EQ(requestsTo("api/checkPartner"), 0);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(", ").toStdString();
    EXPECT_FALSE(loading());
}

TEST_F(Connector, ALinkEndsQuietlyWhenTheVaultChoiceIsLeftOrFailsAndWarnsOfANonPartner) {
    // Leaving the vault choice ends the story before the first request, so not even the partner
    // check may be recorded.
    choice.reset();
    runTask(ConnectorStories::handleConnectorLink(device.env, link(), s));
    EXPECT_TRUE(network.transport.exchanges().empty());
    EXPECT_TRUE(shown.isEmpty());

    choice = ConnectorStories::ChosenVault{vault->publicDescription().index, false};
    const QString stranger = QStringLiteral("https://stranger.test");
    runTask(ConnectorStories::handleConnectorLink(
        device.env, QUrl("kelvaro://protocol?url=" + QUrl::toPercentEncoding(stranger) + "&buttonId=b1"), s));
    EXPECT_EQ(shown, QStringList{"notAPartner"});
    // The partner check comes before the button's fields are fetched: an address that fails it
    // gets no further request.
    EXPECT_EQ(requestsTo("button-config"), 0);
    EXPECT_TRUE(launcher->opened.isEmpty());
    EXPECT_FALSE(loading());

    // A vault choice that fails has asked nothing of the partner: it is only reported.
    shown.clear();
    s.onRequestChooseVault = []() -> QCoro::Task<std::optional<ConnectorStories::ChosenVault>> {
        throw std::runtime_error("the vault choice could not be shown");
        // Never reached, but it makes the lambda a coroutine. The exception is then kept in the
        // task and comes out where the story awaits it, rather than at the call itself.
        co_return std::nullopt;
    };
    // The count is taken beforehand because the earlier parts of this test may have left reports;
    // exactly one more is expected.
    const auto reported = device.reporter->reports.size();
    runTask(ConnectorStories::handleConnectorLink(device.env, link(), s));
    EXPECT_TRUE(shown.isEmpty()) << shown.join(", ").toStdString();
    ASSERT_EQ(device.reporter->reports.size(), reported + 1);
    EXPECT_EQ(device.reporter->reports.back().storyName, QStringLiteral("ConnectorStories.handleConnectorLink"));
    EXPECT_FALSE(loading());
}

TEST_F(Connector, ALinkWithoutAUsableTokenOpensTheCreationPageWithTheButtonFields) {
    // An empty token has to behave like a missing one. Taken for a real token, it would start an
    // import that could only fail.
    for (const char* extra : {"", "&connectionToken="}) {
        shown.clear();
        runTask(ConnectorStories::handleConnectorLink(device.env, link(extra), s));
        EXPECT_EQ(shown, QStringList{"creationPage " + kPartnerUrl + " b1"}) << extra;
        // ASSERT because the next lines index into the list. The fields arrive in the order of the
        // partner's button configuration.
        ASSERT_EQ(creationPageFields.size(), 2u);
        EXPECT_EQ(creationPageFields[0].type, RequestableField::email);
        EXPECT_EQ(creationPageFields[1].key, "first");
        EXPECT_FALSE(loading());
    }
    // Opening the creation page stores nothing; an account appears only through
    // onCreateConnectorAccount.
    EXPECT_TRUE(accounts().empty());
}

TEST_F(Connector, ALinkWithATokenImportsThePartnersAccountUnderTheTypedTitle) {
    // The storing case last: once stored, the account is what the link signs in with.
    const struct {
        std::optional<QString> title;
        bool stored;
    } cases[] = {{QStringLiteral(""), false}, {std::nullopt, false}, {QStringLiteral("Club"), true}};
    for (const auto& c : cases) {
        shown.clear();
        importTitle = c.title;
        // Each case gets its own partner account and token, as the import changes the password at
        // the partner and a second case could not start from "old-pw" again.
        const QString userId = partner->addAccount("old-pw", {emailField("mail", "me@example.test")});
        const QString token = partner->issueConnectionToken(userId);
        const auto before = accounts().size();

        runTask(ConnectorStories::handleConnectorLink(device.env, link("&connectionToken=" + token), s));

        EXPECT_EQ(askedHost, "partner.example");
        // The partner took the new password whatever the user answers next.
        const QString partnerPassword = partner->account(userId)->password;
        EXPECT_NE(partnerPassword, "old-pw");
        // The new password is a generated one of 18 characters, the same length as on creation.
        EXPECT_EQ(partnerPassword.size(), 18);
        EXPECT_FALSE(loading());
        // With an empty or missing title the vault stays as it was and no callback runs, so
        // leaving the question is not treated as an error.
        if (!c.stored) {
            EXPECT_EQ(accounts().size(), before);
            EXPECT_TRUE(shown.isEmpty());
            continue;
        }
        ASSERT_EQ(accounts().size(), before + 1);
        const auto account = accounts().back();
        EXPECT_EQ(account->name, "Club");
        EXPECT_EQ(account->login, userId);
        // The vault must hold the password the partner has now. With the old one stored, the next
        // sign-in would be refused.
        EXPECT_EQ(account->password, partnerPassword);
        ASSERT_EQ(account->accountData.size(), 1u);
        EXPECT_EQ(account->accountData[0].get(), emailField("mail", "me@example.test"));
        EXPECT_EQ(shown, QStringList{"created Club"});
        // The search of the folder tree is set to the title, so that the list shows the account
        // just added.
        EXPECT_EQ(device.env->folderTreeStates->searchState.value(), "Club");
    }
}

TEST_F(Connector, APartnerAddressWithARawSpaceStillProposesItsHostAsTheTitle) {
    // Encoding and decoding the link gives the raw space back: "/shop now" travels as
    // "%2Fshop%20now" and reaches the story with its space. The host must still be read from an
    // address that strict parsing would reject.
    const QString spaced = kPartnerUrl + QStringLiteral("/shop now");
    network.transport.registerServer(QUrl(spaced), partner);
    network.personalServer->registerPartner(spaced);
    // Leaving the title question ends the story right after the host was proposed, which is all
    // this test looks at.
    importTitle.reset();
    const QString token = partner->issueConnectionToken(partner->addAccount("old-pw", {}));

    runTask(ConnectorStories::handleConnectorLink(
        device.env,
        QUrl("kelvaro://protocol?url=" + QUrl::toPercentEncoding(spaced) + "&buttonId=b1&connectionToken=" + token),
        s));

    EXPECT_EQ(askedHost, "partner.example");
}

TEST_F(Connector, ATokenThePartnerDoesNotKnowIsAnImportErrorAndStoresNothing) {
    runTask(ConnectorStories::handleConnectorLink(device.env, link("&connectionToken=unknown"), s));
    EXPECT_EQ(shown, QStringList{"importError"});
    // The partner's data is fetched before the title is asked for, so an unknown token ends the
    // story without bothering the user with that question.
    EXPECT_FALSE(askedHost);
    EXPECT_TRUE(accounts().empty());
    EXPECT_FALSE(loading());
}

TEST_F(Connector, CreationMakesThePartnerAccountStoresItAndSignsIn) {
    int successes = 0, errors = 0;
    // The members are set by position: the error callback comes first, then the success one.
    // Swapping them would still compile.
    const ConnectorStories::CreateCallbacks cb{[&] { ++errors; }, [&] { ++successes; }};
    // Values and field declarations are matched by position: the address belongs to "mail" and
    // "Ann" to "first".
    runTask(ConnectorStories::onCreateConnectorAccount(
        device.env, launcher, "Shop", "b1", {"me@example.test", "Ann"},
        {{RequestableField::email, "mail", true}, {RequestableField::firstname, "first", false}}, kPartnerUrl, cb));

    ASSERT_EQ(successes, 1);
    ASSERT_EQ(accounts().size(), 1u);
    const auto account = accounts().front();
    // The login stored in the vault is the user id the partner gave out, so it finds the account
    // on the partner's side.
    const auto atPartner = partner->account(account->login);
    ASSERT_TRUE(atPartner);
    EXPECT_EQ(atPartner->password, account->password);
    EXPECT_EQ(account->password.size(), 18);
    // The two kinds of field differ in their value: the address has the form made by
    // generateEmailValue, the first name is a plain string. Partner and vault must hold the same
    // content.
    const boost::json::array expected{emailField("mail", "me@example.test"),
                                      {{"type", "firstname"}, {"key", "first"}, {"value", "Ann"}}};
    EXPECT_EQ(atPartner->data, expected);
    ASSERT_EQ(account->accountData.size(), 2u);
    EXPECT_EQ(account->accountData[1].get(), expected[1].as_object());
    expectSignedIn(account->login);
    EXPECT_EQ(device.env->folderTreeStates->searchState.value(), "Shop");
    EXPECT_EQ(device.env->indicators->synchronizationState().value(), SyncState::success);

    // The second creation is refused by the partner. Nothing may be stored in that case, or the
    // vault would show an account that does not exist there; the count stays at 1 and the
    // synchronisation state turns to failure.
    partner->refuseAccountCreation(QStringLiteral("Already registered"));
    runTask(ConnectorStories::onCreateConnectorAccount(device.env, launcher, "Again", "b1", {"me@example.test"},
                                                       {{RequestableField::email, "mail", true}}, kPartnerUrl, cb));
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(accounts().size(), 1u);
    EXPECT_EQ(device.env->indicators->synchronizationState().value(), SyncState::failure);
    EXPECT_FALSE(loading());
    device.env->indicators->syncLoaderSuccess();
}

TEST_F(Connector, EditingSendsTheFieldsToThePartnerOnlyWhenAnEmailChanged) {
    const QString userId = partner->addAccount("pw-1", {emailField("a", "a@x.test"), emailField("b", "b@x.test")});
    // Vault and partner start with the same two addresses, so a difference seen later comes from
    // the edit under test.
    runTask(vault->elements().createConnectorAccount("Shop", kPartnerUrl, userId, "pw-1",
                                                     {emailField("a", "a@x.test"), emailField("b", "b@x.test")}));
    // Looks the account up again each time, because an edit leaves a new state in the vault and a
    // pointer kept from before would still show the old note and addresses.
    const auto current = [&] { return byName("Shop"); };
    QStringList outcome;
    // Positional again: error, nothing changed, success, refused by the partner. Each writes its
    // own word, so the tests can tell a refusal from an account that cannot be edited.
    const ConnectorStories::EditCallbacks cb{[&] { outcome << "error"; }, [&] { outcome << "none"; },
                                             [&] { outcome << "ok"; }, [&](StoryFailure) { outcome << "refused"; }};
    // Clears the outcome and the requests first, so the counts after a call belong to that edit
    // alone. The addresses are matched to the account's fields by position.
    const auto edit = [&](QString name, QString note, QStringList emails) {
        outcome.clear();
        network.transport.clearExchanges();
        runTask(ConnectorStories::onEditConnectorAccount(device.env, current()->accountData, name, note, emails,
                                                         current(), cb));
    };

    // An empty note where there was none is no change.
    edit("Shop", "", {"a@x.test", "b@x.test"});
    EXPECT_EQ(outcome, QStringList{"none"});

    edit("Shop", "remember", {"a@x.test", "b@x.test"});
    EXPECT_EQ(outcome, QStringList{"ok"});
    // A note is known only to the vault, so the partner is not contacted for it.
    EXPECT_EQ(requestsTo("update-data"), 0);
    EXPECT_EQ(current()->note, "remember");

    edit("Shop", "remember", {"a@x.test", "new@x.test"});
    EXPECT_EQ(outcome, QStringList{"ok"});
    EXPECT_EQ(requestsTo("update-data"), 1);
    // Although only the second address changed, the partner is left with both fields, and the
    // vault holds the same two in the same order.
    const boost::json::array both{emailField("a", "a@x.test"), emailField("b", "new@x.test")};
    EXPECT_EQ(partner->account(userId)->data, both);
    ASSERT_EQ(current()->accountData.size(), 2u);
    EXPECT_EQ(current()->accountData[1].get(), both[1].as_object());

    // The partner refuses the change (the password changed at the partner): nothing is stored.
    runTask(vault->elements().createConnectorAccount("Other", kPartnerUrl, "unknown-user", "pw",
                                                     {emailField("a", "a@x.test")}));
    const auto other = byName("Other");
    // The edit helper is tied to "Shop", so this call is made directly and has to clear the
    // outcome itself.
    outcome.clear();
    runTask(ConnectorStories::onEditConnectorAccount(device.env, other->accountData, "Renamed", "", {"z@x.test"}, other,
                                                     cb));
    EXPECT_EQ(outcome, QStringList{"refused"});
    // The partner is asked before the vault is written. Its refusal therefore also drops the new
    // name, although the name does not concern the partner.
    EXPECT_TRUE(byName("Other"));
    EXPECT_EQ(device.env->indicators->synchronizationState().value(), SyncState::failure);
    EXPECT_FALSE(loading());
    device.env->indicators->syncLoaderSuccess();
}

// The edit form carries addresses only, so an account with a first name in its data is turned down
// by the story itself: one error, the name unchanged, and no request to the partner.
TEST_F(Connector, AnAccountWithAFieldOtherThanEmailCannotBeEdited) {
    const boost::json::object name{{"type", "firstname"}, {"key", "first"}, {"value", "Ann"}};
    runTask(vault->elements().createConnectorAccount("Shop", kPartnerUrl, "u", "pw", {name}));
    int errors = 0;
    runTask(ConnectorStories::onEditConnectorAccount(device.env, accounts().front()->accountData, "Renamed", "",
                                                     {"a@x.test"}, accounts().front(), {.onError = [&] { ++errors; }}));
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(accounts().front()->name, "Shop");
    EXPECT_EQ(requestsTo("update-data"), 0);
}

TEST_F(Connector, SigningInOpensOnlyAWebAddressFromThePartner) {
    const QString userId = partner->addAccount("pw-1", {});
    QStringList errors;
    const auto onError = [&](QString text) { errors << text; };
    runTask(ConnectorStories::connect(device.env, launcher, userId, "pw-1", kPartnerUrl, onError));
    EXPECT_TRUE(errors.isEmpty());
    expectSignedIn(userId);
    // The tile has no button: the partner is told so with null, not with an empty button id.
    const auto sent = network.transport.exchangesTo("connect");
    // ASSERT for the single request, since front() is read next.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent.front().request.jsonBody().at("buttonId").is_null());

    // The forced answers are well formed and carry a token, so the scheme of the address is the
    // one thing that can stop them. A file, a script and a mail address must not reach the
    // launcher.
    for (const char* uri : {"file:///etc/passwd", "javascript:alert(1)", "mailto:x@y.test"}) {
        launcher->opened.clear();
        network.transport.forceStatus(
            QStringLiteral("connect"), 200,
            QStringLiteral("{\"connectionToken\":\"t\",\"redirectionUri\":\"") + uri + QStringLiteral("\"}"));
        runTask(ConnectorStories::connect(device.env, launcher, userId, "pw-1", kPartnerUrl, onError));
        EXPECT_TRUE(launcher->opened.isEmpty()) << uri;
    }
    // One error for each of the three addresses; the list is not cleared inside the loop, and the
    // first, valid sign-in added none.
    EXPECT_EQ(errors.size(), 3);

    errors.clear();
    // A refused password takes the same callback, and the loading display must be gone afterwards
    // as it is on success.
    runTask(ConnectorStories::connect(device.env, launcher, userId, "wrong", kPartnerUrl, onError));
    EXPECT_EQ(errors.size(), 1);
    EXPECT_FALSE(loading());
}

TEST_F(Connector, AnAccountAddedOnAnotherDeviceIsFoundAfterAFullSynchronisation) {
    SimulatedDevice laptop{network, QStringLiteral("laptop")};
    auto other = laptop.createVault("Perso");
    // Makes the laptop's vault a second device of the same vault: it takes over the metadata, then
    // its own device index 2, and its queue is emptied so that events of its separate creation are
    // not sent.
    PersoVaultMetadata metadata = vault->rawContent()->metadata;
    metadata.currentDeviceIndex = 2;
    other->mutableRawContent().metadata = metadata;
    other->mutableRawContent().eventQueue.clear();
    runTask(other->synchro().launchDeviceSynchroThenRefreshState(nullptr));
    laptop.env->roots->setCurrentVault(other->publicDescription().index, false);

    const QString userId = partner->addAccount("pw-1", {});
    // Created after the laptop's synchronisation and uploaded from the first device, so the
    // account is on the server while the laptop does not know it yet.
    runTask(vault->elements().createConnectorAccount("Shop", kPartnerUrl, userId, "pw-1", {}));
    runTask(vault->synchro().launchDeviceSynchro());
    network.transport.clearExchanges();
    // The precondition of the test: if the laptop already knew the account, the sign-in below
    // would prove nothing about the synchronisation.
    ASSERT_FALSE(laptop.env->vaultListStates->findConnectorAccount(kPartnerUrl));

    // The index belongs to the laptop's vault; the story runs in the laptop's environment and
    // looks it up there.
    choice = ConnectorStories::ChosenVault{other->publicDescription().index, false};
    runTask(ConnectorStories::handleConnectorLink(laptop.env, link(), s));

    expectSignedIn(userId);
    // The synchronisation happens before the partner is questioned. Had the account been missed,
    // the story would have gone on to the partner check and the creation page.
    EXPECT_EQ(requestsTo("api/checkPartner"), 0);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(", ").toStdString();
}

namespace {

// The same stories on an open pro vault: the vault's own methods store the account and its
// full synchronisation runs against the pro server.
struct ProConnector : ::testing::Test {
    // Declared before the device, which keeps working on this network and must be destroyed first.
    ProNetwork net;
    ProDevice device{net, QStringLiteral("device-office")};
    std::shared_ptr<ProVaultOrchestrator> vault;
    std::shared_ptr<FakePartner> partner = std::make_shared<FakePartner>(kPartnerUrl);
    std::shared_ptr<ConnectorUrlLauncher> launcher = std::make_shared<ConnectorUrlLauncher>();
    ConnectorStories::LinkCallbacks s;
    QStringList shown;

    void SetUp() override {
        device.device.env->indicators->syncLoaderSuccess();
        net.network.transport.registerServer(QUrl(kPartnerUrl), partner);
        net.network.personalServer->registerPartner(kPartnerUrl);
        partner->setButtonConfig(
            "b1", {{"fields", boost::json::array{{{"type", "email"}, {"key", "mail"}, {"mandatory", true}}}},
                   {"generalConfigVersion", "1"}});
        vault = device.setUpNewUser(kAlice);
        // The later edit is expected to reach the pro server, so the vault is opened online.
        device.unlockOnline(vault);
        const auto index = vault->publicDescription().index;
        device.device.env->roots->setCurrentVault(index, true);

        s = {};
        s.urlLauncher = launcher;
        // The index is captured by value because it is a local of SetUp, which has returned long
        // before a story asks for the vault. The true marks a pro vault.
        s.onRequestChooseVault = [index]() -> QCoro::Task<std::optional<ConnectorStories::ChosenVault>> {
            co_return ConnectorStories::ChosenVault{index, true};
        };
        s.onRequestAccountNameForAutoImport = [](std::optional<QString>) -> QCoro::Task<std::optional<QString>> {
            co_return QStringLiteral("Club");
        };
        s.onNotAPartnerError = [this] { shown << "notAPartner"; };
        s.onImportDataError = [this](QString) { shown << "importError"; };
        s.onAccountCreationError = [this](QString) { shown << "creationError"; };
        s.onAccountCreationSuccess = [this](QString title) { shown << "created " + title; };
        // Only the fact that the page was opened is noted; its address and fields are checked with
        // the personal vault.
        s.onGoToCreateConnectorAccount = [this](QString, QString, std::vector<ButtonFieldDeclaration>) {
            shown << "creationPage";
        };
        s.onConnectError = [this](QString) { shown << "connectError"; };
        s.onLinkStoryError = [this](StoryFailure) { shown << "linkError"; };
    }

    std::shared_ptr<const ConnectorAccountState> byName(const QString& name) const {
        for (const auto& account : vault->unlockedState()->connectorAccounts)
            if (account->name == name) return account;
        return nullptr;
    }
    int requestsTo(const char* endpoint) const { return int(net.network.transport.exchangesTo(endpoint).size()); }
};

}  // namespace

// The parts build on one account: "Shop" is created, found again by a link, then edited. The
// import at the end uses another partner. Nothing clears shown in between, so the last comparison
// also proves that the earlier parts called none of the recorded callbacks.
TEST_F(ProConnector, AccountsAreCreatedFoundEditedAndImportedInAProVault) {
    // Creation: the partner's account, the vault's entry, the sign-in.
    int created = 0;
    // Only the success callback is given. A failure would leave the counter at 0 and the ASSERT
    // stops the test before the account is used.
    runTask(ConnectorStories::onCreateConnectorAccount(device.device.env, launcher, "Shop", "b1", {"me@example.test"},
                                                       {{RequestableField::email, "mail", true}}, kPartnerUrl,
                                                       {.onSuccess = [&] { ++created; }}));
    ASSERT_EQ(created, 1);
    const auto shop = byName("Shop");
    ASSERT_TRUE(shop);
    ASSERT_TRUE(partner->account(shop->login));
    EXPECT_EQ(partner->account(shop->login)->password, shop->password);
    ASSERT_EQ(launcher->opened.size(), 1);

    // A link of that partner signs in with the stored account, without asking who the partner is.
    net.network.transport.clearExchanges();
    // The creation has already opened one sign-in page; without clearing, the count of 1 after the
    // link would be wrong.
    launcher->opened.clear();
    runTask(ConnectorStories::handleConnectorLink(device.device.env, Connector::link(), s));
    EXPECT_TRUE(shown.isEmpty()) << shown.join(", ").toStdString();
    ASSERT_EQ(launcher->opened.size(), 1);
    EXPECT_EQ(QUrlQuery(launcher->opened.front()).queryItemValue("userId"), shop->login);
    EXPECT_EQ(requestsTo("api/checkPartner"), 0);

    // Edition of the e-mail: the partner first, then the vault, then the pro server.
    int edited = 0;
    net.network.transport.clearExchanges();
    runTask(ConnectorStories::onEditConnectorAccount(device.device.env, shop->accountData, "Shop", "", {"new@x.test"},
                                                     shop, {.onSuccess = [&] { ++edited; }}));
    ASSERT_EQ(edited, 1);
    EXPECT_EQ(partner->account(shop->login)->data, (boost::json::array{emailField("mail", "new@x.test")}));
    ASSERT_TRUE(byName("Shop"));
    EXPECT_EQ(byName("Shop")->accountData.front().get(), emailField("mail", "new@x.test"));
    // At least one request to the pro server since the exchanges were cleared shows that the edit
    // was sent on and not just kept on the device.
    EXPECT_GT(int(net.network.transport.exchangesTo(RequestTarget::under(QUrl(kProUrl))).size()), 0);

    // An account of another partner's own site imported through its token.
    const QString otherPartner = QStringLiteral("https://club.example");
    // A second partner is needed here: a link with the address of the first one would find the
    // stored "Shop" and sign in, and its token would not lead to an import.
    auto club = std::make_shared<FakePartner>(otherPartner);
    club->setButtonConfig("b1", {{"fields", boost::json::array{}}, {"generalConfigVersion", "1"}});
    net.network.transport.registerServer(QUrl(otherPartner), club);
    net.network.personalServer->registerPartner(otherPartner);
    const QString userId = club->addAccount("old-pw", {emailField("mail", "club@x.test")});
    const QString token = club->issueConnectionToken(userId);
    runTask(
        ConnectorStories::handleConnectorLink(device.device.env,
                                              QUrl("kelvaro://protocol?url=" + QUrl::toPercentEncoding(otherPartner) +
                                                   "&buttonId=b1&connectionToken=" + token),
                                              s));
    EXPECT_EQ(shown, QStringList{"created Club"});
    const auto imported = byName("Club");
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->login, userId);
    // As in the personal vault, the password stored is the one the partner holds after the import,
    // not "old-pw".
    EXPECT_EQ(imported->password, club->account(userId)->password);
    EXPECT_EQ(device.device.env->indicators->synchronizationState().value(), SyncState::success);
    EXPECT_FALSE(device.device.env->indicators->loadingStateNotifier().value().loading);
}
