// Cost of the credential list of a large vault: 10,000 internet accounts in 500 folders
// (100 top-level folders of four sub-folders each). Targets: the filtered tree and its rows
// built in under 20 ms; one search keystroke (the cascade rebuilding and searching the tree,
// then the rows) in under 10 ms.

#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/business_to_ui_model/tree/folder_tree_states.h"
#include "foundation/error_reporting.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace kelvaro;

constexpr int kFolders = 500;
constexpr int kAccounts = 10000;

struct LargeVault {
    FolderStateList folders;
    InternetAccountList accounts;

    LargeVault() {
        for (int i = 0; i < kFolders; ++i) {
            const bool topLevel = i % 5 == 0;
            folders.push_back(FolderState::make(QString::number(i + 1), QStringLiteral("Folder %1").arg(i),
                                                topLevel ? QStringLiteral("0_0") : QString::number(i - i % 5 + 1)));
        }
        static const AggStrength levels[] = {AggStrength::green, AggStrength::orange, AggStrength::red};
        InternetAccountList::Items made;
        for (int i = 0; i < kAccounts; ++i) {
            made.push_back(
                {InternetAccountState::make({.id = QString::number(kFolders + 1 + i),
                                             .name = QStringLiteral("Account %1 of the site").arg(i),
                                             .parentID = QString::number(i % kFolders + 1),
                                             .urls = {QStringLiteral("https://site%1.example.com/login").arg(i)},
                                             .login = QStringLiteral("user%1@mail.example").arg(i),
                                             .password = QStringLiteral("password-%1").arg(i)}),
                 DetailedStrength{levels[i % 3], 0, EntropicStrength::strong}});
        }
        accounts = std::move(made);
    }
};

const LargeVault& largeVault() {
    static const LargeVault vault;
    return vault;
}

// Argument 0: no filter; 1: the weak-password filter.
void BM_FilteredTreeAndRows(benchmark::State& state) {
    const LargeVault& vault = largeVault();
    CredentialFilter filter;
    if (state.range(0) == 1) filter = applyFilterChange(filter, {.showWeakPasswords = true});
    const QSet<QString> folded{QStringLiteral("6"), QStringLiteral("250")};
    for (auto _ : state) {
        auto tree = buildFilteredFolderTree({}, filter, vault.folders, vault.accounts, {});
        tree->formatAndApplySearch(QString(), filter, currentErrorReporter());
        benchmark::DoNotOptimize(tree->getFlatListOfFoldersAndItems(folded));
    }
}
BENCHMARK(BM_FilteredTreeAndRows)->ArgName("weakFilter")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The whole path of a keystroke: the search state changes, the cascade rebuilds and searches
// the credential tree, and the list takes its rows. The element states already hold their
// search texts, as they do after the first keystroke.
void BM_SearchKeystroke(benchmark::State& state) {
    auto registry = std::make_shared<CascadeStateNotifier>();
    StateRoots roots(registry);
    VaultListOrchestrator vaultList(registry, currentErrorReporter());
    PersoVaultStateUnlocked::Contents contents;
    contents.folders = largeVault().folders;
    for (const ShownInternetAccount& shown : largeVault().accounts) contents.internetAccounts.push_back(shown.account);
    const auto unlocked = std::make_shared<const PersoVaultStateUnlocked>(std::move(contents));
    auto services = std::make_shared<VaultServices>();
    services->unlockedPersoVaultState = [unlocked](std::int64_t) { return unlocked; };
    // A stand-in estimate: the strength is not what a keystroke pays for.
    auto strengths = std::make_shared<AccountStrengthCache>(
        currentErrorReporter(), [](const AccountPasswordFields&) { return EntropicStrength::strong; },
        [](auto work, auto done) { done(work()); });
    VaultListStates lists(roots, vaultList, services, std::make_shared<ListStateServices>(), currentErrorReporter(),
                          strengths);
    FolderTreeStates trees(roots, lists, currentErrorReporter());
    roots.setCurrentVault(1, false);

    // Typing a letter then deleting it, over and over: "site12" / "site1" finds about a tenth
    // of the accounts, "acco" / "acc" finds them all.
    const QString texts[] = {state.range(0) == 0 ? QStringLiteral("site12") : QStringLiteral("acco"),
                             state.range(0) == 0 ? QStringLiteral("site1") : QStringLiteral("acc")};
    trees.setSearch(texts[1]);
    std::size_t rows = 0;
    int next = 0;
    for (auto _ : state) {
        trees.setSearch(texts[next]);
        next = 1 - next;
        rows = credentialListRows(*trees.filteredCredentials.value(), trees.searchState.value(), {}).size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_SearchKeystroke)->ArgName("matchesAll")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
