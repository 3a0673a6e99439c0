#include "../events/event_fixtures.h"
#include "business_logic/external_models/perso_vault/raw_perso_vault_content.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/json_io.h"

#include <gtest/gtest.h>

#include <limits>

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
    }
}

}  // namespace
