#pragma once
// The offer to unlock the open vault with biometrics instead of the master password, shown as a
// sheet over the vault screen once its vault can have it.

#include <QObject>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>

namespace kelvaro {

class OnBoardBiometryViewModel final : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        // Sets up biometric unlock for the current vault (under the loader), reporting a failure
        // itself before calling onError.
        std::function<QCoro::Task<void>(std::function<void(std::exception_ptr)> onError,
                                        std::function<void()> onSuccess)>
            enableBiometryForCurrentVault;
        std::function<void(QString)> successToast;
        std::function<void(QString)> errorToast;
        // Closes the sheet; set by the sheet.
        std::function<void()> close;
        // Whether the sheet is still shown; set by the sheet.
        std::function<bool()> isShown;
    };
    explicit OnBoardBiometryViewModel(Dependencies dependencies, QObject* parent = nullptr);

    Dependencies& dependencies() { return _d; }
    // None until the user picks: true for biometrics, false for the password only.
    std::optional<bool> choice() const { return _choice; }
    // The reminder that the password will still be asked now and then.
    bool showsReminder() const { return _choice == true; }

    void choose(bool biometry);
    void onClosePressed();
    QCoro::Task<void> onContinuePressed();

signals:
    void changed();

private:
    Dependencies _d;
    std::optional<bool> _choice;
};

}  // namespace kelvaro
