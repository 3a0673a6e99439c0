// Devices of the composed program that take a one-time code: a second device pairs with the
// first's vault, a lost vault comes back through a trusted contact, and a forgotten password is
// replaced with the keys a contact hands back. Each device runs in turn over the shared servers.
#include "app/running_program.h"
#include "business_logic/platform_and_web_services/perso_api/dev_server_process.h"
#include "business_logic/platform_and_web_services/perso_api/loopback_http_companion.h"
#include "business_logic/platform_and_web_services/perso_api/perso_server_url.h"

#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"
#include "business_logic/business_to_ui_model/pairing/pairing_code_state.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "gui/pages/pairing/pairing_screens.h"
#include "gui/pages/pairing/physical_data_transfer_code_input.h"
#include "gui/pages/vault_creation/create_vault_scaffold.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using namespace testing;

const QString kNewPassword = QStringLiteral("Battery-Staple-77");

// The open vault of the running device.
std::shared_ptr<PersoVaultOrchestrator> openVault(RunningProgram& p) {
    const auto current = p.environment().roots->currentVault.value();
    return current ? p.environment().personalVault(current->index) : nullptr;
}

QStringList accountNames(RunningProgram& p) {
    QStringList names;
    for (const auto& each : p.environment().vaultListStates->internetAccountListState.value()) names << each->name;
    names.sort();
    return names;
}

// The code the first device's "Generate a synchronization code" page shows, for its open vault.
QString pairingCode(RunningProgram& p) {
    auto notifier = PairingCodeStateNotifier::ready(p.environment().vaultServices, p.environment().reporter);
    runTask(notifier->generateCode(p.environment().roots->currentVault.value()->index));
    const auto* made = std::get_if<PairingCodeSuccess>(&notifier->value());
    return made ? made->code : QString();
}

// From the vault list to the creation page's choice of a way to an existing vault.
template <typename Screen>
Screen* openFromCreationPage(RunningProgram& p, PersoVaultCreationChoice choice) {
    QTest::mouseClick(p.current<VaultListScreen>()->addVaultButton(), Qt::LeftButton);
    QTest::mouseClick(p.current<CreateVaultScreen>()->nextButton(), Qt::LeftButton);
    auto* creation = p.current<CreatePersoVaultScreen>();
    if (!creation) return nullptr;
    QTest::mouseClick(creation->radio(choice)->radio(), Qt::LeftButton);
    QTest::mouseClick(creation->nextButton(), Qt::LeftButton);
    return p.current<Screen>();
}

void typeCode(PhysicalDataTransferCodeInput* input, const QString& code) {
    input->field()->selectAll();
    QTest::keyClick(input->field(), Qt::Key_Backspace);
    QTest::keyClicks(input->field(), code);
}

PasswordDialog* waitForPrompt(RunningProgram& p) {
    PasswordDialog* prompt = nullptr;
    spinUntil([&] { return (prompt = dynamic_cast<PasswordDialog*>(p.dialogs().top())) != nullptr; });
    return prompt;
}

// On the pairing page: the vault's password in the prompt, then the new vault's page.
void confirmPairing(RunningProgram& p, VaultPairingScreen* page) {
    QTest::mouseClick(page->nextButton(), Qt::LeftButton);
    auto* prompt = waitForPrompt(p);
    ASSERT_NE(prompt, nullptr);
    QTest::keyClicks(prompt->passwordField()->field(), kVaultPassword);
    QTest::keyClick(prompt->passwordField()->field(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return p.current<VaultScreen>() != nullptr; }));
    p.passTime();
    EXPECT_TRUE(p.toastShown(QStringLiteral("Vault Home created")));
    // The vault screen right above the vault list.
    EXPECT_EQ(p.navigator().pageCount(), 2);
    EXPECT_EQ(accountNames(p), (QStringList{"Blog", "Mailbox"}));
}

