// A pro vault set up from the pages of the running program: against the in-memory company
// server with the administrator's approval and with the e-mailed code, and once against the
// development server program over HTTP.
#include "app/running_program.h"

#include "../business_logic/platform_and_web_services/perso_api/dev_server_process.h"
#include "../business_logic/platform_and_web_services/perso_api/loopback_http_companion.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"
#include "business_logic/platform_and_web_services/perso_api/perso_server_url.h"
#include "business_logic/stories/autolock/autolock_delay.h"
#include "gui/pages/pro_setup/pro_setup_screens.h"
#include "support/fake_pro_server.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

const QString kProUrl = QStringLiteral("https://pro.company.test");
const QString kUser = QStringLiteral("ann@company.test");

// The company's server on the world's network, registered with the personal server.
std::shared_ptr<FakeProServer> addCompany(ProgramWorld& world, const QString& url = kProUrl, bool registered = true) {
    auto server = std::make_shared<FakeProServer>(world.network.clock);
    world.network.transport.registerServer(QUrl(url), std::make_shared<FakeProServerHost>(server));
    if (registered) world.network.personalServer->registerProServer(url);
    server->addUser(kUser);
    return server;
}

// From the vault list to the set-up address page through the pro choice.
CreateProVaultScreen* openAddressPage(RunningProgram& p) {
    QTest::mouseClick(p.current<VaultListScreen>()->addVaultButton(), Qt::LeftButton);
    auto* kind = p.current<CreateVaultScreen>();
    if (!kind) return nullptr;
    kind->radio(CreateVaultChoice::pro)->radio()->click();
    QTest::mouseClick(kind->nextButton(), Qt::LeftButton);
    p.passTime();
    return p.current<CreateProVaultScreen>();
}

void typeInto(QLineEdit* field, const QString& text) {
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// The address typed and submitted; the e-mail page it leads to, or null.
ProVaultEmailSetupScreen* submitAddress(RunningProgram& p, CreateProVaultScreen* page, const QString& url) {
    typeInto(page->urlField(), url);
    QTest::mouseClick(page->nextButton(), Qt::LeftButton);
    p.passTime();
    return p.current<ProVaultEmailSetupScreen>();
}

void submitEmail(RunningProgram& p, ProVaultEmailSetupScreen* page, const QString& email) {
    typeInto(page->emailField(), email);
    QTest::mouseClick(page->nextButton(), Qt::LeftButton);
    p.passTime();
}

void validate(RunningProgram& p, EmailConfirmationScreen* page, const QString& code) {
    typeInto(page->codeField(), code);
    QTest::mouseClick(page->validateButton(), Qt::LeftButton);
    p.passTime();
}

QString deviceIdOf(RunningProgram& p, std::int64_t vaultIndex) {
    const auto vault = p.environment().vaultList->vaultDTOWithId(vaultIndex);
    return vault ? std::get<ProVaultPublicDescription>(*vault).deviceId : QString();
}

// The first master password of a new pro vault, typed twice on its page; the vault opens.
void chooseFirstPassword(RunningProgram& p) {
    CreateMasterPasswordScreen* choose = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        p.passTime();
        return (choose = p.current<CreateMasterPasswordScreen>()) != nullptr;
    }));
    QTest::keyClicks(choose->passwordField()->field(), kVaultPassword);
    QTest::keyClicks(choose->repeatField()->field(), kVaultPassword);
    QTest::keyClick(choose->repeatField()->field(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] {
        p.passTime();
        return p.current<VaultScreen>() != nullptr;
    }));
}

std::int64_t onlyProVault(RunningProgram& p) {
    for (const auto& vault : p.environment().vaultList->value())
        if (const auto* pro = std::get_if<ProVaultPublicDescription>(&vault)) return pro->index;
    return -1;
}

