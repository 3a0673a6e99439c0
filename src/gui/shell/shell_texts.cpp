#include "gui/shell/shell_texts.h"

namespace kelvaro {

ShellLanguage shellLanguageOf(const QLocale& locale) {
    return locale.language() == QLocale::French ? ShellLanguage::french : ShellLanguage::english;
}

namespace shell_texts {

QString startError(ShellLanguage language, const QString& supportEmail) {
    if (language == ShellLanguage::french) {
        return QStringLiteral(
                   "L'application n'a pas pu s'initialiser.\n\nNe désinstallez pas l'application pour ne pas "
                   "perdre vos données.\n\nÉcrivez à ") +
               supportEmail + QLatin1Char('.');
    }
    return QStringLiteral(
               "The app could not initialize.\n\nDo not uninstall the app because that would remove your "
               "data.\n\nWrite to ") +
           supportEmail + QLatin1Char('.');
}

QString quit(ShellLanguage language) {
    return language == ShellLanguage::french ? QStringLiteral("Quitter") : QStringLiteral("Quit");
}

QString rootFolder(ShellLanguage language) {
    return language == ShellLanguage::french ? QStringLiteral("Dossier racine") : QStringLiteral("Root folder");
}

QString appName() {
    return QStringLiteral("Kelvaro");
}

}  // namespace shell_texts

}  // namespace kelvaro
