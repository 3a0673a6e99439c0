/*
 * Turns a DetailedStrength into what the user sees: a text colour, a background colour and one
 * advice sentence. The aggregate level decides the colours alone; the sentence also depends on the
 * duplicate count and the entropic strength. Nothing is stored, so the functions can be called in
 * any order.
 */
#include "gui/controls/strength_display.h"

#include "gui/theme/kelvaro_theme_data.h"

namespace kelvaro {

// White goes with the filled backgrounds that bgColor gives red and orange; the other levels have
// a transparent one and keep the primary colour.
QColor DetailedStrengthX::textColor(const DetailedStrength& strength) {
    switch (strength.aggStrength) {
    case AggStrength::red:
    case AggStrength::orange: return Qt::white;
    case AggStrength::green:
    case AggStrength::unknown: return KelvaroColors::primary;
    }
    return KelvaroColors::primary;
}

QColor DetailedStrengthX::bgColor(const DetailedStrength& strength) {
    switch (strength.aggStrength) {
    case AggStrength::red: return KelvaroColors::error;
    case AggStrength::orange: return KelvaroColors::amber;
    case AggStrength::green:
    case AggStrength::unknown: return Qt::transparent;
    }
    return Qt::transparent;
}

QString DetailedStrengthX::description(const DetailedStrength& strength) {
    const int n = strength.duplicateCount;
    switch (strength.aggStrength) {
    case AggStrength::unknown: return qtTrId("strength_description_unknown");
    case AggStrength::green: return qtTrId("strength_description_green");
    case AggStrength::orange:
        // Without duplicates the sentence takes no number, so this test comes before the entropic
        // strength is looked at.
        if (n == 0) return qtTrId("strength_description_orange");
        if (strength.entropicStrength == EntropicStrength::medium)
            return qtTrId("strength_description_orange_medium_and_duplicate").arg(n);
        return qtTrId("strength_description_orange_strong_but_duplicate").arg(n);
    case AggStrength::red:
        if (n == 0) return qtTrId("strength_description_red");
        // With red, weak and n = 3, the weak-and-duplicate sentence is chosen and 3 is filled in.
        if (strength.entropicStrength == EntropicStrength::weak)
            return qtTrId("strength_description_red_weak_and_duplicate").arg(n);
        if (strength.entropicStrength == EntropicStrength::medium)
            return qtTrId("strength_description_red_medium_but_duplicate").arg(n);
        return qtTrId("strength_description_red_strong_but_duplicate").arg(n);
    }
    return qtTrId("strength_description_unknown");
}

}  // namespace kelvaro
