#pragma once
// Addresses carrying HTTP basic credentials, for sites that ask for them.

#include "business_logic/services/helpers/safe_uri.h"

#include <QString>

namespace kelvaro {

// Every character other than ASCII letters, digits and - _ . ! ~ * ' ( ) as "%XX" of its
// UTF-8 bytes.
QString encodeUriComponent(const QString& text);

// The same scheme, host, port (a default one not written) and path, with
// "login:password" (each encoded as a component) as user information; query and fragment
// are dropped. The last-resort address of an unreadable text is returned as it is:
// credentials never go to an address the user did not type.
SafeUri buildHttpBasicUrl(const SafeUri& uri, const QString& login, const QString& password);
QString buildHttpBasicUrlString(const QString& url, const QString& login, const QString& password);

}  // namespace kelvaro
