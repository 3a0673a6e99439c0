#include "business_logic/external_models/perso_vault/raw_perso_vault_content.h"

#include "business_logic/external_models/events/shared_event_texts.h"
#include "business_logic/external_models/perso_vault/perso_event_json.h"
#include "foundation/json_io.h"
#include "foundation/json_streamed_reader.h"

#include <exception>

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

    bool streams(std::string_view key, bool isObject) override {
        return (key == "eventList" && isObject) || (key == "eventQueue" && !isObject);
    }
    void onStreamBegin(std::string_view key, bool) override {
        _streamingList = key == "eventList";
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
};

}  // namespace

RawPersoVaultContent RawPersoVaultContent::fromJsonString(std::string_view text) {
    ContentReader reader;
    const SharedEventTexts sharing;
    json::readStreamed(text, reader);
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
