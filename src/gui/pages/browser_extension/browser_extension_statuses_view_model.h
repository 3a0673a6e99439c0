#pragma once
// The statuses page: the browsers found on this machine with their connection state, the
// unidentified sessions, the unlisted browser's set-up and the strengthened security switch.

#include "business_logic/external_models/browser_extension/browser_app.h"
#include "foundation/observable.h"
#include "gui/pages/browser_extension/browser_extension_page_ports.h"

#include <QObject>
#include <QString>

#include <vector>

namespace kelvaro {

enum class BrowserTileStatus { connected, disconnected, notSupported };

struct BrowserTileState {
    BrowserApp browser = BrowserApp::unknown;
    QString name;
    BrowserTileStatus status = BrowserTileStatus::disconnected;
    // Tor is listed but never reacts.
    bool reacts = true;
    bool operator==(const BrowserTileState&) const = default;
};

struct BrowserExtensionStatusesState {
    std::vector<BrowserTileState> browsers;
    bool detectionFailed = false;
    std::vector<QString> unidentifiedSessions;
    bool adminForcesSafeMode = false;
    // The switch (shown only when no administrator forces the mode).
    bool safeModeChosen = false;
    bool operator==(const BrowserExtensionStatusesState&) const = default;
};

class BrowserExtensionStatusesViewModel final : public QObject {
    Q_OBJECT
public:
    explicit BrowserExtensionStatusesViewModel(BrowserExtensionPagePorts ports, QObject* parent = nullptr);

    const BrowserExtensionStatusesState& state() const { return _state; }
    const BrowserExtensionPagePorts& ports() const { return _ports; }

    // The page is shown: the detection runs again.
    void shown();
    void browserPressed(BrowserApp browser);
    void unidentifiedPressed(const QString& sessionId);
    void connectUnlistedPressed();
    void safeModeSwitched(bool useSafeMode);

    // Starts the set-up of a browser from the statuses page: quick mode for a listed browser
    // opens it at once, every other case goes through the manual set-up page.
    static QCoro::Task<void> startSetup(BrowserExtensionPagePorts ports, BrowserApp browser);

signals:
    void changed();

private:
    void _recompute();
    static QCoro::Task<void> _disconnect(BrowserExtensionPagePorts ports, QString name, BrowserApp browser,
                                         QString sessionId);
    static QCoro::Task<void> _switch(BrowserExtensionPagePorts ports, bool useSafeMode);

    BrowserExtensionPagePorts _ports;
    BrowserExtensionStatusesState _state;
    std::vector<Subscription> _subscriptions;
};

}  // namespace kelvaro
