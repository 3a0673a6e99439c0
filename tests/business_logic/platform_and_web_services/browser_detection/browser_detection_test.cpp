// Finding and opening browsers: this platform's PATH and ".desktop" entries over folders the
// test lays out, and the Windows readers over canned registry output. No browser is started.
#include "business_logic/platform_and_web_services/browser_detection/browser_catalog.h"
#include "business_logic/platform_and_web_services/browser_detection/browser_launcher.h"
#include "business_logic/platform_and_web_services/browser_detection/windows_browser_registry.h"
#include "foundation/exceptions/browser_exceptions.h"
#include "support/run_task.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>

#include <gmock/gmock.h>

namespace kelvaro::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Creates the parent folders first, because QFile does not make them and the open would fail. A
// failed open is a fatal failure, but ASSERT_TRUE returns from this helper only, so the calling
// test keeps running without the file.
void writeFile(const QString& path, const QByteArray& content, bool executable) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    if (executable) file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

// A machine laid out in a temporary folder: two PATH folders and an applications folder.
struct Machine {
    // Must stay the first member: the three paths below are initialised from it, and members are
    // initialised in the order of their declaration.
    TempDir root;
    QString bin = root.file(QStringLiteral("bin"));
    QString localBin = root.file(QStringLiteral("local/bin"));
    QString applications = root.file(QStringLiteral("share/applications"));
    // Each start the launcher asked for, as program and arguments. The callback from launcher()
    // fills it, so a test can see what would have run.
    std::vector<std::pair<QString, QStringList>> started;

    Machine() {
        QDir().mkpath(bin);
        QDir().mkpath(localBin);
        QDir().mkpath(applications);
    }

    void program(const QString& folder, const QString& name, bool executable = true) {
        writeFile(QDir(folder).filePath(name), "#!/bin/sh\n", executable);
    }
    // The id becomes the file name in front of ".desktop", and the lookup recognises a browser's
    // entry by that name.
    void desktopEntry(const QString& id, const QByteArray& content) {
        writeFile(QDir(applications).filePath(id + QStringLiteral(".desktop")), content, false);
    }

    // Gives a new launcher over the same folders, with bin searched as the first PATH folder. The
    // start callback captures this, so the Machine must outlive the launcher and must not be moved
    // while one is in use. It returns true, which the launcher takes as a successful start.
    LinuxBrowserLauncher launcher() {
        return LinuxBrowserLauncher({{bin, localBin}, {applications}, [this](const QString& p, const QStringList& a) {
                                         started.emplace_back(p, a);
                                         return true;
                                     }});
    }
};

// The machine grows step by step and nothing is removed, so Firefox from the second step is still
// expected in the last one.
TEST(LinuxBrowserDetectionTest, FindsNoneOneOrSeveralBrowsersInCatalogueOrder) {
    Machine machine;
    EXPECT_THAT(runTask(machine.launcher().getInstalledBrowsers()), IsEmpty());

    // Placed in the second PATH folder while the first is still empty, so a search that stopped
    // after one folder would miss it.
    machine.program(machine.localBin, QStringLiteral("firefox"));
    EXPECT_THAT(runTask(machine.launcher().getInstalledBrowsers()), ElementsAre(BrowserApp::firefox));

    // Chromium stands for Chrome; a file without the execute bit is no program; an entry whose
    // program is on PATH counts, a hidden one does not.
    machine.program(machine.bin, QStringLiteral("chromium"));
    // The name would match Vivaldi. The missing execute bit is what keeps it out of the final
    // list.
    machine.program(machine.bin, QStringLiteral("vivaldi"), false);
    // This program lies outside both PATH folders, so Brave can be found only through its desktop
    // entry. The entry's Exec is a quoted absolute path followed by %U; the quotes and the field
    // code have to be removed before the file can be looked up.
    machine.program(machine.root.file(QStringLiteral("opt/brave")), QStringLiteral("brave-launcher"));
    machine.desktopEntry(QStringLiteral("brave-browser"),
                         "[Desktop Entry]\nType=Application\nName=Brave\nExec=\"" +
                             machine.root.file(QStringLiteral("opt/brave/brave-launcher")).toUtf8() + "\" %U\n");
    // The wrapper is executable and on PATH, so the entry would count if it were not for
    // Hidden=true. Without this file the test could not tell a hidden entry from one whose program
    // is missing.
    machine.program(machine.bin, QStringLiteral("msedge-wrapper"));
    machine.desktopEntry(QStringLiteral("microsoft-edge"),
                         "[Desktop Entry]\nType=Application\nExec=msedge-wrapper %U\nHidden=true\n");
    // Firefox was installed first but Chrome is listed first: the order comes from the catalogue,
    // not from the folders or the time of installation.
    EXPECT_THAT(runTask(machine.launcher().getInstalledBrowsers()),
                ElementsAre(BrowserApp::googlechrome, BrowserApp::firefox, BrowserApp::brave));
}

