#pragma once
// An internet account as the account list shows it: the vault state's own account object with
// its strength beside it, once weighed. The account is shared with the vault's state, not
// copied for the strength, so a large vault's accounts are held once.

#include "business_logic/business_state/element_states/internet_account_state.h"
#include "business_logic/services/password/password_strength.h"

#include <memory>
#include <optional>
#include <vector>

namespace kelvaro {

struct ShownInternetAccount {
    std::shared_ptr<const InternetAccountState> account;
    // None until weighed, and for an account without a password.
    std::optional<DetailedStrength> strength;

    ShownInternetAccount() = default;
    // Not weighed (yet): a list of plain accounts converts.
    ShownInternetAccount(std::shared_ptr<const InternetAccountState> shown) : account(std::move(shown)) {}
    ShownInternetAccount(std::shared_ptr<const InternetAccountState> shown, std::optional<DetailedStrength> weighed)
        : account(std::move(shown)), strength(weighed) {}

    const InternetAccountState* operator->() const { return account.get(); }
    const InternetAccountState& operator*() const { return *account; }
    explicit operator bool() const { return bool(account); }

    // The very same account object with the same strength: an entry equal to the former one
    // changes nothing on screen.
    bool operator==(const ShownInternetAccount& other) const = default;
};

using InternetAccountList = std::vector<ShownInternetAccount>;
// The vault states' own lists.
using InternetAccountStates = std::vector<std::shared_ptr<const InternetAccountState>>;

}  // namespace kelvaro
