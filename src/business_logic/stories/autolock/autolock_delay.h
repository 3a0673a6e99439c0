#pragma once
// How long an unlocked vault stays open once the window is hidden: the offered delays, the
// rule that combines the user's choice with a pro server's default and maximum, and the
// values the vault screens read. Each vault keeps its own effective delay; the notifiers show
// those of the current vault, so a server answer about another vault never changes them.

#include "business_logic/business_state/state_roots/current_vault.h"
#include "foundation/observable.h"

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace kelvaro {

struct AutolockDurationOption {
    QString label;
    std::int64_t seconds = 0;
};

// "0s" … "12h", shortest first.
const std::vector<AutolockDurationOption>& platformDurationOptions();
inline constexpr std::int64_t platformDefaultDuration = 1800;
// The largest delay when no server sets one.
inline constexpr std::int64_t _defaultMax = 43200;

struct EffectiveAutolockDelay {
    std::int64_t delay = platformDefaultDuration;
    std::int64_t maxDelay = _defaultMax;
    bool operator==(const EffectiveAutolockDelay&) const = default;
};

// The user's delay counts when it is one of the options, capped by the server's maximum; else
// the server's default, else the platform default. A result that is not an option becomes the
// platform default. A result above the server's maximum becomes the longest option within it.
EffectiveAutolockDelay _initAutolockDelayState(std::optional<std::int64_t> serverDefault,
                                               std::optional<std::int64_t> serverMax,
                                               std::optional<std::int64_t> userDelay);

class AutolockDelayStates {
public:
    AutolockDelayStates() = default;
    AutolockDelayStates(const AutolockDelayStates&) = delete;
    AutolockDelayStates& operator=(const AutolockDelayStates&) = delete;

    // The current vault's effective delay and the largest delay its user may choose (seconds).
    Observable<std::int64_t> autolockDelayNotifier{platformDefaultDuration};
    Observable<std::int64_t> autolockMaxDelayNotifier{_defaultMax};
    // The current vault's lock-with-session preference.
    Observable<bool> shouldAutolockWithSessionState{false};

    // Keeps the vault's delays; shows them when the vault is the current one.
    void setVaultDelays(std::int64_t vaultIndex, EffectiveAutolockDelay delays);
    std::optional<EffectiveAutolockDelay> vaultDelays(std::int64_t vaultIndex) const;
    // Shows the delays kept for the new current vault (none kept: the notifiers stay).
    void currentVaultChanged(const std::optional<CurrentVault>& current);

private:
    std::optional<std::int64_t> _currentIndex;
    std::map<std::int64_t, EffectiveAutolockDelay> _byVault;
};

}  // namespace kelvaro