TEST(LinuxBrowserDetectionTest, OpensTheBrowserWithTheAddressAsOneArgument) {
    Machine machine;
    machine.program(machine.bin, QStringLiteral("firefox"));
    auto launcher = machine.launcher();
    // The characters ;, & and $( ) would split or expand the address if a shell saw it. It has to
    // reach the start callback unchanged, as one list element.
    const QString address = QStringLiteral("https://app.test/browser-channel-setup?port=1&sessionId=a;b&key=$(x)");
    runTask(launcher.desktopOpenOrThrow(BrowserApp::firefox, address));
    // Fatal on purpose, since the next lines index the first element.
    ASSERT_EQ(machine.started.size(), 1u);
    // The launcher starts the file it found by its full path, not by the bare name, so the program
    // started is the one that was detected.
    EXPECT_EQ(machine.started[0].first, QDir(machine.bin).filePath(QStringLiteral("firefox")));
    EXPECT_EQ(machine.started[0].second, QStringList{address});

    // Not installed, or refused by the system: a typed failure that names only the browser.
    try {
        // Opera was never laid out on this machine, so the launcher has to throw before it calls
        // the start callback.
        runTask(launcher.desktopOpenOrThrow(BrowserApp::opera, address));
        ADD_FAILURE() << "opened a browser that is not there";
    } catch (const CannotOpenBrowser& e) {
        EXPECT_EQ(e.browserName, QStringLiteral("Opera"));
        // The address carries a session id and a key, so the exception's text must not repeat it.
        EXPECT_FALSE(e.toString().contains(address));
    }
    // Firefox does exist in this folder. The failure therefore comes from the callback returning
    // false, which the launcher must turn into the same exception as a missing browser.
    LinuxBrowserLauncher refusing({{machine.bin}, {}, [](const QString&, const QStringList&) { return false; }});
    EXPECT_THROW(runTask(refusing.desktopOpenOrThrow(BrowserApp::firefox, address)), CannotOpenBrowser);
}

