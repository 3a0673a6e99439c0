// Links that ask for a vault (a one-time-password key, a contact's invitation, a partner's
// connection) reach the running program as the desktop hands them over: the first on the
// command line, later ones from a later start through the single-instance socket. Whatever the
// window shows when a link comes, an earlier link's vault choice or a dialog, the newer link's
// choice is the page shown, and what it carries reaches the chosen vault.
#include "app/running_program.h"

#include "business_logic/business_state/flags/app_visibility.h"
#include "gui/pages/unlock/choose_vault_to_unlock.h"
#include "gui/shell/single_instance.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using namespace testing;

const QString kTotpLink = QStringLiteral("otpauth://totp/Shop:bob@shop.test?secret=JBSWY3DPEHPK3PXP&issuer=Shop");
const QString kOtherTotpLink = QStringLiteral("otpauth://totp/Bank:ann@bank.test?secret=GEZDGNBVGY3TQOJQ");
const QString kContactLink = QStringLiteral("kelvaro://contact-protocol?name=Ann&code=AAAAAAAA-BBBBBBBB-CCCCCCCC");
const QString kConnectorLink = QStringLiteral("kelvaro://protocol?url=https%3A%2F%2Fpartner.test&buttonId=b1");

QString messageFor(const QString& link) {
    if (link.startsWith(QStringLiteral("otpauth:"))) return chooseVaultToUnlockMessage(ChooseVaultToUnlockReason::totp);
    if (link.contains(QStringLiteral("contact-protocol")))
        return chooseVaultToUnlockMessage(ChooseVaultToUnlockReason::contact);
    return chooseVaultToUnlockMessage(ChooseVaultToUnlockReason::connector);
}

// The program's side of later starts, as main() opens it, on a socket of the test's own.
class LaterStarts {
public:
    explicit LaterStarts(RunningProgram& p) {
        _server = listenForLaterStarts(_dir.file(QStringLiteral("instance")), p.links, [&p] {
            return std::shared_ptr<WindowControl>(p.program->environment()->appWindow);
        });
    }
    bool listening() const { return _server != nullptr; }

    // A start with the link on its command line, which hands it to the running program.
    bool startWith(const QString& link) {
        const auto found = appLinkFromArguments({QStringLiteral("kelvaro"), link});
        if (!found) return false;
        return runTask(forwardToRunningInstance(_dir.file(QStringLiteral("instance")),
                                                found->toString(QUrl::FullyEncoded))) == ForwardResult::forwarded;
    }

private:
    TempDir _dir;
    std::unique_ptr<SingleInstanceServer> _server;
};

ChooseVaultToUnlock* choiceShown(RunningProgram& p, const QString& message) {
    ChooseVaultToUnlock* choice = nullptr;
    spinUntil([&] {
        choice = p.current<ChooseVaultToUnlock>();
        return choice && choice->message() == message && p.navigator().isCurrent(choice);
    });
    return choice && choice->message() == message ? choice : nullptr;
}

UnlockPasswordDialog* passwordDialogShown(RunningProgram& p) {
    UnlockPasswordDialog* prompt = nullptr;
    spinUntil([&] { return (prompt = dynamic_cast<UnlockPasswordDialog*>(p.dialogs().top())) != nullptr; });
    return prompt;
}

TEST(AppLinks, ANewerLinksVaultChoiceIsShownOverAnEarlierOneAndOverADialog) {
    enum class Before {
        earlierChoice,          // the first link's choice is the page on top
        passwordDialog,         // the vault list's password prompt is open
        earlierChoicePassword,  // the first link's choice, a vault chosen, its password prompt open
    };
    const struct {
        const char* name;
        Before before;
        QString firstLink;  // on the command line; none: a plain start
        QString laterLink;  // from a later start
    } cases[] = {
        {"a second key over the first key's choice", Before::earlierChoice, kOtherTotpLink, kTotpLink},
        {"an invitation over a connection's choice", Before::earlierChoice, kConnectorLink, kContactLink},
        {"a connection over a password prompt", Before::passwordDialog, {}, kConnectorLink},
        {"an invitation over a password prompt", Before::passwordDialog, {}, kContactLink},
        {"a key over the prompt of an invitation's choice", Before::earlierChoicePassword, kContactLink, kTotpLink},
    };
    ProgramWorld world;
    furnish(world);
    ASSERT_FALSE(HasFatalFailure());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunningProgram p(world);
        if (!c.firstLink.isEmpty())
            p.links = std::make_shared<DesktopAppLinksService>(
                appLinkFromArguments({QStringLiteral("kelvaro"), c.firstLink}));
        ASSERT_TRUE(p.start());
        LaterStarts later(p);
        ASSERT_TRUE(later.listening());

        if (c.before == Before::passwordDialog) {
            QTest::mouseClick(p.current<VaultListScreen>()->tiles().front(), Qt::LeftButton);
            ASSERT_NE(passwordDialogShown(p), nullptr);
        } else {
            ChooseVaultToUnlock* earlier = choiceShown(p, messageFor(c.firstLink));
            ASSERT_NE(earlier, nullptr);
            if (c.before == Before::earlierChoicePassword) {
                QTest::mouseClick(earlier->rows().front(), Qt::LeftButton);
                ASSERT_NE(passwordDialogShown(p), nullptr);
            }
        }

        ASSERT_TRUE(later.startWith(c.laterLink));
        ChooseVaultToUnlock* choice = choiceShown(p, messageFor(c.laterLink));
        if (!choice) {
            ADD_FAILURE() << "the newer link opened nothing";
            continue;
        }
        EXPECT_EQ(p.dialogs().count(), 0);
        // Over the vault list alone: the earlier choice is gone.
        EXPECT_EQ(p.navigator().pageCount(), 2);
        ASSERT_EQ(choice->rows().size(), 1u);

        if (c.laterLink == kTotpLink) {
            // The key is not lost: the vault chosen and opened, the account creation page comes
            // with it.
            QTest::mouseClick(choice->rows().front(), Qt::LeftButton);
            UnlockPasswordDialog* prompt = passwordDialogShown(p);
            ASSERT_NE(prompt, nullptr);
            QTest::keyClicks(prompt->passwordField()->field(), kVaultPassword);
            QTest::keyClick(prompt->passwordField()->field(), Qt::Key_Return);
            InternetAccountCreationScreen* creation = nullptr;
            ASSERT_TRUE(spinUntil([&] { return (creation = p.current<InternetAccountCreationScreen>()) != nullptr; }));
            EXPECT_EQ(creation->form()->titleField()->text(), QStringLiteral("Shop"));
            EXPECT_EQ(creation->form()->loginField()->text(), QStringLiteral("bob@shop.test"));
            EXPECT_FALSE(creation->form()->totpRow()->isHidden());
        }
        p.passTime();
        // The earlier link's story ended without a word.
        EXPECT_TRUE(p.toasts().empty()) << p.toasts().front().toStdString();
        EXPECT_TRUE(p.reporter->reports.empty()) << p.reporter->reports.front().storyName.toStdString();
    }
}

}  // namespace
}  // namespace kelvaro
