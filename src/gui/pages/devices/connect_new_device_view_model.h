#pragma once
// The inviting side of pairing, without widgets: the code is generated on demand, shown with
// the link its QR code carries, and leaving the page always goes through the leaving story,
// which cancels a code nobody used (after asking), synchronises when the new device took the
// vault, or simply closes.

#include "business_logic/business_to_ui_model/pairing/pairing_code_state.h"
#include "business_logic/stories/setup/perso_pairing_stories.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace kelvaro {

enum class ConnectNewDeviceBody { generate, loading, code };

struct ConnectNewDeviceState {
    ConnectNewDeviceBody body = ConnectNewDeviceBody::generate;
    QString code;
    QString link;  // what the QR code carries
    bool operator==(const ConnectNewDeviceState&) const = default;
};

class ConnectNewDeviceViewModel final : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        // Required: the page's own notifier, the open vault's index and the leaving story.
        std::shared_ptr<PairingCodeStateNotifier> notifier;
        std::function<std::optional<std::int64_t>()> currentVaultIndex;
        std::function<QCoro::Task<void>(const PairingCodeStateNotifier&, QuitPairingFromInviterCallbacks)> storyQuit;
        // "The procedure is not complete": true for "Cancel pairing and quit".
        std::function<QCoro::Task<bool>()> confirmCancel;
        // Closes the page.
        std::function<void()> close;
        std::function<void(QString)> errorToast;
        std::function<void(QString)> infoToast;
    };

    explicit ConnectNewDeviceViewModel(Dependencies dependencies, QObject* parent = nullptr);

    const ConnectNewDeviceState& state() const { return _state; }
    QCoro::Task<void> onGenerate();
    // The back arrow, Escape and the window's back action.
    QCoro::Task<void> onLeave();

signals:
    void changed();

private:
    void _render();

    Dependencies _d;
    ConnectNewDeviceState _state;
    Subscription _subscription;
    bool _leaving = false;
};

}  // namespace kelvaro
