// A pro vault set up from the pages of the running program: against the in-memory company
// server with the administrator's approval and with the e-mailed code, and once against the
// development server program over HTTP.
#include "app/pro_vault_pages.h"

#include "../business_logic/platform_and_web_services/perso_api/dev_server_process.h"
#include "../business_logic/platform_and_web_services/perso_api/loopback_http_companion.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/platform_and_web_services/perso_api/perso_server_url.h"
#include "business_logic/stories/autolock/autolock_delay.h"

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

// Takes a new pro vault through address, e-mail, confirmation and first master password, using the
// page helpers of pro_vault_pages.h. Submitting an accepted e-mail already creates the vault, so
// its index and device id can be read while the confirmation page shows; the tests use that id to
// approve the device or to fetch its code. The first two tests run against FakeProServer in
// memory, the last against a server process over HTTP. Each ends by checking that the vault opened
// is the one created at the e-mail step.
TEST(ProSetupJourney, BadAddressesAndARefusedEmailAreToldThenTheAdministratorApprovesTheDevice) {
    ProgramWorld world;
    auto company = addCompany(world);
    // In this mode the typed code does not decide: the same text "anything" is told to wait before
    // authoriseDevice and passes after it.
    company->settings.deviceAccessMode = FakeProServer::DeviceAccessMode::adminApproval;
    company->settings.maxAutolockDelay = 600;
    // With false, the server is put on the network but not registered with the personal server, so
    // its address is well formed and still refused.
    addCompany(world, QStringLiteral("https://rogue.company.test"), false);
    RunningProgram p(world);
    ASSERT_TRUE(p.start());

    auto* address = openAddressPage(p);
    ASSERT_NE(address, nullptr);
    // Bad addresses, each with its message; the pages stay.
    EXPECT_EQ(submitAddress(p, address, QStringLiteral("xhttp://pro.company.test")), nullptr);
    // A malformed address is told at the field, an unregistered one in the page's general error
    // label. The later check that the field error is hidden shows that the first message does not
    // linger under the second.
    EXPECT_EQ(address->fieldErrorLabel()->text(), QStringLiteral("Invalid url"));
    EXPECT_EQ(submitAddress(p, address, QStringLiteral("https://rogue.company.test")), nullptr);
    EXPECT_EQ(address->errorLabel()->text(),
              QStringLiteral("This URL is not registered with Kelvaro and is therefore not authorized."));
    EXPECT_TRUE(address->fieldErrorLabel()->isHidden());

    auto* email = submitAddress(p, address, kCompanyUrl);
    ASSERT_NE(email, nullptr);
    // addCompany adds only kCompanyUser to the server, so bob is unknown there.
    submitEmail(p, email, QStringLiteral("bob@company.test"));
    EXPECT_EQ(p.current<ProVaultEmailSetupScreen>(), email);
    EXPECT_EQ(email->errorLabel()->text(), QStringLiteral("Unauthorized email address."));
    EXPECT_EQ(onlyProVault(p), -1) << "a refused address leaves no vault";

    // The user's address: the device waits for the administrator.
    submitEmail(p, email, kCompanyUser);
    auto* confirmation = p.current<EmailConfirmationScreen>();
    ASSERT_NE(confirmation, nullptr);
    // onlyProVault gives -1 when the list holds no pro vault, so an index of 0 or more proves that
    // the accepted e-mail created one.
    const std::int64_t index = onlyProVault(p);
    ASSERT_GE(index, 0);
    EXPECT_EQ(confirmation->viewModel().state().bankName, QStringLiteral("Fake Company"));
    validate(p, confirmation, QStringLiteral("anything"));
    EXPECT_EQ(confirmation->errorLabel()->text(), QStringLiteral("Waiting for an administrator authorization."));

    company->authoriseDevice(deviceIdOf(p, index));
    validate(p, confirmation, QStringLiteral("anything"));
    // Back on the vault list, which opens the new vault: its first master password.
    chooseFirstPassword(p);
    // The assertions of chooseFirstPassword end only that helper, so its failure is checked before
    // the current vault is read.
    ASSERT_FALSE(HasFatalFailure());
    const auto current = p.environment().roots->currentVault.value();
    ASSERT_TRUE(current.has_value());
    EXPECT_TRUE(current->isPro);
    EXPECT_EQ(current->index, index);
    // The company's auto-lock maximum holds on this device.
    EXPECT_EQ(p.environment().autolockDelayStates->autolockMaxDelayNotifier.value(), 600);
    // The notifier above holds the company's limit; this one holds the delay in force, which may
    // be shorter but not longer.
    EXPECT_LE(p.environment().autolockDelayStates->autolockDelayNotifier.value(), 600);
}

