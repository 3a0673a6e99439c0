/*
 * Turns browser kinds into their wire names and back, both by scanning one table, so that the two
 * directions agree.
 */
#include "business_logic/external_models/browser_extension/browser_app.h"

#include <array>
#include <utility>

namespace kelvaro {

namespace {
// A kind added to the enum needs a row here: without one it is written as "unknown" and reads back
// as such.
constexpr std::array<std::pair<BrowserApp, const char*>, 9> kNames{{
    {BrowserApp::googlechrome, "googlechrome"},
    {BrowserApp::firefox, "firefox"},
    {BrowserApp::edge, "edge"},
    {BrowserApp::safari, "safari"},
    {BrowserApp::opera, "opera"},
    {BrowserApp::brave, "brave"},
    {BrowserApp::vivaldi, "vivaldi"},
    {BrowserApp::tor, "tor"},
    {BrowserApp::unknown, "unknown"},
}};
}  // namespace

QString toName(BrowserApp browser) {
    for (const auto& [kind, name] : kNames)
        if (kind == browser) return QString::fromLatin1(name);
    return QStringLiteral("unknown");
}

template <>
BrowserApp fromName<BrowserApp>(const std::optional<QString>& name) {
    if (!name) return BrowserApp::unknown;
    // Case counts: "firefox" matches, "Firefox" gives unknown.
    for (const auto& [kind, text] : kNames)
        if (*name == QLatin1String(text)) return kind;
    return BrowserApp::unknown;
}

}  // namespace kelvaro
