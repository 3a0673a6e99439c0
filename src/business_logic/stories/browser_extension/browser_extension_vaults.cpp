/*
 * Finds the unlocked vault behind an index and turns the vault list into the content the
 * extensions receive. A found vault pairs its orchestrator with the unlocked state read at that
 * moment: accounts and folders come from that snapshot, while access levels are asked of the
 * orchestrator at each call. The list is built in two sweeps, the first asking the cache for
 * strengths across the unlocked vaults, the second building the trees with what has been weighed
 * by then.
 */
#include "business_logic/stories/browser_extension/browser_extension_vaults.h"

#include "business_logic/business_state/element_states/vault_tree_for_be.h"
#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"
#include "business_logic/business_to_ui_model/lists/account_strength_cache.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_wiring.h"
#include "foundation/exceptions/exceptions.h"

#include <unordered_map>

namespace kelvaro {

std::optional<UnlockedVaultForBE> UnlockedVaultForBE::find(const DeviceEnvironment& environment,
                                                           std::int64_t vaultIndex) {
    // One pair, orchestrator and state, is filled before this is returned and the other stays
    // null; the methods below choose the vault's kind by testing for null.
    UnlockedVaultForBE vault;
    if (auto pro = proVaultOrchestrator(environment, vaultIndex)) {
        if (auto state = pro->unlockedState()) {
            vault._pro = std::move(pro);
            vault._proState = std::move(state);
            return vault;
        }
    }
    // A pro vault that is missing or locked ends up here, so a personal vault of the same index
    // can still answer.
    if (auto perso = environment.personalVault(vaultIndex)) {
        auto state = perso->unlockedState();
        if (state && perso->isUnlocked()) {
            vault._perso = std::move(perso);
            vault._persoState = std::move(state);
            return vault;
        }
    }
    return std::nullopt;
}

// The reference points into the state held by this object, so the object must be kept while the
// list is read.
const std::vector<std::shared_ptr<const InternetAccountState>>& UnlockedVaultForBE::internetAccounts() const {
    return _proState ? _proState->internetAccounts : _persoState->internetAccounts;
}

const std::vector<std::shared_ptr<const FolderState>>& UnlockedVaultForBE::folders() const {
    return _proState ? _proState->folders : _persoState->folders;
}

std::shared_ptr<const InternetAccountState> UnlockedVaultForBE::account(const QString& id) const {
    for (const auto& account : internetAccounts())
        if (account->id == id) return account;
    return nullptr;
}

AccessLevel UnlockedVaultForBE::accessLevel(const QString& elementId) const {
    return _pro ? _pro->accessLevel(elementId) : _perso->elements().accessLevel(elementId);
}

void UnlockedVaultForBE::requireAccess(const QString& elementId, SharedVaultOperation operation) const {
    if (!AccessPolicy::allows(accessLevel(elementId), operation)) throw SharedVaultAccessDeniedException();
}

// Shares ownership of the whole state while pointing at one account inside it, without a copy. The
// account must belong to this state; otherwise nothing here would keep it alive.
std::shared_ptr<const InternetAccountState> UnlockedVaultForBE::held(const InternetAccountState& account) const {
    if (_proState) return std::shared_ptr<const InternetAccountState>(_proState, &account);
    return std::shared_ptr<const InternetAccountState>(_persoState, &account);
}

namespace {

// The strengths of one vault's tree: asked of the cache for every account whose level shows
// one, before the tree is built, so that a cache that weighs at once (tests) has them all.
class TreeStrengths {
public:
    TreeStrengths(const UnlockedVaultForBE& vault, AccountStrengthCache& cache) : _vault(vault), _cache(cache) {}

    void ask() {
        _asked.reserve(_vault.internetAccounts().size());
        for (const auto& account : _vault.internetAccounts()) {
            // Accounts skipped here are not queued in advance; should the tree ask for one anyway,
            // the call operator looks it up then.
            if (!changesContent(_vault.accessLevel(account->id))) continue;
            const auto key = _cache.keyOf(*account);
            // Keyed by address, which stays valid and unique because the vault holds its state for
            // as long as this object is used.
            _asked.emplace(account.get(), Asked{key, _cache.levelOf(key, account)});
        }
    }

