/*
 * Decides which column feeds which field, then what kind of row the collected texts make.
 * fromHeader looks up each header cell in a table built from importColumnNames, and the reader
 * uses the resulting columns to fill an ImportRowTexts. That goes to classifyImportRow for files
 * of other programs, or to classifyOwnExportRow for our own export, where the rules for a secure
 * code differ.
 */
#include "business_logic/services/csv/import_columns.h"

#include "business_logic/services/csv/urls_separators.h"

#include <QHash>

namespace kelvaro {

const QStringList& importColumnNames(ImportField field) {
    // The lists stand in the order of ImportField, whose value is the index. None may be longer
    // than kMaxNamesPerField, because a name's position indexes an array of that size in
    // fromHeader.
    static const std::array<QStringList, kImportFieldCount> names{
        QStringList{QStringLiteral("name"), QStringLiteral("title"), QStringLiteral("account")},
        QStringList{QStringLiteral("urls"), QStringLiteral("url"), QStringLiteral("web site"),
                    QStringLiteral("login_uri")},
        QStringList{QStringLiteral("username"), QStringLiteral("login"), QStringLiteral("login name"),
                    QStringLiteral("login_username")},
        QStringList{QStringLiteral("password"), QStringLiteral("pwd"), QStringLiteral("login_password")},
        QStringList{QStringLiteral("note"), QStringLiteral("comments"), QStringLiteral("notes")},
        QStringList{QStringLiteral("folder"), QStringLiteral("group")},
        QStringList{QStringLiteral("totp"), QStringLiteral("login_totp")},
    };
    return names[static_cast<std::size_t>(field)];
}

namespace {

struct RowTexts {
    QString name, urlText, username, password, note, folder, totp;

    // Moves the texts out of the array. account and code move them on again, so only one of the
    // two may be called, and only once.
    explicit RowTexts(ImportRowTexts& texts) {
        auto take = [&texts](ImportField field) { return std::move(texts[static_cast<std::size_t>(field)]); };
        name = take(ImportField::name);
        urlText = take(ImportField::urls);
        username = take(ImportField::username);
        password = take(ImportField::password);
        note = take(ImportField::note);
        folder = take(ImportField::folder);
        totp = take(ImportField::totp);
    }

    CSVParseResult account(QStringList urls) {
        return CSVParseResultInternetAccount{std::move(folder),   std::move(note),     std::move(name), std::move(urls),
                                             std::move(username), std::move(password), std::move(totp)};
    }
    CSVParseResult code(QString code) {
        return CSVParseResultSecureCode{std::move(folder), std::move(note), std::move(name), std::move(code)};
    }
};

}  // namespace

std::optional<CSVParseResult> classifyImportRow(ImportRowTexts texts) {
    RowTexts row(texts);
    if (!row.urlText.isEmpty() || !row.username.isEmpty() || !row.totp.isEmpty())
        return row.account(row.urlText.isEmpty() ? QStringList{} : UrlsSeparators::toList(row.urlText));
    // An empty password makes the note the code; it is copied, not moved, so the row keeps it as
    // its note too. A name alone, or a password without a name, gives no row.
    if (!row.name.isEmpty() && (!row.note.isEmpty() || !row.password.isEmpty()))
        return row.code(row.password.isEmpty() ? row.note : std::move(row.password));
    return std::nullopt;
}

bool isOwnExportSecureCode(bool hasUrls, const QString& username, const QString& totp) {
    return !hasUrls && username.isEmpty() && totp.isEmpty();
}

CSVParseResult classifyOwnExportRow(ImportRowTexts texts, QStringView urlSeparator) {
    RowTexts row(texts);
    if (isOwnExportSecureCode(!row.urlText.isEmpty(), row.username, row.totp)) return row.code(std::move(row.password));
    // Splitting an empty text would give a list of one empty address, hence the test first.
    return row.account(row.urlText.isEmpty() ? QStringList{} : row.urlText.split(urlSeparator.toString()));
}

ImportColumns ImportColumns::fromHeader(const QStringList& header) {
    return fromHeader(static_cast<std::size_t>(header.size()),
                      [&header](std::size_t j) -> std::optional<QString> { return header[qsizetype(j)]; });
}

// Gives the field index and the rank: "pwd" is {3, 1}. fromHeader prefers the lowest rank, so
// "urls" wins over "url" wherever the two columns stand.
std::optional<std::pair<std::size_t, std::size_t>> ImportColumns::_placeOfName(const QString& name) {
    static const QHash<QString, std::pair<std::size_t, std::size_t>> places = [] {
        QHash<QString, std::pair<std::size_t, std::size_t>> table;
        for (std::size_t f = 0; f < kImportFieldCount; ++f) {
            const QStringList& names = importColumnNames(static_cast<ImportField>(f));
            // A name listed under two fields would silently go to the later one, so names must
            // stay unique across the lists.
            for (qsizetype k = 0; k < names.size(); ++k) table.insert(names[k], {f, std::size_t(k)});
        }
        return table;
    }();
    const auto found = places.constFind(name);
    if (found == places.constEnd()) return std::nullopt;
    return *found;
}

// False means that no header cell matched a known name, so each field would read as empty.
bool ImportColumns::any() const {
    for (const auto& column : _columns)
        if (column) return true;
    return false;
}

}  // namespace kelvaro
