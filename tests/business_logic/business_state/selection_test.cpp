#include "business_logic/business_state/selection/folded_folders.h"
#include "business_logic/business_state/selection/selected_credentials.h"
#include "business_logic/platform_and_web_services/files/kelvaro_files.h"
#include "business_logic/platform_and_web_services/settings/settings_persistors.h"
#include "business_logic/platform_and_web_services/settings/simple_storage.h"
#include "support/recording_error_reporter.h"
#include "support/run_task.h"
#include "support/temp_dir.h"

#include <boost/json/array.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

struct FoldingFixture {
    TempDir dir;
    std::shared_ptr<KelvaroFiles> files = KelvaroFiles::inDirectory(dir.path());
    std::shared_ptr<SimpleStorage> storage = std::make_shared<SimpleStorage>(files, nullptr);
    std::shared_ptr<FoldingStatePersistor> persistor = std::make_shared<FoldingStatePersistor>(storage);
    std::optional<CurrentVault> vault = CurrentVault{1, false};
    QStringList folders{"0_1", "0_2", "0_3"};
    std::shared_ptr<RecordingErrorReporter> reporter = std::make_shared<RecordingErrorReporter>();
    FoldedFolders folded{{persistor, [this] { return vault; }, [this] { return folders; }, reporter}};

    // Waits for the writes started so far (the store serves its callers in order).
    QSet<QString> stored(std::int64_t index = 1) { return runTask(persistor->getFoldingState(index)); }
};

}  // namespace

TEST(FoldedFolders, InitKeepsExistingFoldersInListOrderAndStoresThePrunedList) {
    FoldingFixture f;
    runTask(f.persistor->setFoldingState(1, {"0_3", "0_gone", "0_1"}));
    runTask(f.folded.initForCurrentVault());
    EXPECT_EQ(f.folded.valueNotifier.value(), (QStringList{"0_1", "0_3"}));
    EXPECT_EQ(f.stored(), (QSet<QString>{"0_1", "0_3"}));

    // Nothing to prune: nothing written (another vault's list stays untouched too).
    runTask(f.persistor->setFoldingState(2, {"0_9"}));
    f.folded.valueNotifier.setValue({});
    runTask(f.folded.initForCurrentVault());
    EXPECT_EQ(f.folded.valueNotifier.value(), (QStringList{"0_1", "0_3"}));
    EXPECT_EQ(f.stored(2), (QSet<QString>{"0_9"}));

    f.vault.reset();
    runTask(f.folded.initForCurrentVault());
    EXPECT_TRUE(f.folded.valueNotifier.value().isEmpty());
}

TEST(FoldedFolders, SwitchingTwiceGivesBackTheSameIdsAndStoresThem) {
    FoldingFixture f;
    int heard = 0;
    auto screen = f.folded.valueNotifier.subscribe([&] { ++heard; });
    f.folded.switchFolderState("0_1");
    f.folded.switchFolderState("0_2");
    EXPECT_EQ(f.folded.valueNotifier.value(), (QStringList{"0_1", "0_2"}));
    f.folded.switchFolderState("0_1");
    f.folded.switchFolderState("0_1");
    EXPECT_EQ(f.folded.valueNotifier.value(), (QStringList{"0_2", "0_1"}));  // re-folded at the end
    EXPECT_EQ(heard, 4);
    EXPECT_EQ(f.stored(), (QSet<QString>{"0_1", "0_2"}));

    f.folded.bulkSetFoldingState({});  // "Expand all"
    EXPECT_TRUE(f.stored().isEmpty());
    f.folded.bulkSetFoldingState({"0_1", "0_2", "0_3", "0_1"});  // "Collapse all"
    EXPECT_EQ(f.folded.valueNotifier.value(), (QStringList{"0_1", "0_2", "0_3"}));
    EXPECT_EQ(f.stored(), (QSet<QString>{"0_1", "0_2", "0_3"}));

    // With no vault open the change is shown but stored nowhere.
    f.vault.reset();
    f.folded.switchFolderState("0_3");
    f.vault = CurrentVault{1, false};
    EXPECT_EQ(f.stored(), (QSet<QString>{"0_1", "0_2", "0_3"}));
}

