/*
 * Builds the list and folder tree states over in-memory maps, so a test decides what each vault
 * holds and when background work finishes. Publishing counts the passwords, stores the new state
 * and then notifies the roots, upon which the lists read back through the service lambdas.
 * Strength work is not run at that point: it collects in a queue until the test drains it. The
 * free functions at the end build elements with just the fields a test cares about.
 */
#pragma once
// The list states over a registry of their own: personal and pro states to hand out by vault
// index, password counts as an orchestrator keeps them, and a strength that counts its calls.

#include "business_logic/business_to_ui_model/lists/login_suggestions.h"
#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/business_to_ui_model/tree/folder_tree_states.h"
#include "support/recording_error_reporter.h"

#include <QCoreApplication>

#include <functional>
#include <map>
#include <memory>

namespace kelvaro::testing {

// The services and the strength cache hold lambdas that capture this, so a fixture has to stay
// where it was built. Member order matters too: the reporter and registry come before what is
// built from them, and trees comes after lists, so it is destroyed first, as it was constructed on
// a reference to them.
struct ListFixture {
    ScopedRecordingReporter reporter;
    std::shared_ptr<CascadeStateNotifier> registry = std::make_shared<CascadeStateNotifier>();
    StateRoots roots{registry};
    VaultListOrchestrator vaultList{registry, reporter.reporter};
    std::shared_ptr<VaultServices> vaultServices = std::make_shared<VaultServices>();
    std::shared_ptr<ListStateServices> services = std::make_shared<ListStateServices>();

    // An index without an entry here is a locked or unknown vault: the lookup then gives null.
    std::map<std::int64_t, std::shared_ptr<const PersoVaultStateUnlocked>> persoStates;
    std::map<std::int64_t, std::shared_ptr<const ProVaultStateUnlocked>> proStates;
    // Read with at(), so a test that leads to this question must first enter the vault's index, or
    // std::out_of_range is thrown.
    std::map<std::int64_t, bool> hasPassword;
    // Per vault index, as each orchestrator keeps its own.
    std::map<std::int64_t, std::map<QString, int>> passwordCounts;
    // Counts estimates, not accounts, so a test can tell a reused result from one weighed again.
    int strengthCalls = 0;
    // Batches sent to the workers, run when a test says so.
    std::vector<std::pair<std::function<AccountStrengthCache::BatchResults()>,
                          std::function<void(AccountStrengthCache::BatchResults)>>>
        batches;

    std::shared_ptr<AccountStrengthCache> strengths = std::make_shared<AccountStrengthCache>(
        reporter.reporter,
        [this](const AccountPasswordFields& account) {
            // Counted when the work runs, not when it is queued: the number stays put until a
            // batch is executed. For example "abc" (3) is weak, "abcd" (4) medium and "password"
            // (8) strong.
            ++strengthCalls;
            // Length stands in for the estimate: short is weak, long is strong.
            return account.password.size() < 4   ? EntropicStrength::weak
                   : account.password.size() < 8 ? EntropicStrength::medium
                                                 : EntropicStrength::strong;
        },
        [this](auto work, auto done) { batches.emplace_back(std::move(work), std::move(done)); });

    // Runs the batches on their way and hands their results back, as the workers and the
    // event loop would.
    void weighStrengths() {
        // Loops because handing results back or delivering events can queue further batches; it
        // ends when a round adds none.
        while (!batches.empty()) {
            // The queue is moved out before the run, since a batch added by a callback would
            // otherwise invalidate the iteration.
            auto pending = std::move(batches);
            batches.clear();
            for (auto& [work, done] : pending) done(work());
            // Delivers what the results posted to the event loop, so the lists have taken them in
            // before the queue is checked again.
            QCoreApplication::sendPostedEvents();
        }
    }

    std::unique_ptr<VaultListStates> lists;
    std::unique_ptr<FolderTreeStates> trees;