    DetailedStrength operator()(const InternetAccountState& account) {
        const auto found = _asked.find(&account);
        // The outer optional tells whether the account has been weighed; the inner one is the
        // result. An empty inner value is still an answer and goes on to detailed, while an empty
        // outer one becomes unknown.
        std::optional<std::optional<EntropicStrength>> level;
        if (found == _asked.end())
            level = _cache.levelOf(_cache.keyOf(account), _vault.held(account));
        else
            // Weighed meanwhile when the cache weighs at once.
            level = found->second.level ? found->second.level : _cache.levelOf(found->second.key, _vault.held(account));
        // Not weighed yet: unknown for now; the arrival asks the extensions to refresh.
        if (!level) return DetailedStrength::unknown();
        return AccountStrengthCache::detailed(*level, 0);
    }

private:
    struct Asked {
        AccountStrengthCache::Key key;
        std::optional<std::optional<EntropicStrength>> level;
    };
    const UnlockedVaultForBE& _vault;
    AccountStrengthCache& _cache;
    std::unordered_map<const InternetAccountState*, Asked> _asked;
};

// strengths refers to the vault in unlocked, so it is declared after it and destroyed before it.
struct ListedVault {
    VaultPublicDescription description;
    std::optional<UnlockedVaultForBE> unlocked;
    std::unique_ptr<TreeStrengths> strengths;
};

}  // namespace

boost::json::object vaultListContentForBE(const DeviceEnvironment& environment, AccountStrengthCache& strengths) {
    std::vector<ListedVault> listed;
    for (const auto& description : environment.vaultListOrchestrator->value())
        listed.push_back({description, UnlockedVaultForBE::find(environment, vaultIndexOf(description)), nullptr});

    strengths.startPass();
    // Starts only once the vector is full: each TreeStrengths keeps a reference into its element,
    // which a later push_back could move.
    for (auto& vault : listed) {
        if (!vault.unlocked) continue;
        vault.strengths = std::make_unique<TreeStrengths>(*vault.unlocked, strengths);
        vault.strengths->ask();
    }
    // Called once, after the last vault has asked and before the first tree is built, so results
    // that come at once are already there for the trees.
    strengths.weighQueued();

    boost::json::array persoVaults;
    boost::json::array proVaults;
    for (auto& vault : listed) {
        // A locked vault keeps this empty and is still listed, with its locked flag true.
        ItemsForBe children;
        if (vault.unlocked) {
            const UnlockedVaultForBE& unlocked = *vault.unlocked;
            TreeStrengths& weighed = *vault.strengths;
            children = computeFoldersAndAccountsForBE(
                unlocked.internetAccounts(), unlocked.folders(),
                [&unlocked](const QString& id) { return unlocked.accessLevel(id); },
                [&weighed](const InternetAccountState& account) { return weighed(account); });
        }
        // Each kind keeps its relative order: personal 1, pro 2, personal 3 gives personal vaults
        // 1, 3 and pro vault 2.
        if (const auto* perso = std::get_if<PersoVaultPublicDescription>(&vault.description)) {
            persoVaults.push_back(
                PersoVaultForBE{perso->index, perso->name, !vault.unlocked.has_value(), std::move(children)}.toMap());
        } else {
            const auto& pro = std::get<ProVaultPublicDescription>(vault.description);
            proVaults.push_back(ProVaultForBE{pro.index, pro.config.bankName, pro.email, !vault.unlocked.has_value(),
                                              std::move(children)}
                                    .toMap());
        }
    }
    boost::json::object content;
    content["persoVaults"] = std::move(persoVaults);
    content["proVaults"] = std::move(proVaults);
    return content;
}

}  // namespace kelvaro
