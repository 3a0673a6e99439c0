#pragma once
// One open, current vault per engine for story tests, with what the tests ask of either: the
// flat lists of its state, its lock, its server cut off, and whether its queue has reached the
// server.

#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_to_ui_model/tree/folder_tree_states.h"
#include "business_logic/stories/engine_test_support.h"
#include "business_logic/stories/perso_vault/perso_event_test_support.h"
#include "business_logic/stories/pro_vault/pro_events_test_support.h"
#include "business_logic/stories/vault_elements_of.h"

#include <QCoreApplication>

#include <QSet>

// Texts and sets of ids read as text in test failures.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QSet<QString>& set, std::ostream* out) {
    QStringList sorted(set.begin(), set.end());
    sorted.sort();
    *out << "{" << sorted.join(QStringLiteral(", ")).toStdString() << "}";
}

namespace kelvaro::testing {

struct PersoBench {
    static constexpr bool isPro = false;
    SimulatedNetwork network;
    SimulatedDevice device{network};
    std::shared_ptr<PersoVaultOrchestrator> vault;

    PersoBench() {
        vault = device.createVault("Perso", QStringLiteral("pw-1"));
        runTask(vault->synchro().launchDeviceSynchro());
        device.env->roots->setCurrentVault(vault->publicDescription().index, false);
    }
    std::shared_ptr<DeviceEnvironment> env() { return device.env; }
    void lock() { vault->lock(); }
    void offline() {
        network.transport.dropConnection(RequestTarget::under(QUrl(SimulatedNetwork::kPersoServerOrigin)), 1 << 20);
    }
    void online() { network.transport.clearFaults(); }
    // The server takes requests and never answers: each runs out of its time.
    void hang() { network.transport.hang(RequestTarget::under(QUrl(SimulatedNetwork::kPersoServerOrigin)), 1 << 20); }
    FakeTransport& transport() { return network.transport; }
    FakeTimerFactory& timers() { return *network.timers; }
    // What the network tells the device: that it is lost, or back.
    void tellNetwork(bool up) {
        device.env->connectivity();  // listening from now on
        device.networkState->send({up ? ConnectivityResult::wifi : ConnectivityResult::none});
    }
    QStringList tree() const {
        const auto state = vault->unlockedState();
        return state ? treeOf(*state) : QStringList{};
    }
    bool allSent() const { return vault->rawContent() && vault->rawContent()->eventQueue.empty(); }
    std::shared_ptr<const PersoVaultStateUnlocked> state() const { return vault->unlockedState(); }
};

struct ProBench {
    static constexpr bool isPro = true;
    ProNetwork net;
    ProDevice laptop{net, QStringLiteral("laptop")};
    std::shared_ptr<ProVaultOrchestrator> vault;

    ProBench() {
        vault = laptop.setUpNewUser(kAlice);
        laptop.services()->events.isOnline = [this] { return isOnline; };
        laptop.device.env->roots->setCurrentVault(vault->publicDescription().index, true);
    }
    std::shared_ptr<DeviceEnvironment> env() { return laptop.device.env; }
    void lock() { runTask(vault->lock()); }
    void offline() {
        isOnline = false;
        net.unreachable();
    }
    void online() {
        isOnline = true;
        net.reachable();
    }
    // The server takes requests and never answers: each runs out of its time.
    void hang() { net.network.transport.hang(RequestTarget::under(QUrl(kProUrl)), 1 << 20); }
    FakeTransport& transport() { return net.network.transport; }
    FakeTimerFactory& timers() { return *net.network.timers; }
    // What the network tells the device: that it is lost, or back (the pro vault asks the slot).
    void tellNetwork(bool up) {
        isOnline = up;
        laptop.device.env->connectivity();
        laptop.device.networkState->send({up ? ConnectivityResult::wifi : ConnectivityResult::none});
    }
    QStringList tree() const { return treeOf(*vault); }
    bool allSent() const { return vault->pendingEvents().empty(); }
    std::shared_ptr<const ProVaultStateUnlocked> state() const { return vault->unlockedState(); }

    bool isOnline = true;
};

// The folder row of that name that the picker offers, once the posted work has run.
inline std::shared_ptr<const FolderForDisplay> folderRowNamed(const DeviceEnvironment& device, const QString& name) {
    QCoreApplication::processEvents();
    for (const auto& each : device.folderTreeStates->flatFolderListState.value())
        if (each.element && each.element->name == name)
            return std::dynamic_pointer_cast<const FolderForDisplay>(each.element);
    return nullptr;
}

// The internet account or secure code of that name in the state.
template <typename State>
std::shared_ptr<const CredentialElementState> credentialNamed(const State& state, const QString& name) {
    for (const auto& a : state.internetAccounts)
        if (a->name == name) return a;
    for (const auto& c : state.secureCodes)
        if (c->name == name) return c;
    return nullptr;
}

inline bool idle(const DeviceEnvironment& device) {
    return !device.indicators->loadingStateNotifier().value().loading;
}

}  // namespace kelvaro::testing
