#pragma once
// The transfer-code pages as the program opens them over one device: the stories they run, the
// window's dialogs, toasts and navigator, and the pages the program makes for them (the
// new-password page, the vault screen).

#include "gui/frame/window_services.h"

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace kelvaro {

class DeviceEnvironment;
class Page;
class ProgramPages;

struct TransferCodePages {
    // code: the code field's first content ("" from the creation page).
    std::function<Page*(QString code)> pairing;
    std::function<Page*()> recover;
    std::function<Page*(std::int64_t vaultIndex)> forgottenPassword;
    // The device-pairing link: the pairing page with the link's code.
    std::function<QCoro::Task<void>(QUrl link)> devicePairingLink;
};

// The biometry offer for the open vault, over what the window shows.
std::function<void()> biometryOnboarding(std::shared_ptr<DeviceEnvironment> environment, WindowServices window);

// The program's pages are given once they exist.
TransferCodePages transferCodePages(std::shared_ptr<DeviceEnvironment> environment, WindowServices window,
                                    std::shared_ptr<std::weak_ptr<ProgramPages>> pages);

}  // namespace kelvaro
