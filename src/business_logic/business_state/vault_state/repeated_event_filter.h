#pragma once
// Tells the second copy of an event that a device makes only once: a creation (each takes a new
// element id) or an event dated to the microsecond. A server that stored one upload twice holds
// two such copies, and a fold applies one of them. Undated events that a user may well make again
// (a contact named "Bob" again, a backup cancelled and asked for again) are never taken for
// copies; nor is an event that only shares an id or a date with an earlier one.

#include "business_logic/business_state/vault_state/probe_table.h"
#include "business_logic/external_models/events/event_variant.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace kelvaro {

class RepeatedEventFilter {
public:
    // True when an equal event of this sort came before. The events given must outlive the filter,
    // or be taken back by rollBack before they go.
    bool isRepeat(const KelvaroEvent& event);

    // The events let through from now on are forgotten again by rollBack, which closes the journal.
    void openJournal() { _journaling = true; }
    void rollBack();

private:
    // By a hash of the kind, the element (or device) and the date: equal events share it.
    struct Entry {
        std::size_t hash = 0;
        const KelvaroEvent* event = nullptr;
        static bool isFree(const Entry& entry) { return entry.event == nullptr; }
        static bool isLive(const Entry& entry) { return entry.event != nullptr && entry.event != takenBack(); }
        static void takeBack(Entry& entry) { entry.event = takenBack(); }
        // Marks an entry whose event was taken back.
        static const KelvaroEvent* takenBack() {
            static const char mark = 0;
            return reinterpret_cast<const KelvaroEvent*>(&mark);
        }
    };
    ProbeTable<Entry> _seen;
    bool _journaling = false;
    std::vector<std::pair<std::size_t, const KelvaroEvent*>> _journal;
};

}  // namespace kelvaro
