#pragma once
// The advice card under an account's password: the strength's icon, sentence and colours.

#include "business_logic/services/password/password_strength.h"
#include "gui/controls/icons.h"
#include "gui/controls/panels.h"

#include <QColor>

namespace kelvaro {

struct PasswordAdviceIcon {
    IconName icon;
    QColor colour;
    bool operator==(const PasswordAdviceIcon&) const = default;
};
PasswordAdviceIcon passwordAdviceIcon(AggStrength level);

// An AdviceTile with the look of the strength (sentence from DetailedStrengthX).
AdviceTile* makePasswordAdvice(const DetailedStrength& strength, QWidget* parent = nullptr);

}  // namespace kelvaro
