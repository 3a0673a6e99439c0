#include "business_logic/external_models/perso_vault/perso_content_writer.h"

#include "business_logic/external_models/events/event_fields.h"
#include "business_logic/external_models/perso_vault/raw_perso_vault_content.h"
#include "business_logic/external_models/totp/totp_descriptor_converter.h"
#include "foundation/background_threads.h"
#include "foundation/json_io.h"

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <charconv>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>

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

// A field's member, by its rule, as the tree writer of the events writes it.
template <class F, class M>
void putField(json::TextWriter& w, const M& member) {
    if constexpr (F::rule == Rule::text) {
        w.string(member);
    } else if constexpr (F::rule == Rule::optionalText) {
        member ? w.string(*member) : w.null();
    } else if constexpr (F::rule == Rule::dateTime) {
        w.string(std::string_view(member.toIsoString()));
    } else if constexpr (F::rule == Rule::integer) {
        w.integer(member);
    } else if constexpr (F::rule == Rule::textList) {
        w.beginArray();
        for (const QString& text : member) w.string(text);
        w.endArray();
    } else if constexpr (F::rule == Rule::optionalTotp) {
        member ? w.raw(json::write(boost::json::value(TotpDescriptorConverter::toJson(*member)))) : w.null();
    } else {
        static_assert(F::rule == Rule::object || F::rule == Rule::objectList);
        static_assert(sizeof(F) == 0, "kept objects go through the tree writer");
    }
}

// Whether every date of the event lies in the years 0001 to 9999, which the direct path writes;
// the tree writer answers for any other (it has its own rule for those).
template <class E>
bool datesInDirectRange(const E& event) {
    // 0001-01-01T00:00 and 10000-01-01T00:00 as wall-clock microseconds since the epoch.
    constexpr std::int64_t first = -62'135'596'800'000'000;
    constexpr std::int64_t end = 253'402'300'800'000'000;
    return std::apply(
        [&](const auto&... f) {
            [[maybe_unused]] const auto inRange = [&](const auto& field) {
                if constexpr (std::decay_t<decltype(field)>::rule == Rule::dateTime) {
                    const std::int64_t micros = (event.*(field.member)).wallMicros();
                    return micros >= first && micros < end;
                } else {
                    return true;
                }
            };
            return (inRange(f) && ...);
        },
        E::fields());
}

template <class E>
void writeKnown(json::TextWriter& w, const E& event) {
    w.beginObject();
    std::apply(
        [&](const auto&... field) {
            ((w.key(field.key), putField<std::decay_t<decltype(field)>>(w, event.*(field.member))), ...);
        },
        E::fields());
    w.key("T");
    if (event.tag)
        w.string(*event.tag);
    else
        w.string(E::kTag);
    w.endObject();
}

}  // namespace

void writeEvent(json::TextWriter& w, const KelvaroEvent& event) {
    std::visit(
        [&](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, UnknownEvent> || holdsKeptObjects<E>()) {
                w.raw(json::write(boost::json::value(KelvaroEvent::toJsonSafe(event))));
            } else {
                if (datesInDirectRange(e))
                    writeKnown(w, e);
                else
                    w.raw(json::write(boost::json::value(KelvaroEvent::toJsonSafe(event))));
            }
        },
        event.variant());
}

}  // namespace perso_content

namespace {

constexpr std::string_view kListOpening = R"({"eventList":{)";

void writeEntry(json::TextWriter& w, std::int64_t index, const KelvaroEvent& event) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, index).ptr;
    w.key(std::string_view(digits, std::size_t(end - digits)));
    perso_content::writeEvent(w, event);
}

// Overwrites a text held nowhere else before it is dropped.
void wipeUnshared(QByteArray& text) {
    if (text.isDetached()) text.fill('\0');
    text.clear();
}

}  // namespace

PersoContentTextCache::Snapshot PersoContentTextCache::snapshot(const RawPersoVaultContent& content) const {
    Snapshot snapshot;
    const IndexedEventList& list = content.eventList;
    snapshot.stamp = list.historyStamp();
    auto from = list.begin();
    if (!_listText.isEmpty() && _stamp == snapshot.stamp) {
        snapshot.kept = _listText;
        snapshot.keptUpTo = _upTo;
        if (_upTo) from = list.upper_bound(*_upTo);
    }
    snapshot.added.reserve(std::size_t(std::distance(from, list.end())));
    for (auto it = from; it != list.end(); ++it) snapshot.added.emplace_back(it->first, it->second);
    snapshot.queue = content.eventQueue;
    snapshot.metadata = content.metadata;
    return snapshot;
}

PersoContentTextCache::Written PersoContentTextCache::write(Snapshot snapshot) {
    Written written;
    written.stamp = snapshot.stamp;
    written.listUpTo = snapshot.keptUpTo;
    QByteArray list = snapshot.kept.isEmpty() ? QByteArray(kListOpening.data(), qsizetype(kListOpening.size()))
                                              : std::move(snapshot.kept);
    if (!snapshot.added.empty()) {
        // The new entries as one object, whose braces go.
        json::TextWriter w(16 + snapshot.added.size() * 192);
        w.beginObject();
        for (const auto& [index, event] : snapshot.added) writeEntry(w, index, event);
        w.endObject();
        const QByteArray entries = w.finish();
        list.reserve(list.size() + entries.size());
        if (written.listUpTo) list.append(',');
        list.append(entries.constData() + 1, entries.size() - 2);
        written.listUpTo = snapshot.added.back().first;
    }
    snapshot.added.clear();
    json::TextWriter tail(64 + snapshot.queue.size() * 192);
    tail.beginArray();
    for (const auto& event : snapshot.queue) perso_content::writeEvent(tail, event);
    tail.endArray();
    const QByteArray queue = tail.finish();
    const std::string metadata = json::write(boost::json::value(snapshot.metadata.toJson()));
    QByteArray text;
    text.reserve(list.size() + queue.size() + qsizetype(metadata.size()) + 32);
    text.append(list);
    text.append(R"(},"eventQueue":)");
    text.append(queue);
    text.append(R"(,"metadata":)");
    text.append(metadata.data(), qsizetype(metadata.size()));
    text.append('}');
    written.text = std::move(text);
    written.listText = std::move(list);
    return written;
}

void PersoContentTextCache::keep(Written& written) {
    clear();
    _stamp = written.stamp;
    _upTo = written.listUpTo;
    _listText = std::exchange(written.listText, QByteArray());
}

void PersoContentTextCache::clear() {
    // A large vault's text is megabytes: a worker wipes and frees it, not the UI thread, right
    // after.
    struct WipedWhenFreed {
        QByteArray text;
        WipedWhenFreed(QByteArray held) : text(std::move(held)) {}
        WipedWhenFreed(WipedWhenFreed&&) = default;
        ~WipedWhenFreed() { wipeUnshared(text); }
    };
    constexpr qsizetype kWipedAwayFrom = 256 * 1024;
    if (_listText.isDetached() && _listText.size() >= kWipedAwayFrom)
        releaseOnWorker(WipedWhenFreed(std::exchange(_listText, QByteArray())));
    wipeUnshared(_listText);
    _upTo.reset();
    _stamp = 0;
}

QByteArray RawPersoVaultContent::toJsonText() const {
    // A rough size per event spares most of the regrowth of a text of megabytes.
    json::TextWriter w(256 + (eventList.size() + eventQueue.size()) * 192);
    w.beginObject();
    w.key("eventList");
    w.beginObject();
    for (const auto& [index, event] : eventList) writeEntry(w, index, event);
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
