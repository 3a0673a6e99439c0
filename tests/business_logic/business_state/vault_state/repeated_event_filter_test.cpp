#include "business_logic/business_state/vault_state/repeated_event_filter.h"

#include "event_builders.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

using namespace kelvaro;
using namespace kelvaro::testing::events;

KelvaroEvent renamed(int folder, int day) {
    FolderEditionEvent e;
    e.elId = QStringLiteral("1_f%1").arg(folder);
    e.name = QStringLiteral("Folder %1").arg(folder);
    e.date = at(day);
    return e;
}

// Thousands of events, so that the filter's table grows and entries share their first place:
// a rollback forgets exactly the events let through since the journal opened, whatever their
// place, and the filter goes on telling copies from new events.
TEST(RepeatedEventFilter, RollBackForgetsOnlyTheJournaledEvents) {
    // The filter keeps addresses: the events stay where they are.
    std::deque<KelvaroEvent> kept, journaled;
    RepeatedEventFilter filter;
    for (int i = 0; i < 3000; ++i) {
        kept.push_back(renamed(i, 1 + i % 28));
        ASSERT_FALSE(filter.isRepeat(kept.back()));
    }
    filter.openJournal();
    for (int i = 0; i < 3000; ++i) {
        journaled.push_back(renamed(i, 1 + (i + 1) % 28));
        ASSERT_FALSE(filter.isRepeat(journaled.back()));
        ASSERT_TRUE(filter.isRepeat(renamed(i, 1 + (i + 1) % 28)));
    }
    filter.rollBack();
    for (int i = 0; i < 3000; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(filter.isRepeat(renamed(i, 1 + i % 28)));
    }
    // The forgotten ones pass once more, then are copies again.
    std::deque<KelvaroEvent> again;
    for (int i = 0; i < 3000; ++i) {
        SCOPED_TRACE(i);
        again.push_back(renamed(i, 1 + (i + 1) % 28));
        EXPECT_FALSE(filter.isRepeat(again.back()));
        EXPECT_TRUE(filter.isRepeat(renamed(i, 1 + (i + 1) % 28)));
    }
}

// Undated events a user may make again as they are are never copies.
TEST(RepeatedEventFilter, UndatedEditsAreNeverCopies) {
    RepeatedEventFilter filter;
    const KelvaroEvent deletion = deleteFolder(QStringLiteral("1_f1"));
    EXPECT_FALSE(filter.isRepeat(deletion));
    EXPECT_FALSE(filter.isRepeat(deletion));
    const KelvaroEvent created = kelvaro::testing::events::folder(QStringLiteral("1_f1"), QStringLiteral("A"));
    EXPECT_FALSE(filter.isRepeat(created));
    EXPECT_TRUE(filter.isRepeat(kelvaro::testing::events::folder(QStringLiteral("1_f1"), QStringLiteral("A"))));
    EXPECT_FALSE(filter.isRepeat(kelvaro::testing::events::folder(QStringLiteral("1_f1"), QStringLiteral("B"))));
}

}  // namespace
