#pragma once
// What the element-event tests share: a personal shared vault in memory, a short text form
// of events and of a vault's tree, and a partner site that holds connector accounts.

#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "support/fake_partner.h"
#include "support/simulated_device.h"

#include <QStringList>

#include <algorithm>
#include <memory>

namespace kelvaro::testing {

// A personal shared vault whose log is its queue; counts its synchronisations.
class MemorySharedVault final : public SharedVaultEventSource {
public:
    explicit MemorySharedVault(QString name = QStringLiteral("Team")) {
        queue.push_back(SharedVaultNameEditionEvent{name});
    }
    std::vector<KelvaroEvent> allSharedVaultEvents() const override { return queue; }
    void addEvent(KelvaroEvent event) override { queue.push_back(std::move(event)); }
    QString nextSharedElementID() override { return QStringLiteral("2_1_") + QString::number(counter++); }
    QCoro::Task<void> synchronizeSharedVault(SyncScope*) override {
        ++syncs;
        if (failSync) throw std::runtime_error("shared vault unreachable");
        co_return;
    }
    bool failSync = false;
    std::vector<KelvaroEvent> queue;
    int counter = 0;
    int syncs = 0;
};

// "tag elId>parentID" (the parent when the kind has one).
inline QString brief(const KelvaroEvent& event) {
    QString text = QString::fromLatin1(event.kindTag().data(), qsizetype(event.kindTag().size()));
    std::visit(
        [&text](const auto& e) {
            if constexpr (requires { e.elId; }) text += QLatin1Char(' ') + e.elId;
            if constexpr (requires { e.parentID; }) text += QLatin1Char('>') + e.parentID;
        },
        event.variant());
    return text;
}

inline QStringList briefs(const std::vector<KelvaroEvent>& events, std::size_t from = 0) {
    QStringList out;
    for (std::size_t i = from; i < events.size(); ++i) out << brief(events[i]);
    return out;
}

// The folders and credentials of the state, one sorted line each: "kind id name parent".
inline QStringList treeOf(const PersoVaultStateUnlocked& state) {
    QStringList lines;
    for (const auto& f : state.folders) lines << "folder " + f->id + " " + f->name + " " + f->parentID;
    for (const auto& a : state.internetAccounts) lines << "account " + a->id + " " + a->name + " " + a->parentID;
    for (const auto& a : state.connectorAccounts) lines << "connector " + a->id + " " + a->name + " " + a->parentID;
    for (const auto& c : state.secureCodes) lines << "code " + c->id + " " + c->name + " " + c->parentID;
    lines.sort();
    return lines;
}

inline const QString kPartnerUrl = QStringLiteral("https://partner.example");

inline int partnerDeletionRequests(SimulatedNetwork& network) {
    return int(network.transport.exchangesTo("delete-account-and-data").size());
}

}  // namespace kelvaro::testing
