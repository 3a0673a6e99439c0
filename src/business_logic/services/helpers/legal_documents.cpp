/*
 * Builds the documents' addresses from the host, a language code inserted as given and a fixed
 * file name, so a document published under another name needs a change here.
 */
#include "business_logic/services/helpers/legal_documents.h"

namespace kelvaro {

QString getTermsOfServiceUrl(const QString& languageCode) {
    return QLatin1String(kLegalDocumentsHost) + QStringLiteral("/terms-of-service/") + languageCode +
           QStringLiteral("/20210621.pdf");
}

QString getPrivacyPolicyUrl(const QString& languageCode) {
    return QLatin1String(kLegalDocumentsHost) + QStringLiteral("/privacy-policy/") + languageCode +
           QStringLiteral("/2023-07-24.pdf");
}

}  // namespace kelvaro
