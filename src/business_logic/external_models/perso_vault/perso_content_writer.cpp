#include "business_logic/external_models/perso_vault/perso_content_writer.h"

#include "business_logic/external_models/events/event_fields.h"
#include "business_logic/external_models/perso_vault/raw_perso_vault_content.h"
#include "business_logic/external_models/totp/totp_descriptor_converter.h"
#include "foundation/background_threads.h"
#include "foundation/json_io.h"

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <charconv>
#include <cstring>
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
    if (!_listText.empty() && _stamp == snapshot.stamp) {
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
    std::vector<QByteArray> list = std::move(snapshot.kept);
    if (list.empty()) list.emplace_back(kListOpening.data(), qsizetype(kListOpening.size()));
    if (!snapshot.added.empty()) {
        // The new entries as one object, whose opening brace gives way to the comma after the
        // entries kept, and whose closing brace goes.
        json::TextWriter w(16 + snapshot.added.size() * 192);
        w.beginObject();
        for (const auto& [index, event] : snapshot.added) writeEntry(w, index, event);
        w.endObject();
        QByteArray entries = w.finish();
        entries.chop(1);
        if (written.listUpTo)
            entries[0] = ',';
        else
            entries.remove(0, 1);
        list.push_back(std::move(entries));
        written.listUpTo = snapshot.added.back().first;
        // The pieces after the first (a few events each save) are joined now and then, so that
        // their number stays small.
        constexpr std::size_t kMostPieces = 32;
        if (list.size() > kMostPieces) {
            QByteArray joined;
            qsizetype size = 0;
            for (std::size_t i = 1; i < list.size(); ++i) size += list[i].size();
            joined.reserve(size);
            for (std::size_t i = 1; i < list.size(); ++i) joined.append(list[i]);
            list.resize(1);
            list.push_back(std::move(joined));
        }
    }
    snapshot.added.clear();
    json::TextWriter tail(64 + snapshot.queue.size() * 192);
    tail.beginArray();
    for (const auto& event : snapshot.queue) perso_content::writeEvent(tail, event);
    tail.endArray();
    QByteArray queue = tail.finish();
    const std::string metadata = json::write(boost::json::value(snapshot.metadata.toJson()));
    QByteArray rest;
    rest.reserve(queue.size() + qsizetype(metadata.size()) + 32);
    rest.append(R"(},"eventQueue":)");
    rest.append(queue);
    rest.append(R"(,"metadata":)");
    rest.append(metadata.data(), qsizetype(metadata.size()));
    rest.append('}');
    wipeUnshared(queue);
    written.listText = std::move(list);
    written.rest = std::move(rest);
    return written;
}

std::size_t PersoContentTextCache::Written::size() const {
    std::size_t size = std::size_t(rest.size());
    for (const QByteArray& piece : listText) size += std::size_t(piece.size());
    return size;
}

void PersoContentTextCache::Written::copyTo(char* out) const {
    for (const QByteArray& piece : listText) {
        std::memcpy(out, piece.constData(), std::size_t(piece.size()));
        out += piece.size();
    }
    std::memcpy(out, rest.constData(), std::size_t(rest.size()));
}

void PersoContentTextCache::keep(Written& written) {
    clear();
    _stamp = written.stamp;
    _upTo = written.listUpTo;
    _listText = std::exchange(written.listText, {});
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
    for (QByteArray& piece : _listText) {
        if (piece.isDetached() && piece.size() >= kWipedAwayFrom)
            releaseOnWorker(WipedWhenFreed(std::exchange(piece, QByteArray())));
        wipeUnshared(piece);
    }
    _listText.clear();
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