// The first device's vault and pairing codes, made with its program. A transfer is read once:
// an attempt given up after the read needs a new code.
QStringList furnishAndMakeCodes(ProgramWorld& world, int count) {
    furnish(world);
    if (::testing::Test::HasFatalFailure()) return {};
    RunningProgram first(world);
    if (!first.start()) return {};
    unlock(first);
    QStringList codes;
    for (int i = 0; i < count; ++i) codes << pairingCode(first);
    return codes;
}

TEST(PairingJourney, ASecondDevicePairsFromTheFirstsCodeAndSeesItsAccounts) {
    ProgramWorld laptop;
    const QStringList codes = furnishAndMakeCodes(laptop, 2);
    ASSERT_EQ(codes.size(), 2);
    ASSERT_FALSE(codes.contains(QString()));
    const QString code = codes.front();

    ProgramWorld phone(laptop.servers);
    RunningProgram second(phone);
    ASSERT_TRUE(second.start());
    auto* page = openFromCreationPage<VaultPairingScreen>(second, PersoVaultCreationChoice::sync);
    ASSERT_NE(page, nullptr);
    QTest::keyClicks(page->nameField(), QStringLiteral("Home"));

    // Two groups: the field says so and nothing is sent.
    typeCode(page->codeInput(), code.left(17));
    QTest::mouseClick(page->nextButton(), Qt::LeftButton);
    second.passTime();
    EXPECT_EQ(page->codeInput()->errorLabel()->text(), QStringLiteral("Wrong format"));
    EXPECT_TRUE(second.toasts().empty());

    // The right transfer with a wrong secret: "Invalid code", the page stays for a correction.
    QString wrong = code;
    wrong[wrong.size() - 1] = wrong.back() == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    typeCode(page->codeInput(), wrong);
    EXPECT_FALSE(page->codeInput()->errorLabel()->isVisible());
    QTest::mouseClick(page->nextButton(), Qt::LeftButton);
    second.passTime();
    EXPECT_TRUE(spinUntil([&] { return second.toastShown(QStringLiteral("Invalid code")); }));
    EXPECT_EQ(second.current<VaultPairingScreen>(), page);

    // The vault has a password: the prompt asks for it; cancelled, the page stays without a word.
    typeCode(page->codeInput(), code);
    QTest::keyClick(page->codeInput()->field(), Qt::Key_Return);
    auto* prompt = waitForPrompt(second);
    ASSERT_NE(prompt, nullptr);
    QTest::mouseClick(prompt->cancelButton(), Qt::LeftButton);
    second.passTime();
    EXPECT_EQ(second.current<VaultPairingScreen>(), page);
    for (const auto& toast : second.toasts()) EXPECT_EQ(toast, QStringLiteral("Invalid code"));
    EXPECT_TRUE(second.environment().vaultListOrchestrator->rawVaultList().persoVaultList.empty());

    typeCode(page->codeInput(), codes.back());
    confirmPairing(second, page);
    EXPECT_TRUE(second.reporter->reports.empty());
}

// The same pairing through the development server program over loopback HTTP, the code
// arriving as a device-pairing link.
TEST(PairingJourney, ASecondDevicePairsThroughTheDevelopmentServer) {
    DevServerProcess server;
    ASSERT_TRUE(server.start());
    auto servers = std::make_shared<SimulatedNetwork>();
    servers->persoServerBaseUrl = persoServerBaseUrlFor(server.origin());
    LoopbackHttpCompanion companion;  // replaces the in-memory transport
    ProgramWorld laptop(servers);
    const QStringList codes = furnishAndMakeCodes(laptop, 1);
    ASSERT_EQ(codes.size(), 1);
    const QString code = codes.front();

    ProgramWorld phone(servers);
    RunningProgram second(phone);
    ASSERT_TRUE(second.start());
    second.links->receive(QUrl(QStringLiteral("kelvaro://device-protocol?code=") + code));
    VaultPairingScreen* page = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (page = second.current<VaultPairingScreen>()) != nullptr; }));
    EXPECT_EQ(page->codeInput()->field()->text(), code);
    QTest::keyClicks(page->nameField(), QStringLiteral("Home"));
    confirmPairing(second, page);
    EXPECT_TRUE(second.reporter->reports.empty());
}

