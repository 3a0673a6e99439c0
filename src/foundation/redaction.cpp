#include "foundation/redaction.h"

#include <QRegularExpression>

namespace kelvaro {

namespace {

// scheme "://" authority path [? or # and the rest]; an address ends at white space or a quote.
const QRegularExpression& addressPattern() {
    static const QRegularExpression pattern(
        QStringLiteral(R"(([A-Za-z][A-Za-z0-9+.\-]*://)([^\s/?#"'<>]*)([^\s?#"'<>]*)([?#][^\s"'<>]*)?)"));
    return pattern;
}

}  // namespace

QString redactedUrl(const QUrl& url) {
    if (!url.isValid()) return redactUrlsIn(url.toString());
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
}

QString redactUrlsIn(const QString& text) {
    if (!text.contains(QLatin1String("://"))) return text;
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    auto it = addressPattern().globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(text).mid(copied, m.capturedStart() - copied);
        QString authority = m.captured(2);
        // A password may itself hold "@": the host follows the last one.
        const auto at = authority.lastIndexOf(u'@');
        if (at >= 0) authority = authority.mid(at + 1);
        out += m.captured(1) + authority + m.captured(3);
        copied = m.capturedEnd();
    }
    out += QStringView(text).mid(copied);
    return out;
}

}  // namespace kelvaro