TEST(LinuxBrowserDetectionTest, ReadsTheProgramOfADesktopEntry) {
    // Pairs an entry's text with the program read from it; std::nullopt means that the entry
    // offers none. In the second case the quotes go, the space inside them stays and the arguments
    // are dropped, which leaves /opt/My Browser/run. An Exec that holds nothing but a field code
    // such as %U names no program.
    const std::pair<QByteArray, std::optional<QString>> cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=/usr/bin/firefox %u\n", QStringLiteral("/usr/bin/firefox")},
        {"[Desktop Entry]\nType=Application\nExec=\"/opt/My Browser/run\" --new %U\n",
         QStringLiteral("/opt/My Browser/run")},
        // The first Exec of the main group, not an action's.
        {"[Desktop Entry]\nType=Application\nExec=vivaldi %U\n[Desktop Action new]\nExec=other\n",
         QStringLiteral("vivaldi")},
        {"[Desktop Action new]\nExec=other\n", std::nullopt},
        {"[Desktop Entry]\nType=Link\nExec=x\n", std::nullopt},
        {"[Desktop Entry]\nType=Application\nExec=x\nHidden=true\n", std::nullopt},
        {"[Desktop Entry]\nType=Application\nExec=%U\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(desktopEntryProgram(QString::fromUtf8(text)), expected) << text.constData();
}

// The icon a browser's entry names, as written there: the first visible entry of the browser's
// names, in the folders' order.
TEST(LinuxBrowserDetectionTest, FindsTheIconOfABrowsersDesktopEntry) {
    Machine machine;
    const QString userApplications = machine.root.file(QStringLiteral("home/applications"));
    QDir().mkpath(userApplications);
    const QStringList folders{userApplications, machine.applications};
    // Both folders exist but hold no entries yet, which gives no icon rather than an error.
    EXPECT_EQ(browserDesktopIcon(BrowserApp::firefox, folders), std::nullopt);

    // The second Icon line belongs to an action group. The expected "firefox" shows that it does
    // not replace the one of the main group.
    machine.desktopEntry(QStringLiteral("firefox"),
                         "[Desktop Entry]\nType=Application\nExec=firefox %u\nIcon=firefox\n"
                         "[Desktop Action new]\nIcon=other\n");
    machine.desktopEntry(QStringLiteral("chromium"),
                         "[Desktop Entry]\nType=Application\nExec=chromium\nIcon=/opt/chromium/icon.png\n");
    // Chrome's own entry comes before Chromium's, and the user's folder before the system's.
    writeFile(QDir(userApplications).filePath(QStringLiteral("google-chrome.desktop")),
              "[Desktop Entry]\nType=Application\nExec=google-chrome\nIcon=google-chrome\n", false);
    // A visible entry without an Icon line: the browser has an entry but still no icon.
    machine.desktopEntry(QStringLiteral("brave-browser"), "[Desktop Entry]\nType=Application\nExec=brave\n");
    // This entry does name an icon, so Hidden=true is the reason that Vivaldi gets none.
    machine.desktopEntry(QStringLiteral("vivaldi"),
                         "[Desktop Entry]\nType=Application\nExec=vivaldi\nIcon=vivaldi\nHidden=true\n");
    const std::pair<BrowserApp, std::optional<QString>> cases[] = {
        {BrowserApp::firefox, QStringLiteral("firefox")},
        {BrowserApp::googlechrome, QStringLiteral("google-chrome")},
        {BrowserApp::brave, std::nullopt},
        {BrowserApp::vivaldi, std::nullopt},
        {BrowserApp::unknown, std::nullopt},
    };
    for (const auto& [browser, icon] : cases)
        EXPECT_EQ(browserDesktopIcon(browser, folders), icon) << toName(browser).toStdString();
    // With the user's folder left out, no google-chrome entry remains and Chromium's answers for
    // Chrome. Its icon is an absolute path and comes back as it is, just like a theme name.
    EXPECT_EQ(browserDesktopIcon(BrowserApp::googlechrome, {machine.applications}),
              QStringLiteral("/opt/chromium/icon.png"));
}

TEST(WindowsBrowserRegistryTest, ReadsTheClientNamesOfBothHives) {
    // The first key line is the queried key itself and yields no name. From a deeper key such as
    // IEXPLORE.EXE\shell only the part directly below StartMenuInternet is taken. The lines end in
    // CRLF here and in LF below, and both must be read without a stray carriage return in the
    // name.
    const QString machine = QStringLiteral(
        "\r\nHKEY_LOCAL_MACHINE\\SOFTWARE\\Clients\\StartMenuInternet\r\n"
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\Clients\\StartMenuInternet\\Firefox-308046B0AF4A39CB\r\n"
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\Clients\\StartMenuInternet\\Google Chrome\r\n"
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\Clients\\StartMenuInternet\\IEXPLORE.EXE\\shell\r\n");
    // Only the first line counts. The match is case-sensitive, so the lower-case key is passed
    // over, and a key of the other hive is ignored in the user's output.
    const QString user = QStringLiteral(
        "HKEY_CURRENT_USER\\SOFTWARE\\Clients\\StartMenuInternet\\Brave\n"
        "hkey_current_user\\software\\clients\\startmenuinternet\\lowercase\n"
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\Clients\\StartMenuInternet\\WrongHive\n");
    // The machine's names come first, then the user's, each in the order of its output.
    EXPECT_EQ(startMenuInternetClientNames(machine, user),
              (QStringList{QStringLiteral("Firefox-308046B0AF4A39CB"), QStringLiteral("Google Chrome"),
                           QStringLiteral("IEXPLORE.EXE"), QStringLiteral("Brave")}));
    // A query that failed contributes nothing.
    EXPECT_EQ(startMenuInternetClientNames(std::nullopt, user), QStringList{QStringLiteral("Brave")});
    // The query uses the short hive name HKLM, while the output read above spells the hive out in
    // full.
    EXPECT_EQ(windowsMachineBrowsersQuery(),
              (QStringList{QStringLiteral("query"), QStringLiteral("HKLM\\SOFTWARE\\Clients\\StartMenuInternet")}));
}

TEST(WindowsBrowserRegistryTest, DetectsByRegistryNameThenByCandidatePath) {
    // Collects each path the detection asks about, so that the test can also check which paths
    // were never tried.
    QStringList tested;
    const auto environment = [](const QString& name) {
        if (name == QStringLiteral("USERNAME")) return QStringLiteral("ann");
        if (name == QStringLiteral("PROGRAMFILES")) return QStringLiteral("C:\\Program Files");
        return QString();  // PROGRAMFILES(X86) unset
    };
    const auto exists = [&](const QString& path) {
        tested << path;
        return path == QStringLiteral("C:\\Users\\ann\\AppData\\Local\\Google\\Chrome\\Application\\chrome.exe") ||
               path == QStringLiteral("C:\\Program Files\\Vivaldi\\Application\\vivaldi.exe");
    };
    // Firefox by its start command, Brave by its display name, listed once though both hives
    // name it; Chrome installed for the user only; Vivaldi under Program Files.
    const QStringList names{QStringLiteral("Firefox-308046B0AF4A39CB"), QStringLiteral("Brave Browser"),
                            QStringLiteral("BRAVE BROWSER")};
    EXPECT_THAT(detectWindowsBrowsers(names, environment, exists),
                ElementsAre(BrowserApp::googlechrome, BrowserApp::firefox, BrowserApp::brave, BrowserApp::vivaldi));
    // Firefox was already recognised by its registry name, so its candidate paths are not tested
    // at all.
    EXPECT_FALSE(tested.filter(QStringLiteral("firefox.exe")).size() > 0);
    // A variable without a value is replaced by an empty string. The candidate is then still
    // tested, with nothing in front of its first backslash.
    EXPECT_TRUE(tested.contains(QStringLiteral("\\Tor Browser\\Browser\\tor.exe")));

    // Without USERNAME the per-user path loses the name and is not found.
    QStringList noUser;
    // With no registry names and every path refused, nothing ends the search early, so the
    // per-user candidate is certain to be asked for.
    detectWindowsBrowsers(
        {}, [](const QString&) { return QString(); },
        [&](const QString& path) {
            noUser << path;
            return false;
        });
    EXPECT_TRUE(
        noUser.contains(QStringLiteral("C:\\Users\\\\AppData\\Local\\Google\\Chrome\\Application\\chrome.exe")));
}

TEST(WindowsBrowserRegistryTest, OpensThroughTheInterpreterWithEveryAmpersandEscaped) {
    // To the Windows command interpreter a bare & ends one command and begins the next, so the
    // address would be cut after port=1. A caret before each of the two ampersands keeps it whole.
    // The start command is a single argument after /c.
    EXPECT_EQ(
        windowsOpenArguments(BrowserApp::edge, QStringLiteral("https://a.test/x?port=1&sessionId=2&browser=edge")),
        (QStringList{QStringLiteral("/c"),
                     QStringLiteral("start msedge https://a.test/x?port=1^&sessionId=2^&browser=edge")}));
    // Safari and the unknown browser have no start command here, which the caller sees as
    // std::nullopt instead of an argument list.
    EXPECT_EQ(windowsOpenArguments(BrowserApp::safari, QStringLiteral("https://a.test")), std::nullopt);
    EXPECT_EQ(windowsOpenArguments(BrowserApp::unknown, QStringLiteral("https://a.test")), std::nullopt);
    // A failure needs both a non-zero exit code and some error text. Exit code 1 without text and
    // exit code 0 with a warning both count as opened.
    EXPECT_TRUE(windowsOpenFailed(1, QStringLiteral("not found")));
    EXPECT_FALSE(windowsOpenFailed(1, QString()));
    EXPECT_FALSE(windowsOpenFailed(0, QStringLiteral("warning")));
}

}  // namespace
}  // namespace kelvaro::testing
