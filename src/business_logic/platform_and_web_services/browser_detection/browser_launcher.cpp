/*
 * Finds browsers through two sources, first the known executable names on PATH, then the
 * ".desktop" entries in the application folders, and starts the program found. Both sources take
 * their names from one table by browser. The entry reader is a plain function over text, shared by
 * the program search and the icon lookup. Nothing is cached: listing and opening each search
 * again, so a browser installed or removed in between is noticed, while the folders searched stay
 * those given at construction.
 */
#include "business_logic/platform_and_web_services/browser_detection/browser_launcher.h"

#include "business_logic/platform_and_web_services/browser_detection/browser_catalog.h"
#include "foundation/exceptions/browser_exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace kelvaro {

namespace {

// Both lists are in order of preference, the first hit wins. The executables are looked for on
// PATH, and the desktop ids become file names once ".desktop" is added.
struct LinuxNames {
    QStringList executables;
    QStringList desktopIds;
};

LinuxNames linuxNamesOf(BrowserApp browser) {
    switch (browser) {
        case BrowserApp::googlechrome:
            return {{QStringLiteral("google-chrome"), QStringLiteral("google-chrome-stable"),
                     QStringLiteral("chromium"), QStringLiteral("chromium-browser")},
                    {QStringLiteral("google-chrome"), QStringLiteral("chromium"), QStringLiteral("chromium-browser"),
                     QStringLiteral("org.chromium.Chromium")}};
        case BrowserApp::firefox:
            return {{QStringLiteral("firefox"), QStringLiteral("firefox-esr")},
                    {QStringLiteral("firefox"), QStringLiteral("firefox-esr"), QStringLiteral("org.mozilla.firefox")}};
        case BrowserApp::edge:
            return {{QStringLiteral("microsoft-edge"), QStringLiteral("microsoft-edge-stable")},
                    {QStringLiteral("microsoft-edge"), QStringLiteral("com.microsoft.Edge")}};
        case BrowserApp::opera:
            return {{QStringLiteral("opera")}, {QStringLiteral("opera")}};
        case BrowserApp::brave:
            return {{QStringLiteral("brave-browser"), QStringLiteral("brave")},
                    {QStringLiteral("brave-browser"), QStringLiteral("com.brave.Browser")}};
        case BrowserApp::vivaldi:
            return {{QStringLiteral("vivaldi"), QStringLiteral("vivaldi-stable")},
                    {QStringLiteral("vivaldi"), QStringLiteral("vivaldi-stable")}};
        case BrowserApp::tor:
            return {{QStringLiteral("torbrowser-launcher")},
                    {QStringLiteral("torbrowser"), QStringLiteral("torbrowser-launcher")}};
        case BrowserApp::safari:
        case BrowserApp::unknown:
            // Empty lists leave nothing to search for, so these two are never reported as
            // installed here.
            return {};
    }
    return {};
}

bool isExecutableFile(const QString& path) {
    // The file test is needed because a folder usually carries the execute permission too.
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

std::optional<QString> onPath(const QString& name, const QStringList& directories) {
    for (const QString& directory : directories) {
        // QDir takes an empty path as the current folder, so without this a program lying there
        // could be picked up.
        if (directory.isEmpty()) continue;
        const QString candidate = QDir(directory).filePath(name);
        if (isExecutableFile(candidate)) return candidate;
    }
    return std::nullopt;
}

// The first word of an Exec value, with the quoting rules of desktop entries.
QString firstExecWord(const QString& exec) {
    // For example, "/opt/My App/run" in double quotes followed by %U gives /opt/My App/run: the
    // space inside the quotes is kept, the one after them ends the word. Quoted and unquoted
    // pieces that touch are joined into one word.
    QString word;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            // Inside quotes a backslash gives the next character as it stands, so an escaped quote
            // does not close the quoting. A backslash at the very end has no next character and is
            // kept itself.
            if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
                word += exec[++i];
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                word += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c.isSpace()) {
            // Leading spaces are skipped; only a space after some text ends the word.
            if (!word.isEmpty()) break;
        } else {
            word += c;
        }
    }
    return word;
}

}  // namespace

// Goes through the text line by line, gathering values only inside the main group, and judges type
// and visibility at the end because the keys may come in any order.
std::optional<DesktopEntry> readDesktopEntry(const QString& desktopFileText) {
    bool inEntry = false;
    QString exec;
    QString icon;
    bool hidden = false;
    bool application = false;
    for (const QString& raw : desktopFileText.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Any other group switches reading off, so the Exec of a "[Desktop Action new-window]"
            // group cannot stand in for the application's own.
            inEntry = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        if (!inEntry) continue;
        // Only the first equals sign splits the line, so a value may hold more of them. Comments
        // and blank lines without one are passed over.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0) continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        // The first non-empty Exec and Icon are kept, whereas for Hidden and Type the last line
        // counts. Keys must match exactly, so a translated "Icon[fr]" is not taken for "Icon".
        if (key == QStringLiteral("Exec") && exec.isEmpty()) exec = value;
        if (key == QStringLiteral("Icon") && icon.isEmpty()) icon = value;
        if (key == QStringLiteral("Hidden")) hidden = value == QStringLiteral("true");
        if (key == QStringLiteral("Type")) application = value == QStringLiteral("Application");
    }
    // An entry without a Type line is refused as well, since application starts as false.
    if (hidden || !application) return std::nullopt;
    DesktopEntry entry;
    const QString program = firstExecWord(exec);
    // A first word such as %U is a field code and not a program. The entry is still returned then,
    // so that its icon can be used.
    if (!program.isEmpty() && !program.startsWith(QLatin1Char('%'))) entry.program = program;
    if (!icon.isEmpty()) entry.icon = icon;
    return entry;
}

