/*
 * Builds emergency messages from the server's records and compares, hashes and prints them.
 * fromDTO parses the dates and fills in defaults for missing texts and flags, so the other methods
 * work on settled values. The date helpers at the top give equality and hash the same idea of when
 * two dates match.
 */
#include "business_logic/external_models/server_records/emergency_message.h"

#include "foundation/json_io.h"
#include "foundation/record_support.h"

namespace kelvaro {

namespace {
// A missing text gives no date, while a present one always goes to the parser, with the key passed
// along.
std::optional<DateTime> parseOptDate(const std::optional<QString>& text, std::string_view key) {
    if (!text) return std::nullopt;
    // The bytes need a name of their own, because the view passed to the parser only points into
    // them.
    const QByteArray utf8 = text->toUtf8();
    return DateTime::parse(std::string_view(utf8.constData(), std::size_t(utf8.size())), key);
}

// Two missing dates match, and a missing one never matches a present one. The same instant held
// once as UTC and once as local time counts as different.
bool sameMoment(const std::optional<DateTime>& a, const std::optional<DateTime>& b) {
    if (!a || !b) return !a && !b;
    return a->isUtc() == b->isUtc() && a->instantMicros() == b->instantMicros();
}

std::size_t momentHash(const std::optional<DateTime>& d) {
    // One fixed value for every missing date, since sameMoment treats them as equal.
    if (!d) return 0x0f;
    return records::combine(records::hashOf(d->instantMicros()), records::hashOf(d->isUtc()));
}
}  // namespace

EmergencyMessage EmergencyMessage::fromDTO(const EmergencyMessageDto& dto) {
    EmergencyMessage m;
    m.publishDate = parseOptDate(dto.publishDate, "publishDate");
    m.maxDate = parseOptDate(dto.maxDate, "maxDate");
    m.minVersion = dto.minVersion;
    m.maxVersion = dto.maxVersion;
    m.link = dto.link;
    // Both languages get an entry even when the record lacks the text, which then is empty. French
    // stays first, and the hash and the printed form follow this order.
    m.texts = {{QStringLiteral("fr"), dto.fr.value_or(QString())}, {QStringLiteral("en"), dto.en.value_or(QString())}};
    m.hideAndroid = dto.hideAndroid.value_or(false);
    m.hideIOS = dto.hideIOS.value_or(false);
    m.hideMacOS = dto.hideMacOS.value_or(false);
    m.hideWindows = dto.hideWindows.value_or(false);
    m.hideLinux = dto.hideLinux.value_or(false);
    return m;
}

// After fromDTO, a missing French text comes back as an empty string, and none is returned only
// for a language without an entry, such as "de".
std::optional<QString> EmergencyMessage::text(const QString& language) const {
    for (const auto& [code, value] : texts)
        if (code == language) return value;
    return std::nullopt;
}

bool EmergencyMessage::operator==(const EmergencyMessage& o) const {
    return sameMoment(publishDate, o.publishDate) && sameMoment(maxDate, o.maxDate) && minVersion == o.minVersion &&
           maxVersion == o.maxVersion && link == o.link && texts == o.texts && hideAndroid == o.hideAndroid &&
           hideIOS == o.hideIOS && hideMacOS == o.hideMacOS && hideWindows == o.hideWindows && hideLinux == o.hideLinux;
}

std::size_t EmergencyMessage::hash() const {
    std::size_t h = records::hashFields("EmergencyMessage", minVersion, maxVersion, link, hideAndroid, hideIOS,
                                        hideMacOS, hideWindows, hideLinux);
    // The dates go through momentHash, which uses the same two properties as sameMoment, so equal
    // messages hash alike.
    h = records::combine(h, momentHash(publishDate));
    h = records::combine(h, momentHash(maxDate));
    for (const auto& [code, value] : texts) h = records::combine(h, records::combine(qHash(code), qHash(value)));
    return h;
}

QString EmergencyMessage::toString() const {
    QStringList entries;
    for (const auto& [code, value] : texts) entries << code + QStringLiteral(": ") + value;
    return records::TextForm(QStringLiteral("EmergencyMessage"))
        .field("publishDate", publishDate)
        .field("maxDate", maxDate)
        .field("minVersion", minVersion)
        .field("maxVersion", maxVersion)
        .field("link", link)
        .raw("texts", QStringLiteral("{") + entries.join(QStringLiteral(", ")) + QStringLiteral("}"))
        .field("hideAndroid", hideAndroid)
        .field("hideIOS", hideIOS)
        .field("hideMacOS", hideMacOS)
        .field("hideWindows", hideWindows)
        .field("hideLinux", hideLinux)
        .done();
}

EmergencyMessageWithCheckInterval EmergencyMessageWithCheckInterval::fromDTO(const EmergencyMessageResponseDto& dto) {
    EmergencyMessageWithCheckInterval r;
    // Without a message in the answer the field keeps its default, but the check interval is still
    // taken over.
    if (dto.emergencyMessageDto) r.message = EmergencyMessage::fromDTO(*dto.emergencyMessageDto);
    r.checkIntervalInMinutes = dto.emergencyMessageCheckFrequencyInMinutes;
    return r;
}

}  // namespace kelvaro
