/*
 * Reduces addresses and response bodies to short descriptions. bodyShape tries the cases in order:
 * empty, HTML judged by its first characters, then JSON, with plain text as the answer when
 * parsing fails. For a JSON object it names some keys, each filtered by shownKey, and for other
 * kinds it gives the type and, for a list, its size.
 */
#include "foundation/exceptions/server_answer_redaction.h"
#include "foundation/redaction.h"

#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>

#include <QStringList>
#include <QUrl>

namespace kelvaro {

namespace {

constexpr int kNamedKeys = 8;
constexpr int kKeyLength = 40;

// A key as it may be shown: printable ASCII of the usual key alphabet, cut short.
QString shownKey(std::string_view key) {
    QString out;
    for (const char c : key.substr(0, kKeyLength)) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '-' || c == '.';
        out.append(plain ? QChar::fromLatin1(c) : QChar(u'?'));
    }
    if (key.size() > std::size_t(kKeyLength)) out.append(QStringLiteral("…"));
    return out;
}

QString characters(qsizetype count) {
    return QString::number(count) + (count == 1 ? QStringLiteral(" character") : QStringLiteral(" characters"));
}

}  // namespace

QString redactedUrl(const QString& url) {
    const QUrl parsed(url);
    // The placeholder repeats nothing of an address that cannot be parsed.
    if (!parsed.isValid()) return QStringLiteral("<unreadable address>");
    return redactedUrl(parsed);
}

QString bodyShape(const QString& body) {
    if (body.isEmpty()) return QStringLiteral("empty body");
    // Trimming lets a page that begins with line breaks still count as HTML, as long as its tag
    // falls within these 64 characters.
    const QString start = body.left(64).trimmed();
    if (start.startsWith(QLatin1String("<!DOCTYPE html"), Qt::CaseInsensitive) ||
        start.startsWith(QLatin1String("<html"), Qt::CaseInsensitive))
        return QStringLiteral("HTML page of ") + characters(body.size());

    const QByteArray utf8 = body.toUtf8();
    boost::system::error_code error;
    // The overload with an error code reports malformed text without throwing, which makes it an
    // ordinary case here.
    const boost::json::value value =
        boost::json::parse(std::string_view(utf8.constData(), std::size_t(utf8.size())), error);
    if (error) return QStringLiteral("text of ") + characters(body.size());
    switch (value.kind()) {
        case boost::json::kind::object: {
            const auto& object = value.get_object();
            if (object.empty()) return QStringLiteral("JSON object without keys");
            QStringList keys;
            for (const auto& entry : object) {
                if (keys.size() == kNamedKeys) break;
                keys.append(shownKey(entry.key()));
            }
            QString shape = QStringLiteral("JSON object with keys ") + keys.join(QStringLiteral(", "));
            // An object of 11 keys lists the first 8 and ends with " and 3 more".
            if (object.size() > std::size_t(kNamedKeys))
                shape += QStringLiteral(" and ") + QString::number(object.size() - std::size_t(kNamedKeys)) +
                         QStringLiteral(" more");
            return shape;
        }
        case boost::json::kind::array:
            return QStringLiteral("JSON array of ") + QString::number(value.get_array().size()) +
                   (value.get_array().size() == 1 ? QStringLiteral(" item") : QStringLiteral(" items"));
        case boost::json::kind::string:
            return QStringLiteral("JSON string");
        case boost::json::kind::null:
            return QStringLiteral("JSON null");
        case boost::json::kind::bool_:
            return QStringLiteral("JSON boolean");
        default:
            return QStringLiteral("JSON number");
    }
}

}  // namespace kelvaro
