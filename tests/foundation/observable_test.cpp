#include "foundation/observable.h"
#include "foundation/cascade_value_notifier.h"
#include "foundation/qt_observer.h"
#include "support/recording_error_reporter.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace kelvaro;
using namespace kelvaro::testing;

TEST(Observable, NotifiesInSubscriptionOrderOnlyWhenTheValueDiffers) {
    Observable<int> value(1);
    std::vector<std::string> calls;
    auto a = value.subscribe([&](const int& v) { calls.push_back("a" + std::to_string(v)); });
    auto b = value.subscribe([&] { calls.push_back("b"); });
    value.setValue(1);
    EXPECT_TRUE(calls.empty());
    value.setValue(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a2", "b"}));

    // shared_ptr compares by identity: an equal pointee in a new object still notifies.
    Observable<std::shared_ptr<const int>> shared(std::make_shared<const int>(5));
    int heard = 0;
    auto s = shared.subscribe([&] { ++heard; });
    shared.setValue(shared.value());
    EXPECT_EQ(heard, 0);
    shared.setValue(std::make_shared<const int>(5));
    EXPECT_EQ(heard, 1);
}

TEST(Observable, ListenersChangedDuringANotification) {
    Observable<int> value(0);
    std::vector<std::string> calls;
    Subscription second, late;
    auto first = value.subscribe([&] {
        calls.push_back("first");
        second.cancel();  // removed during the notification: not called afterwards
        if (!late.isActive()) late = value.subscribe([&] { calls.push_back("late"); });
    });
    second = value.subscribe([&] { calls.push_back("second"); });
    value.setValue(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));  // the newcomer waits for the next change
    calls.clear();
    value.setValue(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "late"}));
}

TEST(Observable, ListenerThatCancelsItselfAndSubscriptionOutlivingTheValue) {
    Subscription outliving;
    {
        Observable<int> value(0);
        int calls = 0;
        Subscription self;
        self = value.subscribe([&] {
            ++calls;
            self.cancel();
        });
        value.setValue(1);
        value.setValue(2);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(value.listenerCount(), 0u);
        outliving = value.subscribe([] {});
    }
    EXPECT_FALSE(outliving.isActive());
    outliving.cancel();  // the value is gone: nothing to do, no crash
}

TEST(Observable, ThrowingListenerIsReportedAndTheOthersStillRun) {
    ScopedRecordingReporter rec;
    Observable<int> value(0);
    int after = 0;
    auto bad = value.subscribe([] { throw std::runtime_error("listener failed"); });
    auto good = value.subscribe([&] { ++after; });
    value.setValue(1);
    EXPECT_EQ(value.value(), 1);
    EXPECT_EQ(after, 1);
    ASSERT_EQ(rec->reports.size(), 1u);
    EXPECT_EQ(rec->reports[0].text, "listener failed");
}

TEST(QtObserver, SubscriptionEndsWithItsOwner) {
    Observable<QString> value;
    QStringList seen;
    auto owner = std::make_unique<QObject>();
    observe(owner.get(), value, [&](const QString& v) { seen << v; });
    value.setValue("one");
    owner.reset();
    value.setValue("two");
    EXPECT_EQ(seen, QStringList{"one"});
    EXPECT_EQ(value.listenerCount(), 0u);
}

// ---------------------------------------------------------------- cascade values

namespace {
struct Graph {
    std::shared_ptr<CascadeStateNotifier> registry = std::make_shared<CascadeStateNotifier>();
    std::vector<std::string> computed;  // names in the order they were recomputed
};
}  // namespace

TEST(CascadeValueNotifier, DepthRule) {
    Graph g;
    CascadeValueNotifier<int> root(1, g.registry);
    CascadeValueNotifier<int> otherRoot(10, g.registry);
    int unregisteredComputes = 0;
    CascadeValueNotifier<int> onlyUnregistered([&] { return ++unregisteredComputes; }, {999}, 0, g.registry);
    CascadeValueNotifier<int> a([&] { return root.value() * 2; }, {root.cascadeIdx()}, -1, g.registry);
    CascadeValueNotifier<int> b([&] { return a.value() + otherRoot.value(); }, {otherRoot.cascadeIdx(), a.cascadeIdx()},
                                -1, g.registry);

    struct Case {
        const char* name;
        int index;
        int depth;
    } cases[] = {{"root", root.cascadeIdx(), 0},
                 {"otherRoot", otherRoot.cascadeIdx(), 0},
                 {"only unregistered dependencies", onlyUnregistered.cascadeIdx(), 1},
                 {"one root", a.cascadeIdx(), 1},
                 {"root and depth 1", b.cascadeIdx(), 2}};
    for (const auto& c : cases) EXPECT_EQ(g.registry->depthOf(c.index), c.depth) << c.name;
    EXPECT_EQ(g.registry->maxDepth(), 2);

    // Derived values are computed at registration, replacing the initial value.
    EXPECT_EQ(unregisteredComputes, 1);
    EXPECT_EQ(a.value(), 2);
    EXPECT_EQ(b.value(), 12);
    // Roots get the propagation listener; derived values get none of their own.
    EXPECT_EQ(root.listenerCount(), 1u);
    EXPECT_EQ(a.listenerCount(), 0u);
}

