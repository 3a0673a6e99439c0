#pragma once
// Normalisation of the texts that take part in a search, applied to both sides.

#include <QString>

namespace kelvaro {

// Lower case, accents and ligatures reduced to one base letter, then only a-z, 0-9 and "@"
// kept: "Crème Brûlée" and a search typed as "creme brulee" both give "cremebrulee".
QString prepareForSearchMatch(const QString& text);

}  // namespace kelvaro
