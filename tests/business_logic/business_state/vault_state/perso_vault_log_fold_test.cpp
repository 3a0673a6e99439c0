// A fold kept from one rebuild to the next against the whole fold of the same logs, over
// random changes of the numbered list, the queue and the shared vaults' logs made of events of
// every kind.
#include "business_logic/business_state/vault_state/perso_vault_state.h"
#include "business_logic/business_state/vault_state/refused_event_error.h"
#include "support/recording_error_reporter.h"

#include "event_builders.h"
#include "support/test_paths.h"

#include "foundation/json_io.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <set>

using namespace kelvaro;
using namespace kelvaro::testing;
using namespace kelvaro::testing::events;

namespace {

using SharedEventLogs = std::vector<std::pair<QString, std::vector<KelvaroEvent>>>;

struct Logs {
    IndexedEventList list;
    std::vector<KelvaroEvent> queue;
    SharedEventLogs shared;
};

std::shared_ptr<const PersoVaultStateUnlocked> foldWhole(const Logs& logs) {
    std::vector<std::reference_wrapper<const KelvaroEvent>> events;
    for (const auto& [index, event] : logs.list) events.emplace_back(event);
    for (const auto& event : logs.queue) events.emplace_back(event);
    return PersoVaultStateUnlocked::initWithEvents(events, logs.shared);
}

// One JSON object per event kind, as a peer writes it.
std::vector<json::object> eventKinds() {
    // This program has no data folder of its own: it reads the events library's.
    QFile file(
        kelvaro::testing::besideTestProgram(KELVARO_TEST_DATA_DIR "/../../external_models/data/events_fixtures.jsonl"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<json::object> kinds;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.isEmpty()) kinds.push_back(json::asObject(json::parse(line.toStdString())));
    return kinds;
}

// Whether the fold refuses the event in the vault's own log (the fold fails), or in a shared
// vault's (the event is reported and passed over).
bool refused(const KelvaroEvent& event, bool inSharedLog) {
    ScopedRecordingReporter reporter;
    try {
        if (inSharedLog)
            PersoVaultStateUnlocked::initWithEvents({}, {{QStringLiteral("s0"), {event}}});
        else
            PersoVaultStateUnlocked::initWithEvents({event});
    } catch (const RefusedEventError&) {
        return true;
    }
    return !reporter->reports.empty();
}

// The kinds a log holds, and those it refuses.
enum class Place { ownLog, sharedLog, refusedByOwnLog, refusedBySharedLog };

// Events of every kind about a few elements, so that editions, moves and deletions meet the
// elements they name.
class EventMaker {
public:
    explicit EventMaker(unsigned seed) : _random(seed) {
        for (json::object& kind : eventKinds()) {
            const KelvaroEvent event = KelvaroEvent::fromJsonSafe(kind);
            _kinds[refused(event, false) ? Place::refusedByOwnLog : Place::ownLog].push_back(kind);
            _kinds[refused(event, true) ? Place::refusedBySharedLog : Place::sharedLog].push_back(kind);
        }
    }

    KelvaroEvent next(Place place = Place::ownLog) {
        // Device 1 added again and again: two devices then hold its index, and creations of its
        // ids by either overtake each other.
        if (place == Place::ownLog && _pick(12) == 0) return addDevice(1, QStringLiteral("again"));
        const std::vector<json::object>& kinds = _kinds[place];
        json::object event = kinds[_pick(kinds.size())];
        for (auto& [key, value] : event) {
            const std::string_view name(key.data(), key.size());
            if (name == "elId")
                value = _one({"1_0", "1_1", "1_2", "1_3", "s0", "s1"});
            else if (name == "parentID")
                value = _one({"0_0", "1_0", "1_1"});
            else if (name == "contactRelationshipID")
                value = _one({"c0", "c1"});
            else if (name == "sharedVaultId")
                value = _one({"s0", "s1"});
            else if ((name == "deviceIndex" || name == "index" || name == "idx") && value.is_int64())
                value = std::int64_t(1 + _pick(3));
            else if (value.is_string() && _changeable(name))
                value = std::string(value.as_string().c_str()) + std::to_string(_pick(3));
        }
        return KelvaroEvent::fromJsonSafe(event);
    }
    std::size_t pick(std::size_t n) { return _pick(n); }

private:
    std::map<Place, std::vector<json::object>> _kinds;
    std::mt19937 _random;

    std::size_t _pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(_random); }
    json::value _one(std::initializer_list<const char*> choices) {
        return json::value(*(choices.begin() + _pick(choices.size())));
    }
    static bool _changeable(std::string_view key) {
        for (const char* text : {"name", "pwd", "login", "code", "note", "cardTitle", "ibanTitle", "ibanNumber", "bic",
                                 "holderName", "nameOnCard", "postalCode", "cvv", "url", "serverId", "cardNumber"})
            if (key == text) return true;
        return false;
    }
};

QString optionalText(const std::optional<QString>& text) {
    return text ? QStringLiteral("'") + *text + QStringLiteral("'") : QStringLiteral("none");
}

// Every field of every element, secrets included.
QString describe(const PersoVaultStateUnlocked& s) {
    QStringList lines;
    const auto element = [](const CredentialElementState& e) {
        return e.id + '<' + e.parentID + " '" + e.name + "' " + (e.isOneElementSharedVault ? "one" : "");
    };
    for (const auto& f : s.folders) lines << "folder " + element(*f) + (f->isSharedVault ? " shared" : "");
    for (const auto& c : s.secureCodes) lines << "code " + element(*c) + ' ' + c->code + ' ' + optionalText(c->note);
    for (const auto& a : s.internetAccounts)
        lines << "account " + element(*a) + ' ' + a->urls.join(',') + ' ' + a->login + ' ' + a->password + ' ' +
                     optionalText(a->note) +
                     (a->totp ? " totp " + a->totp->secret + optionalText(a->totp->algorithm) +
                                    QString::number(a->totp->digits.value_or(-1)) +
                                    QString::number(a->totp->period.value_or(-1))
                              : QString());
    for (const auto& c : s.connectorAccounts) {
        QStringList data;
        for (const auto& d : c->accountData) data << QString::fromStdString(json::write(json::value(d.get())));
        lines << "connector " + element(*c) + ' ' + c->url + ' ' + c->login + ' ' + c->password + ' ' +
                     optionalText(c->note) + ' ' + data.join(',');
    }
    for (const auto& c : s.creditCards)
        lines << "card " + c.id + ' ' + c.cardTitle + ' ' + c.cardNumber + ' ' + c.nameOnCard + ' ' +
                     c.expiryDate.toIso() + ' ' + c.postalCode + ' ' + optionalText(c.cvv);
    for (const auto& i : s.ibans)
        lines << "iban " + i.id + ' ' + i.ibanTitle + ' ' + i.ibanNumber + ' ' + i.bic + ' ' + i.holderName;
    for (const auto& d : s.devices)
        lines << "device " + QString::number(d.index) + ' ' + d.name + ' ' + d.appVersion + ' ' +
                     d.creationDate.toIso();
    for (const auto& c : s.trustedContacts)
        lines << "contact " + c.id + ' ' + c.name + ' ' + c.serverVaultID.value_or("-") + ' ' +
                     QString::number(c.invitationPending) + QString::number(c.hasMyDataBackup) +
                     QString::number(c.iHaveHisDataBackup) + QString::number(c.hasMyMasterPasswordBackup) +
                     QString::number(c.iHaveHisMasterPasswordBackup);
    for (const auto& [id, vault] : s.sharedVaults) {
        QString recipients;
        for (const auto& r : vault->recipients) recipients += QString::number(r.idx) + r.name + r.serverId + ';';
        lines << "sharedVault " + id + ' ' + vault->name + ' ' + recipients;
    }
    for (const auto& [id, folder] : s.sharedVaultParentMap) lines << "placed " + id + "->" + folder;
    return lines.join('\n');
}

// One random change of the logs, as a synchronisation, an edit, an offline edit, a pairing or
// a damaged log can make it.
void change(Logs& logs, EventMaker& make) {
    const auto lastIndex = [&] { return logs.list.empty() ? std::int64_t(0) : logs.list.rbegin()->first; };
    switch (make.pick(12)) {
        case 0:
        case 1:
        case 2:  // received at the end, sometimes leaving a gap
            for (std::size_t n = 1 + make.pick(5); n > 0; --n)
                logs.list.insert_or_assign(lastIndex() + 1 + std::int64_t(make.pick(3) == 0), make.next());
            break;
        case 3:  // queued
            for (std::size_t n = 1 + make.pick(3); n > 0; --n) logs.queue.push_back(make.next());
            break;
        case 4: {  // the queue uploaded, numbered after what was received meanwhile
            if (make.pick(2)) logs.list.insert_or_assign(lastIndex() + 1, make.next());
            // Now and then the answer is lost and the queue kept, or the server stores the upload
            // twice: the log then holds copies, each folded where it stands.
            const std::size_t how = make.pick(5);
            for (KelvaroEvent& event : logs.queue) {
                if (how == 0) logs.list.insert_or_assign(lastIndex() + 1, event);
                logs.list.insert_or_assign(lastIndex() + 1, how == 1 ? event : std::move(event));
            }
            if (how != 1) logs.queue.clear();
            break;
        }
        case 5:  // received below the last index: a missing event sent again, or a replaced one
            if (!logs.list.empty())
                logs.list.insert_or_assign(std::int64_t(make.pick(std::size_t(lastIndex()) + 1)), make.next());
            break;
        case 6:  // a queued event dropped (a conflict lost) or removed from the list
            if (!logs.queue.empty())
                logs.queue.erase(logs.queue.begin() + std::ptrdiff_t(make.pick(logs.queue.size())));
            if (!logs.list.empty() && make.pick(3) == 0) logs.list.erase(logs.list.begin()->first);
            break;
        case 7:
        case 8: {  // a shared vault's log grows
            const QString id = make.pick(2) ? QStringLiteral("s0") : QStringLiteral("s1");
            auto found =
                std::find_if(logs.shared.begin(), logs.shared.end(), [&](const auto& e) { return e.first == id; });
            if (found == logs.shared.end()) found = logs.shared.insert(logs.shared.end(), {id, {}});
            for (std::size_t n = 1 + make.pick(4); n > 0; --n) found->second.push_back(make.next(Place::sharedLog));
            break;
        }
        case 9:  // a shared vault left, or its log taken back
            if (!logs.shared.empty()) {
                if (make.pick(2))
                    logs.shared.erase(logs.shared.begin() + std::ptrdiff_t(make.pick(logs.shared.size())));
                else
                    logs.shared.front().second.clear();
            }
            break;
        case 10:  // a whole new list, or a copy of it
            if (make.pick(4) == 0)
                logs.list.clear();
            else
                logs.list = IndexedEventList(logs.list);
            break;
        default:  // nothing: a rebuild of what is there
            break;
    }
}

TEST(PersoVaultLogFold, GivesTheWholeFoldAfterAnyChangeOfTheLogs) {
    // Every kind this version reads is made, besides kinds it does not know.
    std::set<std::size_t> kinds;
    for (const json::object& event : eventKinds()) kinds.insert(KelvaroEvent::fromJsonSafe(event).variant().index());
    ASSERT_EQ(kinds.size(), std::variant_size_v<KelvaroEventVariant>);

    int followed = 0, steps = 0;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        EventMaker make(seed);
        Logs logs;
        PersoVaultLogFold kept;
        for (int step = 0; step < 120; ++step, ++steps) {
            change(logs, make);
            // Now and then a log also holds a kind it refuses: in the vault's own log that fold
            // fails, and the next one is whole again; in a shared log it is passed over.
            if (make.pick(10) == 0) {
                Logs refusing = logs;
                if (make.pick(2)) {
                    refusing.queue.push_back(make.next(Place::refusedByOwnLog));
                    EXPECT_THROW(kept.fold(logs.list, refusing.queue, refusing.shared), RefusedEventError);
                } else {
                    ScopedRecordingReporter reporter;
                    refusing.shared.push_back({QStringLiteral("s1"), {make.next(Place::refusedBySharedLog)}});
                    const auto passedOver = kept.fold(refusing.list, refusing.queue, refusing.shared);
                    ASSERT_EQ(describe(*passedOver).toStdString(), describe(*foldWhole(refusing)).toStdString())
                        << "seed " << seed << ", step " << step;
                }
            }
            const auto state = kept.fold(logs.list, logs.queue, logs.shared);
            followed += !kept.foldedWholeList();
            ASSERT_EQ(describe(*state).toStdString(), describe(*foldWhole(logs)).toStdString())
                << "seed " << seed << ", step " << step;
        }
    }
    // Most rebuilds follow the list rather than fold it all again.
    EXPECT_GT(followed, steps / 2);
}

