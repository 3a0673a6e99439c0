#include "business_logic/services/csv/import_columns.h"

#include "business_logic/services/csv/urls_separators.h"

#include <QHash>

namespace kelvaro {

const QStringList& importColumnNames(ImportField field) {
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

std::optional<CSVParseResult> classifyImportRow(ImportRowTexts texts, QStringView urlSeparator) {
    auto take = [&texts](ImportField field) -> QString { return std::move(texts[static_cast<std::size_t>(field)]); };
    QString name = take(ImportField::name);
    QString urlText = take(ImportField::urls);
    QString username = take(ImportField::username);
    QString password = take(ImportField::password);
    QString note = take(ImportField::note);
    QString folder = take(ImportField::folder);
    QString totp = take(ImportField::totp);

    if (!urlText.isEmpty() || !username.isEmpty() || !totp.isEmpty()) {
        QStringList urls = urlText.isEmpty()        ? QStringList{}
                           : urlSeparator.isEmpty() ? UrlsSeparators::toList(urlText)
                                                    : urlText.split(urlSeparator.toString());
        return CSVParseResultInternetAccount{std::move(folder),   std::move(note),     std::move(name), std::move(urls),
                                             std::move(username), std::move(password), std::move(totp)};
    }
    if (!name.isEmpty() && (!note.isEmpty() || !password.isEmpty())) {
        QString code = password.isEmpty() ? note : std::move(password);
        return CSVParseResultSecureCode{std::move(folder), std::move(note), std::move(name), std::move(code)};
    }
    return std::nullopt;
}

ImportColumns ImportColumns::fromHeader(const QStringList& header) {
    return fromHeader(static_cast<std::size_t>(header.size()),
                      [&header](std::size_t j) -> std::optional<QString> { return header[qsizetype(j)]; });
}

std::optional<std::pair<std::size_t, std::size_t>> ImportColumns::_placeOfName(const QString& name) {
    static const QHash<QString, std::pair<std::size_t, std::size_t>> places = [] {
        QHash<QString, std::pair<std::size_t, std::size_t>> table;
        for (std::size_t f = 0; f < kImportFieldCount; ++f) {
            const QStringList& names = importColumnNames(static_cast<ImportField>(f));
            for (qsizetype k = 0; k < names.size(); ++k) table.insert(names[k], {f, std::size_t(k)});
        }
        return table;
    }();
    const auto found = places.constFind(name);
    if (found == places.constEnd()) return std::nullopt;
    return *found;
}

bool ImportColumns::any() const {
    for (const auto& column : _columns)
        if (column) return true;
    return false;
}

}  // namespace kelvaro
