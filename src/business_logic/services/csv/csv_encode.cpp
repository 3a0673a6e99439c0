/*
 * Builds the export in one string, with appendField settling guard and quoting for each field.
 * Both decisions look at the raw field and are independent of each other. A CSV reader undoes the
 * quoting first, and withoutFormulaGuard then undoes the guard.
 */
#include "business_logic/services/csv/csv_encode.h"

namespace kelvaro {

namespace {

bool needsFormulaGuard(const QString& field) {
    if (field.isEmpty()) return false;
    switch (field.front().unicode()) {
        case u'=':
        case u'+':
        case u'-':
        case u'@':
        case u'\'':
            return true;
        default:
            return false;
    }
}

bool needsQuotes(const QString& field) {
    for (const QChar c : field) {
        const char16_t u = c.unicode();
        if (u == u',' || u == u'"' || u == u'\r' || u == u'\n') return true;
    }
    return false;
}

void appendField(QString& out, const QString& field) {
    const bool quoted = needsQuotes(field);
    if (quoted) out += QLatin1Char('"');
    // The guard goes inside the quotes, so it is part of the value a reader gets: =A,"B" is
    // written as "'=A,""B""".
    if (needsFormulaGuard(field)) out += QLatin1Char('\'');
    if (quoted) {
        for (const QChar c : field) {
            if (c == QLatin1Char('"')) out += QLatin1Char('"');
            out += c;
        }
    } else {
        out += field;
    }
    if (quoted) out += QLatin1Char('"');
}

}  // namespace

QString encodeCSV(const std::vector<QStringList>& rows) {
    // One for the byte-order mark, then four per field for two quotes, a guard and a comma. It is
    // only an estimate, since doubled quotes can make the string grow further.
    qsizetype size = 1;
    for (const auto& row : rows)
        for (const auto& field : row) size += field.size() + 4;
    QString out;
    out.reserve(size);
    out += QChar(0xFEFF);
    bool firstRow = true;
    for (const auto& row : rows) {
        if (!firstRow) out += QStringLiteral("\r\n");
        firstRow = false;
        bool firstField = true;
        for (const auto& field : row) {
            if (!firstField) out += QLatin1Char(',');
            firstField = false;
            appendField(out, field);
        }
    }
    return out;
}

QString withoutFormulaGuard(QString field) {
    // Expects a field already unquoted; ''x gives 'x, because the second quote is data.
    if (field.startsWith(QLatin1Char('\''))) field.remove(0, 1);
    return field;
}

}  // namespace kelvaro
