#pragma once
// The manual set-up page: the six-digit code of a safe set-up with its progress, or the address
// that an unlisted browser must open, and the button that opens the listed browser.

#include "business_logic/stories/browser_extension/browser_extension_config_stories.h"
#include "foundation/clock.h"
#include "gui/pages/browser_extension/browser_extension_page_ports.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace kelvaro {

struct BrowserManualSetupState {
    BrowserApp browser = BrowserApp::unknown;
    // "123  456" while the code is shown.
    std::optional<QString> code;
    std::optional<QString> address;
    bool showButton = false;
    BrowserSetupSteps step = BrowserSetupSteps::notStarted;
    // The step's description ("" for none) and whether it tells a failure.
    QString stepText;
    bool stepIsFailure = false;
    // A failed set-up is over: its code and address are dead, and the page offers a new one.
    bool offerRestart = false;
    bool operator==(const BrowserManualSetupState&) const = default;
};

class BrowserManualSetupViewModel final : public QObject {
    Q_OBJECT
public:
    // close leaves the page with true once the browser is connected.
    BrowserManualSetupViewModel(BrowserExtensionPagePorts ports, BrowserApp browser, bool quickModeAllowed,
                                std::function<void()> close, QObject* parent = nullptr);
    // Ends a set-up that did not finish.
    ~BrowserManualSetupViewModel() override;

    const BrowserManualSetupState& state() const { return _state; }
    const BrowserExtensionPagePorts& ports() const { return _ports; }

    // After the page's first frame; once.
    void start();
    // "Activate code and continue in browser": once per 5 seconds.
    void activatePressed();
    void openAddressPressed();
    void copyAddressPressed();
    // "Start again" after a failed set-up: a new session with a new code (and address).
    void restartPressed();

    // "123456" -> "123  456".
    static QString spacedCode(const QString& code);

signals:
    void changed();

private:
    void _recompute();
    void _setCode(QString code);
    void _setAddress(QString address);
    static QCoro::Task<void> _start(QPointer<BrowserManualSetupViewModel> self, BrowserExtensionPagePorts ports,
                                    BrowserApp browser, bool quick);
    static BrowserExtensionConfigStories::QuickSetupCallbacks _quickCallbacks(
        QPointer<BrowserManualSetupViewModel> self, std::function<void(QString)> toast);
    static BrowserExtensionConfigStories::SafeSetupCallbacks _safeCallbacks(QPointer<BrowserManualSetupViewModel> self,
                                                                            BrowserExtensionPagePorts ports,
                                                                            BrowserApp browser);
    static std::optional<QString> _addressToCopy(BrowserExtensionPagePorts ports);
    static QCoro::Task<void> _copy(BrowserExtensionPagePorts ports, QString address);

    BrowserExtensionPagePorts _ports;
    BrowserApp _browser;
    bool _quick;
    bool _started = false;
    std::function<void()> _close;
    std::optional<QString> _rawCode;
    std::optional<QString> _address;
    std::unique_ptr<TimerHandle> _guard;
    BrowserManualSetupState _state;
    Subscription _followsStep;
    Subscription _followsPause;
};

}  // namespace kelvaro
