#pragma once
// The order of names in the credential list and the folder picker.

#include <QStringView>

namespace kelvaro {

// Compares the names lower-cased, a run of decimal digits by its numeric value, every other
// character by code unit: "x2" < "x10" < "y". Of two equal values, the one written with fewer
// leading zeros comes first ("x2" < "x02"). Negative, zero or positive.
int compareNamesNaturally(QStringView a, QStringView b);

inline bool naturallyBefore(QStringView a, QStringView b) {
    return compareNamesNaturally(a, b) < 0;
}

}  // namespace kelvaro
