/*
 * Carries an emergency message between JSON and memory field by field without interpreting it:
 * dates and versions stay plain text here. The response reader hands the nested object to the
 * message reader, and the hash and text form of the response likewise build on those of its
 * message. A field that was not sent stays distinct from one that is empty or false, both when
 * reading and when writing.
 */
#include "business_logic/external_models/server_records/emergency_message_dto.h"

#include "foundation/json_io.h"
#include "foundation/record_support.h"

namespace kelvaro {

namespace {
// None is written as null instead of leaving the key out, so the object has the same keys whatever
// is set.
void putOpt(json::object& o, const char* key, const std::optional<QString>& v) {
    o[key] = v ? json::stringValue(*v) : json::value(nullptr);
}
void putOpt(json::object& o, const char* key, const std::optional<bool>& v) {
    o[key] = v ? json::value(*v) : json::value(nullptr);
}
}  // namespace

EmergencyMessageDto EmergencyMessageDto::fromJson(const boost::json::object& o) {
    EmergencyMessageDto d;
    d.publishDate = json::readOptString(o, "publishDate");
    d.maxDate = json::readOptString(o, "maxDate");
    d.minVersion = json::readOptString(o, "minVersion");
    d.maxVersion = json::readOptString(o, "maxVersion");
    d.hideAndroid = json::readOptBool(o, "hideAndroid");
    d.hideWindows = json::readOptBool(o, "hideWindows");
    d.hideIOS = json::readOptBool(o, "hideIOS");
    d.hideMacOS = json::readOptBool(o, "hideMacOS");
    d.hideLinux = json::readOptBool(o, "hideLinux");
    d.link = json::readOptString(o, "link");
    d.fr = json::readOptString(o, "fr");
    d.en = json::readOptString(o, "en");
    return d;
}

boost::json::object EmergencyMessageDto::toJson() const {
    json::object o;
    putOpt(o, "publishDate", publishDate);
    putOpt(o, "maxDate", maxDate);
    putOpt(o, "minVersion", minVersion);
    putOpt(o, "maxVersion", maxVersion);
    putOpt(o, "hideAndroid", hideAndroid);
    putOpt(o, "hideWindows", hideWindows);
    putOpt(o, "hideIOS", hideIOS);
    putOpt(o, "hideMacOS", hideMacOS);
    putOpt(o, "hideLinux", hideLinux);
    putOpt(o, "link", link);
    putOpt(o, "fr", fr);
    putOpt(o, "en", en);
    return o;
}

// Equality is defaulted and takes in a new field by itself; this list, fromJson, toJson and
// toString must each be extended by hand.
std::size_t EmergencyMessageDto::hash() const {
    return records::hashFields("EmergencyMessageDto", publishDate, maxDate, minVersion, maxVersion, hideAndroid,
                               hideWindows, hideIOS, hideMacOS, hideLinux, link, fr, en);
}

QString EmergencyMessageDto::toString() const {
    return records::TextForm(QStringLiteral("EmergencyMessageDto"))
        .field("publishDate", publishDate)
        .field("maxDate", maxDate)
        .field("minVersion", minVersion)
        .field("maxVersion", maxVersion)
        .field("hideAndroid", hideAndroid)
        .field("hideWindows", hideWindows)
        .field("hideIOS", hideIOS)
        .field("hideMacOS", hideMacOS)
        .field("hideLinux", hideLinux)
        .field("link", link)
        .field("fr", fr)
        .field("en", en)
        .done();
}

EmergencyMessageResponseDto EmergencyMessageResponseDto::fromJson(const boost::json::object& o) {
    EmergencyMessageResponseDto r;
    // On a null pointer the message stays none and reading goes on: an answer may carry only the
    // delay.
    if (const json::object* m = json::readOptObject(o, "emergencyMessage"))
        r.emergencyMessageDto = EmergencyMessageDto::fromJson(*m);
    // The wire key has no "In" before "Minutes", unlike the field. A JSON 15 is held as 15.0.
    r.emergencyMessageCheckFrequencyInMinutes = double(json::readStrictInt(o, "emergencyMessageCheckFrequencyMinutes"));
    return r;
}

std::size_t EmergencyMessageResponseDto::hash() const {
    // An absent message mixes in the constant 0x0f, so both cases go through the same combine
    // step.
    return records::combine(records::hashFields("EmergencyMessageResponseDto", emergencyMessageCheckFrequencyInMinutes),
                            emergencyMessageDto ? emergencyMessageDto->hash() : 0x0f);
}

QString EmergencyMessageResponseDto::toString() const {
    // The nested message is already in its text form, hence raw rather than field.
    return records::TextForm(QStringLiteral("EmergencyMessageResponseDto"))
        .raw("emergencyMessageDto", emergencyMessageDto ? emergencyMessageDto->toString() : QStringLiteral("null"))
        .field("emergencyMessageCheckFrequencyInMinutes", emergencyMessageCheckFrequencyInMinutes)
        .done();
}

}  // namespace kelvaro