// X keeps a backup of "Home" with Y, and a backup of its master password.
struct TrustedContacts {
    ProgramWorld x;
    ProgramWorld y{x.servers};
    QString relationship;

    TrustedContacts() {
        furnish(x);
        if (::testing::Test::HasFatalFailure()) return;
        RunningProgram onY(y);
        if (!onY.start()) return;
        createVaultWithPassword(onY, QStringLiteral("Friend"));
    }

    // X's program makes the invitation and the backup, Y's accepts and hands back two codes (one
    // for an attempt given up); one program at a time.
    template <typename Backup, typename HandBack>
    QStringList codesFromContact(Backup backup, HandBack handBack) {
        PhysicalDataTransferDTO invitation;
        onOpenVault(x, [&](PersoVaultOrchestrator& onX) {
            invitation = runTask(onX.contacts().generateTrustedContactInvitation(QStringLiteral("Xavier"),
                                                                                 QStringLiteral("Yvonne"), false));
        });
        onOpenVault(y, [&](PersoVaultOrchestrator& onY) {
            const TrustedContactData data =
                runTask(onY.contacts().retrieveContactDataFromPairingCode(invitation.physicalTransferCodes));
            runTask(onY.contacts().acceptTrustedContactRelationship(data, QStringLiteral("Xavier")));
            relationship = data.contactRelationshipID;
        });
        onOpenVault(x, [&](PersoVaultOrchestrator& onX) {
            runTask(onX.synchro().launchFullSynchro());
            runTask(backup(onX, relationship));
        });
        QStringList codes;
        onOpenVault(y, [&](PersoVaultOrchestrator& onY) {
            runTask(onY.synchro().launchFullSynchro());
            for (int i = 0; i < 2; ++i) codes << runTask(handBack(onY, relationship)).physicalTransferCodes;
        });
        return codes;
    }

    static void onOpenVault(ProgramWorld& world, const std::function<void(PersoVaultOrchestrator&)>& work) {
        RunningProgram p(world);
        ASSERT_TRUE(p.start());
        unlock(p);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        const auto vault = openVault(p);
        ASSERT_NE(vault, nullptr);
        work(*vault);
        p.passTime();
    }
};

TEST(PairingJourney, AVaultIsRestoredThroughATrustedContact) {
    TrustedContacts t;
    ASSERT_FALSE(HasFatalFailure());
    const QStringList codes = t.codesFromContact(
        [](PersoVaultOrchestrator& x, QString relationship) {
            return x.dataBackups().initDataBackupWithTrustedContact(relationship);
        },
        [](PersoVaultOrchestrator& y, QString relationship) {
            return y.dataBackups().sendContactDataBackupToRestore(relationship);
        });
    ASSERT_EQ(codes.size(), 2);

    ProgramWorld fresh(t.x.servers);
    RunningProgram p(fresh);
    ASSERT_TRUE(p.start());
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "prompt cancelled" : "password typed");
        auto* page = openFromCreationPage<RecoverVaultScreen>(p, PersoVaultCreationChoice::recover);
        ASSERT_NE(page, nullptr);
        QTest::keyClicks(page->nameField(), QStringLiteral("Restored"));
        typeCode(page->codeInput(), cancel ? codes.front() : codes.back());
        QTest::mouseClick(page->nextButton(), Qt::LeftButton);
        auto* prompt = waitForPrompt(p);
        ASSERT_NE(prompt, nullptr);
        if (cancel) {
            // Back to the vault list without a word; nothing is made.
            QTest::mouseClick(prompt->cancelButton(), Qt::LeftButton);
            ASSERT_TRUE(spinUntil([&] { return p.current<VaultListScreen>() != nullptr; }));
            p.passTime();
            EXPECT_TRUE(p.toasts().empty());
            EXPECT_TRUE(p.environment().vaultListOrchestrator->rawVaultList().persoVaultList.empty());
            continue;
        }
        QTest::keyClicks(prompt->passwordField()->field(), kVaultPassword);
        QTest::keyClick(prompt->passwordField()->field(), Qt::Key_Return);
        ASSERT_TRUE(spinUntil([&] { return p.current<VaultScreen>() != nullptr; }));
        p.passTime();
        EXPECT_TRUE(p.toastShown(QStringLiteral("Vault Restored created")));
        EXPECT_EQ(p.navigator().pageCount(), 2);
        EXPECT_EQ(accountNames(p), (QStringList{"Blog", "Mailbox"}));
    }
    EXPECT_TRUE(p.reporter->reports.empty());
}