    ListFixture() {
        vaultServices->unlockedPersoVaultState = [this](std::int64_t index) {
            const auto found = persoStates.find(index);
            return found == persoStates.end() ? nullptr : found->second;
        };
        vaultServices->hasPassword = [this](std::int64_t index) { return hasPassword.at(index); };
        services->unlockedProVaultState = [this](std::int64_t index) {
            const auto found = proStates.find(index);
            return found == proStates.end() ? nullptr : found->second;
        };
        services->passwordOccurrencesCount = [this](const CurrentVault& vault, const QString& password) {
            // operator[] makes an empty map for a vault never counted, so each password there
            // occurs 0 times.
            const auto& counts = passwordCounts[vault.index];
            const auto found = counts.find(password);
            return found == counts.end() ? 0 : found->second;
        };
        // Created after the lambdas above are set, so the services can already be called while the
        // lists are built.
        lists =
            std::make_unique<VaultListStates>(roots, vaultList, vaultServices, services, reporter.reporter, strengths);
        trees = std::make_unique<FolderTreeStates>(roots, *lists, reporter.reporter);
    }

    // Publishes a new state of the vault, as an orchestrator does (counting the passwords first).
    void publishPerso(std::int64_t index, PersoVaultStateUnlocked::Contents contents) {
        // Has to come before the move below, which empties contents, and before the notification,
        // so that the lists find counts that match the new state.
        countPasswords(index, contents.internetAccounts);
        persoStates[index] = std::make_shared<const PersoVaultStateUnlocked>(std::move(contents));
        roots.vaultStateDidUpdate();
    }
    void publishPro(std::int64_t index, ProVaultStateUnlocked::Contents contents) {
        countPasswords(index, contents.internetAccounts);
        proStates[index] = std::make_shared<const ProVaultStateUnlocked>(std::move(contents));
        roots.vaultStateDidUpdate();
    }
    // Drops the vault from both maps, as the index alone does not say which kind it is. The
    // password counts stay until the next publish of that index.
    void lock(std::int64_t index) {
        persoStates.erase(index);
        proStates.erase(index);
        roots.vaultStateDidUpdate();
    }

    void countPasswords(std::int64_t index, const std::vector<std::shared_ptr<const InternetAccountState>>& accounts) {
        auto& counts = passwordCounts[index];
        // Counts describe the latest state only; without this, passwords of the previous one would
        // add up. Two accounts with "pw" and one without a password give a single entry, "pw" with
        // 2.
        counts.clear();
        for (const auto& account : accounts)
            if (account->hasPassword()) ++counts[account->password];
    }
};

// The default password has two characters, so the fixture's estimate calls it weak; pass one of
// eight or more for a strong account, or an empty one for an account that is not counted.
inline std::shared_ptr<const InternetAccountState> account(const QString& id, const QString& name,
                                                           const QString& parentID = QStringLiteral("0_0"),
                                                           const QString& password = QStringLiteral("pw"),
                                                           const QString& login = {}) {
    return InternetAccountState::make(
        {.id = id, .name = name, .parentID = parentID, .login = login, .password = password});
}

inline std::shared_ptr<const SecureCodeState> code(const QString& id, const QString& name,
                                                   const QString& parentID = QStringLiteral("0_0")) {
    return SecureCodeState::make({.id = id, .name = name, .parentID = parentID, .code = QStringLiteral("1234")});
}

inline std::shared_ptr<const ConnectorAccountState> connector(
    const QString& id, const QString& name, const QString& parentID = QStringLiteral("0_0"),
    const QString& url = QStringLiteral("https://partner.example/")) {
    return ConnectorAccountState::make({.id = id, .name = name, .parentID = parentID, .url = url});
}

// Sets the id and title and leaves the other fields as the DTO's defaults.
inline CreditCardDTO card(const QString& id, const QString& title) {
    CreditCardDTO dto;
    dto.id = id;
    dto.cardTitle = title;
    return dto;
}

inline IbanDTO iban(const QString& id, const QString& title) {
    IbanDTO dto;
    dto.id = id;
    dto.ibanTitle = title;
    return dto;
}

inline std::shared_ptr<const FolderState> folder(const QString& id, const QString& name,
                                                 const QString& parentID = QStringLiteral("0_0"),
                                                 bool isSharedVault = false) {
    return FolderState::make(id, name, parentID, isSharedVault);
}

}  // namespace kelvaro::testing
