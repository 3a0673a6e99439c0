// A link that opens the program: from the command line, or handed over by a second start.
#include "fuzz/fuzz_target.h"
#include "gui/shell/app_links.h"

#include <QUrl>

using namespace kelvaro;

KELVARO_FUZZ_TARGET(app_link) {
    const QString text = fuzz::asQString(data, size);
    const QString webAppHost = QStringLiteral("app.kelvaro.test");
    // As a second start hands it over.
    const QUrl handedOver(text, QUrl::StrictMode);
    const auto kind = appLinkKindOf(handedOver, webAppHost);
    if (kind == AppLinkKind::totp) KELVARO_FUZZ_CHECK(handedOver.scheme() == QLatin1String("otpauth"));
    // The log never shows a query (codes, secrets) nor a fragment.
    const QString logged = appLinkLogText(handedOver);
    KELVARO_FUZZ_CHECK(!logged.contains(QLatin1Char('?')) && !logged.contains(QLatin1Char('#')));

    // As the command line gives it.
    if (const auto link = appLinkFromArguments({QStringLiteral("kelvaro"), text})) {
        KELVARO_FUZZ_CHECK(link->isValid() && !link->isRelative());
        (void)appLinkKindOf(*link, webAppHost);
        const QString loggedArgument = appLinkLogText(*link);
        KELVARO_FUZZ_CHECK(!loggedArgument.contains(QLatin1Char('?')) && !loggedArgument.contains(QLatin1Char('#')));
    }
    return 0;
}
