// The connector-account pages and the unfolded account's content, as the screenshot program
// shows them.
#include "gui/pages/connector_account/connector_account_screens.h"

#include "business_logic/business_to_ui_model/lists/login_suggestions.h"
#include "gui/screenshots/screenshot_registry.h"

#include "gui/frame/app.h"
#include "gui/gui_test_support.h"
#include "gui/screenshots/screenshot_window.h"

#include <boost/json/object.hpp>

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <QTest>

namespace kelvaro {
namespace {
namespace connector_account_screenshots {

const QString kUrl = QStringLiteral("https://www.partner-shop.example/connect");

// The sample has both shapes of entry: the e-mail's value is an object with an address, the first
// name's a plain string. Code that reads a value has to look at the type first.
std::shared_ptr<const ConnectorAccountState> sampleAccount() {
    boost::json::object mail{
        {"type", "email"}, {"key", "E-mail"}, {"value", boost::json::object{{"address", "jean.dupont@example.com"}}}};
    boost::json::object name{{"type", "firstname"}, {"key", "Prénom"}, {"value", "Jean"}};
    return ConnectorAccountState::make({.id = QStringLiteral("k1"),
                                        .name = QStringLiteral("Partner shop"),
                                        .parentID = QStringLiteral("0_0"),
                                        .url = kUrl,
                                        .login = QStringLiteral("u-1"),
                                        .password = QStringLiteral("secret"),
                                        .note = QStringLiteral("Loyalty card 0042"),
                                        .accountData = {ImmutableJsonObject(mail), ImmutableJsonObject(name)}});
}

// The page is pushed before settle(), so that its pending events are handled before the window is
// returned for the shot. Callers that go on to click or type settle again themselves.
std::unique_ptr<App> show(Page* page) {
    auto app = screenshotWindow();
    app->navigator().push(page);
    testing::settle();
    return app;
}

// The e-mail is prefilled from the vault's address, so of the two mandatory fields only the phone
// is empty. The click is therefore refused by the check, and the creation story, absent from the
// empty dependencies, is not needed.
const ScreenshotRegistration creation(QStringLiteral("connector-account-new"), [] {
    const std::vector<ButtonFieldDeclaration> fields = {
        {RequestableField::email, QStringLiteral("E-mail"), true},
        {RequestableField::firstname, QStringLiteral("Prénom"), false},
        {RequestableField::phoneNumber, QStringLiteral("Phone"), true},
        {RequestableField::newsletterConsent, QStringLiteral("news"), false}};
    auto* page = new CreateConnectorAccountScreen(
        {kUrl, QStringLiteral("b1"), fields, QStringLiteral("jean.dupont@corp.example")}, {},
        QStringLiteral("Acme - jean.dupont@corp.example"));
    auto app = show(page);
    page->createButton()->click();  // the phone is required
    testing::settle();
    return app;
});

const ScreenshotRegistration suggestions(QStringLiteral("connector-account-new-login-suggestions"), [] {
    const std::vector<ButtonFieldDeclaration> fields = {{RequestableField::firstname, QStringLiteral("Prénom"), false},
                                                        {RequestableField::email, QStringLiteral("E-mail"), true}};
    ConnectorPageDependencies d;
    d.loginSuggestions = [](const QString& typed) {
        return filterLoginSuggestions({QStringLiteral("jean.dupont@corp.example"), QStringLiteral("jean@home.example")},
                                      typed);
    };
    auto* page = new CreateConnectorAccountScreen({kUrl, QStringLiteral("b1"), fields, std::nullopt}, std::move(d),
                                                  QStringLiteral("Perso"));
    auto app = show(page);
    // Index 1 is the e-mail, as the first name is declared first. It starts empty because no vault
    // address was passed, and the typed text fits both known logins, so both are offered.
    QTest::keyClicks(page->fields()[1].field, QStringLiteral("jean"));
    testing::settle();
    return app;
});

// The page takes its content from the sample account. The dependencies can stay empty because
// nothing is submitted before the shot.
const ScreenshotRegistration edition(QStringLiteral("connector-account-edition"),
                                     [] { return show(new EditConnectorAccountScreen(sampleAccount(), {})); });

const ScreenshotRegistration tile(QStringLiteral("connector-account-tile"), [] {
    auto* page = new Page();
    auto* column = new QVBoxLayout(page);
    column->addWidget(new ConnectorAccountTileContent(
        sampleAccount(), [] {}, page));
    // The stretch takes the height left over, so the tile's content keeps its own height at the
    // top and is not spread over the page.
    column->addStretch();
    return show(page);
});

}  // namespace connector_account_screenshots
}  // namespace
}  // namespace kelvaro
