/*
 * Gives the tests a vault in memory together with everything the credentials view-model reads:
 * tree, lists, selection, access levels and folds kept in a temporary directory. A test describes
 * the content, calls open, then builds its view-model from dependencies(), which hands out
 * pointers into the fixture. The two free functions turn rows into short text lines and ids into
 * keys, so expectations stay readable.
 */
#pragma once
// A vault's list and tree states over their own registry, the folded folders in a settings file
// of a temporary directory, and the credential list's view-model over them.

#include "business_logic/business_to_ui_model/lists/list_fixture.h"
#include "business_logic/business_to_ui_model/tree/credential_list_states.h"
#include "business_logic/platform_and_web_services/files/kelvaro_files.h"
#include "business_logic/platform_and_web_services/settings/settings_persistors.h"
#include "business_logic/platform_and_web_services/settings/simple_storage.h"
#include "gui/pages/credentials/credentials_view_model.h"
#include "support/temp_dir.h"

#include <QStringList>

#include <map>
#include <memory>

namespace kelvaro::testing {

// The members build on one another in this order: the storage lies in the directory and the list
// states use the storage. Lambdas capture this object, so it must not be copied or moved once
// made.
struct CredentialsFixture : ListFixture {
    TempDir dir;
    std::shared_ptr<SimpleStorage> storage =
        std::make_shared<SimpleStorage>(KelvaroFiles::inDirectory(dir.path()), nullptr);
    std::map<QString, AccessLevel> levels;  // by element id; owner when not given
    CredentialListStates listStates{FoldedFolders::Dependencies{
        std::make_shared<FoldingStatePersistor>(storage), [this] { return roots.currentVault.value(); },
        [this] {
            QStringList ids;
            for (const auto& row : trees->flatFolderListState.value()) ids << row.element->id;
            return ids;
        },
        std::make_shared<RecordingErrorReporter>()}};

    // The result points into this fixture, which must therefore outlive any view-model made from
    // it.
    CredentialsViewModel::Dependencies dependencies() {
        CredentialsViewModel::Dependencies d;
        d.trees = trees.get();
        d.listStates = &listStates;
        d.accessLevel = [this](const QString& id) {
            const auto found = levels.find(id);
            return found == levels.end() ? AccessLevel::OwnerAccess : found->second;
        };
        d.accountCount = [this](AggStrength level) { return lists->useAccountCount(level, nullptr); };
        d.accounts = &lists->internetAccountListState;
        // Runs deferred work at once, so a test can read the rows right after a call without
        // turning the event loop.
        d.later = [](std::function<void()> work) { work(); };
        d.accessesOffered = [] { return true; };
        return d;
    }

    // Publishes the content as vault 1, makes that vault current and estimates the passwords. A
    // test that needs the moment before the strengths are known does the first two steps itself.
    void open(PersoVaultStateUnlocked::Contents contents) {
        publishPerso(1, std::move(contents));
        roots.setCurrentVault(1, false);
        weighStrengths();
    }
};

// One line per row: depth, name, then "+" folded, "!" forced open, "*" expanded.
inline QStringList rowLines(const std::vector<CredentialRow>& rows) {
    QStringList lines;
    for (const auto& row : rows) {
        QString line = QString::number(row.depth) + QLatin1Char(' ') + row.element->name;
        if (row.folded) line += QLatin1Char('+');
        if (row.forcedUnfolded) line += QLatin1Char('!');
        if (row.expanded) line += QLatin1Char('*');
        lines << line;
    }
    return lines;
}

inline CredentialKey keyOf(const QString& id, CredentialKind kind = CredentialKind::internetAccount) {
    return {kind, id};
}

}  // namespace kelvaro::testing
