#pragma once
// A password's strength as the strength bar shows it, and the function that estimates it. A
// plain value, so that view models estimate without knowing the field that shows it.

#include <QString>

#include <functional>

namespace kelvaro {

// What the bar shows: a score from 0 (weakest) to 4 and the estimator's advice.
struct PasswordStrengthEstimate {
    int score = 0;
    QString warning;
    bool operator==(const PasswordStrengthEstimate&) const = default;
};

using StrengthEstimator = std::function<PasswordStrengthEstimate(const QString& password)>;

}  // namespace kelvaro
