#pragma once
// The texts of the application frame outside its pages: the start-error page, the tray menu and
// the root folder's name. They come from the program's text sets, in the one interface language
// (see Localization), so they never speak another language than the pages.

#include <QString>

namespace kelvaro {

namespace shell_texts {

// The body of the start-error page, with the support address.
QString startError(const QString& supportEmail);
// The start-error page's title.
QString startErrorTitle();
QString quit();
QString rootFolder();
QString appName();

}  // namespace shell_texts

}  // namespace kelvaro
