#pragma once
// The decrypted content of one personal vault: a mutable holder with one owner (the
// vault's orchestrator), dropped when the vault locks.

#include "business_logic/external_models/events/event_variant.h"
#include "business_logic/external_models/perso_vault/event_list_serializer.h"
#include "business_logic/external_models/perso_vault/perso_vault_metadata.h"

#include <QByteArray>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kelvaro {

class RawPersoVaultContent {
    static constexpr std::size_t kOpeningHeapPerTextByte = 6;

public:
    RawPersoVaultContent() = default;  // the virgin content
    RawPersoVaultContent(IndexedEventList events, std::vector<KelvaroEvent> queue, PersoVaultMetadata meta)
        : eventList(std::move(events)), eventQueue(std::move(queue)), metadata(std::move(meta)) {}
    RawPersoVaultContent(RawPersoVaultContent&&) noexcept = default;
    RawPersoVaultContent& operator=(RawPersoVaultContent&&) noexcept = default;
    RawPersoVaultContent(const RawPersoVaultContent&) = delete;
    RawPersoVaultContent& operator=(const RawPersoVaultContent&) = delete;

    // Every event the server numbered, by index.
    IndexedEventList eventList;
    // Events made here and not yet acknowledged, in creation order.
    std::vector<KelvaroEvent> eventQueue;
    PersoVaultMetadata metadata = PersoVaultMetadata::virgin();

    static RawPersoVaultContent virgin() { return RawPersoVaultContent(); }

    // Every event in the order of the log: the accepted ones by ascending index, then the queue;
    // read in place, for the scans that run on each new state.
    template <typename Visit>
    void forEachEvent(Visit&& visit) const {
        for (const auto& [index, event] : eventList) visit(event);
        for (const KelvaroEvent& event : eventQueue) visit(event);
    }

    // Every key is optional; a present key of the wrong type (null included), a queued
    // value that is not an object or bad metadata throws JsonFormatError. Bad entries of
    // the event list are skipped and reported (EventListSerializer).
    static RawPersoVaultContent fromJsonString(std::string_view text);
    // About what opening a content of that size allocates in the worker that reads it, folds it
    // and makes its lists: what that worker grows its heap by first.
    static std::size_t openingHeapBytes(std::size_t textBytes) { return textBytes * kOpeningHeapPerTextByte; }
    // About what showing it (its lists, trees and rows) allocates on the UI thread.
    static std::size_t showingHeapBytes(std::size_t textBytes) { return textBytes; }
    // Compact {"eventList", "eventQueue", "metadata"}: the plaintext of the vault file and
    // of a device-pairing payload.
    std::string toJsonString() const;
    // The same text as UTF-8 bytes, written straight into one buffer: what the vault file and
    // the pairing payload encrypt.
    QByteArray toJsonText() const;
};

// From this many events on, walking a vault's log takes the UI thread milliseconds: such work
// is spread over turns of the event loop, or done by workers.
inline constexpr std::size_t kLargeLogFrom = 2000;
inline bool isLargeLog(const RawPersoVaultContent& content) {
    return content.eventList.size() + content.eventQueue.size() >= kLargeLogFrom;
}

}  // namespace kelvaro
