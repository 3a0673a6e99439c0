#pragma once
// Small comparisons of texts and lists of texts.

#include <QString>
#include <QStringList>

#include <optional>

namespace kelvaro {

// Same length and equal texts at every position.
bool sameLists(const QStringList& a, const QStringList& b);
// a equals b, or b is none and a is empty.
bool areEqualOrBothEmptyOrNull(const QString& a, const std::optional<QString>& b);

}  // namespace kelvaro
