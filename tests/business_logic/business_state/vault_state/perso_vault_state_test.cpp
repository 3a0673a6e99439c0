/*
 * Checks how event logs are folded into an unlocked personal vault state, by comparing the state,
 * written out as text, with an expected string. A table row holds the vault's own log and the logs
 * of its shared vaults; `fold` turns them into a state, `summary` renders it, and the
 * parameterised test compares the two. A second table covers event kinds that a log refuses, which
 * either throw or are reported, depending on whose log holds them. The remaining tests read fields
 * of the state directly or drive `PersoVaultFold` by hand, where the own log goes in first, then
 * each shared vault's events, then `finish`. A recording reporter has to be in place before the
 * fold runs, since the table tests also count what was reported.
 */
#include "business_logic/business_state/vault_state/perso_vault_state.h"

#include "event_builders.h"
#include "state_summary.h"
#include "support/recording_error_reporter.h"

#include "business_logic/business_state/vault_state/refused_event_error.h"
#include "business_logic/external_models/perso_vault/event_list_serializer.h"
#include "foundation/exceptions/exceptions.h"

#include <boost/json/object.hpp>

#include <gtest/gtest.h>

#include <vector>

using namespace kelvaro;
using namespace kelvaro::testing;
using namespace kelvaro::testing::events;

