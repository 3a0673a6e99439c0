/*
 * Pins down the value behaviour of the event variant: equality, hashing, copying, text form,
 * grouping and the next device index. Several tests walk the same list of parsed fixture events,
 * which fixtureEvents() rebuilds from JSON lines on each call, so no test depends on another. The
 * rules on in-place change are static assertions and hold at build time, while the rest compares
 * values at run time.
 */
#include "business_logic/external_models/events/kelvaro_event.h"
#include "event_fixtures.h"

#include <gtest/gtest.h>

#include <map>
#include <unordered_set>
#include <vector>

namespace kelvaro {
namespace {

using testing::objectOf;

std::vector<KelvaroEvent> fixtureEvents() {
    std::vector<KelvaroEvent> events;
    for (const std::string& line : testing::eventFixtureLines())
        events.push_back(KelvaroEvent::fromJson(objectOf(line)));
    return events;
}

// An equal pair among the fixtures would collapse in the set and bring its size below 65. The
// nested loop then compares each event with itself and with the others in both orders, so an
// equality that holds one way only fails as well.
TEST(KelvaroEventValue, KindsAreDistinctValuesWithAgreeingHashes) {
    const std::vector<KelvaroEvent> events = fixtureEvents();
    // This stops the test on a wrong count, because the loops below would pass on an empty list
    // without comparing anything.
    ASSERT_EQ(events.size(), 65u);
    std::unordered_set<KelvaroEvent> set(events.begin(), events.end());
    EXPECT_EQ(set.size(), events.size());
    for (std::size_t i = 0; i < events.size(); ++i)
        for (std::size_t j = 0; j < events.size(); ++j) EXPECT_EQ(events[i] == events[j], i == j);
}

TEST(KelvaroEventValue, EqualityIgnoresTheKeptTagOnly) {
    const TrustedContactConfirmationEvent a{"r", "s"};
    // Here the third field replaces the default tag that `a` keeps, so the two values differ in
    // the tag alone.
    const TrustedContactConfirmationEvent b{"r", "s", QStringLiteral("otherTag")};
    EXPECT_EQ(a, b);
    // Equal values must hash alike, or an unordered set could hold both; the hash therefore has to
    // leave the tag out too.
    EXPECT_EQ(KelvaroEvent(a).hash(), KelvaroEvent(b).hash());
    EXPECT_NE(a, (TrustedContactConfirmationEvent{"r", "t"}));

    // Lists in order; objects of connector data deeply, keys in any order, numbers by value.
    const auto account = [](QStringList urls) {
        return InternetAccountUrlsEditionEvent{"1", std::move(urls), DateTime::local(2024, 1, 1)};
    };
    EXPECT_NE(account({"a", "b"}), account({"b", "a"}));
    const auto data = [](const char* text) {
        return ConnectorAccountDataEditionEvent{"1", {objectOf(text)}, DateTime::local(2024, 1, 1)};
    };
    // The number is an integer on one side and a floating-point value on the other, and the keys
    // are swapped, so comparing the written text would not be enough.
    EXPECT_EQ(data(R"({"key":"k","value":1})"), data(R"({"value":1.0,"key":"k"})"));
    // The hash must not depend on key order or on how a number is stored, since the values compare
    // equal.
    EXPECT_EQ(hashValue(data(R"({"key":"k","value":1})")), hashValue(data(R"({"value":1.0,"key":"k"})")));
    EXPECT_NE(data(R"({"key":"k","value":1})"), data(R"({"key":"k","value":2})"));

    // Descriptors by their four fields.
    const auto totp = [](std::optional<TotpUrlDescriptor> d) {
        return InternetAccountTotpEditionEvent{"1", std::move(d), DateTime::local(2024, 1, 1)};
    };
    EXPECT_EQ(totp(TotpUrlDescriptor{"S", "SHA1"}), totp(TotpUrlDescriptor{"S", "SHA1"}));
    // A descriptor that leaves the algorithm out is not equal to one that names SHA1: what is
    // compared is what was given, not what it would amount to.
    EXPECT_NE(totp(TotpUrlDescriptor{"S", "SHA1"}), totp(TotpUrlDescriptor{"S"}));
    EXPECT_NE(totp(TotpUrlDescriptor{"S"}), totp(std::nullopt));
}

// An account's descriptor is kept out of line: copying an event, or assigning one, gives a
// descriptor of its own (equal, with the same hash) that a later change of the copy leaves alone.
TEST(KelvaroEventValue, CopiesHoldTheirOwnDescriptor) {
    const std::optional<TotpUrlDescriptor> descriptors[] = {std::nullopt, TotpUrlDescriptor{"S", "SHA1", 8, 30},
                                                            TotpUrlDescriptor{"T"}};
    // The nine pairs cover absent to present, present to absent, one descriptor over another, and
    // a value replaced by its equal.
    for (const auto& from : descriptors) {
        for (const auto& to : descriptors) {
            InternetAccountCreationEvent original{"1", "A", {"u"}, "l", "p", std::nullopt, from, "0_0", {}};
            InternetAccountCreationEvent copy = original;
            EXPECT_EQ(KelvaroEvent(copy), KelvaroEvent(original));
            EXPECT_EQ(KelvaroEvent(copy).hash(), KelvaroEvent(original).hash());
            // If the copy shared its descriptor with the original, this assignment would show up
            // in original.totp.
            copy.totp = to;
            EXPECT_EQ(original.totp, from);
            EXPECT_EQ(copy.totp, to);
            EXPECT_EQ(KelvaroEvent(copy) == KelvaroEvent(original), from == to);

            // Both events are of the same kind and the target already holds `to`, so the
            // assignment must replace or clear an existing descriptor, not just fill a new event.
            KelvaroEvent assigned = InternetAccountTotpEditionEvent{"1", to, {}};
            const KelvaroEvent source = InternetAccountTotpEditionEvent{"1", from, {}};
            assigned = source;
            EXPECT_EQ(std::get<InternetAccountTotpEditionEvent>(assigned.variant()).totp, from);
            EXPECT_EQ(assigned, source);
        }
    }
}

// Nothing changes an event once made: what holds one reads its kinds through a const view, and
// the lists of a kind are read-only (a changed event is a copy given another list). Checked when
// this file compiles.
template <class Event>
concept KindChangesInPlace = requires(Event& e) {
    // This form compiles when the event can itself be used as a std::variant, for instance by
    // deriving from one.
    std::get<InternetAccountUrlsEditionEvent>(e);
}
|| requires(Event& e) {
    std::get<InternetAccountUrlsEditionEvent>(e.variant()).urls = QStringList();
}
|| requires(Event& e) {
    e.variant().template emplace<InternetAccountUrlsEditionEvent>();
};
// Besides appending and assigning an element, the last condition catches a list type that converts
// to a mutable QStringList reference, through which a caller could change it after all.
template <class Kind>
concept UrlsChangeInPlace = requires(Kind& e) {
    e.urls.append(QString());
}
|| requires(Kind& e) {
    e.urls[0] = QString();
}
|| std::is_convertible_v<decltype(Kind::urls)&, QStringList&>;
// A kind with an ordinary list, used to show that UrlsChangeInPlace can be true.
struct PlainUrls {
    QStringList urls;
};
template <class Kind>
concept AccountDataChangesInPlace = requires(Kind& e) {
    e.accountData[0] = ImmutableJsonObject();
}
|| std::is_convertible_v<decltype(Kind::accountData)&, JsonObjectList&>;

TEST(KelvaroEventValue, NothingChangesAHeldEventOrItsListsInPlace) {
    // A concept is also false when its expressions fail to compile for an unrelated reason, such
    // as a renamed field, so these negative checks mean something only together with the positive
    // ones at the end.
    static_assert(!KindChangesInPlace<KelvaroEvent>);
    static_assert(!KindChangesInPlace<const KelvaroEvent>);
    static_assert(!UrlsChangeInPlace<InternetAccountCreationEvent>);
    static_assert(!UrlsChangeInPlace<InternetAccountUrlsEditionEvent>);
    static_assert(!AccountDataChangesInPlace<ConnectorAccountCreationEvent>);
    static_assert(!AccountDataChangesInPlace<ConnectorAccountDataEditionEvent>);
    // What the checks look for is what a plain list or variant allows.
    static_assert(KindChangesInPlace<KelvaroEventVariant>);
    static_assert(UrlsChangeInPlace<PlainUrls>);
}

// The search relies on the fixtures marking their secret values with SECRET; a secret written
// there without the mark would go unnoticed.
TEST(KelvaroEventValue, TextFormHidesSecrets) {
    for (const KelvaroEvent& event : fixtureEvents()) {
        const QString text = event.toString();
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(text.startsWith(QStringLiteral("KelvaroEvent.") + event.tag() + QLatin1Char('(')));
        EXPECT_FALSE(text.contains(QStringLiteral("SECRET")));
        EXPECT_FALSE(text.contains(QStringLiteral("a@b.c")));  // connector data
    }
    EXPECT_EQ(toString(IbanDeletionEvent{"3_12"}), QStringLiteral("KelvaroEvent.deleteIban(elId: 3_12)"));
    // The password field leaves only its name in the text. The local date ends after its
    // milliseconds, while the UTC date in the next check ends in Z.
    EXPECT_EQ(
        toString(InternetAccountPasswordEditionEvent{"3_1", "hunter2", DateTime::local(2024, 3, 5, 14, 7, 9, 120)}),
        QStringLiteral("KelvaroEvent.editInternetAccountPassword(elId: 3_1, pwd, date: 2024-03-05T14:07:09.120)"));
    EXPECT_EQ(toString(SecureCodeNoteEditionEvent{"3_1", std::nullopt, DateTime::utc(2024, 3, 5)}),
              QStringLiteral("KelvaroEvent.editSecureCodeNote(elId: 3_1, note: null, date: 2024-03-05T00:00:00.000Z)"));
    EXPECT_EQ(toString(SharedVaultUniqueElementSet{}), QStringLiteral("KelvaroEvent.sharedVaultSetUniqueElement()"));
}

// The groups, as the kinds table assigns them.
TEST(KelvaroEventValue, GroupsHoldTheirKinds) {
    const std::set<std::string> creations{
        "createSecureCode", "createInternetAccount", "createConnectorAccount", "createFolder",
        "createIban",       "createCreditCard"};
    const std::set<std::string> history{"createInternetAccount", "editInternetAccountPassword"};
    const std::set<std::string> backups{"contactPasswordBackup", "cancelContactPasswordBackup"};
    std::set<std::string> editions;
    for (const KelvaroEvent& event : fixtureEvents()) {
        const std::string tag(event.kindTag());
        SCOPED_TRACE(tag);
        // rfind with position 0 tests for a prefix. The two excluded tags begin like editions but
        // belong to none, so for "editTrustedContactName" isEdit is false and the edition view
        // must be empty.
        const bool isEdit = (tag.rfind("edit", 0) == 0 || tag.rfind("move", 0) == 0) &&
                            tag != "editTrustedContactName" && tag != "moveSharedVaultIntoFolder";
        if (isEdit) editions.insert(tag);

        // The views are not exclusive: createInternetAccount must appear both as a creation and as
        // a history event.
        const auto creation = asCreationEvent(event);
        EXPECT_EQ(creation.has_value(), creations.count(tag) == 1);
        const auto edition = asEditionEvent(event);
        EXPECT_EQ(edition.has_value(), isEdit);
        const auto historyView = asInternetAccountHistoryEvent(event);
        EXPECT_EQ(historyView.has_value(), history.count(tag) == 1);
        if (historyView) {
            EXPECT_EQ(historyView->pwd, QStringLiteral("SECRET-pwd"));
        }
        const auto backup = asContactPasswordBackupEvent(event);
        EXPECT_EQ(backup.has_value(), backups.count(tag) == 1);
        if (creation) {
            EXPECT_EQ(creation->elId, QString::fromStdString(std::string(event.toJson().at("elId").as_string())));
        }

        // The cases are chosen by concept at compile time, and the third takes the kinds that fit
        // neither of the first two. Comparing the result with the views above keeps the concepts
        // and the run-time conversions in agreement.
        const std::string group = when(
            event, [](const CreationEvent auto&) { return std::string("creation"); },
            []<class E>(const E&) requires EditionEvent<E> { return std::string("edition"); },
            []<class E>(const E&) requires(KelvaroEventKind<E> && !CreationEvent<E> && !EditionEvent<E>) {
                return std::string("other");
            });
        EXPECT_EQ(group, creation ? "creation" : isEdit ? "edition" : "other");
    }
    // The set counts distinct tags, so an edition kind missing from the fixtures is noticed even
    // though the checks in the loop would still pass.
    EXPECT_EQ(editions.size(), 27u);
}

TEST(KelvaroEventValue, NextDeviceIndex) {
    const DateTime when = DateTime::local(2024, 1, 1);
    EXPECT_EQ(KelvaroEventListX::nextDeviceIndex(std::vector<KelvaroEvent>{}), 1);
    const std::vector<KelvaroEvent> events{
        DeviceAdditionEvent{1, "a", "6", when}, FolderDeletionEvent{"1"},
        DeviceAdditionEvent{5, "c", "6", when}, DeviceRemovalEvent{9},
        MasterPasswordUpdate{7, "m", when},     DeviceAdditionEvent{2, "b", "6", when},
    };
    // Only device additions count: their highest index is 5, which gives 6, although a removal
    // holds 9 and a password update holds 7. The order of the events does not matter, as 5 comes
    // before 2.
    EXPECT_EQ(KelvaroEventListX::nextDeviceIndex(events), 6);
    // The result does not go below 1: adding one to -4 would give -3, but a list with only that
    // index gives 1, as an empty list does.
    EXPECT_EQ(KelvaroEventListX::nextDeviceIndex(std::vector<KelvaroEvent>{DeviceAdditionEvent{-4, "a", "6", when}}),
              1);
}

}  // namespace
}  // namespace kelvaro
