#pragma once
// Vault events written straight to JSON text, byte for byte as json::write writes their
// KelvaroEvent::toJsonSafe trees, without building a tree per event; and the text of a personal
// vault's content kept from one save to the next.

#include "business_logic/external_models/events/event_variant.h"
#include "business_logic/external_models/perso_vault/raw_perso_vault_content.h"
#include "foundation/json_text_writer.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace kelvaro::perso_content {

void writeEvent(json::TextWriter& w, const KelvaroEvent& event);

}  // namespace kelvaro::perso_content

namespace kelvaro {

// The text of a vault's content (what toJsonText writes, byte for byte) made by a worker, with
// the text of the event list kept for the next save. Between two saves the list of a vault
// mostly grows at its end (its history stamp is the same): the next save then copies and writes
// only the events past the kept text, as a piece of text of their own after the pieces kept: the
// megabytes of a large vault's list are neither copied nor written again. The kept text is
// decrypted content: cleared when the vault locks.
class PersoContentTextCache {
public:
    // What a worker writes the text from; the events are copies, the kept text is shared.
    struct Snapshot {
        std::uint64_t stamp = 0;
        // "{"eventList":{" and the entries up to keptUpTo, in index order, in pieces.
        std::vector<QByteArray> kept;
        std::optional<std::int64_t> keptUpTo;
        std::vector<std::pair<std::int64_t, KelvaroEvent>> added;
        std::vector<KelvaroEvent> queue;
        PersoVaultMetadata metadata = PersoVaultMetadata::virgin();
    };
    // The content's text in pieces: the list's text, kept for the next snapshot of a list with
    // that stamp, then the rest (the list's end, the queue and the metadata).
    struct Written {
        std::vector<QByteArray> listText;
        QByteArray rest;
        std::uint64_t stamp = 0;
        std::optional<std::int64_t> listUpTo;

        std::size_t size() const;
        // Writes the whole text from `out` on (size() bytes).
        void copyTo(char* out) const;
    };

    // On the UI thread: what the content holds that the kept text lacks.
    Snapshot snapshot(const RawPersoVaultContent& content) const;
    // On any thread. JsonFormatError for what toJsonText refuses.
    static Written write(Snapshot snapshot);
    // On the UI thread: the list's text of a write, for the next snapshot.
    void keep(Written& written);
    // Wipes the kept text.
    void clear();
    // Whether a list's text is kept.
    bool holdsText() const { return !_listText.empty(); }

private:
    std::uint64_t _stamp = 0;
    std::vector<QByteArray> _listText;
    std::optional<std::int64_t> _upTo;
};

}  // namespace kelvaro
