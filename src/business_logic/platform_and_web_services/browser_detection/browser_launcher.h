#pragma once
// Finds the browsers installed on this machine and starts one on an address. Behind an
// interface so that tests never start a browser.

#include "business_logic/external_models/browser_extension/browser_app.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

namespace kelvaro {

class BrowserLauncher {
public:
    virtual ~BrowserLauncher() = default;
    // The installed browsers in catalogue order, each once.
    virtual QCoro::Task<std::vector<BrowserApp>> getInstalledBrowsers() = 0;
    // Starts the browser on the address; CannotOpenBrowser when it cannot be started.
    virtual QCoro::Task<void> desktopOpenOrThrow(BrowserApp browser, QString address) = 0;
};

// This platform's browsers: executables on PATH and the applications' ".desktop" entries.
// Google Chrome stands for Chromium too, which runs the same extensions.
class LinuxBrowserLauncher final : public BrowserLauncher {
public:
    struct Places {
        // The folders of PATH, in order.
        QStringList pathDirectories;
        // The "applications" folders of the data directories, the user's first.
        QStringList applicationDirectories;
        // Starts a program with its arguments, no shell between; false when it could not start.
        std::function<bool(const QString& program, const QStringList& arguments)> startDetached;
    };
    // This session's PATH, XDG data folders and QProcess::startDetached.
    static Places systemPlaces();

    explicit LinuxBrowserLauncher(Places places = systemPlaces());

    QCoro::Task<std::vector<BrowserApp>> getInstalledBrowsers() override;
    QCoro::Task<void> desktopOpenOrThrow(BrowserApp browser, QString address) override;

    // The program that starts the browser, or none when it is not installed.
    std::optional<QString> programOf(BrowserApp browser) const;

private:
    Places _places;
};

// What the program reads of an application's ".desktop" entry: the program of its Exec line
// (field codes and arguments dropped) and its Icon, a theme's icon name or an absolute path.
struct DesktopEntry {
    std::optional<QString> program;
    std::optional<QString> icon;
};
// None when the text is not an application entry or is hidden.
std::optional<DesktopEntry> readDesktopEntry(const QString& desktopFileText);
std::optional<QString> desktopEntryProgram(const QString& desktopFileText);

// The icon of the browser's ".desktop" entry, the first found in the folders in order; none when
// it has no entry there, or an entry without icon.
std::optional<QString> browserDesktopIcon(BrowserApp browser, const QStringList& applicationDirectories);

}  // namespace kelvaro
