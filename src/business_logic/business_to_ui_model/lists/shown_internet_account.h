#pragma once
// An internet account as the account list shows it: the vault state's own account object with
// its strength beside it, once weighed. The account is shared with the vault's state, not
// copied for the strength, so a large vault's accounts are held once.

#include "business_logic/business_state/element_states/internet_account_state.h"
#include "business_logic/services/password/password_strength.h"

#include <initializer_list>
#include <iterator>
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

// The account list: made whole, then never changed, and shared by whoever holds it (the
// list's published value, the elements the trees are made of), so that a large vault's list is
// held once rather than copied for each. It reads like the const vector it holds.
class InternetAccountList {
public:
    using Items = std::vector<ShownInternetAccount>;
    using value_type = ShownInternetAccount;
    using const_iterator = Items::const_iterator;
    using iterator = const_iterator;
    using size_type = std::size_t;

    InternetAccountList() = default;
    InternetAccountList(Items items)  // NOLINT: a list made whole converts
        : _items(items.empty() ? nullptr : std::make_shared<const Items>(std::move(items))) {}
    InternetAccountList(std::initializer_list<ShownInternetAccount> items) : InternetAccountList(Items(items)) {}
    template <std::input_iterator It>
    InternetAccountList(It first, It last) : InternetAccountList(Items(first, last)) {}

    const Items& items() const { return _items ? *_items : noItems(); }
    std::size_t size() const { return items().size(); }
    bool empty() const { return _items == nullptr; }
    const ShownInternetAccount& operator[](std::size_t i) const { return items()[i]; }
    const ShownInternetAccount& at(std::size_t i) const { return items().at(i); }
    const ShownInternetAccount& front() const { return items().front(); }
    const ShownInternetAccount& back() const { return items().back(); }
    const_iterator begin() const { return items().begin(); }
    const_iterator end() const { return items().end(); }

    // The same entries; the very same list is told without reading them.
    bool operator==(const InternetAccountList& other) const {
        return _items == other._items || items() == other.items();
    }

private:
    static const Items& noItems() {
        static const Items none;
        return none;
    }
    std::shared_ptr<const Items> _items;
};
// The vault states' own lists.
using InternetAccountStates = std::vector<std::shared_ptr<const InternetAccountState>>;

}  // namespace kelvaro
