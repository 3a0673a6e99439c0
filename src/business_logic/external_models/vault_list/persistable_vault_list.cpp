/*
 * Reads, writes, hashes and prints the list of vaults, leaving each entry to the description type
 * of its own list. Entries keep their order in both directions, and that order counts for equality
 * and for the hash. An exception from one entry ends the whole reading, so the caller never
 * receives a shortened list.
 */
#include "business_logic/external_models/vault_list/persistable_vault_list.h"

#include "foundation/json_io.h"
#include "foundation/record_support.h"

#include <QStringList>

namespace kelvaro {

PersistableVaultList PersistableVaultList::fromJson(const boost::json::object& o) {
    PersistableVaultList list;
    // A fraction is dropped: 7.9 gives 7.
    list.nextVaultIndex = json::readTruncatedInt(o, "nextVaultIndex");
    for (const auto& e : json::readArray(o, "persoVaultList"))
        list.persoVaultList.push_back(PersoVaultPublicDescription::fromJson(json::asObject(e, "persoVaultList")));
    for (const auto& e : json::readArray(o, "proVaultList"))
        list.proVaultList.push_back(ProVaultPublicDescription::fromJson(json::asObject(e, "proVaultList")));
    return list;
}

boost::json::object PersistableVaultList::toJson() const {
    json::object o;
    o["nextVaultIndex"] = nextVaultIndex;
    json::array perso;
    for (const auto& d : persoVaultList) perso.push_back(d.toJson());
    // The array is complete here and is moved into the object, which saves copying every entry.
    o["persoVaultList"] = std::move(perso);
    json::array pro;
    for (const auto& d : proVaultList) pro.push_back(d.toJson());
    o["proVaultList"] = std::move(pro);
    return o;
}

std::size_t PersistableVaultList::hash() const {
    std::size_t h = records::hashFields("PersistableVaultList", nextVaultIndex);
    for (const auto& d : persoVaultList) h = records::combine(h, d.hash());
    // The constant marks where the first list ends. Without it, a given sequence of entry hashes
    // would give the same result wherever it was divided between the two lists.
    h = records::combine(h, 0x5e);
    for (const auto& d : proVaultList) h = records::combine(h, d.hash());
    return h;
}

QString PersistableVaultList::toString() const {
    QStringList perso, pro;
    for (const auto& d : persoVaultList) perso << d.toString();
    for (const auto& d : proVaultList) pro << d.toString();
    // The entries are already text, so the brackets are added here and the lists go in through
    // raw; an empty list shows as "[]".
    return records::TextForm(QStringLiteral("PersistableVaultList"))
        .field("nextVaultIndex", nextVaultIndex)
        .raw("persoVaultList", QStringLiteral("[") + perso.join(QStringLiteral(", ")) + QStringLiteral("]"))
        .raw("proVaultList", QStringLiteral("[") + pro.join(QStringLiteral(", ")) + QStringLiteral("]"))
        .done();
}

}  // namespace kelvaro
