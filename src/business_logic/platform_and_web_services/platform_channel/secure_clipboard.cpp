/*
 * Routes a text by its sensitivity: a sensitive one is handed to KelvaroPlatform with its time to
 * live, any other goes straight to Qt's clipboard.
 */
#include "business_logic/platform_and_web_services/platform_channel/secure_clipboard.h"

#include "kelvaro_core_platform_interface/kelvaro_platform.h"

#include <QClipboard>
#include <QGuiApplication>

#include <stdexcept>

namespace kelvaro {

QCoro::Task<void> SecureClipboard::set(QString text, bool isSensitive, bool useSecureClipboard) {
    if (isSensitive) {
        co_await KelvaroPlatform::copySensitiveDataToClipboard(std::move(text),
                                                               useSecureClipboard ? kSecondsToLive : 0);
        co_return;
    }
    // Qt's clipboard needs a QGuiApplication; without one the pointer stays null and the caller
    // gets the exception below.
    QClipboard* clipboard = qGuiApp ? QGuiApplication::clipboard() : nullptr;
    if (!clipboard) throw std::runtime_error("No clipboard is available");
    clipboard->setText(text, QClipboard::Clipboard);
}

QCoro::Task<void> SecureClipboard::clearIfStillOurs() {
    co_await KelvaroPlatform::clearSensitiveDataFromClipboard();
}

}  // namespace kelvaro
