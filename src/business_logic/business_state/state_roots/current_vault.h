#pragma once
// Which vault the screens show: its index in the vault list and whether it is a pro vault.

#include <QString>

#include <cstddef>
#include <cstdint>

namespace kelvaro {

struct CurrentVault {
    std::int64_t index = 0;
    bool isPro = false;

    bool operator==(const CurrentVault&) const = default;
    std::size_t hash() const;
    QString toString() const;  // CurrentVault(index: 1, isPro: false)
};

}  // namespace kelvaro

template <>
struct std::hash<kelvaro::CurrentVault> {
    std::size_t operator()(const kelvaro::CurrentVault& v) const noexcept { return v.hash(); }
};
