#pragma once
// Normalisation of the texts that take part in a search, applied to both sides.

#include <QString>
#include <QStringView>

#include <string>

namespace kelvaro {

// Case and accents folded, ligatures reduced to one base letter, then only letters, digits
// and "@" kept, in every script: "Crème Brûlée" and a search typed as "creme brulee" both give
// "cremebrulee", "Пароль" gives "пароль" and "銀行" stays "銀行".
QString prepareForSearchMatch(const QString& text);
// The same appended to out (in UTF-8, which for it is ASCII) for a plain ASCII text; false, with
// nothing appended, for any other.
bool appendAsciiForSearchMatch(QStringView text, std::string& out);
// The same without the shortcut for plain ASCII texts (which gives the same result).
QString prepareForSearchMatchUnicode(const QString& text);

}  // namespace kelvaro
