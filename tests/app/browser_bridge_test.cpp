// The browser extensions' bridge of the running program: each composed program owns its socket
// server, started by the start-up on a loopback port of its own. Two programs run side by side;
// an extension connected to each runs the safe set-up and its requests are answered from that
// program's vaults, and the lock and unlock it asks for happen in that program's window.
#include "app/running_program.h"

#include "business_logic/platform_and_web_services/socket_server/socket_server.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "support/extension_test_client.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using namespace testing;

struct Side {
    const char* account;
    const char* login;
    const char* password;
};

QStringList childNames(const boost::json::object& vault) {
    QStringList names;
    for (const auto& child : vault.at("children").as_array())
        names << json::toQString(child.as_object().at("name").as_string());
    return names;
}

// One program with its extension connected.
struct Bridged {
    explicit Bridged(ProgramWorld& world) : program(world) {}

    // The reply to a request that may wait on the program (its loaders run on the fake timers).
    // Pushes that come meanwhile are kept, and time goes on until the reply comes.
    std::optional<boost::json::object> reply() {
        for (int turn = 0; turn < 50; ++turn) {
            client->hasFrameWithin(50);
            if (const auto frame = client->takeReply(session)) {
                if (!frame->contains("reply")) return std::nullopt;
                return frame->at("reply").as_object();
            }
            program.passTime();
        }
        return std::nullopt;
    }
    std::optional<boost::json::object> ask(const boost::json::object& request) {
        client->sendRequest(session, ++requestId, request);
        return reply();
    }
    std::int64_t vaultIndex() const { return vaultIndexOf(program.environment().vaultListOrchestrator->value().front()); }
    bool unlocked() const {
        const auto vault = program.environment().personalVault(vaultIndex());
        return vault && vault->isUnlocked();
    }

    RunningProgram program;
    std::unique_ptr<ExtensionTestClient> client;
    ExtensionSession session;
    std::int64_t requestId = 0;
};

