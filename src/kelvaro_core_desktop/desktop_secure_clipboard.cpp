/*
 * Puts a text on the clipboard and, when it is to expire, keeps its keyed digest beside a running
 * timer. The timer, clearIfStillOurs() and the application's quit signal all end in _clearCopy(),
 * which compares digests and clears only on a match. The key is random for each object, so a
 * digest means nothing outside the object that made it.
 */
#include "kelvaro_core_desktop/desktop_secure_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <sodium.h>

#include <stdexcept>

namespace kelvaro {

DesktopSecureClipboard::DesktopSecureClipboard(std::shared_ptr<TimerFactory> timers, QClipboard* clipboard)
    : _timers(std::move(timers)), _clipboard(clipboard) {
    // Must come before the random key is drawn; it returns 1 when the library is already
    // initialised, so only a negative result is a failure.
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
    randombytes_buf(_hashKey.data(), _hashKey.size());
    if (auto* application = QCoreApplication::instance()) {
        _quitReceiver = std::make_unique<QObject>();
        QObject::connect(application, &QCoreApplication::aboutToQuit, _quitReceiver.get(),
                         [this] { clearIfStillOurs(); });
    }
}

DesktopSecureClipboard::~DesktopSecureClipboard() {
    sodium_memzero(_hashKey.data(), _hashKey.size());
}

DesktopSecureClipboard::Digest DesktopSecureClipboard::_digest(const QString& text) const {
    Digest out{};
    const QByteArray bytes = text.toUtf8();
    crypto_generichash(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.constData()),
                       size_t(bytes.size()), _hashKey.data(), _hashKey.size());
    return out;
}

void DesktopSecureClipboard::copy(const QString& text, int secondsToLive) {
    // The application's clipboard is looked up at the first copy: it needs a GUI application.
    if (!_clipboard && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        _clipboard = QGuiApplication::clipboard();
    if (!_clipboard) throw std::runtime_error("No clipboard is available");
    // A timer left from an earlier copy would clear the new one too early: it compares with the
    // digest of the latest copy, not its own.
    _expiry.reset();
    auto* mime = new QMimeData;
    mime->setText(text);
    mime->setData(QString::fromLatin1(kPasswordManagerHintType), QByteArrayLiteral("secret"));
    _clipboard->setMimeData(mime, QClipboard::Clipboard);  // the clipboard owns the data
    // Only a copy that expires is ours to clear, later or at lock and quit.
    _copied.reset();
    if (secondsToLive > 0) {
        _copied = _digest(text);
        _expiry = _timers->singleShot(std::chrono::seconds(secondsToLive), [this] { _clearCopy(); });
    }
}

void DesktopSecureClipboard::clearIfStillOurs() {
    _expiry.reset();
    _clearCopy();
}

void DesktopSecureClipboard::_clearCopy() {
    // The copy is forgotten before the checks, so a second call, say at quit after a lock, finds
    // nothing to do and leaves the clipboard alone.
    const auto copied = std::exchange(_copied, std::nullopt);
    if (!_clipboard || !copied) return;
    const Digest current = _digest(_clipboard->text(QClipboard::Clipboard));
    if (sodium_memcmp(current.data(), copied->data(), current.size()) == 0) _clipboard->clear(QClipboard::Clipboard);
}

}  // namespace kelvaro
