// Removing a pro vault from this device: the server must revoke the device first; a server gone
// for good lets the user remove the vault here only.
#include "business_logic/stories/pro_vault/pro_vault_test_support.h"
#include "business_logic/stories/setup/vault_removal_stories.h"

#include <QDir>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

QCoro::Task<bool> answer(bool value) { co_return value; }

struct OneProVault {
    ProNetwork net;
    ProDevice pc{net, QStringLiteral("pc-1")};
    std::shared_ptr<ProVaultOrchestrator> vault = pc.setUpNewUser(kAlice);
    std::int64_t index = vault->publicDescription().index;

    bool listed() const {
        for (const auto& d : pc.device.env->vaultList->rawVaultList().proVaultList)
            if (d.index == index) return true;
        return false;
    }
    int files() const {
        return int(QDir(pc.device.dir.path())
                       .entryList({KelvaroFiles::kFilePrefix + vaultFileStem(index) + ".*"}, QDir::Files)
                       .size());
    }
    // Removes through the vault list's story; answers how many times the error callback ran.
    int remove(std::optional<bool> confirmWithoutServer) {
        int errors = 0;
        DeleteLockedVaultCallbacks cb{{}, [] { return answer(true); }, [&] { ++errors; }, {}};
        if (confirmWithoutServer) cb.confirmWithoutServer = [v = *confirmWithoutServer] { return answer(v); };
        runTask(storyDeleteLockedVault(pc.device.env, vault->publicDescription(), cb));
        QCoreApplication::processEvents();
        return errors;
    }
};

}  // namespace

TEST(ProVaultRemoval, TheVaultStaysWhileTheServerCannotRevokeTheDevice) {
    struct Case {
        const char* name;
        int status;  // 0: the connection drops
        std::optional<bool> confirmWithoutServer;
        bool removed;
    };
    const Case cases[] = {
        {"unreachable", 0, true, false},
        {"server error", 500, true, false},
        {"server gone, user keeps it", 404, false, false},
        {"server gone, no question", 404, std::nullopt, false},
        {"server gone, user removes it", 404, true, true},
        {"server revokes", 200, std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OneProVault t;
        ASSERT_TRUE(t.listed());
        ASSERT_GT(t.files(), 0);
        if (c.status == 0) t.net.unreachable();
        else if (c.status != 200) t.net.network.transport.forceStatus(QStringLiteral("revoke-device"), c.status, {}, 5);
        const int errors = t.remove(c.confirmWithoutServer);
        EXPECT_EQ(errors, c.removed ? 0 : 1);
        EXPECT_EQ(t.listed(), !c.removed);
        EXPECT_EQ(t.files() > 0, !c.removed);
        if (c.status == 200) {
            EXPECT_NE(t.net.server->deviceState(t.pc.deviceId), FakeProServer::DeviceState::authorized);
        }
    }
}
