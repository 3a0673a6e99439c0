#pragma once
// The simulated network with a company's pro server on it, and the company's first user. Kept
// apart from the pro vault's helpers: what only starts programs over this network does not
// depend on the pro vault's engine.

#include "support/fake_pro_server.h"
#include "support/simulated_device.h"

#include <QString>
#include <QUrl>

#include <memory>

namespace kelvaro::testing {

inline const QString kProUrl = QStringLiteral("https://pro.test");
inline const QString kAlice = QStringLiteral("alice@corp.test");
inline const QString kMasterPassword = QStringLiteral("correct horse battery");

struct ProNetwork {
    ProNetwork() { network.transport.registerServer(QUrl(kProUrl), std::make_shared<FakeProServerHost>(server)); }

    // The pro server stops answering (no HTTP answer at all) until reachable() again.
    void unreachable() { network.transport.dropConnection(RequestTarget::under(QUrl(kProUrl)), 1 << 20); }
    void reachable() { network.transport.clearFaults(); }

    SimulatedNetwork network;
    std::shared_ptr<FakeProServer> server = std::make_shared<FakeProServer>(network.clock);
};

}  // namespace kelvaro::testing
