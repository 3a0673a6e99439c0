#pragma once
// How an import cell lists several addresses.

#include <QString>
#include <QStringList>

namespace kelvaro::UrlsSeparators {

// Split on " - " when the text holds one, else on line feeds, else on commas; else the text
// alone. Parts are neither trimmed nor filtered.
QStringList toList(const QString& text);

}  // namespace kelvaro::UrlsSeparators
