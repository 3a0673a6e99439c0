#pragma once
// Addresses of the legal documents, opened in the in-app document viewer.

#include <QString>

namespace kelvaro {

// The product's web host that serves the documents.
inline constexpr const char* kLegalDocumentsHost = "https://www.kelvaro.com";

// <host>/terms-of-service/<language>/20210621.pdf
QString getTermsOfServiceUrl(const QString& languageCode);
// <host>/privacy-policy/<language>/2023-07-24.pdf
QString getPrivacyPolicyUrl(const QString& languageCode);

}  // namespace kelvaro