std::optional<QString> desktopEntryProgram(const QString& desktopFileText) {
    const auto entry = readDesktopEntry(desktopFileText);
    return entry ? entry->program : std::nullopt;
}

namespace {

// The browser's application entries in the folders, in order of its names, then of the folders.
template <typename F>
auto firstDesktopEntry(BrowserApp browser, const QStringList& applicationDirectories, F take)
    -> std::invoke_result_t<F, const DesktopEntry&> {
    // The names are the outer loop, so "firefox.desktop" in the last folder is preferred to
    // "firefox-esr.desktop" in the first.
    for (const QString& id : linuxNamesOf(browser).desktopIds) {
        for (const QString& directory : applicationDirectories) {
            QFile file(QDir(directory).filePath(id + QStringLiteral(".desktop")));
            if (!file.open(QIODevice::ReadOnly)) continue;
            // At most 65536 bytes are read, which bounds the work on an oversized file; keys
            // beyond that are not seen.
            const auto entry = readDesktopEntry(QString::fromUtf8(file.read(1 << 16)));
            if (!entry) continue;
            // An entry from which take gets nothing does not end the search. An icon missing in
            // one folder's entry can come from the next entry, and a program that cannot be run
            // gives way to a later one.
            if (auto taken = take(*entry)) return taken;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<QString> browserDesktopIcon(BrowserApp browser, const QStringList& applicationDirectories) {
    return firstDesktopEntry(browser, applicationDirectories, [](const DesktopEntry& entry) { return entry.icon; });
}

LinuxBrowserLauncher::Places LinuxBrowserLauncher::systemPlaces() {
    Places places;
    // Read once, when the places are made; a later change of PATH does not reach a launcher that
    // already exists. With PATH unset the list is empty, and only absolute programs from desktop
    // entries can be found.
    places.pathDirectories = QProcessEnvironment::systemEnvironment()
                                 .value(QStringLiteral("PATH"))
                                 .split(QLatin1Char(':'), Qt::SkipEmptyParts);
    places.applicationDirectories = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    places.startDetached = [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };
    return places;
}

LinuxBrowserLauncher::LinuxBrowserLauncher(Places places) : _places(std::move(places)) {}

std::optional<QString> LinuxBrowserLauncher::programOf(BrowserApp browser) const {
    // All executable names are tried on all PATH folders before any desktop entry is opened.
    const LinuxNames names = linuxNamesOf(browser);
    for (const QString& executable : names.executables)
        if (const auto found = onPath(executable, _places.pathDirectories)) return found;
    const QStringList& path = _places.pathDirectories;
    return firstDesktopEntry(browser, _places.applicationDirectories,
                             [&path](const DesktopEntry& entry) -> std::optional<QString> {
                                 if (!entry.program) return std::nullopt;
                                 const QString& program = *entry.program;
                                 // An absolute path must itself be an executable file, and a bare
                                 // name is looked up on the same PATH folders as above. A relative
                                 // path such as bin/run is refused, as its meaning would depend on
                                 // the current folder.
                                 if (program.startsWith(QLatin1Char('/')))
                                     return isExecutableFile(program) ? std::optional(program) : std::nullopt;
                                 if (program.contains(QLatin1Char('/'))) return std::nullopt;
                                 return onPath(program, path);
                             });
}

QCoro::Task<std::vector<BrowserApp>> LinuxBrowserLauncher::getInstalledBrowsers() {
    std::vector<BrowserApp> found;
    // Each browser is tested once, so one that has several matching names still appears once.
    for (const BrowserApp browser : allBrowserApps())
        if (programOf(browser)) found.push_back(browser);
    co_return found;
}

QCoro::Task<void> LinuxBrowserLauncher::desktopOpenOrThrow(BrowserApp browser, QString address) {
    // Searched anew instead of relying on an earlier listing. As this is a coroutine, both
    // exceptions below reach the caller when the task is awaited.
    const auto program = programOf(browser);
    if (!program) throw CannotOpenBrowser(browserDisplayName(browser), -1, QStringLiteral("not installed"));
    // The address is one argument of its own: no shell ever reads it.
    if (!_places.startDetached || !_places.startDetached(*program, {address}))
        throw CannotOpenBrowser(browserDisplayName(browser), -1, QStringLiteral("could not start"));
    co_return;
}

}  // namespace kelvaro
