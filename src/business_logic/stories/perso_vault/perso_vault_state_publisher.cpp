// The fold of a personal vault's events into the state it publishes.

#include "business_logic/stories/perso_vault/perso_vault_state_publisher.h"

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_to_ui_model/tree/folder_tree_states.h"
#include "business_logic/external_models/events/decode_failures.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_vault/folded_contents.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "business_logic/stories/session/shown_vault_release.h"
#include "foundation/async.h"
#include "foundation/background_threads.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/next_turn.h"

namespace kelvaro {

namespace {
// Freeing the fold of a large vault (every element object) takes milliseconds: the last
// reference to a replaced state goes to a worker. Safe as states are immutable and hold no
// QObject; an element still shared with the new state only loses a reference there.
void releaseAway(PersoVaultState replaced) {
    auto* unlocked = std::get_if<std::shared_ptr<const PersoVaultStateUnlocked>>(&replaced);
    if (!unlocked || !*unlocked || unlocked->use_count() > 1) return;
    releaseOnWorker(std::move(*unlocked));
}

// From this many accounts on, a rebuild after a synchronisation counts the passwords' uses on a
// worker.
constexpr std::size_t kCountAwayFrom = 2000;
}  // namespace

std::shared_ptr<const PersoVaultStateUnlocked> PersoVaultStatePublisher::_foldAll() {
    if (!_vault._rawContent) throw VaultLockedException();
    const auto& sharedVaults = _vault.sharing().sharedVaultOrchestrators;
    std::vector<std::pair<QString, std::vector<KelvaroEvent>>> shared;
    shared.reserve(sharedVaults.size());
    for (const auto& [id, orchestrator] : sharedVaults)
        shared.emplace_back(id, orchestrator ? orchestrator->allSharedVaultEvents() : std::vector<KelvaroEvent>{});
    // Only what the log gained since the last rebuild is folded, in the common case.
    const ReportedDecodeFailures reported(*_vault._reporter);
    return _logFold.fold(_vault._rawContent->eventList, _vault._rawContent->eventQueue, shared);
}

std::shared_ptr<const PersoVaultStateUnlocked> PersoVaultStatePublisher::initWithEvents() {
    auto state = _foldAll();
    _replaceState(state);
    return state;
}

void PersoVaultStatePublisher::_replaceState(std::shared_ptr<const PersoVaultStateUnlocked> state) {
    if (_vault._wipePending) return;
    PersoVaultState replaced = _vault.value();
    _vault.setValue(std::move(state));
    releaseAway(std::move(replaced));
}

void PersoVaultStatePublisher::_rebuildFullState() {
    initWithEvents();
    if (auto environment = _vault._weakEnvironment.lock(); environment && environment->browserExtensionRefresh)
        environment->browserExtensionRefresh();
}

QCoro::Task<void> PersoVaultStatePublisher::rebuildFullStateInTurns() {
    auto self = _vault.shared_from_this();
    // A large vault's fold starts a turn of its own: what ran before it in this turn (a
    // synchronisation's walks of the log) and the fold would make one long task together.
    if (_vault._rawContent && isLargeLog(*_vault._rawContent)) {
        co_await nextTurn();
        if (!_vault.isUnlocked()) co_return;
    }
    // Held weakly: the state this one replaces is let go where _replaceState lets it go.
    const std::weak_ptr<const PersoVaultStateUnlocked> published = _vault.unlockedState();
    auto state = _foldAll();
    // Nothing new since the state shown (the rebuild that follows a synchronisation's own): it stays.
    if (const auto shown = _vault.unlockedState(); shown && sameFoldedContents(*state, *shown)) co_return;
    if (state->internetAccounts.size() >= kCountAwayFrom && !_vault._wipePending) {
        // Hashing every password takes longer than a frame: the state is published in a later
        // turn, with the counts a worker made of it.
        QFuture<std::shared_ptr<PasswordOccurrences>> counting =
            runGivingWay(persoVaultTextPool(), [state, counts = _vault.accountChecks().emptyCounts()]() mutable {
                auto counted = std::make_shared<PasswordOccurrences>(std::move(counts));
                for (const auto& account : state->internetAccounts)
                    if (account) counted->add(account->password);
                return counted;
            });
        // Counted before this thread awaited it (held up meanwhile), the awaiting would go on
        // at once and publish in the very task that folded: it goes on in the next turn instead.
        const bool countedAlready = counting.isFinished();
        auto finished = whenFinished(counting);
        co_await finished;
        const std::shared_ptr<PasswordOccurrences> counted = counting.takeResult();
        if (countedAlready) co_await nextTurn();
        // Locked meanwhile, or a rebuild published what this one folded and more.
        if (!_vault.isUnlocked() || published.lock() != _vault.unlockedState()) co_return;
        _vault.accountChecks().offerCounts(state, std::move(*counted));
    }
    _publishFolded(std::move(state));
}

void PersoVaultStatePublisher::_publishFolded(std::shared_ptr<const PersoVaultStateUnlocked> state) {
    _replaceState(std::move(state));
    if (auto environment = _vault._weakEnvironment.lock(); environment && environment->browserExtensionRefresh)
        environment->browserExtensionRefresh();
}

void PersoVaultStatePublisher::_publishLocked() {
    auto environment = _vault._weakEnvironment.lock();
    const ShownVaultRelease shown(environment.get());
    _vault.setValue(PersoVaultStateLocked::make());
    if (!environment) return;
    environment->folderTreeStates->resetFilter();
    environment->folderTreeStates->setSearch(QString());
    if (environment->browserExtensionRefresh) environment->browserExtensionRefresh();
    const auto current = environment->roots->currentVault.value();
    if (current && current->index == _vault._publicDescription.index)
        environment->roots->currentVault.setValue(std::nullopt);
}

}  // namespace kelvaro
