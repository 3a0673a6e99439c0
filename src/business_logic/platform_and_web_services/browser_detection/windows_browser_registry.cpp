/*
 * Holds the decisions around browser detection on Windows, while the caller runs the processes and
 * supplies the environment and file checks. The two queries give the arguments to run, their
 * outputs go through startMenuInternetClientNames, and the names go on to detectWindowsBrowsers,
 * which turns to candidate paths for browsers the registry does not name. To open one, the caller
 * runs windowsOpenArguments and passes the exit code and error output to windowsOpenFailed.
 */
#include "business_logic/platform_and_web_services/browser_detection/windows_browser_registry.h"

#include "business_logic/platform_and_web_services/browser_detection/browser_catalog.h"

#include <QRegularExpression>

#include <algorithm>

namespace kelvaro {

namespace {

// Takes at most one name per line, the pattern's first group. Lines that do not match, such as
// blank ones or the queried key itself, are dropped.
QStringList clientNamesIn(const QString& output, const QRegularExpression& pattern) {
    QStringList names;
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        const auto match = pattern.match(line);
        if (match.hasMatch()) names << match.captured(1);
    }
    return names;
}

QString replaceVariables(QString path, const std::function<QString(const QString&)>& variable) {
    // The percent signs are part of what is replaced, so PROGRAMFILES does not touch
    // %PROGRAMFILES(X86)%. The lookup is called for all three names, even those the path does not
    // hold.
    for (const char* name : {"USERNAME", "PROGRAMFILES", "PROGRAMFILES(X86)"}) {
        const QString key = QString::fromLatin1(name);
        path.replace(QLatin1Char('%') + key + QLatin1Char('%'), variable(key));
    }
    return path;
}

// Either text is enough: a client called "Firefox-1234" lacks "mozilla firefox" but holds the
// command "firefox". Without a start command only the display name counts, so that an absent
// command cannot match.
bool namedInRegistry(BrowserApp browser, const QStringList& registryNames) {
    const QString display = browserDisplayName(browser).toLower();
    const auto command = windowsStartCommand(browser);
    return std::any_of(registryNames.begin(), registryNames.end(), [&](const QString& name) {
        const QString lower = name.toLower();
        return lower.contains(display) || (command && lower.contains(command->toLower()));
    });
}

}  // namespace

QStringList windowsMachineBrowsersQuery() {
    return {QStringLiteral("query"), QStringLiteral("HKLM\\SOFTWARE\\Clients\\StartMenuInternet")};
}

QStringList windowsUserBrowsersQuery() {
    return {QStringLiteral("query"), QStringLiteral("HKCU\\SOFTWARE\\Clients\\StartMenuInternet")};
}

QStringList startMenuInternetClientNames(const std::optional<QString>& machineOutput,
                                         const std::optional<QString>& userOutput) {
    // The name ends at the next backslash or line end, so a deeper key still gives the client's
    // name and a carriage return left by the line split stays out. At least one character is
    // required after StartMenuInternet and its backslash.
    static const QRegularExpression machine(
        QStringLiteral(R"(HKEY_LOCAL_MACHINE\\SOFTWARE\\Clients\\StartMenuInternet\\([^\\\r\n]+))"));
    static const QRegularExpression user(
        QStringLiteral(R"(HKEY_CURRENT_USER\\SOFTWARE\\Clients\\StartMenuInternet\\([^\\\r\n]+))"));
    QStringList names;
    // An absent output adds nothing, so one failed query does not lose the other's names. A
    // browser registered in both places is listed twice here; detection still reports it once.
    if (machineOutput) names << clientNamesIn(*machineOutput, machine);
    if (userOutput) names << clientNamesIn(*userOutput, user);
    return names;
}

QStringList windowsCandidatePaths(BrowserApp browser) {
    // Builds the three places in order: the user's own folder, then the two program folders, which
    // share one relative path. For Opera the second is %PROGRAMFILES%\Opera\opera.exe. The
    // variables stay in the text until detection replaces them.
    const auto under = [](const QString& local, const QString& programFiles) {
        return QStringList{QStringLiteral("C:\\Users\\%USERNAME%\\") + local,
                           QStringLiteral("%PROGRAMFILES%\\") + programFiles,
                           QStringLiteral("%PROGRAMFILES(X86)%\\") + programFiles};
    };
    switch (browser) {
        case BrowserApp::googlechrome:
            return under(QStringLiteral("AppData\\Local\\Google\\Chrome\\Application\\chrome.exe"),
                         QStringLiteral("Google\\Chrome\\Application\\chrome.exe"));
        case BrowserApp::firefox:
            return under(QStringLiteral("AppData\\Local\\Mozilla Firefox\\firefox.exe"),
                         QStringLiteral("Mozilla Firefox\\firefox.exe"));
        case BrowserApp::edge:
            return under(QStringLiteral("AppData\\Local\\Microsoft\\Edge\\Application\\msedge.exe"),
                         QStringLiteral("Microsoft\\Edge\\Application\\msedge.exe"));
        case BrowserApp::opera:
            return under(QStringLiteral("AppData\\Local\\Programs\\Opera\\opera.exe"),
                         QStringLiteral("Opera\\opera.exe"));
        case BrowserApp::brave:
            return under(QStringLiteral("AppData\\Local\\BraveSoftware\\Brave-Browser\\Application\\brave.exe"),
                         QStringLiteral("BraveSoftware\\Brave-Browser\\Application\\brave.exe"));
        case BrowserApp::vivaldi:
            return under(QStringLiteral("AppData\\Local\\Vivaldi\\Application\\vivaldi.exe"),
                         QStringLiteral("Vivaldi\\Application\\vivaldi.exe"));
        case BrowserApp::tor:
            return under(QStringLiteral("Desktop\\Tor Browser\\Browser\\tor.exe"),
                         QStringLiteral("Tor Browser\\Browser\\tor.exe"));
        case BrowserApp::safari:
        case BrowserApp::unknown:
            // Without paths, these two can be detected by a registry name only.
            return {};
    }
    return {};
}

std::vector<BrowserApp> detectWindowsBrowsers(const QStringList& registryNames,
                                              const std::function<QString(const QString&)>& environmentVariable,
                                              const std::function<bool(const QString&)>& fileExists) {
    std::vector<BrowserApp> found;
    for (const BrowserApp browser : allBrowserApps()) {
        // A registry match settles it, and no file is looked up for that browser.
        if (namedInRegistry(browser, registryNames)) {
            found.push_back(browser);
            continue;
        }
        for (const QString& path : windowsCandidatePaths(browser)) {
            if (fileExists(replaceVariables(path, environmentVariable))) {
                found.push_back(browser);
                // Stops at the first existing path; going on would add the same browser again for
                // a second installation.
                break;
            }
        }
    }
    return found;
}

std::optional<QStringList> windowsOpenArguments(BrowserApp browser, const QString& address) {
    const auto command = windowsStartCommand(browser);
    // Safari and unknown have no command, so the caller must handle an empty result before
    // starting anything.
    if (!command) return std::nullopt;
    QString escaped = address;
    escaped.replace(QLatin1Char('&'), QStringLiteral("^&"));
    return QStringList{QStringLiteral("/c"), QStringLiteral("start ") + *command + QLatin1Char(' ') + escaped};
}

bool windowsOpenFailed(int exitCode, const QString& errorOutput) {
    // Both signs are needed: exit code 1 with no error text counts as started, and so does exit
    // code 0 with a warning.
    return exitCode != 0 && !errorOutput.isEmpty();
}

}  // namespace kelvaro