TEST(ProSetupJourney, BadAddressesAndARefusedEmailAreToldThenTheAdministratorApprovesTheDevice) {
    ProgramWorld world;
    auto company = addCompany(world);
    company->settings.deviceAccessMode = FakeProServer::DeviceAccessMode::adminApproval;
    company->settings.maxAutolockDelay = 600;
    addCompany(world, QStringLiteral("https://rogue.company.test"), false);
    RunningProgram p(world);
    ASSERT_TRUE(p.start());

    auto* address = openAddressPage(p);
    ASSERT_NE(address, nullptr);
    // Bad addresses, each with its message; the pages stay.
    EXPECT_EQ(submitAddress(p, address, QStringLiteral("xhttp://pro.company.test")), nullptr);
    EXPECT_EQ(address->fieldErrorLabel()->text(), QStringLiteral("Invalid url"));
    EXPECT_EQ(submitAddress(p, address, QStringLiteral("https://rogue.company.test")), nullptr);
    EXPECT_EQ(address->errorLabel()->text(),
              QStringLiteral("This URL is not registered with Kelvaro and is therefore not authorized."));
    EXPECT_TRUE(address->fieldErrorLabel()->isHidden());

    auto* email = submitAddress(p, address, kProUrl);
    ASSERT_NE(email, nullptr);
    submitEmail(p, email, QStringLiteral("bob@company.test"));
    EXPECT_EQ(p.current<ProVaultEmailSetupScreen>(), email);
    EXPECT_EQ(email->errorLabel()->text(), QStringLiteral("Unauthorized email address."));
    EXPECT_EQ(onlyProVault(p), -1) << "a refused address leaves no vault";

    // The user's address: the device waits for the administrator.
    submitEmail(p, email, kUser);
    auto* confirmation = p.current<EmailConfirmationScreen>();
    ASSERT_NE(confirmation, nullptr);
    const std::int64_t index = onlyProVault(p);
    ASSERT_GE(index, 0);
    EXPECT_EQ(confirmation->viewModel().state().bankName, QStringLiteral("Fake Company"));
    validate(p, confirmation, QStringLiteral("anything"));
    EXPECT_EQ(confirmation->errorLabel()->text(), QStringLiteral("Waiting for an administrator authorization."));

    company->authoriseDevice(deviceIdOf(p, index));
    validate(p, confirmation, QStringLiteral("anything"));
    // Back on the vault list, which opens the new vault: its first master password.
    chooseFirstPassword(p);
    ASSERT_FALSE(HasFatalFailure());
    const auto current = p.environment().roots->currentVault.value();
    ASSERT_TRUE(current.has_value());
    EXPECT_TRUE(current->isPro);
    EXPECT_EQ(current->index, index);
    // The company's auto-lock maximum holds on this device.
    EXPECT_EQ(p.environment().autolockDelayStates->autolockMaxDelayNotifier.value(), 600);
    EXPECT_LE(p.environment().autolockDelayStates->autolockDelayNotifier.value(), 600);
}

TEST(ProSetupJourney, TheEmailedCodeConfirmsTheDeviceAlsoAfterTheUserLeftThePage) {
    ProgramWorld world;
    auto company = addCompany(world);
    RunningProgram p(world);
    ASSERT_TRUE(p.start());

    auto* email = submitAddress(p, openAddressPage(p), kProUrl);
    ASSERT_NE(email, nullptr);
    submitEmail(p, email, kUser);
    ASSERT_NE(p.current<EmailConfirmationScreen>(), nullptr);
    const std::int64_t index = onlyProVault(p);

    // Leaving without a code keeps the vault; its unlock brings the page back.
    p.navigator().popToRoot();
    p.passTime();
    auto* list = p.current<VaultListScreen>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->tiles().size(), 1u);
    QTest::mouseClick(list->tiles().front(), Qt::LeftButton);
    p.passTime();
    auto* confirmation = p.current<EmailConfirmationScreen>();
    ASSERT_NE(confirmation, nullptr);
    EXPECT_EQ(confirmation->instruction()->text(),
              QStringLiteral("Type here the code you received by email at ") + kUser);

    validate(p, confirmation, QStringLiteral("000000"));
    EXPECT_EQ(confirmation->errorLabel()->text(), QStringLiteral("Wrong validation code."));
    EXPECT_EQ(confirmation->codeField()->text(), QStringLiteral("000000"));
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
    ASSERT_EQ(server.postHook("pro/set-device-access-mode", R"({"mode":"adminApproval"})"), 204);
    ProgramWorld world;
    world.network.persoServerBaseUrl = persoServerBaseUrlFor(server.origin());
    LoopbackHttpCompanion companion;  // the program's HTTP goes to the server program
    RunningProgram p(world);
    ASSERT_TRUE(p.start());

    // The link's server address fills the page, which checks it by itself.
    p.links->receive(QUrl(QStringLiteral("kelvaro://pro-setup?url=") +
                          QString::fromLatin1(QUrl::toPercentEncoding(server.proUrl()))));
    ProVaultEmailSetupScreen* email = nullptr;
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
    const QString approve = QStringLiteral(R"({"deviceId":"%1"})").arg(deviceIdOf(p, index));
    ASSERT_EQ(server.postHook("pro/authorise-device", approve.toUtf8()), 204);
    typeInto(confirmation->codeField(), QStringLiteral("approved"));
    QTest::mouseClick(confirmation->validateButton(), Qt::LeftButton);
    chooseFirstPassword(p);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(p.environment().roots->currentVault.value()->index, index);
}

}  // namespace
}  // namespace kelvaro::testing
