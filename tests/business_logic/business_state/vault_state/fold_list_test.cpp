#include "business_logic/business_state/vault_state/fold_list.h"

#include <gtest/gtest.h>

namespace {

using namespace kelvaro;

QString key(int i) {
    return QStringLiteral("1_%1").arg(i);
}

std::vector<int> plusTen(FoldList<QString, int>& list, const QString& k) {
    list.updateAll(k, [](int v) { return v + 10; });
    return list.values();
}

// A rollback puts back exactly the records of each key, so that what is folded afterwards
// reaches the right ones: records of one key are chained, and the chains must come back whole.
TEST(FoldList, RollBackGivesBackEachKeysRecords) {
    {
        FoldList<QString, int> list;
        list.append(key(1), 1);
        list.openJournal();
        list.append(key(1), 2);
        list.rollBack();
        list.append(key(2), 3);
        EXPECT_EQ(plusTen(list, key(1)), (std::vector<int>{11, 3}));
        list.append(key(1), 4);
        EXPECT_EQ(plusTen(list, key(1)), (std::vector<int>{21, 3, 14}));
    }
    {
        FoldList<QString, int> list;
        list.append(key(1), 1);
        list.append(key(2), 2);
        list.append(key(1), 3);
        list.openJournal();
        list.removeAll(key(1));
        list.append(key(1), 4);
        list.assign(key(2), 5);
        EXPECT_EQ(list.values(), (std::vector<int>{5, 4}));
        list.rollBack();
        EXPECT_EQ(list.values(), (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(*list.first(key(1)), 1);
        EXPECT_EQ(plusTen(list, key(1)), (std::vector<int>{11, 2, 13}));
        list.append(key(1), 6);
        EXPECT_EQ(plusTen(list, key(1)), (std::vector<int>{21, 2, 23, 16}));
    }
}

// A replacement is a removal then an append, journal and rollback included.
TEST(FoldList, ReplacingIsRemovingThenAppending) {
    FoldList<QString, int> replaced, removedThenAppended;
    const auto both = [&](auto&& step) {
        step(replaced, true);
        step(removedThenAppended, false);
        EXPECT_EQ(replaced.values(), removedThenAppended.values());
    };
    const auto replace = [](int k, int value) {
        return [=](FoldList<QString, int>& list, bool inOneCall) {
            if (inOneCall) {
                list.replaceAll(key(k), value);
            } else {
                list.removeAll(key(k));
                list.append(key(k), value);
            }
        };
    };
    both([](FoldList<QString, int>& list, bool) {
        list.append(key(1), 1);
        list.append(key(2), 2);
        list.append(key(1), 3);
    });
    both(replace(1, 4));
    both([](FoldList<QString, int>& list, bool) { list.openJournal(); });
    both(replace(2, 5));
    both(replace(3, 6));
    both(replace(2, 7));
    both([](FoldList<QString, int>& list, bool) { list.rollBack(); });
    EXPECT_EQ(replaced.values(), (std::vector<int>{2, 4}));
    both([](FoldList<QString, int>& list, bool) { list.updateAll(key(2), [](int v) { return v + 10; }); });
    both(replace(1, 8));
    EXPECT_EQ(replaced.values(), (std::vector<int>{12, 8}));
}

// Thousands of keys, half of them removed and added again under a journal, then taken back:
// the index grows and holds taken-back entries meanwhile.
TEST(FoldList, ManyKeysSurviveARollback) {
    FoldList<QString, int> list;
    for (int i = 0; i < 3000; ++i) list.append(key(i), i);
    list.openJournal();
    for (int i = 0; i < 3000; i += 2) list.removeAll(key(i));
    for (int i = 3000; i < 6000; ++i) list.append(key(i), i);
    for (int i = 0; i < 3000; i += 4) list.append(key(i), -i);
    EXPECT_FALSE(list.contains(key(2)));
    EXPECT_EQ(*list.first(key(4)), -4);
    list.rollBack();
    for (int i = 0; i < 6000; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(list.contains(key(i)), i < 3000);
        if (i < 3000) {
            EXPECT_EQ(*list.first(key(i)), i);
        }
    }
    EXPECT_EQ(list.values().size(), 3000u);
}

}  // namespace