TEST(CascadeValueNotifier, EachDependantRecomputedOncePerPassAfterItsDependencies) {
    Graph g;
    CascadeValueNotifier<int> root(1, g.registry);
    CascadeValueNotifier<int> unrelated(0, g.registry);
    // root -> left, right -> bottom(left, right, root): a diamond with a shortcut.
    CascadeValueNotifier<int> left(
        [&] {
            g.computed.push_back("left");
            return root.value() + 1;
        },
        {root.cascadeIdx()}, 0, g.registry);
    CascadeValueNotifier<int> right(
        [&] {
            g.computed.push_back("right");
            return root.value() * 10;
        },
        {root.cascadeIdx()}, 0, g.registry);
    CascadeValueNotifier<int> bottom(
        [&] {
            g.computed.push_back("bottom");
            return left.value() + right.value();
        },
        {root.cascadeIdx(), left.cascadeIdx(), right.cascadeIdx()}, 0, g.registry);
    CascadeValueNotifier<int> elsewhere(
        [&] {
            g.computed.push_back("elsewhere");
            return unrelated.value();
        },
        {unrelated.cascadeIdx()}, 0, g.registry);

    // A listener of the root added later sees the derived values already updated.
    int bottomSeenByRootListener = -1;
    auto rootListener = root.subscribe([&] { bottomSeenByRootListener = bottom.value(); });

    g.computed.clear();
    root.setValue(2);
    EXPECT_EQ(g.computed, (std::vector<std::string>{"left", "right", "bottom"}));
    EXPECT_EQ(bottom.value(), 23);
    EXPECT_EQ(bottomSeenByRootListener, 23);

    // An equal value recomputes nothing.
    g.computed.clear();
    root.setValue(2);
    EXPECT_TRUE(g.computed.empty());

    // Two roots changed one after the other give two passes.
    unrelated.setValue(1);
    root.setValue(3);
    EXPECT_EQ(g.computed, (std::vector<std::string>{"elsewhere", "left", "right", "bottom"}));
}

TEST(CascadeValueNotifier, EqualityGateStopsListenersButNotThePass) {
    Graph g;
    CascadeValueNotifier<int> root(1, g.registry);
    CascadeValueNotifier<bool> positive([&] { return root.value() > 0; }, {root.cascadeIdx()}, false, g.registry);
    int belowComputes = 0;
    CascadeValueNotifier<int> below(
        [&] {
            ++belowComputes;
            return positive.value() ? 1 : 0;
        },
        {positive.cascadeIdx()}, 0, g.registry);
    int positiveHeard = 0;
    auto listener = positive.subscribe([&] { ++positiveHeard; });

    root.setValue(5);  // positive stays true
    EXPECT_EQ(positiveHeard, 0);
    EXPECT_EQ(belowComputes, 2);  // still counts as changed for its dependants
    root.setValue(-1);
    EXPECT_EQ(positiveHeard, 1);
    EXPECT_EQ(below.value(), 0);
}

// A recomputed list is a new list, so its listeners hear of it even when it holds the same
// elements; a text or a number equal to the old one stays silent, and so does a list the
// compute gives back as it holds it.
TEST(CascadeValueNotifier, ARecomputedListAlwaysNotifiesUnlessItsComputeKeepsIt) {
    Graph g;
    CascadeValueNotifier<int> root(1, g.registry);
    CascadeValueNotifier<std::vector<int>> list([&] { return std::vector<int>{1, 2}; }, {root.cascadeIdx()}, {},
                                                g.registry);
    CascadeValueNotifier<QStringList> texts([&] { return QStringList{QStringLiteral("a@b.test")}; },
                                            {root.cascadeIdx()}, {}, g.registry);
    CascadeValueNotifier<QString> text([&] { return QStringLiteral("same"); }, {root.cascadeIdx()}, {}, g.registry);
    std::unique_ptr<CascadeValueNotifier<std::vector<int>>> kept;
    kept = std::make_unique<CascadeValueNotifier<std::vector<int>>>(
        [&] { return kept ? kept->unchanged() : std::vector<int>{3}; },
        std::vector<int>{root.cascadeIdx()}, std::vector<int>{}, g.registry);
    int listHeard = 0, textsHeard = 0, textHeard = 0, keptHeard = 0;
    auto l1 = list.subscribe([&] { ++listHeard; });
    auto l2 = texts.subscribe([&] { ++textsHeard; });
    auto l3 = text.subscribe([&] { ++textHeard; });
    auto l4 = kept->subscribe([&] { ++keptHeard; });

    root.setValue(2);
    root.setValue(3);
    EXPECT_EQ(listHeard, 2);
    EXPECT_EQ(textsHeard, 2);
    EXPECT_EQ(textHeard, 0);
    EXPECT_EQ(keptHeard, 0);
    EXPECT_EQ(list.value(), (std::vector<int>{1, 2}));
    EXPECT_EQ(kept->value(), (std::vector<int>{3}));
    root.setValue(3);  // an equal root: no pass at all
    EXPECT_EQ(listHeard, 2);
}

