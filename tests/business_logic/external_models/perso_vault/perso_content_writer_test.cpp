#include "business_logic/external_models/perso_vault/perso_content_writer.h"
#include "../events/event_fixtures.h"
#include "business_logic/external_models/perso_vault/raw_perso_vault_content.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/json_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <stdexcept>
#include <vector>

namespace {

using namespace kelvaro;

std::string textOf(const RawPersoVaultContent& content) {
    const QByteArray text = content.toJsonText();
    return std::string(text.constData(), std::size_t(text.size()));
}

KelvaroEvent eventOf(std::string_view text) {
    return KelvaroEvent::fromJsonSafe(json::asObject(json::parse(text)));
}

// Every kind (each fixture line), in the list and in the queue, with the texts and values that
// an escaping or number writer gets wrong: the direct writer must give the tree writer's bytes.
TEST(PersoContentWriter, WritesTheBytesOfTheTreeWriter) {
    std::vector<KelvaroEvent> events;
    for (const std::string& line : kelvaro::testing::eventFixtureLines()) events.push_back(eventOf(line));
    ASSERT_GE(events.size(), std::size_t(KelvaroEvent::kindCount - 1));

    // Texts: escapes, controls, the non-ASCII planes, a lone surrogate.
    const QString odd[] = {
        QStringLiteral("quote \" backslash \\ slash / tab \t newline \n"),
        QString(QChar(0x01)) + QChar(0x1f) + QChar(0x7f),
        QStringLiteral("é « » € 🔑"),
        QString(QChar(0xd83d)) + QStringLiteral(" lone"),
        QString(),
    };
    for (const QString& text : odd) {
        events.push_back(InternetAccountCreationEvent{text,
                                                      text,
                                                      {text, text},
                                                      text,
                                                      text,
                                                      text,
                                                      TotpUrlDescriptor{text, std::nullopt, 6, 30},
                                                      text,
                                                      DateTime::utc(2024, 2, 29, 23, 59, 59)});
        events.push_back(FolderCreationEvent{text, text, text});
    }
    // Dates with microseconds, in UTC and local time; integers at their bounds; a tag kept as read.
    events.push_back(InternetAccountNameEditionEvent{QStringLiteral("1_1"), QStringLiteral("n"),
                                                     DateTime::local(2024, 3, 5, 14, 7, 9, 120, 345)});
    events.push_back(InternetAccountNameEditionEvent{QStringLiteral("1_1"), QStringLiteral("n"),
                                                     DateTime::fromWallMicros(-62'135'596'800'000'000, true)});
    events.push_back(InternetAccountNameEditionEvent{QStringLiteral("1_1"), QStringLiteral("n"),
                                                     DateTime::fromWallMicros(-62'135'596'800'000'001, false)});
    events.push_back(DeviceAdditionEvent{std::numeric_limits<std::int64_t>::min(), QStringLiteral("d"),
                                         QStringLiteral("1.0"), DateTime::utc(2024, 1, 1, 0, 0, 0)});
    events.push_back(DeviceRemovalEvent{std::numeric_limits<std::int64_t>::max()});
    SecureCodeDeletionEvent renamed{QStringLiteral("1_2")};
    renamed.tag = QStringLiteral("deleteSecureCodeV0");
    events.push_back(renamed);
    // Unknown kinds and kept objects, numbers of every JSON kind in them, keys in the order read.
    events.push_back(eventOf(R"({"zeta":[1,2.5,1.0,-0.0,1e300,18446744073709551615,-3],"alpha":"x","T":"future"})"));
    events.push_back(eventOf(R"({"elId":"1_3","name":"N","url":"u","login":"l","pwd":"p","note":null,)"
                             R"("parentID":"0_0","date":"2024-03-05T14:07:09.120",)"
                             R"("accountData":[{"z":1.5,"a":{"b":[true,false,null]},"é":"\u0000"}],)"
                             R"("T":"createConnectorAccount"})"));

    IndexedEventList list;
    std::int64_t index = 0;
    for (const KelvaroEvent& event : events) list.emplace(index += 7, event);
    PersoVaultMetadata metadata = PersoVaultMetadata::virgin();
    metadata.syncID = QStringLiteral("sync « 1 »");
    metadata.syncAuthCode = QStringLiteral("AUTH\"CODE");
    metadata.lastElementIndex = 41;
    const RawPersoVaultContent content(std::move(list), events, metadata);

    const std::string expected = content.toJsonString();
    EXPECT_EQ(textOf(content), expected);
    EXPECT_EQ(textOf(RawPersoVaultContent::fromJsonString(expected)), expected);
    EXPECT_EQ(textOf(RawPersoVaultContent::virgin()), RawPersoVaultContent::virgin().toJsonString());
}

// What the reader would refuse is refused by this writer as by the tree writer, so a stored
// text always reads back.
TEST(PersoContentWriter, RefusesWhatTheTreeWriterRefuses) {
    std::string nested = "{}";
    for (std::size_t i = 0; i < json::kMaxDocumentDepth; ++i) nested = R"({"a":)" + nested + "}";
    ConnectorAccountCreationEvent deep;
    deep.accountData = {ImmutableJsonObject(json::asObject(json::parse(nested, json::kMaxDocumentDepth + 2)))};
    const KelvaroEvent afterYear9999 = InternetAccountNameEditionEvent{
        QStringLiteral("1_1"), QStringLiteral("n"), DateTime::fromWallMicros(253'402'300'800'000'000, false)};
    for (const KelvaroEvent& event : {KelvaroEvent(deep), afterYear9999}) {
        SCOPED_TRACE(event.kindTag());
        const RawPersoVaultContent content({}, {event}, PersoVaultMetadata::virgin());
        EXPECT_THROW(content.toJsonString(), JsonFormatError);
        EXPECT_THROW(content.toJsonText(), JsonFormatError);
        EXPECT_THROW(PersoContentTextCache::write(PersoContentTextCache().snapshot(content)), JsonFormatError);
    }
}

KelvaroEvent renaming(int i) {
    return InternetAccountNameEditionEvent{QStringLiteral("1_%1").arg(i % 5), QStringLiteral("name \"%1\" é").arg(i),
                                           DateTime::local(2024, 3, 5, 14, 7, i % 60)};
}

// A save's text made from the text kept by the saves before it is the text written from scratch,
// whatever happened to the content between them; only a list that grew at its end is written in
// part, with just its new events copied.
TEST(PersoContentTextCache, GivesTheTextWrittenFromScratchAfterAnyChange) {
    struct Step {
        const char* name;
        std::function<void(RawPersoVaultContent&)> change;
        // Events the save copies; -1 for the whole list.
        int copied;
    };
    const Step steps[] = {
        {"first save", [](RawPersoVaultContent&) {}, -1},
        {"nothing changed", [](RawPersoVaultContent&) {}, 0},
        {"grown at the end",
         [](RawPersoVaultContent& c) {
             for (int i = 0; i < 3; ++i) c.eventList.insert_or_assign(100 + i, renaming(100 + i));
         },
         3},
        {"queue and metadata changed",
         [](RawPersoVaultContent& c) {
             c.eventQueue.push_back(renaming(7));
             c.eventQueue.push_back(
                 FolderCreationEvent{QStringLiteral("1_9"), QStringLiteral("F"), QStringLiteral("0_0")});
             c.metadata.lastElementIndex = 99;
         },
         0},
        {"grown past a gap", [](RawPersoVaultContent& c) { c.eventList.insert_or_assign(500, renaming(500)); }, 1},
        {"an event replaced below the end",
         [](RawPersoVaultContent& c) { c.eventList.insert_or_assign(101, renaming(1)); }, -1},
        {"grown again", [](RawPersoVaultContent& c) { c.eventList.emplace(501, renaming(501)); }, 1},
        {"an event inserted in a gap", [](RawPersoVaultContent& c) { c.eventList.emplace(300, renaming(300)); }, -1},
        {"an event removed", [](RawPersoVaultContent& c) { c.eventList.erase(102); }, -1},
        {"the list assigned",
         [](RawPersoVaultContent& c) {
             c.eventList = IndexedEventList{{0, renaming(0)}, {1, renaming(1)}};
         },
         -1},
        {"the list emptied", [](RawPersoVaultContent& c) { c.eventList.clear(); }, 0},
        {"grown from empty", [](RawPersoVaultContent& c) { c.eventList.insert_or_assign(4, renaming(4)); }, 1},
        {"queue emptied", [](RawPersoVaultContent& c) { c.eventQueue.clear(); }, 0},
    };
    RawPersoVaultContent content({}, {}, PersoVaultMetadata::virgin());
    for (int i = 0; i < 10; ++i) content.eventList.insert_or_assign(i * 2, renaming(i));
    PersoContentTextCache cache;
    const auto save = [&](int copied) {
        PersoContentTextCache::Snapshot snapshot = cache.snapshot(content);
        EXPECT_EQ(int(snapshot.added.size()), copied < 0 ? int(content.eventList.size()) : copied);
        PersoContentTextCache::Written written = PersoContentTextCache::write(std::move(snapshot));
        std::string text(written.size(), '\0');
        written.copyTo(text.data());
        EXPECT_EQ(text, textOf(content));
        cache.keep(written);
        EXPECT_TRUE(cache.holdsText());
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(content);
        save(step.copied);
    }
    // Saves that each add an event, past the number of pieces the kept text is made of.
    for (int i = 0; i < 70; ++i) {
        SCOPED_TRACE(i);
        content.eventList.insert_or_assign(1000 + i, renaming(i));
        save(1);
    }
    cache.clear();
    EXPECT_FALSE(cache.holdsText());
    EXPECT_EQ(int(cache.snapshot(content).added.size()), int(content.eventList.size()));
}

// The list against a std::map of the same events, whatever order they come in: the runs that
// hold them split and grow, and every lookup must still find what the map finds.
TEST(IndexedEventList, AgreesWithAMapWhateverTheOrderOfInsertion) {
    constexpr int kEvents = 300;
    std::vector<int> shuffled(kEvents);
    for (int i = 0; i < kEvents; ++i) shuffled[std::size_t(i)] = (i * 7919) % kEvents;
    std::vector<int> evensThenOdds;
    for (int i = 0; i < kEvents; i += 2) evensThenOdds.push_back(i);
    for (int i = 1; i < kEvents; i += 2) evensThenOdds.push_back(i);
    std::vector<int> descending;
    for (int i = kEvents - 1; i >= 0; --i) descending.push_back(i);
    const struct {
        const char* name;
        std::vector<int> order;
    } cases[] = {{"descending", descending}, {"evens then odds", evensThenOdds}, {"shuffled", shuffled}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IndexedEventList list;
        std::map<std::int64_t, KelvaroEvent> model;
        for (const int i : c.order) {
            // Indices 3 apart, so that lookups between them are asked too; some given twice.
            list.emplace(3 * i, renaming(i));
            model.emplace(3 * i, renaming(i));
            if (i % 4 == 0) {
                list.insert_or_assign(3 * i, renaming(i + 1));
                model.insert_or_assign(3 * i, renaming(i + 1));
            }
        }
        for (int i = 0; i < kEvents; i += 3) {
            EXPECT_EQ(list.erase(3 * i), model.erase(3 * i));
            EXPECT_EQ(list.erase(3 * i + 1), 0u);
        }
        ASSERT_EQ(list.size(), model.size());
        const auto same = [](const auto& a, const auto& b) { return a.first == b.first && a.second == b.second; };
        EXPECT_TRUE(std::equal(list.begin(), list.end(), model.begin(), model.end(), same));
        EXPECT_TRUE(std::equal(list.rbegin(), list.rend(), model.rbegin(), model.rend(), same));
        const auto indexAt = [](const auto& container, auto at) {
            return at == container.end() ? std::int64_t(-1) : at->first;
        };
        for (std::int64_t index = -1; index <= 3 * kEvents; ++index) {
            EXPECT_EQ(indexAt(list, list.find(index)), indexAt(model, model.find(index))) << index;
            EXPECT_EQ(indexAt(list, list.lower_bound(index)), indexAt(model, model.lower_bound(index))) << index;
            EXPECT_EQ(indexAt(list, list.upper_bound(index)), indexAt(model, model.upper_bound(index))) << index;
            EXPECT_EQ(list.contains(index), model.contains(index)) << index;
            if (model.contains(index)) EXPECT_EQ(list.at(index), model.at(index)) << index;
        }
        EXPECT_THROW(list.at(1), std::out_of_range);
        EXPECT_EQ(IndexedEventList(list), list);
    }
}

// A fold kept from one rebuild to the next holds the addresses of the events it folded: a list
// that grows at its end, the first events included, must leave them where they are.
TEST(IndexedEventList, GrowingAtTheEndMovesNoEvent) {
    IndexedEventList list;
    std::vector<const KelvaroEvent*> addresses;
    for (int i = 0; i < 500; ++i) {
        list.insert_or_assign(i, renaming(i));
        addresses.push_back(&list.at(i));
        if (i == 200) {
            // A copy grows at its end too.
            list = IndexedEventList(list);
            for (int j = 0; j <= i; ++j) addresses[std::size_t(j)] = &list.at(j);
        }
    }
    IndexedEventList moved = std::move(list);
    for (int i = 0; i < 500; ++i) EXPECT_EQ(&moved.at(i), addresses[std::size_t(i)]) << i;
}

}  // namespace
