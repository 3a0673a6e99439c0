#include "business_logic/external_models/perso_vault/raw_perso_vault_content.h"

#include "business_logic/external_models/events/plain_event_text.h"
#include "business_logic/external_models/events/shared_event_texts.h"
#include "business_logic/external_models/perso_vault/perso_event_json.h"
#include "foundation/json_exact_parse.h"
#include "foundation/json_io.h"
#include "foundation/json_plain_scan.h"
#include "foundation/json_streamed_reader.h"

#include <array>
#include <exception>
#include <utility>
#include <vector>

namespace kelvaro {

namespace {

// Reads the events one by one as the text goes: the document is never built whole, which for a
// large vault would hold every event twice and cost most of the opening. The outcome is the
// document reader's: a member given twice at the top counts for its last value only, and a
// member of the wrong type fails (the event list first, then the queue, then the metadata) once
// the whole text is known to be well-formed.
class ContentReader final : public json::StreamedObjectReader {
public:
    RawPersoVaultContent content;

    void throwFirstFailure() const {
        for (const std::exception_ptr& failure : {_listFailure, _queueFailure, _metadataFailure})
            if (failure) std::rethrow_exception(failure);
    }

    // The event list read already, which the text stands for with an empty object.
    void takeListRead(IndexedEventList events) {
        content.eventList = std::move(events);
        _listRead = true;
    }

    bool streams(std::string_view key, bool isObject) override {
        return (key == "eventList" && isObject) || (key == "eventQueue" && !isObject);
    }
    void onStreamBegin(std::string_view key, bool) override {
        _streamingList = key == "eventList";
        if (_streamingList && std::exchange(_listRead, false)) return;
        if (_streamingList) {
            content.eventList.clear();
            _listFailure = nullptr;
        } else {
            content.eventQueue.clear();
            _queueFailure = nullptr;
        }
    }
    void onStreamedMember(std::string_view key, json::value& member) override {
        if (_streamingList) {
            EventListSerializer::readEntry(content.eventList, key, member);
            return;
        }
        if (_queueFailure) return;
        try {
            content.eventQueue.push_back(KelvaroEvent::fromJsonSafe(json::asObject(member, "eventQueue")));
        } catch (...) {
            _queueFailure = std::current_exception();
        }
    }
    void onMember(std::string_view key, json::value& member) override {
        // A streamed key with a value of another type, or the metadata.
        try {
            if (key == "eventList") {
                content.eventList.clear();
                _listFailure = nullptr;
                json::asObject(member, "eventList");
            } else if (key == "eventQueue") {
                content.eventQueue.clear();
                _queueFailure = nullptr;
                json::asArray(member, "eventQueue");
            } else if (key == "metadata") {
                _metadataFailure = nullptr;
                content.metadata = PersoVaultMetadata::fromJson(json::asObject(member, "metadata"));
            }
        } catch (...) {
            (key == "eventList"    ? _listFailure
             : key == "eventQueue" ? _queueFailure
                                   : _metadataFailure) = std::current_exception();
        }
    }
    void onOtherRoot(json::value& root) override { json::asObject(root); }

private:
    std::exception_ptr _listFailure, _queueFailure, _metadataFailure;
    bool _streamingList = false;
    bool _listRead = false;
};

// The index of an event as our writer writes it: digits without a leading zero.
std::optional<std::int64_t> plainIndex(std::string_view key) {
    if (key.empty() || key.size() > 18 || (key[0] == '0' && key.size() > 1)) return std::nullopt;
    std::int64_t index = 0;
    for (const char c : key) {
        if (c < '0' || c > '9') return std::nullopt;
        index = index * 10 + (c - '0');
    }
    return index;
}

// The event list when the text begins with it, as our writer writes it: the events that
// readPlainEvent reads straight from the text, the others parsed alone. None, with nothing
// reported, when the list is written otherwise (an index written another way or out of
// order, a member that is no object) or is malformed: the whole text then goes to the
// streamed reader, which decides.
struct PlainEventList {
    IndexedEventList events;
    // The events left to the parser, with their index keys.
    std::vector<std::pair<std::string_view, json::value>> parsed;
    // Where the list's object lies in the text.
    std::size_t begin = 0, end = 0;
};

std::optional<PlainEventList> readPlainEventList(std::string_view text) {
    json::plain::Cursor at{text.data(), text.data() + text.size()};
    std::string_view key;
    if (!at.take('{') || !at.skipSpace() || !json::plain::scanString(at, key) || key != "eventList" || !at.take(':') ||
        !at.skipSpace() || at.peek() != '{')
        return std::nullopt;
    PlainEventList list;
    list.begin = std::size_t(at.p - text.data());
    ++at.p;
    std::int64_t last = -1;
    // Each event is made in place here, then moved into the list.
    KelvaroEvent read;
    if (!at.take('}')) {
        do {
            std::string_view indexKey;
            if (!at.skipSpace() || !json::plain::scanString(at, indexKey)) return std::nullopt;
            const std::optional<std::int64_t> index = plainIndex(indexKey);
            if (!index || *index <= last || !at.take(':') || !at.skipSpace() || at.peek() != '{') return std::nullopt;
            last = *index;
            json::plain::Cursor event = at;
            if (readPlainEvent(event, read)) {
                list.events.insert_or_assign(*index, std::move(read));
                at = event;
                continue;
            }
            // Inside the list, the event's own levels are those the document leaves below
            // its root and the list.
            event = at;
            if (!json::plain::skipValue(event)) return std::nullopt;
            std::optional<json::value> parsed =
                json::tryParse(std::string_view(at.p, std::size_t(event.p - at.p)), {}, json::kMaxDocumentDepth - 2);
            if (!parsed || !parsed->is_object()) return std::nullopt;
            list.parsed.emplace_back(indexKey, std::move(*parsed));
            at = event;
        } while (at.take(','));
        if (!at.take('}')) return std::nullopt;
    }
    list.end = std::size_t(at.p - text.data());
    return list;
}

}  // namespace

RawPersoVaultContent RawPersoVaultContent::fromJsonString(std::string_view text) {
    ContentReader reader;
    const SharedEventTexts sharing;
    if (std::optional<PlainEventList> list = readPlainEventList(text)) {
        // What the parser reads of the list's events is reported as it would be in the text.
        for (const auto& [key, event] : list->parsed) EventListSerializer::readEntry(list->events, key, event);
        reader.takeListRead(std::move(list->events));
        const std::array<std::string_view, 3> pieces{text.substr(0, list->begin), "{}", text.substr(list->end)};
        json::readStreamed(pieces, reader);
    } else {
        json::readStreamed(text, reader);
    }
    reader.throwFirstFailure();
    return std::move(reader.content);
}

std::string RawPersoVaultContent::toJsonString() const {
    std::string out;
    // A rough size per event spares most of the regrowth of a text of megabytes.
    out.reserve(256 + (eventList.size() + eventQueue.size()) * 192);
    perso_event_json::writeEventsOpening(out, eventList, eventQueue);
    out += ",\"metadata\":";
    out += json::write(metadata.toJson());
    out += '}';
    return out;
}

}  // namespace kelvaro
