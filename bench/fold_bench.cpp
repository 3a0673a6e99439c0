// Building vault states. Targets: a personal vault log of 100,000 events folded into its
// state in under 200 ms, with four shared vaults; a professional state of 20,000 elements
// rebuilt from its contents in under 100 ms.

#include "business_logic/business_state/vault_state/perso_vault_state.h"
#include "business_logic/business_state/vault_state/pro_vault_state.h"
#include "business_logic/external_models/pro_vault/raw_pro_shared_vault_content.h"
#include "business_logic/external_models/pro_vault/raw_pro_vault_content.h"

#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

namespace {

using namespace kelvaro;

// Times the building of a vault state from data prepared before the loop, once by folding an event
// log and once by rebuilding from lists of elements. The personal log creates folders and
// accounts, then fills up with a fixed rotation of later events until it holds kEvents.
// Identifiers are derived from counters, so later events find the elements made earlier and each
// run works on the same data. The professional benchmark also builds its shared vaults' states
// inside the timed loop.
constexpr int kEvents = 100'000;
constexpr int kFolders = 500;
constexpr int kAccounts = 20'000;

const QString kRoot = QStringLiteral("0_0");

// The counter wraps, so callers can pass any running number from zero up: folderId(512) is folder
// 12.
QString folderId(int i) {
    return QStringLiteral("1_f%1").arg(i % kFolders);
}
QString accountId(int i) {
    return QStringLiteral("1_a%1").arg(i % kAccounts);
}

// A log shaped like a long-lived vault: folders and accounts first, then years of editions,
// moves, new codes and cards, a few deletions and re-creations.
std::vector<KelvaroEvent> personalLog() {
    const DateTime date = DateTime::local(2024, 3, 5, 14, 7, 9);
    std::vector<KelvaroEvent> log;
    log.reserve(kEvents);
    // The first 50 folders are at the root and the others hang under folder i / 10: folder 50
    // under 5, folder 499 under 49. The tree is thus two levels deep, and a parent is created
    // before its children.
    for (int i = 0; i < kFolders; ++i)
        log.push_back(
            FolderCreationEvent{folderId(i), QStringLiteral("Folder %1").arg(i), i < 50 ? kRoot : folderId(i / 10)});
    for (int i = 0; i < kAccounts; ++i)
        log.push_back(InternetAccountCreationEvent{accountId(i),
                                                   QStringLiteral("Site %1").arg(i),
                                                   {QStringLiteral("https://site%1.example/login").arg(i)},
                                                   QStringLiteral("someone@example.com"),
                                                   QStringLiteral("correct horse battery staple"),
                                                   std::nullopt,
                                                   std::nullopt,
                                                   folderId(i),
                                                   date});
    // 20,500 events are in the log by now. Each turn adds exactly one, so the loop runs 79,500
    // times, which is 6,625 full rounds of the 12 cases. A case that added none or several would
    // upset these numbers.
    for (int i = 0; log.size() < kEvents; ++i) {
        // Steps of 7 spread the editions over the accounts instead of following creation order: i
        // = 3,000 gives 21,000, which wraps to account 1,000.
        const QString id = accountId(i * 7);
        switch (i % 12) {
            case 0:
            case 1:
                log.push_back(InternetAccountPasswordEditionEvent{id, QStringLiteral("Tr0ub4dor&3-%1").arg(i), date});
                break;
            case 2:
                log.push_back(InternetAccountNameEditionEvent{id, QStringLiteral("Renamed %1").arg(i), date});
                break;
            case 3:
                log.push_back(InternetAccountMoveEvent{id, folderId(i), date});
                break;
            case 4:
                log.push_back(InternetAccountUrlsEditionEvent{
                    id, {QStringLiteral("https://a.example"), QStringLiteral("https://")}, date});
                break;
            case 5:
                log.push_back(InternetAccountNoteEditionEvent{id, QStringLiteral("note %1").arg(i), date});
                break;
            case 6:
                log.push_back(SecureCodeCreationEvent{QStringLiteral("1_s%1").arg(i), QStringLiteral("Door"),
                                                      QStringLiteral("1234"), folderId(i), std::nullopt});
                break;
            case 7:
                // Renames the code created one turn earlier: i = 6 creates 1_s6 and i = 7 renames
                // it. The two cases must stay next to each other.
                log.push_back(
                    SecureCodeNameEditionEvent{QStringLiteral("1_s%1").arg(i - 1), QStringLiteral("Gate"), date});
                break;
            case 8:
                log.push_back(FolderEditionEvent{folderId(i), QStringLiteral("Folder %1 bis").arg(i), date});
                break;
            case 9:
                log.push_back(CreditCardCreationEvent{QStringLiteral("1_c%1").arg(i), QStringLiteral("Visa"),
                                                      QStringLiteral("4970100000000000"), QStringLiteral("J DOE"), date,
                                                      QStringLiteral("75001"), QStringLiteral("123")});
                break;
            case 10:
                // Later events can name an account that is already gone. i = 10 deletes account
                // 130, i = 48,590 renames it (7 * 48,590 wraps to 130) and i = 60,010 deletes it
                // again, so the fold also meets these cases.
                log.push_back(InternetAccountDeletionEvent{accountId(i * 13)});
                break;
            default:
                // Uses an identifier that the first part of the log has already created: i = 11
                // gives account 143.
                log.push_back(InternetAccountCreationEvent{accountId(i * 13),
                                                           QStringLiteral("Again %1").arg(i),
                                                           {QStringLiteral("https://again.example")},
                                                           QStringLiteral("me"),
                                                           QStringLiteral("pw"),
                                                           std::nullopt,
                                                           std::nullopt,
                                                           folderId(i),
                                                           date});
                break;
        }
    }
    return log;
}

// Each pair is a shared vault's identifier and its own log of 252 events. The identifiers must
// match those of the creation events that the benchmark puts into the personal log.
std::vector<std::pair<QString, std::vector<KelvaroEvent>>> sharedLogs() {
    std::vector<std::pair<QString, std::vector<KelvaroEvent>>> logs;
    for (int v = 0; v < 4; ++v) {
        std::vector<KelvaroEvent> log{SharedVaultRecipientAdditionEvent{1, QStringLiteral("srv"), QStringLiteral("me")},
                                      SharedVaultNameEditionEvent{QStringLiteral("Team %1").arg(v)}};
        // The account identifiers 0 to 249 are the same in all four vaults, so they only identify
        // an account within its vault.
        for (int i = 0; i < 250; ++i)
            log.push_back(InternetAccountCreationEvent{QString::number(i),
                                                       QStringLiteral("Shared %1").arg(i),
                                                       {QStringLiteral("https://shared.example")},
                                                       QStringLiteral("team"),
                                                       QStringLiteral("pw"),
                                                       std::nullopt,
                                                       std::nullopt,
                                                       kRoot,
                                                       DateTime::local(2024, 1, 1)});
        logs.emplace_back(QStringLiteral("1_sv%1").arg(v), std::move(log));
    }
    return logs;
}

void BM_FoldPersonalVault100kEvents(benchmark::State& state) {
    std::vector<KelvaroEvent> log = personalLog();
    for (int v = 0; v < 4; ++v) {
        // Each turn puts one creation event at the front and drops one from the end, which keeps
        // the log at 100,000 events. The four creations end up in reverse order, 1_sv3 first.
        log.insert(log.begin(), SharedVaultCreationEvent{QStringLiteral("1_sv%1").arg(v), QStringLiteral("42"),
                                                         QStringLiteral("a2V5")});
        log.pop_back();
    }
    const auto shared = sharedLogs();
    for (auto _ : state) {
        auto folded = PersoVaultStateUnlocked::initWithEvents(log, shared);
        benchmark::DoNotOptimize(folded);
    }
    // Counts the personal log only. The 1,008 events of the shared logs are folded in the same
    // time but not included in the rate.
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_FoldPersonalVault100kEvents)->Unit(benchmark::kMillisecond);

void BM_RebuildProVault20kElements(benchmark::State& state) {
    RawProVaultContent content;
    // As in the personal log, folders hang under folder i / 10, here with 40 at the root: folder
    // 399 is under 39.
    for (int i = 0; i < 400; ++i)
        content.folderList.push_back(FolderDTO{QString::number(i), QStringLiteral("Folder %1").arg(i),
                                               i < 40 ? kRoot : QString::number(i / 10), false});
    // The identifier ranges do not overlap: folders use 0 to 399, accounts 1,000 to 14,599, codes
    // 20,000 to 22,999 and cards 30,000 to 30,999. Together they make 18,000 elements, with 34
    // accounts in each folder.
    for (int i = 0; i < 13'600; ++i) {
        InternetAccountDTO account;
        account.id = QString::number(1000 + i);
        account.parentID = QString::number(i % 400);
        account.name = QStringLiteral("Site %1").arg(i);
        account.urls = {QStringLiteral("https://site%1.example").arg(i), QStringLiteral("https://")};
        account.login = QStringLiteral("someone@example.com");
        account.password = QStringLiteral("correct horse battery staple");
        content.internetAccountList.push_back(std::move(account));
    }
    for (int i = 0; i < 3'000; ++i)
        content.secureCodeList.push_back(SecureCodeDTO{QString::number(20'000 + i), QString::number(i % 400),
                                                       QStringLiteral("Code"), QStringLiteral("1234"), std::nullopt});
    for (int i = 0; i < 1'000; ++i)
        content.creditCardList.push_back(CreditCardDTO{
            QString::number(30'000 + i), QStringLiteral("Visa"), QStringLiteral("4970100000000000"),
            QStringLiteral("J DOE"), DateTime::local(2027, 8, 31), QStringLiteral("75001"), std::nullopt});
    // The keys are the numbers the shared states are built with below, v + 1, and the values are
    // folders from the list above: 12 is at the root, 40 lies under folder 4.
    content.sharedVaultParentMap = SharedVaultParentMap{{"1", "12"}, {"2", "40"}};

    // Two shared vaults of 1,000 elements each: 20,000 elements in all.
    std::vector<RawProSharedVaultContent> sharedContents;
    for (int v = 1; v <= 2; ++v) {
        std::vector<FolderDTO> folders;
        std::vector<InternetAccountDTO> accounts;
        // Numbering starts from zero again in each shared vault, so these identifiers also occur
        // in the other one and in the main content.
        for (int i = 0; i < 100; ++i)
            folders.push_back(FolderDTO{QString::number(i), QStringLiteral("Sub"), kRoot, false});
        for (int i = 0; i < 900; ++i) {
            InternetAccountDTO account;
            account.id = QString::number(100 + i);
            account.parentID = QString::number(i % 100);
            account.name = QStringLiteral("Shared %1").arg(i);
            account.password = QStringLiteral("pw");
            accounts.push_back(std::move(account));
        }
        sharedContents.emplace_back(1000, std::move(folders), std::move(accounts), std::vector<ConnectorAccountDTO>{},
                                    std::vector<SecureCodeDTO>{}, std::vector<PasswordHistoryEntry>{}, false);
    }

    for (auto _ : state) {
        // A new list each time round, so an iteration pays for building both shared states as well
        // as for the rebuild that takes them in.
        std::vector<std::shared_ptr<const ProSharedVaultState>> shared;
        for (std::size_t v = 0; v < sharedContents.size(); ++v)
            shared.push_back(ProSharedVaultState::fromRawContent(static_cast<std::int64_t>(v + 1), sharedContents[v],
                                                                 QStringLiteral("Team")));
        auto rebuilt = ProVaultStateUnlocked::rebuild(content, shared);
        benchmark::DoNotOptimize(rebuilt);
    }
    // Written out by hand: 18,000 elements of the vault's own plus 2 * 1,000 shared ones. It has
    // to follow any change to the loops above, or the rate will be wrong.
    state.SetItemsProcessed(state.iterations() * 20'000);
}
BENCHMARK(BM_RebuildProVault20kElements)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