TEST(PersoVaultLogFold, UnchangedElementsKeepTheirStates) {
    Logs logs;
    logs.list.insert_or_assign(1, folder("f", "F"));
    logs.list.insert_or_assign(2, account("a", "A", "f"));
    logs.list.insert_or_assign(3, account("b", "B"));
    logs.queue.push_back(renameAccount("b", "B2"));
    PersoVaultLogFold kept;
    const auto first = kept.fold(logs.list, logs.queue, SharedEventLogs{});
    EXPECT_TRUE(kept.foldedWholeList());

    // The queue uploaded after an edit received from elsewhere: only what changed is new.
    logs.list.insert_or_assign(4, renameAccount("a", "A2"));
    logs.list.insert_or_assign(5, std::move(logs.queue.front()));
    logs.queue.clear();
    const auto second = kept.fold(logs.list, logs.queue, SharedEventLogs{});
    EXPECT_FALSE(kept.foldedWholeList());
    EXPECT_EQ(second->folders[0], first->folders[0]);
    EXPECT_NE(second->internetAccounts[0], first->internetAccounts[0]);
    EXPECT_EQ(second->internetAccounts[0]->name, "A2");
    EXPECT_EQ(second->internetAccounts[1]->name, "B2");

    // A rebuild with nothing new keeps every state.
    const auto third = kept.fold(logs.list, logs.queue, SharedEventLogs{});
    EXPECT_FALSE(kept.foldedWholeList());
    EXPECT_NE(third, second);
    EXPECT_EQ(third->internetAccounts, second->internetAccounts);
    EXPECT_EQ(third->folders, second->folders);
}

}  // namespace
