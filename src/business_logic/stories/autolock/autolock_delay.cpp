/*
 * Picks a vault's autolock delay, in seconds, from the user's choice and the server's default and
 * maximum, and publishes the current vault's delays through two notifiers. Delays are kept by
 * vault index, so they may be set before or after the vault becomes current: whichever comes
 * second updates the notifiers.
 */
#include "business_logic/stories/autolock/autolock_delay.h"

#include <algorithm>

namespace kelvaro {

namespace {
bool isOption(std::int64_t seconds) {
    const auto& options = platformDurationOptions();
    return std::any_of(options.begin(), options.end(),
                       [seconds](const AutolockDurationOption& option) { return option.seconds == seconds; });
}
}  // namespace

// Built on the first call and shared afterwards. The order must stay ascending, because the cap in
// _initAutolockDelayState keeps the last option that fits.
const std::vector<AutolockDurationOption>& platformDurationOptions() {
    static const std::vector<AutolockDurationOption> options{
        {QStringLiteral("0s"), 0},      {QStringLiteral("30s"), 30},     {QStringLiteral("45s"), 45},
        {QStringLiteral("1min"), 60},   {QStringLiteral("3min"), 180},   {QStringLiteral("5min"), 300},
        {QStringLiteral("15min"), 900}, {QStringLiteral("30min"), 1800}, {QStringLiteral("1h"), 3600},
        {QStringLiteral("3h"), 10800},  {QStringLiteral("6h"), 21600},   {QStringLiteral("12h"), 43200},
    };
    return options;
}

EffectiveAutolockDelay _initAutolockDelayState(std::optional<std::int64_t> serverDefault,
                                               std::optional<std::int64_t> serverMax,
                                               std::optional<std::int64_t> userDelay) {
    std::int64_t delay = 0;
    if (userDelay && isOption(*userDelay)) {
        delay = serverMax && *serverMax < *userDelay ? *serverMax : *userDelay;
    } else {
        delay = serverDefault.value_or(platformDefaultDuration);
    }
    // A server value need not be an option. With a user delay of 300 and a maximum of 200, 200 is
    // replaced by the platform default, which the cap below lowers to 180 if it exceeds 200.
    if (!isOption(delay)) delay = platformDefaultDuration;
    // The server's maximum binds every road, the fallbacks included: the longest option it
    // allows (the shortest when it allows none).
    if (serverMax && delay > *serverMax) {
        // A maximum of 100 ends on 60; a negative one matches no option and leaves 0.
        delay = 0;
        for (const auto& option : platformDurationOptions())
            if (option.seconds <= *serverMax) delay = option.seconds;
    }
    return EffectiveAutolockDelay{delay, serverMax.value_or(_defaultMax)};
}

void AutolockDelayStates::setVaultDelays(std::int64_t vaultIndex, EffectiveAutolockDelay delays) {
    _byVault[vaultIndex] = delays;
    // Another vault's delays are only stored; currentVaultChanged publishes them once that vault
    // is current.
    if (_currentIndex != vaultIndex) return;
    autolockDelayNotifier.setValue(delays.delay);
    autolockMaxDelayNotifier.setValue(delays.maxDelay);
}

std::optional<EffectiveAutolockDelay> AutolockDelayStates::vaultDelays(std::int64_t vaultIndex) const {
    const auto found = _byVault.find(vaultIndex);
    if (found == _byVault.end()) return std::nullopt;
    return found->second;
}

void AutolockDelayStates::currentVaultChanged(const std::optional<CurrentVault>& current) {
    _currentIndex = current ? std::optional<std::int64_t>(current->index) : std::nullopt;
    // With no current vault the notifiers keep their last values.
    if (!_currentIndex) return;
    if (const auto delays = vaultDelays(*_currentIndex)) {
        autolockDelayNotifier.setValue(delays->delay);
        autolockMaxDelayNotifier.setValue(delays->maxDelay);
    }
}

}  // namespace kelvaro