TEST(PairingJourney, AForgottenPasswordIsResetWithAContactsCode) {
    TrustedContacts t;
    ASSERT_FALSE(HasFatalFailure());
    const QStringList codes = t.codesFromContact(
        [](PersoVaultOrchestrator& x, QString relationship) {
            return x.passwordBackups().initMasterPasswordBackupWithTrustedContact(relationship);
        },
        [](PersoVaultOrchestrator& y, QString relationship) {
            return y.passwordBackups().sendContactMasterPasswordBackup(relationship, true);
        });
    ASSERT_EQ(codes.size(), 2);

    RunningProgram p(t.x);
    ASSERT_TRUE(p.start());
    QTest::mouseClick(p.current<VaultListScreen>()->tiles().front(), Qt::LeftButton);
    auto* prompt = waitForPrompt(p);
    ASSERT_NE(prompt, nullptr);
    QTest::mouseClick(prompt->forgottenButton(), Qt::LeftButton);
    ForgottenPasswordScreen* page = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (page = p.current<ForgottenPasswordScreen>()) != nullptr; }));

    typeCode(page->codeInput(), codes.front());
    QTest::mouseClick(page->validateButton(), Qt::LeftButton);
    // The new password's page; left, the forgotten-password page stays and nothing changed.
    CreateMasterPasswordScreen* choose = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (choose = p.current<CreateMasterPasswordScreen>()) != nullptr; }));
    p.navigator().pop();
    p.passTime();
    EXPECT_EQ(p.current<ForgottenPasswordScreen>(), page);
    EXPECT_FALSE(p.toastShown(QStringLiteral("Password updated")));
    EXPECT_FALSE(p.environment().roots->currentVault.value().has_value());

    typeCode(page->codeInput(), codes.back());
    QTest::mouseClick(page->validateButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return (choose = p.current<CreateMasterPasswordScreen>()) != nullptr; }));
    EXPECT_EQ(choose->viewModel().title(), QStringLiteral("New password"));
    QTest::keyClicks(choose->passwordField()->field(), kNewPassword);
    QTest::keyClicks(choose->repeatField()->field(), kNewPassword);
    QTest::keyClick(choose->repeatField()->field(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return p.current<VaultScreen>() != nullptr; }));
    p.passTime();
    EXPECT_TRUE(p.toastShown(QStringLiteral("Password updated")));
    EXPECT_EQ(p.navigator().pageCount(), 2);
    EXPECT_EQ(accountNames(p), (QStringList{"Blog", "Mailbox"}));
    const auto vault = openVault(p);
    ASSERT_NE(vault, nullptr);
    EXPECT_TRUE(vault->password().checkPassword(kNewPassword));
    EXPECT_FALSE(vault->password().checkPassword(kVaultPassword));
    EXPECT_TRUE(p.reporter->reports.empty());
}

}  // namespace
}  // namespace kelvaro