// The settings store tells the user of the value of the wrong type; the folds start empty.
TEST(FoldedFolders, UnreadableStoredListIsToldAndReadAsEmpty) {
    ScopedRecordingReporter rec;
    FoldingFixture f;
    boost::json::array bad{"0_1", 42};
    runTask(f.storage->set(SimpleStorage::buildKeyForVault(1, FoldingStatePersistor::kName),
                           boost::json::value(std::move(bad))));
    f.folded.valueNotifier.setValue({"stale"});
    runTask(f.folded.initForCurrentVault());
    EXPECT_TRUE(f.folded.valueNotifier.value().isEmpty());
    EXPECT_TRUE(rec->reports.empty());
    EXPECT_TRUE(f.reporter->reports.empty());
    ASSERT_EQ(f.storage->problems().size(), 1u);
    EXPECT_EQ(f.storage->problems()[0].key, SimpleStorage::buildKeyForVault(1, FoldingStatePersistor::kName));
}

TEST(FoldedFolders, VaultChangedWhileLoadingPublishesNothing) {
    FoldingFixture f;
    runTask(f.persistor->setFoldingState(1, {"0_1", "0_gone"}));
    int calls = 0;
    // The first look is at vault 1; by the time its folds are read, vault 2 is open.
    FoldedFolders folded{{f.persistor,
                          [&calls]() -> std::optional<CurrentVault> {
                              return CurrentVault{++calls == 1 ? 1 : 2, false};
                          },
                          [&f] { return f.folders; }, f.reporter}};
    runTask(folded.initForCurrentVault());
    EXPECT_TRUE(folded.valueNotifier.value().isEmpty());
    EXPECT_EQ(f.stored(1), (QSet<QString>{"0_1", "0_gone"}));  // vault 1's list not pruned under vault 2
    EXPECT_TRUE(f.stored(2).isEmpty());
}

// ---------------------------------------------------------------- multiple selection

namespace {
// Element states compare by identity, rows by value: a selection of shared pointers and one of
// plain values show both rules.
using State = std::shared_ptr<const QString>;
}  // namespace

TEST(SelectedCredentials, SelectionModeAndEqualityRules) {
    SelectedCredentials<State> selection;
    const auto a = std::make_shared<const QString>("a");
    const auto b = std::make_shared<const QString>("b");
    const auto aLookalike = std::make_shared<const QString>("a");

    selection.unselect(a);  // not in selection mode: stays none
    EXPECT_FALSE(selection.valueNotifier.value());
    EXPECT_EQ(nbSelected(selection.valueNotifier.value()), 0);

    selection.select(a);
    selection.select(b);
    selection.select(a);
    EXPECT_EQ(nbSelected(selection.valueNotifier.value()), 3);
    EXPECT_TRUE(isCredentialSelected(a, selection.valueNotifier.value()));
    EXPECT_FALSE(isCredentialSelected(aLookalike, selection.valueNotifier.value()));

    selection.unselect(aLookalike);  // another state with the same content is not selected
    EXPECT_EQ(nbSelected(selection.valueNotifier.value()), 3);
    selection.unselect(a);  // every entry of it goes
    EXPECT_EQ(*selection.valueNotifier.value(), std::vector<State>{b});
    selection.unselect(b);
    ASSERT_TRUE(selection.valueNotifier.value());  // empty, still in selection mode
    EXPECT_TRUE(selection.valueNotifier.value()->empty());

    selection.selectAll({a, b});
    EXPECT_TRUE(selection.unselectAll().empty());
    EXPECT_TRUE(selection.valueNotifier.value().has_value());
    selection.reset();
    EXPECT_FALSE(selection.valueNotifier.value());

    SelectedCredentials<QString> rows;
    rows.select("0_1");
    EXPECT_TRUE(isCredentialSelected(QString("0_1"), rows.valueNotifier.value()));
    rows.unselect(QString("0_1"));
    EXPECT_EQ(nbSelected(rows.valueNotifier.value()), 0);
}