TEST(ProSetupJourney, TheEmailedCodeConfirmsTheDeviceAlsoAfterTheUserLeftThePage) {
    ProgramWorld world;
    auto company = addCompany(world);
    RunningProgram p(world);
    ASSERT_TRUE(p.start());

    auto* email = submitAddress(p, openAddressPage(p), kCompanyUrl);
    ASSERT_NE(email, nullptr);
    submitEmail(p, email, kCompanyUser);
    ASSERT_NE(p.current<EmailConfirmationScreen>(), nullptr);
    const std::int64_t index = onlyProVault(p);

    // Leaving without a code keeps the vault; its unlock brings the page back.
    p.navigator().popToRoot();
    p.passTime();
    auto* list = p.current<VaultListScreen>();
    ASSERT_NE(list, nullptr);
    // The single tile is the unconfirmed vault, which outlived its confirmation page.
    ASSERT_EQ(list->tiles().size(), 1u);
    QTest::mouseClick(list->tiles().front(), Qt::LeftButton);
    p.passTime();
    auto* confirmation = p.current<EmailConfirmationScreen>();
    ASSERT_NE(confirmation, nullptr);
    EXPECT_EQ(confirmation->instruction()->text(),
              QStringLiteral("Type here the code you received by email at ") + kCompanyUser);

    validate(p, confirmation, QStringLiteral("000000"));
    EXPECT_EQ(confirmation->errorLabel()->text(), QStringLiteral("Wrong validation code."));
    EXPECT_EQ(confirmation->codeField()->text(), QStringLiteral("000000"));
    // Read before the resend, to show afterwards that the new e-mail carries a different code. A
    // refused code stays in the field, while a resend empties it.
    const auto firstCode = company->validationCodeOf(deviceIdOf(p, index));
    QTest::mouseClick(confirmation->resendButton(), Qt::LeftButton);
    p.passTime();
    EXPECT_TRUE(p.toastShown(QStringLiteral("Email sent")));
    EXPECT_EQ(confirmation->codeField()->text(), QString());
    const auto code = company->validationCodeOf(deviceIdOf(p, index));
    ASSERT_TRUE(code.has_value());
    EXPECT_NE(code, firstCode);

    validate(p, confirmation, *code);
    chooseFirstPassword(p);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(p.environment().roots->currentVault.value()->index, index);
}

TEST(ProSetupJourney, AProSetUpLinkSetsUpTheVaultAgainstTheDevelopmentServerOverHttp) {
    DevServerProcess server;
    ASSERT_TRUE(server.start());
    // The mode is set before any device signs up; 204 is HTTP's "No Content", a success without a
    // body.
    ASSERT_EQ(server.postHook("pro/set-device-access-mode", R"({"mode":"adminApproval"})"), 204);
    ProgramWorld world;
    // The address is put into the world before the program is built on it, so that the program
    // asks this server and not the in-memory one.
    world.network.persoServerBaseUrl = persoServerBaseUrlFor(server.origin());
    LoopbackHttpCompanion companion;  // the program's HTTP goes to the server program
    RunningProgram p(world);
    ASSERT_TRUE(p.start());

    // The link's server address fills the page, which checks it by itself.
    p.links->receive(QUrl(QStringLiteral("kelvaro://pro-setup?url=") +
                          QString::fromLatin1(QUrl::toPercentEncoding(server.proUrl()))));
    ProVaultEmailSetupScreen* email = nullptr;
    // Answers come over real HTTP here, so a single passTime may be too early; each turn lets time
    // pass and looks for the page again. The confirmation page below is awaited in the same way.
    ASSERT_TRUE(spinUntil([&] {
        p.passTime();
        return (email = p.current<ProVaultEmailSetupScreen>()) != nullptr;
    }));
    submitEmail(p, email, server.companyUser());
    EmailConfirmationScreen* confirmation = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        p.passTime();
        return (confirmation = p.current<EmailConfirmationScreen>()) != nullptr;
    }));
    const std::int64_t index = onlyProVault(p);
    // The hook takes the device id as JSON: an id of abc gives {"deviceId":"abc"}.
    const QString approve = QStringLiteral(R"({"deviceId":"%1"})").arg(deviceIdOf(p, index));
    ASSERT_EQ(server.postHook("pro/authorise-device", approve.toUtf8()), 204);
    // The text is not a code from the server; the approval just posted is what counts. These are
    // the steps of validate without its closing passTime, which chooseFirstPassword makes up for
    // by passing time in its own wait.
    typeInto(confirmation->codeField(), QStringLiteral("approved"));
    QTest::mouseClick(confirmation->validateButton(), Qt::LeftButton);
    chooseFirstPassword(p);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(p.environment().roots->currentVault.value()->index, index);
}

}  // namespace
}  // namespace kelvaro::testing
