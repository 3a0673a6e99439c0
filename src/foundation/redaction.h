#pragma once
// What logs, breadcrumbs and error reports may show of an address: its scheme, host, port and
// path. User-info can hold a password and queries hold tokens, codes and e-mails, so both go,
// and so does the fragment.

#include <QString>
#include <QUrl>

namespace kelvaro {

// The address without its user-info, query and fragment.
QString redactedUrl(const QUrl& url);

// The text with every "scheme://" address in it shortened the same way; the rest unchanged.
QString redactUrlsIn(const QString& text);

}  // namespace kelvaro
