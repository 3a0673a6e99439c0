#pragma once
// The few texts of the application frame that show before (or without) the localisation layer:
// the start-error page, the tray menu and the root folder's name. English is the fallback.

#include <QLocale>
#include <QString>

namespace kelvaro {

enum class ShellLanguage { english, french };

// French for a French locale, English for any other.
ShellLanguage shellLanguageOf(const QLocale& locale);

namespace shell_texts {

// The body of the start-error page, with the support address.
QString startError(ShellLanguage language, const QString& supportEmail);
QString quit(ShellLanguage language);
QString rootFolder(ShellLanguage language);
QString appName();

}  // namespace shell_texts

}  // namespace kelvaro
