#pragma once
// How the Windows build finds and opens browsers, as pure functions over what the registry tool
// printed and what the file system and environment answer, so they are tested anywhere.

#include "business_logic/external_models/browser_extension/browser_app.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace kelvaro {

// The registry tool's arguments for the machine's and the user's start-menu browsers.
QStringList windowsMachineBrowsersQuery();
QStringList windowsUserBrowsersQuery();

// The client names under StartMenuInternet in each query's output (none: the query failed or
// could not run), the machine's first, in output order.
QStringList startMenuInternetClientNames(const std::optional<QString>& machineOutput,
                                         const std::optional<QString>& userOutput);

// The browsers installed, in catalogue order, each once: a registry name holding the display
// name or the start command (case-insensitive), else the first candidate path that exists.
std::vector<BrowserApp> detectWindowsBrowsers(const QStringList& registryNames,
                                              const std::function<QString(const QString& name)>& environmentVariable,
                                              const std::function<bool(const QString& path)>& fileExists);

// The candidate executable paths of a browser, variables not yet replaced.
QStringList windowsCandidatePaths(BrowserApp browser);

// The interpreter's arguments that start the browser on the address: {"/c", "start <command>
// <address>"} with every "&" written "^&". None for a browser without start command.
std::optional<QStringList> windowsOpenArguments(BrowserApp browser, const QString& address);

// Whether a finished start failed: a non-zero exit with something on the error output.
bool windowsOpenFailed(int exitCode, const QString& errorOutput);

}  // namespace kelvaro
