// Cost of the credential list's screen on a large vault: 10,000 internet accounts in 500
// folders. Targets: building the rows and painting the list's first frame in under 100 ms; one
// search keystroke (the cascade rebuilding and searching the tree, the rows, the list reloaded
// and repainted) in under 16 ms.

#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/business_to_ui_model/tree/credential_list_states.h"
#include "business_logic/business_to_ui_model/tree/folder_tree_states.h"
#include "business_logic/platform_and_web_services/files/kelvaro_files.h"
#include "business_logic/platform_and_web_services/settings/settings_persistors.h"
#include "business_logic/platform_and_web_services/settings/simple_storage.h"
#include "foundation/error_reporting.h"
#include "gui/pages/credentials/credential_list_widget.h"
#include "gui/pages/credentials/credentials_view_model.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace kelvaro;

constexpr int kFolders = 500;
constexpr int kAccounts = 10000;

// The vault's states, as the program holds them for an open vault.
struct LargeVault {
    QTemporaryDir dir;
    std::shared_ptr<CascadeStateNotifier> registry = std::make_shared<CascadeStateNotifier>();
    StateRoots roots{registry};
    VaultListOrchestrator vaultList{registry, currentErrorReporter()};
    std::unique_ptr<VaultListStates> lists;
    std::unique_ptr<FolderTreeStates> trees;
    std::unique_ptr<CredentialListStates> listStates;

    LargeVault() {
        PersoVaultStateUnlocked::Contents contents;
        for (int i = 0; i < kFolders; ++i) {
            const bool topLevel = i % 5 == 0;
            contents.folders.push_back(FolderState::make(
                QString::number(i + 1), QStringLiteral("Folder %1").arg(i),
                topLevel ? QStringLiteral("0_0") : QString::number(i - i % 5 + 1)));
        }
        for (int i = 0; i < kAccounts; ++i) {
            contents.internetAccounts.push_back(InternetAccountState::make(
                {.id = QString::number(kFolders + 1 + i),
                 .name = QStringLiteral("Account %1 of the site").arg(i),
                 .parentID = QString::number(i % kFolders + 1),
                 .urls = {QStringLiteral("https://site%1.example.com/login").arg(i)},
                 .login = QStringLiteral("user%1@mail.example").arg(i),
                 .password = QStringLiteral("password-%1").arg(i)}));
        }
        const auto unlocked = std::make_shared<const PersoVaultStateUnlocked>(std::move(contents));
        auto services = std::make_shared<VaultServices>();
        services->unlockedPersoVaultState = [unlocked](std::int64_t) { return unlocked; };
        // A stand-in estimate: the strength is not what the screen pays for.
        auto strengths = std::make_shared<AccountStrengthCache>(
            currentErrorReporter(), [](const AccountPasswordFields&) { return EntropicStrength::strong; },
            [](auto work, auto done) { done(work()); });
        lists = std::make_unique<VaultListStates>(roots, vaultList, services, std::make_shared<ListStateServices>(),
                                                  currentErrorReporter(), strengths);
        trees = std::make_unique<FolderTreeStates>(roots, *lists, currentErrorReporter());
        auto storage = std::make_shared<SimpleStorage>(KelvaroFiles::inDirectory(dir.path()), nullptr);
        listStates = std::make_unique<CredentialListStates>(FoldedFolders::Dependencies{
            std::make_shared<FoldingStatePersistor>(storage), [this] { return roots.currentVault.value(); },
            [] { return QStringList(); }, currentErrorReporter()});
        roots.setCurrentVault(1, false);
        lists->internetAccountListState.value();  // strengths weighed once, as after the opening
    }

    CredentialsViewModel::Dependencies dependencies() {
        CredentialsViewModel::Dependencies d;
        d.trees = trees.get();
        d.listStates = listStates.get();
        d.accessLevel = [](const QString&) { return AccessLevel::OwnerAccess; };
        d.accountCount = [this](AggStrength level) { return lists->useAccountCount(level, nullptr); };
        d.accounts = &lists->internetAccountListState;
        d.later = [](std::function<void()> work) { work(); };
        return d;
    }
};

LargeVault& largeVault() {
    static LargeVault vault;
    return vault;
}

// The list's rows built from the tree and the first frame painted, in a window of the
// program's size.
void BM_RowsAndFirstPaint(benchmark::State& state) {
    LargeVault& vault = largeVault();
    for (auto _ : state) {
        CredentialsViewModel viewModel(vault.dependencies());
        CredentialListView list(&viewModel.rows(), {}, false);
        list.resize(1024, 640);
        benchmark::DoNotOptimize(list.grab());
        state.counters["rows"] = double(viewModel.rows().size());
    }
}
BENCHMARK(BM_RowsAndFirstPaint)->Unit(benchmark::kMillisecond);

// A letter typed or deleted in the search: the search state changes, the tree is rebuilt and
// searched, the rows follow, the list reloads them and paints its frame.
void BM_SearchKeystroke(benchmark::State& state) {
    LargeVault& vault = largeVault();
    CredentialsViewModel viewModel(vault.dependencies());
    CredentialListView list(&viewModel.rows(), {}, false);
    QObject::connect(&viewModel, &CredentialsViewModel::rowsChanged, &list, &CredentialListView::reload);
    list.resize(1024, 640);
    (void)list.grab();
    const QString texts[] = {state.range(0) == 0 ? QStringLiteral("site12") : QStringLiteral("acco"),
                             state.range(0) == 0 ? QStringLiteral("site1") : QStringLiteral("acc")};
    vault.trees->setSearch(texts[1]);
    int next = 0;
    for (auto _ : state) {
        vault.trees->setSearch(texts[next]);
        next = 1 - next;
        benchmark::DoNotOptimize(list.grab());
    }
    state.counters["rows"] = double(viewModel.rows().size());
    vault.trees->setSearch(QString());
}
BENCHMARK(BM_SearchKeystroke)->ArgName("matchesAll")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Painted off screen: the bench needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
