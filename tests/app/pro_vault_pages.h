#pragma once
// A pro vault set up from the pages of the running program against an in-memory company
// server: the address, the e-mail, the confirmation and the first master password.

#include "app/running_program.h"

#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"
#include "gui/pages/pro_setup/pro_setup_screens.h"
#include "support/fake_pro_server.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kelvaro::testing {

inline const QString kCompanyUrl = QStringLiteral("https://pro.company.test");
inline const QString kCompanyUser = QStringLiteral("ann@company.test");

// The company's server on the world's network, registered with the personal server.
inline std::shared_ptr<FakeProServer> addCompany(ProgramWorld& world, const QString& url = kCompanyUrl,
                                                 bool registered = true) {
    auto server = std::make_shared<FakeProServer>(world.network.clock);
    world.network.transport.registerServer(QUrl(url), std::make_shared<FakeProServerHost>(server));
    if (registered) world.network.personalServer->registerProServer(url);
    server->addUser(kCompanyUser);
    return server;
}

// From the vault list to the set-up address page through the pro choice.
inline CreateProVaultScreen* openAddressPage(RunningProgram& p) {
    QTest::mouseClick(p.current<VaultListScreen>()->addVaultButton(), Qt::LeftButton);
    auto* kind = p.current<CreateVaultScreen>();
    if (!kind) return nullptr;
    kind->radio(CreateVaultChoice::pro)->radio()->click();
    QTest::mouseClick(kind->nextButton(), Qt::LeftButton);
    p.passTime();
    return p.current<CreateProVaultScreen>();
}

inline void typeInto(QLineEdit* field, const QString& text) {
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// The address typed and submitted; the e-mail page it leads to, or null.
inline ProVaultEmailSetupScreen* submitAddress(RunningProgram& p, CreateProVaultScreen* page, const QString& url) {
    typeInto(page->urlField(), url);
    QTest::mouseClick(page->nextButton(), Qt::LeftButton);
    p.passTime();
    return p.current<ProVaultEmailSetupScreen>();
}

inline void submitEmail(RunningProgram& p, ProVaultEmailSetupScreen* page, const QString& email) {
    typeInto(page->emailField(), email);
    QTest::mouseClick(page->nextButton(), Qt::LeftButton);
    p.passTime();
}

inline void validate(RunningProgram& p, EmailConfirmationScreen* page, const QString& code) {
    typeInto(page->codeField(), code);
    QTest::mouseClick(page->validateButton(), Qt::LeftButton);
    p.passTime();
}

inline QString deviceIdOf(RunningProgram& p, std::int64_t vaultIndex) {
    const auto vault = p.environment().vaultListOrchestrator->vaultDTOWithId(vaultIndex);
    return vault ? std::get<ProVaultPublicDescription>(*vault).deviceId : QString();
}

// The first master password of a new pro vault, typed twice on its page; the vault opens.
inline void chooseFirstPassword(RunningProgram& p) {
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

inline std::int64_t onlyProVault(RunningProgram& p) {
    for (const auto& vault : p.environment().vaultListOrchestrator->value())
        if (const auto* pro = std::get_if<ProVaultPublicDescription>(&vault)) return pro->index;
    return -1;
}

// From the vault list, the company user's pro vault set up and opened on its vault screen: the
// address, the e-mail, the e-mailed code and the first master password. Gives its index.
inline void setUpProVault(RunningProgram& p, FakeProServer& company, std::int64_t& index,
                          const QString& url = kCompanyUrl) {
    auto* email = submitAddress(p, openAddressPage(p), url);
    ASSERT_NE(email, nullptr);
    submitEmail(p, email, kCompanyUser);
    auto* confirmation = p.current<EmailConfirmationScreen>();
    ASSERT_NE(confirmation, nullptr);
    index = onlyProVault(p);
    const auto code = company.validationCodeOf(deviceIdOf(p, index));
    ASSERT_TRUE(code.has_value());
    validate(p, confirmation, *code);
    chooseFirstPassword(p);
}

}  // namespace kelvaro::testing
