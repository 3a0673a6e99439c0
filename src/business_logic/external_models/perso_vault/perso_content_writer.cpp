#include "business_logic/external_models/perso_vault/perso_content_writer.h"

#include "business_logic/external_models/perso_vault/raw_perso_vault_content.h"
#include "business_logic/external_models/totp/totp_descriptor_converter.h"
#include "foundation/json_io.h"

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <charconv>
#include <tuple>

namespace kelvaro {

namespace perso_content {

namespace {

using event_schema::Rule;

// Objects kept as read may nest as deep as the reader allows: their events go through the
// tree writer, whose depth check counts from the event.
template <class E>
constexpr bool holdsKeptObjects() {
    return std::apply([](const auto&... f) { return ((f.rule == Rule::object || f.rule == Rule::objectList) || ...); },
                      E::fields());
}

void put(json::TextWriter& w, const QString& text) {
    w.string(text);
}

void put(json::TextWriter& w, const std::optional<QString>& text) {
    if (text)
        w.string(*text);
    else
        w.null();
}

void put(json::TextWriter& w, const DateTime& date) {
    w.string(std::string_view(date.toIsoString()));
}

void put(json::TextWriter& w, std::int64_t i) {
    w.integer(i);
}

void put(json::TextWriter& w, const QStringList& texts) {
    w.beginArray();
    for (const QString& text : texts) w.string(text);
    w.endArray();
}

void put(json::TextWriter& w, const std::optional<TotpUrlDescriptor>& totp) {
    if (totp)
        w.raw(json::write(boost::json::value(TotpDescriptorConverter::toJson(*totp))));
    else
        w.null();
}

template <class E>
void writeKnown(json::TextWriter& w, const E& event) {
    w.beginObject();
    std::apply(
        [&](const auto&... field) {
            ((w.key(field.key), put(w, event.*(field.member))), ...);
        },
        E::fields());
    w.key("T");
    if (event.tag == QLatin1StringView(E::kTag.data(), qsizetype(E::kTag.size())))
        w.string(E::kTag);
    else
        w.string(event.tag);
    w.endObject();
}

}  // namespace

void writeEvent(json::TextWriter& w, const KelvaroEvent& event) {
    std::visit(
        [&](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, UnknownEvent> || holdsKeptObjects<E>())
                w.raw(json::write(boost::json::value(KelvaroEvent::toJsonSafe(event))));
            else
                writeKnown(w, e);
        },
        event.variant());
}

}  // namespace perso_content

QByteArray RawPersoVaultContent::toJsonText() const {
    // A rough size per event spares most of the regrowth of a text of megabytes.
    json::TextWriter w(256 + (eventList.size() + eventQueue.size()) * 192);
    w.beginObject();
    w.key("eventList");
    w.beginObject();
    for (const auto& [index, event] : eventList) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, index).ptr;
        w.key(std::string_view(digits, std::size_t(end - digits)));
        perso_content::writeEvent(w, event);
    }
    w.endObject();
    w.key("eventQueue");
    w.beginArray();
    for (const auto& event : eventQueue) perso_content::writeEvent(w, event);
    w.endArray();
    w.key("metadata");
    w.raw(json::write(boost::json::value(metadata.toJson())));
    w.endObject();
    return w.finish();
}

}  // namespace kelvaro
