/*
 * Picks the icon and colour for a password's strength and builds the advice tile with them, taking
 * its sentence and other colours from DetailedStrengthX.
 */
#include "gui/pages/account_tile/password_advice.h"

#include "gui/controls/strength_display.h"
#include "gui/theme/kelvaro_theme_data.h"

namespace kelvaro {

PasswordAdviceIcon passwordAdviceIcon(AggStrength level) {
    switch (level) {
        case AggStrength::red:
            return {IconName::shieldBad, Qt::white};
        case AggStrength::orange:
            return {IconName::shieldMaybe, Qt::white};
        case AggStrength::green:
            return {IconName::shieldGood, KelvaroColors::secondary};
        case AggStrength::unknown:
            break;
    }
    // Reached for unknown, which breaks out of the switch, and for a value outside the enum.
    return {IconName::shieldOutline, KelvaroColors::disabled};
}

AdviceTile* makePasswordAdvice(const DetailedStrength& strength, QWidget* parent) {
    const auto icon = passwordAdviceIcon(strength.aggStrength);
    // The sentence's callback keeps its own copy of strength, since it may run after the caller's
    // object is gone.
    return new AdviceTile(
        DetailedStrengthX::bgColor(strength), icon.icon, icon.colour,
        [strength] { return DetailedStrengthX::description(strength); }, DetailedStrengthX::textColor(strength), 8,
        parent);
}

}  // namespace kelvaro
