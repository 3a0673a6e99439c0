#pragma once
// The CSV text of the export.

#include <QString>
#include <QStringList>

#include <vector>

namespace kelvaro {

// A byte-order mark, then the rows separated by CR LF (none after the last one), fields
// separated by ",". A field holding a comma, a double quote, a CR or a LF is written between
// double quotes, each of its double quotes doubled.
//
// A field that begins with "=", "+", "-" or "@" would run as a formula in a spreadsheet
// program: it is written after a "'", as spreadsheets do for typed text. A field that begins
// with "'" gets one too, so a reader removes exactly one leading "'" from any field and gets
// the value back.
QString encodeCSV(const std::vector<QStringList>& rows);

// A field of that text as it was before its "'" was added: one leading "'" removed.
QString withoutFormulaGuard(QString field);

}  // namespace kelvaro
