/*
 * Reads a transfer code, fetches the encrypted data it names and decrypts it with a password made
 * of the code's second and third parts. The fetched data stays in _remembered from one check to
 * the next, until a decryption succeeds, another transfer replaces it or the object is destroyed.
 * The status and cancel calls parse the same code but leave that memory alone.
 */
#include "business_logic/stories/physical_data_transfer_methods.h"

#include "business_logic/platform_and_web_services/perso_api/kelvaro_api.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "foundation/error_reporting.h"
#include "foundation/exceptions/exceptions.h"

#include <QStringList>

namespace kelvaro {

namespace {
// Overwrites the characters before the buffer is let go. fill detaches a shared QString first, so
// wiping parts.firstHalf leaves the remembered copy readable for a retry.
void wipeText(QString& text) {
    text.fill(QChar(u'\0'));
    text.clear();
}
}  // namespace

PhysicalTransferCodeParts PhysicalTransferCodeParts::parse(const QString& code) {
    // Typed or scanned by the user: anything but three non-empty parts is refused before any
    // part is read.
    const QStringList parts = code.split(QLatin1Char('-'));
    if (parts.size() != 3) throw PhysicalTransferCodeFormatError();
    for (const QString& part : parts) {
        // split keeps empty parts, so "T--B" does count three and is refused here.
        if (part.isEmpty()) throw PhysicalTransferCodeFormatError();
    }
    return PhysicalTransferCodeParts{parts[0], parts[1], parts[2]};
}

PhysicalTransferStories::PhysicalTransferStories(std::shared_ptr<const KelvaroApi> api,
                                                 std::shared_ptr<ErrorReporter> reporter)
    : _api(std::move(api)), _reporter(std::move(reporter)) {}

PhysicalTransferStories::~PhysicalTransferStories() {
    _forget();
}

void PhysicalTransferStories::_forget() {
    if (!_remembered) return;
    wipeText(_remembered->firstHalf);
    _remembered.reset();
}

QCoro::Task<QString> PhysicalTransferStories::checkPhysicalDataTransferCode(QString code,
                                                                            PhysicalDataTransferType kind) {
    // Keeps the object alive over both awaits, as _remembered is used after them.
    auto self = shared_from_this();
    _reporter->addLog(QStringLiteral("checkPhysicalDataTransferCode"));
    PhysicalTransferCodeParts parts = PhysicalTransferCodeParts::parse(code);
    wipeText(code);
    // For the same transfer id the server is not asked again: after "T-A-X", a check of "T-A-B"
    // decrypts the data already held, with the remembered A.
    if (!_remembered || _remembered->syncId != parts.syncId) {
        auto api = _api;
        QString data = co_await api->getPhysicalTransferEncryptedData(parts.syncId, parts.firstHalf, kind);
        // Comes after the fetch, so a fetch that throws leaves the earlier transfer in place.
        _forget();
        _remembered = Remembered{parts.syncId, parts.firstHalf, std::move(data)};
    }
    // Copies: another check may replace what is remembered while this one decrypts.
    const Remembered fetched = *_remembered;
    QString password = fetched.firstHalf + parts.secondHalf;
    wipeText(parts.firstHalf);
    wipeText(parts.secondHalf);
    DecryptionResult decrypted =
        co_await KelvaroCryptographyV2::decryptWithPassword(fetched.encryptedData, password, _reporter);
    wipeText(password);
    if (!decrypted.authenticationSuccess || !decrypted.value) throw DecryptionException();
    // Another check may have stored a different transfer during the decryption; that one is kept.
    if (_remembered && _remembered->syncId == fetched.syncId) _forget();
    co_return std::move(*decrypted.value);
}

QCoro::Task<PhysicalDataTransferStatus> PhysicalTransferStories::getPhysicalDataTransferStatus(QString code) {
    _reporter->addLog(QStringLiteral("getPhysicalDataTransferStatus"));
    const PhysicalTransferCodeParts parts = PhysicalTransferCodeParts::parse(code);
    // After the await nothing of the object is used, so holding the api is enough.
    auto api = _api;
    co_return co_await api->getPhysicalTransferStatus(parts.syncId, parts.firstHalf);
}

QCoro::Task<void> PhysicalTransferStories::cancelPhysicalDataTransfer(QString code) {
    _reporter->addLog(QStringLiteral("cancelPhysicalDataTransfer"));
    const PhysicalTransferCodeParts parts = PhysicalTransferCodeParts::parse(code);
    auto api = _api;
    co_await api->cancelPhysicalTransfer(parts.syncId, parts.firstHalf);
}

}  // namespace kelvaro