TEST(CascadeValueNotifier, ThrowingComputeKeepsTheOldValueAndThePassGoesOn) {
    ScopedRecordingReporter rec;
    Graph g;
    CascadeValueNotifier<int> root(1, g.registry);
    CascadeValueNotifier<int> fragile(
        [&] {
            if (root.value() == 2) throw std::runtime_error("compute failed");
            return root.value();
        },
        {root.cascadeIdx()}, 0, g.registry);
    CascadeValueNotifier<int> sibling([&] { return root.value() * 100; }, {root.cascadeIdx()}, 0, g.registry);
    CascadeValueNotifier<int> child([&] { return fragile.value() + sibling.value(); },
                                    {fragile.cascadeIdx(), sibling.cascadeIdx()}, 0, g.registry);

    root.setValue(2);
    EXPECT_EQ(fragile.value(), 1);
    EXPECT_EQ(sibling.value(), 200);
    EXPECT_EQ(child.value(), 201);
    ASSERT_EQ(rec->reports.size(), 1u);
    EXPECT_EQ(rec->reports[0].storyName, "CascadeValueNotifier.recompute");
    EXPECT_EQ(rec->reports[0].text, "compute failed");
}

TEST(CascadeValueNotifier, ValueCreatedDuringAPassAndValueDestroyed) {
    Graph g;
    CascadeValueNotifier<int> root(0, g.registry);
    std::unique_ptr<CascadeValueNotifier<int>> lazy;
    std::unique_ptr<CascadeValueNotifier<int>> gone;
    // A compute that creates another value at its first use, as lazily created states do.
    CascadeValueNotifier<int> creator(
        [&] {
            if (root.value() == 1 && !lazy)
                lazy = std::make_unique<CascadeValueNotifier<int>>([&] { return root.value() + 50; },
                                                                   std::vector<int>{root.cascadeIdx()}, 0, g.registry);
            return root.value();
        },
        {root.cascadeIdx()}, 0, g.registry);
    gone = std::make_unique<CascadeValueNotifier<int>>([&] { return root.value(); },
                                                       std::vector<int>{root.cascadeIdx()}, 0, g.registry);
    const int goneIndex = gone->cascadeIdx();
    gone.reset();
    EXPECT_FALSE(g.registry->depthOf(goneIndex).has_value());

    root.setValue(1);
    ASSERT_TRUE(lazy);
    EXPECT_NE(lazy->cascadeIdx(), creator.cascadeIdx());
    EXPECT_EQ(lazy->value(), 51);
    root.setValue(2);
    EXPECT_EQ(lazy->value(), 52);
}

// A listener that destroys what notifies it (a page closing on a result): the listeners after
// it are not called, and nothing touches the freed value.
TEST(Observable, ListenerThatDestroysTheValue) {
    auto value = std::make_unique<Observable<int>>(0);
    std::vector<std::string> calls;
    auto first = value->subscribe([&](const int&) {
        calls.push_back("first");
        value.reset();
    });
    auto second = value->subscribe([&](const int& v) { calls.push_back("second " + std::to_string(v)); });
    value->setValue(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    EXPECT_FALSE(second.isActive());
}

TEST(CascadeValueNotifier, ListenerThatDestroysTheWholeGraphDuringAPass) {
    // The registry is owned by the values only, so it dies with them.
    auto registry = std::make_shared<CascadeStateNotifier>();
    auto root = std::make_unique<CascadeValueNotifier<int>>(0, registry);
    auto child = std::make_unique<CascadeValueNotifier<int>>([&] { return root->value() + 1; },
                                                             std::vector<int>{root->cascadeIdx()}, 0, registry);
    auto grandChild = std::make_unique<CascadeValueNotifier<int>>(
        [&] { return child->value() + 1; }, std::vector<int>{child->cascadeIdx()}, 0, registry);
    registry.reset();
    std::vector<std::string> calls;
    auto onChild = child->subscribe([&] {
        calls.push_back("child");
        grandChild.reset();
        child.reset();
        root.reset();
    });
    auto onRoot = root->subscribe([&] { calls.push_back("root"); });
    root->setValue(5);
    EXPECT_EQ(calls, (std::vector<std::string>{"child"}));
}
