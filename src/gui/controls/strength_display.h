#pragma once
// How a password's strength shows: colours by aggregate level and the advice sentence.

#include "business_logic/services/password/password_strength.h"

#include <QColor>
#include <QString>

namespace kelvaro {

// The size of the warning icon beside the estimator's warning on a password, wherever it shows.
inline constexpr int kPasswordWarningIconSize = 36;

class DetailedStrengthX {
public:
    DetailedStrengthX() = delete;

    static QColor textColor(const DetailedStrength& strength);
    static QColor bgColor(const DetailedStrength& strength);
    // In the current language, the duplicate count built in.
    static QString description(const DetailedStrength& strength);
};

}  // namespace kelvaro