TEST(BrowserBridge, TwoProgramsSideBySideAnswerTheirExtensionsFromTheirOwnVaults) {
    const std::vector<Side> sides = {{"Forum", "ann@forum.test", "forum-Secret-11"},
                                     {"Bank", "bob@bank.test", "bank-Secret-22"}};
    // One set of servers (the process has one transport), two devices with their own files.
    const auto servers = std::make_shared<SimulatedNetwork>();
    std::vector<std::unique_ptr<ProgramWorld>> worlds;
    // The program's side of the set-up outlives the servers that call it.
    std::vector<std::unique_ptr<ProgramSideSafeSetup>> setups;
    std::vector<std::unique_ptr<Bridged>> programs;
    for (const Side& side : sides) {
        worlds.push_back(std::make_unique<ProgramWorld>(servers));
        furnish(*worlds.back());
        ASSERT_FALSE(HasFatalFailure());
        programs.push_back(std::make_unique<Bridged>(*worlds.back()));
        RunningProgram& p = programs.back()->program;
        ASSERT_TRUE(p.start());
        unlock(p);
        addAccount(p, QString::fromUtf8(side.account), QStringLiteral("https://example.test"),
                   QString::fromUtf8(side.login), QString::fromUtf8(side.password));
        ASSERT_FALSE(HasFatalFailure());
    }

    // Each program listens on a port of its own; an extension sets its session up with each.
    ASSERT_TRUE(spinUntil([&] {
        return programs[0]->program.program->socketServer()->port() &&
               programs[1]->program.program->socketServer()->port();
    }));
    EXPECT_NE(*programs[0]->program.program->socketServer()->port(),
              *programs[1]->program.program->socketServer()->port());
    for (auto& bridged : programs) {
        SocketServer& server = *bridged->program.program->socketServer();
        setups.push_back(std::make_unique<ProgramSideSafeSetup>(bridged->program.environment().cryptography));
        server.setSetupCallbacks(setups.back()->callbacks());
        server.setSessionIdBeingSetup(setups.back()->sessionId);
        bridged->client =
            std::make_unique<ExtensionTestClient>(*server.port(), QLatin1Char('/') + setups.back()->sessionId);
        ASSERT_TRUE(bridged->client->open());
        const auto session = runSafeSetup(*bridged->client, setups.back()->sessionId, setups.back()->code);
        ASSERT_TRUE(session);
        bridged->session = *session;
    }

    for (std::size_t i = 0; i < sides.size(); ++i) {
        SCOPED_TRACE(sides[i].account);
        Bridged& b = *programs[i];
        const Side& other = sides[1 - i];
        EXPECT_EQ(b.ask({{"request", "ping"}}), (boost::json::object{{"pong", true}}));

        const auto content = b.ask({{"request", "getVaultListContent"}});
        ASSERT_TRUE(content);
        const auto& vaults = content->at("persoVaults").as_array();
        ASSERT_EQ(vaults.size(), 1u);
        EXPECT_EQ(vaults[0].as_object().at("name"), "Home");
        const QStringList names = childNames(vaults[0].as_object());
        EXPECT_TRUE(names.contains(QString::fromUtf8(sides[i].account))) << names.join(',').toStdString();
        EXPECT_FALSE(names.contains(QString::fromUtf8(other.account)));

        const auto made = account(b.program, QString::fromUtf8(sides[i].account));
        ASSERT_NE(made, nullptr);
        const auto credentials = b.ask(
            {{"request", "getAccountCredentials"}, {"vaultId", b.vaultIndex()}, {"accountId", made->id.toStdString()}});
        ASSERT_TRUE(credentials);
        EXPECT_EQ(credentials->at("login"), sides[i].login);
        EXPECT_EQ(credentials->at("password"), sides[i].password);
    }

    // Lock and unlock happen in the window of the program asked (the one the user works in).
    for (std::size_t i = 0; i < sides.size(); ++i) {
        SCOPED_TRACE(sides[i].account);
        Bridged& b = *programs[i];
        Bridged& other = *programs[1 - i];
        b.client->pushes.clear();
        other.client->pushes.clear();

        EXPECT_EQ(b.ask({{"request", "lockVault"}, {"vaultId", b.vaultIndex()}}), boost::json::object{});
        EXPECT_TRUE(spinUntil([&] { return !b.unlocked(); }));
        EXPECT_TRUE(spinUntil([&] { return b.program.current<VaultListScreen>() != nullptr; }));
        // Its extension is told to read the vaults again; the other program's is not.
        EXPECT_FALSE(b.client->pushes.empty());
        EXPECT_TRUE(other.unlocked());

        // An unlock the user gives up is answered, then one the user completes in the dialog.
        struct Attempt {
            bool typePassword;
            boost::json::object reply;
        };
        const std::vector<Attempt> attempts = {{false, {{"error", "cancelled"}}}, {true, {}}};
        for (const Attempt& attempt : attempts) {
            b.client->sendRequest(b.session, ++b.requestId, {{"request", "unlockVault"}, {"vaultId", b.vaultIndex()}});
            UnlockPasswordDialog* prompt = nullptr;
            ASSERT_TRUE(
                spinUntil([&] { return (prompt = dynamic_cast<UnlockPasswordDialog*>(b.program.dialogs().top())); }));
            EXPECT_EQ(other.program.dialogs().count(), 0);
            if (attempt.typePassword) {
                QTest::keyClicks(prompt->passwordField()->field(), kVaultPassword);
                QTest::keyClick(prompt->passwordField()->field(), Qt::Key_Return);
            } else {
                QTest::mouseClick(prompt->cancelButton(), Qt::LeftButton);
            }
            EXPECT_EQ(b.reply(), attempt.reply);
            EXPECT_EQ(b.unlocked(), attempt.typePassword);
        }
        EXPECT_TRUE(spinUntil([&] { return b.program.current<VaultScreen>() != nullptr; }));
        for (const auto& report : b.program.reporter->reports)
            ADD_FAILURE() << report.storyName.toStdString() << ": " << report.text.toStdString();
    }
}

}  // namespace
}  // namespace kelvaro