namespace {

using SharedLogs = std::vector<std::pair<QString, Log>>;

// Builds an event of a kind the program does not recognise. Its "elId" is "a", the id of the
// account in the table rows that use it on the own log, so a fold that applied it to that account
// by mistake would have something to change.
KelvaroEvent unknownEvent() {
    boost::json::object content;
    content["T"] = "kindOfANewerVersion";
    content["elId"] = "a";
    return UnknownEvent{ImmutableJsonObject(content)};
}

// Renders a state as one text, one line per kind of list, so that a whole state can be compared in
// a single expectation. The order of the calls is the order of the lines in every expected string:
// elements first, then devices, contacts, shared vaults and placements. Moving a call or changing
// a separator breaks the expected strings that contain those lines. A list with no entries gives
// no line, which is why the empty fold is expected to give an empty text.
QString summary(const PersoVaultStateUnlocked& s) {
    QStringList lines;
    addElementLines(lines, s);
    // Entries keep the order of the state's list, so a row also checks where an entry stands.
    // Devices read `1 "laptop"`, and an index listed twice shows up twice.
    addLine(lines, "devices", s.devices,
            [](const DeviceDTO& d) { return QString::number(d.index) + QStringLiteral(" \"") + d.name + '"'; });
    // A contact reads either `t "Tom" pending` or `r "Rose" on vault-9`, depending on the
    // invitation flag. The server vault id is therefore shown for contacts no longer pending, and
    // one without an id reads `on ?` instead of failing on the empty optional.
    addLine(lines, "contacts", s.trustedContacts, [](const TrustedContactDTO& c) {
        return c.id + QStringLiteral(" \"") + c.name + '"' +
               (c.invitationPending ? QStringLiteral(" pending")
                                    : QStringLiteral(" on ") + c.serverVaultID.value_or("?"));
    });
    // Reads the vaults in the order the state lists them, each with its name and its recipients,
    // as in `v "Team" [1:me]`. A vault whose log brought neither reads `v "" []`, so an empty name
    // stays visible between its quotes.
    addLine(lines, "sharedVaults", s.sharedVaults.entries(), [](const auto& entry) {
        QStringList recipients;
        // Index and name are joined by a colon and the recipients by a space: after the removal of
        // index 2, the recipients 1, 2, 2 and 3 read `[1:me 3:z]`.
        for (const auto& r : entry.second->recipients) recipients.append(QString::number(r.idx) + ':' + r.name);
        return entry.first + QStringLiteral(" \"") + entry.second->name + QStringLiteral("\" [") +
               recipients.join(' ') + ']';
    });
    // Placements are written apart from the shared vaults because they can outlive them: after
    // `dropSharedVault("v")` the line `placed: v->f` is still expected although `v` has left the
    // line above.
    addLine(lines, "placed", s.sharedVaultParentMap.entries(),
            [](const auto& entry) { return entry.first + QStringLiteral("->") + entry.second; });
    return lines.join('\n');
}

// Folds complete logs in one call. Leaving out the second argument folds the own log alone,
// without the content of any shared vault. The result is a shared pointer to a const state, so a
// test that keeps references into the state has to keep this pointer too.
std::shared_ptr<const PersoVaultStateUnlocked> fold(const Log& own, const SharedLogs& shared = {}) {
    return PersoVaultStateUnlocked::initWithEvents(own, shared);
}

// One row of the fold tables. The rows are built when the suites are instantiated and the texts
// are string literals, so plain pointers stay valid for the whole run.
struct FoldCase {
    // Becomes the last part of the test's name. GoogleTest accepts letters, digits and underscores
    // there, and the name has to be unique within its suite, so a new row needs a name without
    // spaces or dashes.
    const char* name;
    Log own;
    // Pairs of a shared vault's id and its log, folded in the order given. With `w` before `v` the
    // shared root folders come out as `w/0_0` then `v/0_0`, while the shared vaults themselves
    // keep the order of their creations in the own log.
    SharedLogs shared;
    // The complete text of `summary`, lines separated by `\n` and without one at the end. It has
    // to name everything the state holds, as the comparison is exact.
    const char* expected;
};

// Needs no members of its own. It gives the suites below a common test body, and each suite's
// prefix, such as `OwnLog`, tells their rows apart.
class PersoFoldTable : public ::testing::TestWithParam<FoldCase> {};

TEST_P(PersoFoldTable, FoldsTheLogsIntoTheExpectedLists) {
    // Stands before the fold so that a report made while folding lands in this recorder, and so
    // that each row starts with an empty one.
    ScopedRecordingReporter reporter;
    const FoldCase& c = GetParam();
    // The summary is turned into a `std::string`, so the comparison with the literal is by content
    // and a failure prints readable text.
    EXPECT_EQ(summary(*fold(c.own, c.shared)).toStdString(), c.expected);
    // Folding these rows must raise no report either. This covers the rows holding unknown and
    // ownership events: they are passed over silently, unlike the refused kinds further down.
    EXPECT_TRUE(reporter->reports.empty());
}

// The vault's own log.
INSTANTIATE_TEST_SUITE_P(
    OwnLog, PersoFoldTable,
    ::testing::Values(FoldCase{"empty", {}, {}, ""},
                      FoldCase{"editionBeforeCreationIsLost",
                               {renameAccount("a", "late"), account("a", "A")},
                               {},
                               "accounts: a<0_0 \"A\""},
                      FoldCase{"cardsWithOneIdAreKeptTwiceAndEditedTogether",
                               {card("c", "one"), card("c", "two"), card("d", "other"), retitleCard("c", "both")},
                               {},
                               "cards: c \"both\" | c \"both\" | d \"other\""},
                      FoldCase{"deletingACardIdRemovesEveryCard",
                               {card("c", "one"), iban("i", "bank"), card("c", "two"), deleteCard("c")},
                               {},
                               "ibans: i \"bank\""},
                      FoldCase{"accountCreatedAgainReplacesAndMovesToTheEnd",
                               {account("a", "first"), account("b", "B"), account("a", "second")},
                               {},
                               "accounts: b<0_0 \"B\" | a<0_0 \"second\""},
                      FoldCase{"connectorCreatedAgainIsKeptTwice",
                               {connector("k", "one"), connector("k", "two")},
                               {},
                               "connectors: k<0_0 \"one\" | k<0_0 \"two\""},
                      FoldCase{
                          "urlPlaceholdersAreDropped",
                          {account("a", "A", root, {"https://", "https://example.com/x", "https://", "https://a"})},
                          {},
                          "accounts: a<0_0 \"A\" [https://example.com/x https://a]"},
                      FoldCase{"deletingAFolderLeavesItsContent",
                               {folder("f", "F"), folder("g", "G", "f"), code("s", "S", "f"), deleteFolder("f")},
                               {},
                               "folders: g<f \"G\"\ncodes: s<f \"S\""},
                      FoldCase{"theLastEventOfTheLogWinsWhateverItsDate",
                               {account("a", "A"), renameAccount("a", "newer", 9), renameAccount("a", "queued", 1)},
                               {},
                               "accounts: a<0_0 \"queued\""},
                      FoldCase{"moves",
                               {folder("f", "F"), folder("g", "G"), moveFolder("g", "f"), account("a", "A"),
                                moveAccount("a", "g"), renameFolder("f", "F2")},
                               {},
                               "folders: f<0_0 \"F2\" | g<f \"G\"\naccounts: a<g \"A\""},
                      FoldCase{"aDeviceIndexAddedAgainIsListedAgain",
                               {addDevice(1, "laptop"), addDevice(2, "phone"), addDevice(1, "again")},
                               {},
                               "devices: 1 \"laptop\" | 2 \"phone\" | 1 \"again\""},
                      FoldCase{"devicesSharingAnIndexGoTogether",
                               {addDevice(1, "laptop"), addDevice(2, "phone"), addDevice(1, "again"), removeDevice(1)},
                               {},
                               "devices: 2 \"phone\""},
                      FoldCase{"contactConfirmed",
                               {addContact("r", "Rose"), addContact("t", "Tom"), confirmContact("r", "vault-9")},
                               {},
                               "contacts: r \"Rose\" on vault-9 | t \"Tom\" pending"},
                      FoldCase{"droppedSharedVaultStaysPlaced",
                               {createSharedVault("v"), createSharedVault("w"), folder("f", "F"),
                                placeSharedVault("v", "f"), dropSharedVault("v")},
                               {},
                               "folders: f<0_0 \"F\"\nsharedVaults: w \"\" []\nplaced: v->f"},
                      FoldCase{"sharedVaultCreatedAgainKeepsItsPlace",
                               {createSharedVault("v"), createSharedVault("w"), createSharedVault("v")},
                               {},
                               "sharedVaults: v \"\" [] | w \"\" []"},
                      // Every event of the log counts, one held twice or dated like another included:
                      // every device of the vault folds the same log alike.
                      FoldCase{"theSameRenameAgainAtTheSameDateIsTheLastChoice",
                               {account("a", "A"), renameAccount("a", "Bob"), renameAccount("a", "Robert"),
                                renameAccount("a", "Bob")},
                               {},
                               "accounts: a<0_0 \"Bob\""},
                      FoldCase{"aCreationHeldTwiceReplacesTheAccountAgain",
                               {account("a", "A"), renameAccount("a", "B"), account("a", "A")},
                               {},
                               "accounts: a<0_0 \"A\""},
                      FoldCase{"elementsCreatedTwiceAreListedTwice",
                               {card("c", "one"), folder("f", "F"), card("c", "one"), folder("f", "F")},
                               {},
                               "cards: c \"one\" | c \"one\"\nfolders: f<0_0 \"F\" | f<0_0 \"F\""},
                      FoldCase{"ownershipAndUnknownEventsDoNothing",
                               {account("a", "A"), giveOwnership(2), uniqueElement(), unknownEvent()},
                               {},
                               "accounts: a<0_0 \"A\""}),
    [](const auto& info) { return std::string(info.param.name); });

// Two devices that held device index 2 at once each made their own elements from 2_0 on.
Log madeOnTwoDevices(Log events) {
    // Both additions of index 2 come before the events under test, and that order decides the
    // result: creations that follow are judged as coming from two devices. Where "tablet" is added
    // last, as in `createdAgainWhileOneDeviceHeldTheIndex`, a repeated id is treated as made again
    // by one device. The three additions also put a devices line into every expected text that
    // uses this helper.
    Log log{addDevice(1, "laptop"), addDevice(2, "phone"), addDevice(2, "tablet")};
    log.insert(log.end(), events.begin(), events.end());
    return log;
}

// A shared vault made by one of them, on the server under its own id.
KelvaroEvent sharedVaultMadeBy(const QString& id, const QString& maker) {
    // The builder's event is taken out of its variant as a copy, which can be changed and which
    // outlives the temporary it came from. `std::get` throws if the builder ever returns another
    // kind of event.
    auto event = std::get<SharedVaultCreationEvent>(createSharedVault(id).variant());
    // The server id is what sets two creations of one vault id apart here. "phone" and "tablet"
    // give different ones, hence two vaults; "phone" twice gives the same one, hence one vault.
    event.serverId = "server-of-" + maker;
    return event;
}

// Rows in which an id starting with 2_ is created more than once. An older element gives up the id
// and takes it with `~` and a number, while the newest holds the plain id. With three creations of
// `2_0`, the second moves the first to `2_0~1`, the third moves the second to `2_0~2`, and the
// third stays `2_0`. Later events follow the ids as they then stand, so an edition of `2_0`
// reaches the newest element and one of `2_0~1` the oldest. The number counts per id, and an id
// created once, such as `2_1`, is left as it is.
INSTANTIATE_TEST_SUITE_P(
    IdsMadeByTwoDevices, PersoFoldTable,
    ::testing::Values(
        FoldCase{"theOlderAccountStaysUnderANewIdAndEachIsEditedApart",
                 madeOnTwoDevices({account("2_0", "phone's"), account("2_1", "other"), account("2_0", "tablet's"),
                                   renameAccount("2_0~1", "phone's, renamed"),
                                   renameAccount("2_0", "tablet's, renamed"), deleteAccount("2_1")}),
                 {},
                 "accounts: 2_0~1<0_0 \"phone's, renamed\" | 2_0<0_0 \"tablet's, renamed\"\n"
                 "devices: 1 \"laptop\" | 2 \"phone\" | 2 \"tablet\""},
        FoldCase{"aDeletionOfTheIdTakesTheNewerOnly",
                 madeOnTwoDevices({code("2_0", "phone's"), code("2_0", "tablet's"), account("2_0", "A"),
                                   deleteSecureCode("2_0")}),
                 {},
                 "codes: 2_0~1<0_0 \"phone's\"\naccounts: 2_0<0_0 \"A\"\n"
                 "devices: 1 \"laptop\" | 2 \"phone\" | 2 \"tablet\""},
        FoldCase{"eachLaterCreationOvertakesTheOneBefore",
                 madeOnTwoDevices({account("2_0", "first"), account("2_0", "second"), account("2_0", "third")}),
                 {},
                 "accounts: 2_0~1<0_0 \"first\" | 2_0~2<0_0 \"second\" | 2_0<0_0 \"third\"\n"
                 "devices: 1 \"laptop\" | 2 \"phone\" | 2 \"tablet\""},
        // The same creation held twice is one element, and so is an element created again by
        // the one device that held its index when it did so; an element deleted meanwhile
        // leaves nothing to overtake.
        FoldCase{"theSameCreationAgainIsTheSameAccount",
                 madeOnTwoDevices({account("2_0", "A"), renameAccount("2_0", "B"), account("2_0", "A")}),
                 {},
                 "accounts: 2_0<0_0 \"A\"\ndevices: 1 \"laptop\" | 2 \"phone\" | 2 \"tablet\""},
        FoldCase{"theOvertakenCreationAgainIsTheOvertakenAccount",
                 madeOnTwoDevices({account("2_0", "phone's"), account("2_0", "tablet's"), account("2_0", "phone's")}),
                 {},
                 "accounts: 2_0<0_0 \"tablet's\" | 2_0~1<0_0 \"phone's\"\n"
                 "devices: 1 \"laptop\" | 2 \"phone\" | 2 \"tablet\""},
        FoldCase{"createdAgainWhileOneDeviceHeldTheIndex",
                 {addDevice(2, "phone"), account("2_0", "first"), account("2_0", "again"), card("2_1", "one"),
                  card("2_1", "two"), addDevice(2, "tablet")},
                 {},
                 "cards: 2_1 \"one\" | 2_1 \"two\"\naccounts: 2_0<0_0 \"again\"\n"
                 "devices: 2 \"phone\" | 2 \"tablet\""},
        FoldCase{"deletedBeforeTheOtherCreation",
                 madeOnTwoDevices({account("2_0", "phone's"), deleteAccount("2_0"), account("2_0", "tablet's")}),
                 {},
                 "accounts: 2_0<0_0 \"tablet's\"\ndevices: 1 \"laptop\" | 2 \"phone\" | 2 \"tablet\""},
        // Cards, IBANs and connector accounts are otherwise listed twice and edited together.
        FoldCase{"cardsOfTwoDevicesAreEditedApart",
                 madeOnTwoDevices({card("2_0", "phone's"), card("2_0", "tablet's"), retitleCard("2_0", "tablet's 2"),
                                   retitleCard("2_0~1", "phone's 2")}),
                 {},
                 "cards: 2_0~1 \"phone's 2\" | 2_0 \"tablet's 2\"\n"
                 "devices: 1 \"laptop\" | 2 \"phone\" | 2 \"tablet\""},
        // What was placed in the older folder stays there; what comes later into the id goes
        // into the newer one.
        FoldCase{"anOvertakenFolderKeepsItsContent",
                 madeOnTwoDevices({folder("2_0", "phone's"), code("2_1", "in phone's", "2_0"), createSharedVault("1_0"),
                                   placeSharedVault("1_0", "2_0"), folder("2_0", "tablet's"),
                                   account("1_1", "in tablet's", "2_0")}),
                 {},
                 "folders: 2_0~1<0_0 \"phone's\" | 2_0<0_0 \"tablet's\"\ncodes: 2_1<2_0~1 \"in phone's\"\n"
                 "accounts: 1_1<2_0 \"in tablet's\"\ndevices: 1 \"laptop\" | 2 \"phone\" | 2 \"tablet\"\n"
                 "sharedVaults: 1_0 \"\" []\nplaced: 1_0->2_0~1"},
        // Shared vaults too: the older one keeps its place, its placement and, under its new
        // id, its own log; the newer one takes the id.
        FoldCase{"twoSharedVaultsOfOneIdAreBothHeld",
                 madeOnTwoDevices({folder("1_0", "F"), sharedVaultMadeBy("2_0", "phone"),
                                   placeSharedVault("2_0", "1_0"), sharedVaultMadeBy("2_0", "tablet")}),
                 {{"2_0~1", {addRecipient(1, "phone"), nameSharedVault("Phone's")}},
                  {"2_0", {addRecipient(1, "tablet"), nameSharedVault("Tablet's"), account("1_2_0", "A")}}},
                 "folders: 1_0<0_0 \"F\" | 2_0~1/0_0<1_0 \"Phone's\" shared | 2_0/0_0<0_0 \"Tablet's\" shared\n"
                 "accounts: 2_0/1_2_0<2_0/0_0 \"A\"\ndevices: 1 \"laptop\" | 2 \"phone\" | 2 \"tablet\"\n"
                 "sharedVaults: 2_0~1 \"Phone's\" [1:phone] | 2_0 \"Tablet's\" [1:tablet]\nplaced: 2_0~1->1_0"},
        FoldCase{"theSameSharedVaultCreatedAgainIsOne",
                 madeOnTwoDevices({sharedVaultMadeBy("2_0", "phone"), sharedVaultMadeBy("2_0", "phone")}),
                 {},
                 "devices: 1 \"laptop\" | 2 \"phone\" | 2 \"tablet\"\nsharedVaults: 2_0 \"\" []"},
        FoldCase{"theOvertakenSharedVaultDroppedUnderItsNewId",
                 madeOnTwoDevices({sharedVaultMadeBy("2_0", "phone"), sharedVaultMadeBy("2_0", "tablet"),
                                   dropSharedVault("2_0~1")}),
                 {},
                 "devices: 1 \"laptop\" | 2 \"phone\" | 2 \"tablet\"\nsharedVaults: 2_0 \"\" []"}),
    [](const auto& info) { return std::string(info.param.name); });

// Adds a device with a date of the caller's choice. The date matters because a repeated addition
// with equal name, version and date is taken as the same device moving to another index. Two
// phones added on days 3 and 4 therefore stay two devices, where one shared date would have made
// them one.
KelvaroEvent addDeviceOn(std::int64_t index, const QString& name, int day) {
    auto event = std::get<DeviceAdditionEvent>(addDevice(index, name).variant());
    event.date = at(day);
    return event;
}

// A device that finds its index held by another adds itself again under a free index, with its
// first addition's name, version and date.
INSTANTIATE_TEST_SUITE_P(DevicesThatMoved, PersoFoldTable,
                         ::testing::Values(FoldCase{"listedOnceUnderTheIndexItMovedTo",
                                                    madeOnTwoDevices({addDevice(3, "phone")}),
                                                    {},
                                                    "devices: 1 \"laptop\" | 2 \"tablet\" | 3 \"phone\""},
                                           FoldCase{"aRemovalOfTheIndexItLeftTakesOnlyTheOther",
                                                    madeOnTwoDevices({addDevice(3, "phone"), removeDevice(2)}),
                                                    {},
                                                    "devices: 1 \"laptop\" | 3 \"phone\""},
                                           FoldCase{"anotherAdditionOfTheSameNameIsAnotherDevice",
                                                    {addDeviceOn(1, "phone", 3), addDeviceOn(2, "phone", 4)},
                                                    {},
                                                    "devices: 1 \"phone\" | 2 \"phone\""}),
                         [](const auto& info) { return std::string(info.param.name); });

// The logs of personal shared vaults, folded after the whole own log.
INSTANTIATE_TEST_SUITE_P(
    SharedLogs, PersoFoldTable,
    ::testing::Values(
        FoldCase{"namedWithOneRecipient",
                 {createSharedVault("v")},
                 {{"v", {addRecipient(1, "me"), nameSharedVault("Team")}}},
                 "folders: v/0_0<0_0 \"Team\" shared\nsharedVaults: v \"Team\" [1:me]"},
        FoldCase{"unnamedAndPlacedInAFolder",
                 {folder("f", "F"), createSharedVault("v"), placeSharedVault("v", "f")},
                 {{"v", {addRecipient(1, "me")}}},
                 "folders: f<0_0 \"F\" | v/0_0<f \"...\" shared\nsharedVaults: v \"...\" [1:me]\nplaced: v->f"},
        FoldCase{"emptyLogContributesNothing", {createSharedVault("v")}, {{"v", {}}}, "sharedVaults: v \"\" []"},
        FoldCase{"elementsArePrefixedAndHangFromTheSharedRoot",
                 {createSharedVault("v")},
                 {{"v", {folder("f", "F"), account("a", "A"), code("c", "C", "f"), connector("k", "K", "f")}}},
                 "folders: v/f<v/0_0 \"F\" | v/0_0<0_0 \"...\" shared\ncodes: v/c<v/f \"C\"\n"
                 "accounts: v/a<v/0_0 \"A\"\nconnectors: v/k<v/f \"K\"\nsharedVaults: v \"...\" []"},
        FoldCase{"oneElementStandsWhereTheVaultIsPlaced",
                 {folder("f", "F"), createSharedVault("v"), placeSharedVault("v", "f")},
                 {{"v", {uniqueElement(), account("1", "Only")}}},
                 "folders: f<0_0 \"F\"\naccounts: v/1<f \"Only\" one\nsharedVaults: v \"...\" []\nplaced: v->f"},
        FoldCase{"oneElementAtTheRootWhenNotPlaced",
                 {createSharedVault("v")},
                 {{"v", {uniqueElement(), code("1", "Only", "0_0")}}},
                 "codes: v/1<0_0 \"Only\" one\nsharedVaults: v \"...\" []"},
        FoldCase{"creationsBeforeTheUniqueElementFlagKeepTheirParent",
                 {createSharedVault("v")},
                 {{"v", {account("a", "A"), uniqueElement(), moveAccount("a", "0_0")}}},
                 "accounts: v/a<v/0_0 \"A\"\nsharedVaults: v \"...\" []"},
        FoldCase{"droppedSharedVaultStillShowsItsElements",
                 {createSharedVault("v"), dropSharedVault("v")},
                 {{"v", {nameSharedVault("Gone"), account("a", "A")}}},
                 "folders: v/0_0<0_0 \"Gone\" shared\naccounts: v/a<v/0_0 \"A\""},
        FoldCase{"ownershipChangesNothingAndRecipientsGoByIndex",
                 {createSharedVault("v")},
                 {{"v",
                   {addRecipient(1, "me"), addRecipient(2, "x"), addRecipient(2, "y"), addRecipient(3, "z"),
                    giveOwnership(3), unknownEvent(), removeRecipient(2)}}},
                 "folders: v/0_0<0_0 \"...\" shared\nsharedVaults: v \"...\" [1:me 3:z]"},
        // A folder created under the root's own id is a folder like any other; the root folder
        // the fold adds comes after it.
        FoldCase{"aFolderCreatedWithTheRootsIdStandsBesideTheRoot",
                 {createSharedVault("v")},
                 {{"v", {folder("0_0", "Fake"), folder("f", "F")}}},
                 "folders: v/0_0<v/0_0 \"Fake\" | v/f<v/0_0 \"F\" | v/0_0<0_0 \"...\" shared\n"
                 "sharedVaults: v \"...\" []"},
        FoldCase{
            "everyEventOfTheSharedLogCountsAtTheSameDateToo",
            {createSharedVault("v")},
            {{"v",
              {account("a", "A"), renameAccount("a", "Bob"), renameAccount("a", "Robert"), renameAccount("a", "Bob"),
               nameSharedVault("Bob"), nameSharedVault("Robert"), nameSharedVault("Bob")}}},
            "folders: v/0_0<0_0 \"Bob\" shared\naccounts: v/a<v/0_0 \"Bob\"\nsharedVaults: v \"Bob\" []"},
        FoldCase{"twoSharedVaultsInOrder",
                 {createSharedVault("v"), createSharedVault("w")},
                 {{"w", {nameSharedVault("W")}}, {"v", {nameSharedVault("V")}}},
                 "folders: w/0_0<0_0 \"W\" shared | v/0_0<0_0 \"V\" shared\n"
                 "sharedVaults: v \"V\" [] | w \"W\" []"}),
    [](const auto& info) { return std::string(info.param.name); });

// Field editions of the own log, each checked on the one field it sets.
TEST(PersoVaultFold, EditionsSetOneFieldAndKeepTheRest) {
    InternetAccountPasswordEditionEvent pwd;
    pwd.elId = "a";
    pwd.pwd = "new";
    pwd.date = at(2);
    // No value is set on this event, so it stands for an edition that removes the code: the card
    // is expected to end without one.
    CreditCardCvvEditionEvent cvv;
    cvv.elId = "c";
    cvv.date = at(2);
    CreditCardExpiryDateEditionEvent expiry;
    expiry.elId = "c";
    // The new expiry date, 20, differs from the event's own date, 3, so a fold that stored the
    // wrong one of the two would be caught below.
    expiry.expiryDate = at(20);
    expiry.date = at(3);
    SecureCodeNoteEditionEvent codeNote;
    codeNote.elId = "s";
    codeNote.note = QStringLiteral("remember");
    codeNote.date = at(2);

    // The creations come first, since an edition that precedes its element's creation is lost. The
    // account starts with the password "old" and the connector with the note "kept", so that a
    // change to the one and no change to the other can both be seen. Two editions target the card
    // "c", and the second must not undo the first.
    const auto s = fold({account("a", "A", root, {}, QStringLiteral("old")), connector("k", "K", root, "kept"),
                         card("c", "C"), code("s", "S"), pwd, accountNote("a", std::nullopt),
                         connectorNote("k", std::nullopt), cvv, expiry, codeNote});

    // The reference points into the state held by `s`, which stays alive to the end of the test.
    // `at` throws if the fold lost the element, instead of reading past the end of the list.
    const auto& a = *s->internetAccounts.at(0);
    EXPECT_EQ(a.password, "new");
    EXPECT_EQ(a.note, std::nullopt);  // a note of none clears an account's note
    // No event touched the login, so it must still be the one the `account` builder gave it. The
    // card number and the code "1234" below are checked for the same reason.
    EXPECT_EQ(a.login, "login-a");
    EXPECT_EQ(s->connectorAccounts.at(0)->note, "kept");  // but leaves a connector's note
    EXPECT_EQ(s->creditCards.at(0).cvv, std::nullopt);
    EXPECT_EQ(s->creditCards.at(0).expiryDate, at(20));
    EXPECT_EQ(s->creditCards.at(0).cardNumber, "4970 1000 0000 0000");  // the record keeps its number as typed
    EXPECT_EQ(s->secureCodes.at(0)->note, "remember");
    EXPECT_EQ(s->secureCodes.at(0)->code, "1234");
}

// The engine folds its numbered list, then its queue, then each shared vault's list and queue.
TEST(PersoVaultFold, FoldsStoredListsAndQueuesInOrder) {
    const IndexedEventList list{{2, renameAccount("a", "newer", 9)}, {1, account("a", "A")}};
    // The queued rename carries date 1 and the listed one date 9. "queued" is expected to win all
    // the same, because the queue is applied after the list and position counts, not date.
    const Log queue{renameAccount("a", "queued", 1)};
    const IndexedEventList sharedList{{1, nameSharedVault("Team")}};
    const Log sharedQueue{nameSharedVault("Renamed here")};

    // Inside this test the name hides the free function `fold`, as the steps are driven one at a
    // time instead of through `initWithEvents`.
    PersoVaultFold fold;
    for (const auto& [index, event] : list) fold.applyEvent(event);
    for (const auto& event : queue) fold.applyEvent(event);
    // The creation belongs to the own log and so goes through `applyEvent`, before the vault's log
    // is opened. Without it the vault would be missing from the `sharedVaults` line.
    fold.applyEvent(createSharedVault("v"));
    // The events up to `endSharedVault` are folded as the log of `v`. The list and the queue share
    // one such bracket, so they count as a single log: "Team" is set first and "Renamed here"
    // replaces it.
    fold.beginSharedVault("v");
    for (const auto& [index, event] : sharedList) fold.applySharedVaultEvent(event);
    for (const auto& event : sharedQueue) fold.applySharedVaultEvent(event);
    fold.endSharedVault();
    // The one-call form, given an empty log for a vault that was not created either. It must leave
    // no trace, so `w` is absent from the expected text. An empty log differs from one whose
    // events are all refused, which still yields a root folder.
    fold.applyShareVaultEvents("w", std::vector<KelvaroEvent>{});
    // `finish` is called once all logs are in and returns the state that the rest of the file gets
    // from `fold`.
    EXPECT_EQ(summary(*fold.finish()).toStdString(),
              "folders: v/0_0<0_0 \"Renamed here\" shared\naccounts: a<0_0 \"queued\"\n"
              "sharedVaults: v \"Renamed here\" []");
}

// Sends backup events to one contact and checks that each sets or clears its own flag and no
// other. `mine` raises the data backup flag and `cancelMine` lowers it again, so their order in
// the log matters; `his` raises a separate flag that the cancellation must leave alone.
TEST(PersoVaultFold, ContactBackupFlagsFollowTheirEvents) {
    MyDataBackup mine;
    mine.contactRelationshipID = "r";
    ContactPasswordBackup his;
    his.contactRelationshipID = "r";
    his.passwordBackupKey = "a2V5";
    MyDataBackupCancellation cancelMine;
    cancelMine.contactRelationshipID = "r";
    MyPasswordBackup myPassword;
    // Names a relationship that no contact has. The event must be passed over: it may neither
    // raise the flag on "Rose" nor add a contact.
    myPassword.contactRelationshipID = "nobody";

    const auto s = fold({addContact("r", "Rose"), mine, his, cancelMine, myPassword});
    // Stops the test here if the count is wrong, as the next line reads the first contact by
    // index.
    ASSERT_EQ(s->trustedContacts.size(), 1u);
    const TrustedContactDTO& c = s->trustedContacts[0];
    EXPECT_FALSE(c.hasMyDataBackup);
    EXPECT_TRUE(c.iHaveHisMasterPasswordBackup);
    EXPECT_FALSE(c.hasMyMasterPasswordBackup);
    // Backups do not count as a confirmation, so the invitation is still pending.
    EXPECT_TRUE(c.invitationPending);
}

// A kind that a log may not hold. In the vault's own log, which only the user's devices write, it
// ends the whole fold, wherever it stands. In a shared vault's log, which every member's device
// writes, it is reported once per kind and log and passed over, and the rest of the log is folded.
struct RefusedCase {
    const char* name;
    Log own;
    SharedLogs shared;
    // For an own log this is the exact text of the exception. For a shared log it has to appear
    // within the report's text, which may hold more.
    const char* message;
    // Left out in the rows for the own log. The null pointer is then what tells the test to expect
    // an exception, so a shared log's row without this text would be checked the wrong way.
    const char* summaryWhenSkipped = nullptr;  // a shared log's case: what the fold gives
};

class PersoFoldRefusals : public ::testing::TestWithParam<RefusedCase> {};

// Checks both outcomes in one body and picks by `summaryWhenSkipped`: without it the fold must
// throw, with it the fold must finish and leave one report.
TEST_P(PersoFoldRefusals, EndTheFoldOfTheOwnLogAndArePassedOverInASharedOne) {
    ScopedRecordingReporter reporter;
    const RefusedCase& c = GetParam();
    if (!c.summaryWhenSkipped) {
        // Caught by hand because the message is checked as well as the type. An exception of
        // another type is not caught here and makes GoogleTest fail the test.
        try {
            fold(c.own, c.shared);
            // Reached when nothing was thrown. Without this line a fold that wrongly accepted the
            // event would pass unnoticed.
            ADD_FAILURE() << "the fold went on";
        } catch (const RefusedEventError& e) {
            // Compares the characters; comparing the two `const char*` values directly would
            // compare addresses.
            EXPECT_STREQ(e.what(), c.message);
        }
        return;
    }
    // The fold runs within this expectation, so its report is already recorded when the lines
    // below look for it.
    EXPECT_EQ(summary(*fold(c.own, c.shared)).toStdString(), c.summaryWhenSkipped);
    // Each of these rows holds one refused event in one log, so a single report is due. The check
    // stops the test on any other count, as the lines after it read the first report.
    ASSERT_EQ(reporter->reports.size(), 1u);
    EXPECT_EQ(reporter->reports[0].storyName, QStringLiteral("PersoVaultState.applyShareVaultEvents"));
    EXPECT_TRUE(reporter->reports[0].text.contains(QString::fromUtf8(c.message)))
        << reporter->reports[0].text.toStdString();
}

// Built field by field for the row that puts it into a shared vault's log. The kind is what gets
// it refused, and the expected message names that kind, `updateMasterPassword`.
KelvaroEvent masterPasswordUpdate() {
    MasterPasswordUpdate e;
    e.deviceIndex = 1;
    e.masterPwd = "pw";
    e.date = at(1);
    return e;
}

// The first three rows give no final text and are refused in the own log, even where good events
// surround the refused one. In the card row, `w` keeps the name "W" set before the card, and `v`
// is folded as usual. A log whose sole event is refused still counts as a log with content: the
// vault gets its root folder and the name "...", where an empty log would give neither. The last
// row has no creation of `v`, so a root folder appears but no `sharedVaults` line.
INSTANTIATE_TEST_SUITE_P(
    OwnAndSharedLogs, PersoFoldRefusals,
    ::testing::Values(RefusedCase{"aSharedVaultsNameInTheOwnLog",
                                  {account("a", "A"), nameSharedVault("N"), renameAccount("a", "after")},
                                  {},
                                  "Cannot add a shared vault event to a regular vault"},
                      RefusedCase{"aRecipientInTheOwnLog",
                                  {addRecipient(1, "x")},
                                  {},
                                  "Cannot add a shared vault event to a regular vault"},
                      RefusedCase{"aRecipientsRemovalInTheOwnLog",
                                  {removeRecipient(1)},
                                  {},
                                  "Cannot add a shared vault event to a regular vault"},
                      RefusedCase{"aCardAfterGoodEventsOfASharedLog",
                                  {createSharedVault("v"), createSharedVault("w")},
                                  {{"v", {account("a", "A")}}, {"w", {nameSharedVault("W"), card("c", "C")}}},
                                  "Credit card cannot be shared",
                                  "folders: v/0_0<0_0 \"...\" shared | w/0_0<0_0 \"W\" shared\naccounts: v/a<v/0_0 "
                                  "\"A\"\nsharedVaults: v \"...\" [] | w \"W\" []"},
                      RefusedCase{"anIbanEdition",
                                  {createSharedVault("v")},
                                  {{"v", {iban("i", "I")}}},
                                  "Iban cannot be shared",
                                  "folders: v/0_0<0_0 \"...\" shared\nsharedVaults: v \"...\" []"},
                      RefusedCase{"aDevice",
                                  {createSharedVault("v")},
                                  {{"v", {addDevice(2, "d")}}},
                                  "Cannot add device on a shared vault",
                                  "folders: v/0_0<0_0 \"...\" shared\nsharedVaults: v \"...\" []"},
                      RefusedCase{"aDevicesRemoval",
                                  {createSharedVault("v")},
                                  {{"v", {removeDevice(2)}}},
                                  "Cannot remove device on a shared vault",
                                  "folders: v/0_0<0_0 \"...\" shared\nsharedVaults: v \"...\" []"},
                      RefusedCase{"aContact",
                                  {createSharedVault("v")},
                                  {{"v", {confirmContact("r", "s")}}},
                                  "No trusted contacts on a shared vault",
                                  "folders: v/0_0<0_0 \"...\" shared\nsharedVaults: v \"...\" []"},
                      RefusedCase{"aSharedVaultInASharedVault",
                                  {createSharedVault("v")},
                                  {{"v", {createSharedVault("x")}}},
                                  "Cannot create a shared vault in a shared vault",
                                  "folders: v/0_0<0_0 \"...\" shared\nsharedVaults: v \"...\" []"},
                      RefusedCase{"aSharedVaultsDrop",
                                  {createSharedVault("v")},
                                  {{"v", {dropSharedVault("v")}}},
                                  "Cannot drop a shared vault in a shared vault",
                                  "folders: v/0_0<0_0 \"...\" shared\nsharedVaults: v \"...\" []"},
                      // The kinds refused without a message of their own are named.
                      RefusedCase{"aPlacementInASharedVault",
                                  {createSharedVault("v")},
                                  {{"v", {placeSharedVault("v", "f")}}},
                                  "Unimplemented event kind here: moveSharedVaultIntoFolder",
                                  "folders: v/0_0<0_0 \"...\" shared\nsharedVaults: v \"...\" []"},
                      RefusedCase{"aMasterPassword",
                                  {},
                                  {{"v", {masterPasswordUpdate()}}},
                                  "Unimplemented event kind here: updateMasterPassword",
                                  "folders: v/0_0<0_0 \"...\" shared"}),
    [](const auto& info) { return std::string(info.param.name); });

// The engine opens each shared vault under the id the state gives it, from its creation's
// server id and key.
TEST(PersoVaultFold, HeldSharedVaultsGoByTheIdsTheStateGives) {
    // Applies an own log and asks the fold which shared vaults it holds, without calling `finish`.
    // Each vault is written as its id and server id, in the order the fold lists them, so the
    // texts below check the order too.
    const auto held = [](const Log& log) {
        PersoVaultFold fold;
        for (const KelvaroEvent& event : log) fold.applyEvent(event);
        QStringList lines;
        for (const HeldSharedVault& sharedVault : fold.heldSharedVaults())
            lines << sharedVault.id + QStringLiteral(" on ") + sharedVault.serverId;
        return lines.join(QStringLiteral(", ")).toStdString();
    };
    // Both creations carry the id `2_0` and differ in their server id, which is how the texts
    // below tell which vault ended up under which id.
    const KelvaroEvent phones = sharedVaultMadeBy("2_0", "phone"), tablets = sharedVaultMadeBy("2_0", "tablet");
    // The phone's vault is created first and takes `2_0` until the tablet's arrives; it then
    // becomes `2_0~1` but keeps its own server id and its first place in the list.
    EXPECT_EQ(held(madeOnTwoDevices({phones, tablets})), "2_0~1 on server-of-phone, 2_0 on server-of-tablet");
    // The phone's creation held again is the phone's shared vault again, under the id it took.
    EXPECT_EQ(held(madeOnTwoDevices({phones, tablets, phones})), "2_0~1 on server-of-phone, 2_0 on server-of-tablet");
    // The drop names `2_0`, which by then belongs to the tablet's vault. The phone's vault stays,
    // and it does not get the plain id back.
    EXPECT_EQ(held(madeOnTwoDevices({phones, tablets, dropSharedVault("2_0")})), "2_0~1 on server-of-phone");
    // Made by the one device that held the index, a second creation of the id replaces the first.
    EXPECT_EQ(held({addDevice(2, "phone"), phones, tablets}), "2_0 on server-of-tablet");
}

// Folding the same log twice must give separate objects, for the state and for the elements in it,
// so that comparing pointers tells one fold's result from another's.
TEST(PersoVaultFold, StatesAreNewObjectsEveryTime) {
    const Log log{account("a", "A")};
    const auto first = fold(log);
    const auto second = fold(log);
    // Both pointers are held at once, so the second state cannot reuse the first one's address and
    // the comparison is reliable.
    EXPECT_NE(first, second);
    EXPECT_NE(first->internetAccounts[0], second->internetAccounts[0]);
    // A locked state is made anew on each call too: two of them compare as different although
    // nothing was done to either.
    const PersoVaultState locked1 = PersoVaultStateLocked::make();
    const PersoVaultState locked2 = PersoVaultStateLocked::make();
    EXPECT_NE(locked1, locked2);
}

// The queries compare the parent id as it is, without trimming and without asking whether such a
// folder exists. Folder "h" has the parent "f " with a trailing space and must not be found under
// "f". Folder "f" is deleted at the end of the log, yet its former children are still found by its
// id.
TEST(PersoVaultFold, ChildrenQueriesMatchParentIdsExactly) {
    const auto s = fold({folder("f", "F"), folder("g", "G", "f"), folder("h", "H", "f "), account("a", "A", "f"),
                         code("c", "C", "f"), connector("k", "K", "g"), deleteFolder("f")});
    // Just "g" is expected, not "h". The check stops the test on another count because the next
    // line takes the first entry.
    ASSERT_EQ(s->listFoldersWithParentID("f").size(), 1u);
    EXPECT_EQ(s->listFoldersWithParentID("f")[0]->id, "g");
    EXPECT_EQ(s->listInternetAccountsWithParentID("f").size(), 1u);
    EXPECT_EQ(s->listCodesWithParentID("f").size(), 1u);
    // The connector lies in "g", which itself lies in "f". It is found under "g" but not under
    // "f", so a query covers direct children and does not descend.
    EXPECT_EQ(s->listConnectorAccountsWithParentID("f").size(), 0u);
    EXPECT_EQ(s->listConnectorAccountsWithParentID("g").size(), 1u);
    EXPECT_TRUE(s->listFoldersWithParentID("nobody").empty());
}

// Looks for a shared vault's root folder below a given folder, at any depth. Vault `v` has a name
// and so gets a root folder, placed in "sub", which lies in "top". Vault `w` holds one unique
// element and gets no root folder: its account stands in "other" directly. Folders "a" and "b" are
// each other's parent.
TEST(PersoVaultFold, HasSharedVaultChildLooksOnlyAtFolders) {
    const auto s = fold({folder("top", "Top"), folder("sub", "Sub", "top"), createSharedVault("v"),
                         placeSharedVault("v", "sub"), folder("other", "Other"), createSharedVault("w"),
                         placeSharedVault("w", "other"), folder("a", "A", "b"), folder("b", "B", "a")},
                        {{"v", {nameSharedVault("V")}}, {"w", {uniqueElement(), account("1", "Only")}}});
    // Found two steps down, from "top" over "sub" to the root folder of `v`.
    EXPECT_TRUE(s->hasSharedVaultChild("top"));
    EXPECT_TRUE(s->hasSharedVaultChild("sub"));
    EXPECT_FALSE(s->hasSharedVaultChild("other"));  // holds a one-element shared account only
    EXPECT_FALSE(s->hasSharedVaultChild("a"));      // a cycle of parents ends the walk
    // With "sub" passed in the second argument, the walk does not go through that folder. It is
    // the sole way from "top" to the shared folder, so the answer turns to false.
    EXPECT_FALSE(s->hasSharedVaultChild("top", {"sub"}));
}

}  // namespace
