#pragma once
// The settings of the whole program (rating, screen-capture protection, support, release
// notes, updates, legal documents), shown alone from the vault list and under the vault
// settings.

#include "foundation/observable.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

namespace kelvaro {

// What the list reaches outside itself. An entry whose port is empty is not shown: a platform
// without screen-capture protection leaves it out rather than show a switch that does nothing.
struct GlobalSettingsPorts {
    // AppRating.canRateApp and storyOpenStore.
    bool canRateApp = false;
    std::function<QCoro::Task<void>()> openStore;
    // The protection's state and story; both or neither.
    Observable<bool>* preventScreenCapture = nullptr;
    std::function<QCoro::Task<void>(bool prevent, std::optional<std::chrono::seconds> duration,
                                    std::function<void()> onAllowed, std::function<void()> onPrevented)>
        setPreventScreenCapture;
    // The duration dialog; none when cancelled.
    std::function<QCoro::Task<std::optional<std::chrono::seconds>>()> askAllowDuration;
    std::function<void()> showSupportInfoDialog;
    std::function<void()> openReleaseNotes;
    // The installer's update check (the store package has none).
    bool isStoreApp = false;
    std::function<QCoro::Task<void>()> doUpdate;
    std::function<void()> openPrivacyPolicy;
    std::function<void()> openTermsOfService;
    QString appVersion;
    std::function<void(QString)> infoToast;
};

struct GlobalSettingsState {
    bool showRating = false;
    bool showScreenCapture = false;
    bool preventScreenCapture = true;
    bool showUpdates = false;
    bool operator==(const GlobalSettingsState&) const = default;
};

class GlobalSettingsViewModel final : public QObject {
    Q_OBJECT
public:
    explicit GlobalSettingsViewModel(GlobalSettingsPorts ports, QObject* parent = nullptr);

    const GlobalSettingsState& state() const { return _state; }
    const GlobalSettingsPorts& ports() const { return _ports; }
    void refresh();

    void rate();
    // Blocking captures applies at once; allowing them asks for how long first.
    QCoro::Task<void> setPreventScreenCapture(bool prevent);
    void contactSupport();
    void releaseNotes();
    void searchForUpdates();
    void privacyPolicy();
    void termsOfService();

signals:
    void changed();

private:
    GlobalSettingsPorts _ports;
    GlobalSettingsState _state;
    Subscription _capture;
};

}  // namespace kelvaro
