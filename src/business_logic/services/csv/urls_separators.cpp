/*
 * One separator is chosen for the whole text and the others stay inside the parts: "a - b,c" gives
 * "a" and "b,c".
 */
#include "business_logic/services/csv/urls_separators.h"

namespace kelvaro::UrlsSeparators {

QStringList toList(const QString& text) {
    static const QString dash = QStringLiteral(" - ");
    if (text.contains(dash)) return text.split(dash);
    if (text.contains(QLatin1Char('\n'))) return text.split(QLatin1Char('\n'));
    if (text.contains(QLatin1Char(','))) return text.split(QLatin1Char(','));
    return QStringList{text};
}

}  // namespace kelvaro::UrlsSeparators
