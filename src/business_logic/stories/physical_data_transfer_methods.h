#pragma once
// The receiving side of one-time physical transfers: the code the user carries from one device
// to the other is "<transfer id>-<A>-<B>". A is the transfer's code towards the server; A followed
// by B is the password of the data, so B never reaches the server.
//
// One instance per device (DeviceEnvironment::physicalTransfers): it remembers the last fetched
// transfer, because the server hands the data out only once and the user may have to correct
// a mistyped B.

#include "business_logic/external_models/perso_server/physical_data_transfer.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stdexcept>

namespace kelvaro {

class ErrorReporter;
class KelvaroApi;

// A transfer code that is not three non-empty parts joined with "-". The text never holds the code.
class PhysicalTransferCodeFormatError : public std::invalid_argument {
public:
    PhysicalTransferCodeFormatError() : std::invalid_argument("the transfer code is not three parts joined with '-'") {}
};

struct PhysicalTransferCodeParts {
    QString syncId;
    QString firstHalf;   // A
    QString secondHalf;  // B

    // Exactly three non-empty parts; PhysicalTransferCodeFormatError otherwise.
    static PhysicalTransferCodeParts parse(const QString& code);
};

class PhysicalTransferStories : public std::enable_shared_from_this<PhysicalTransferStories> {
public:
    PhysicalTransferStories(std::shared_ptr<const KelvaroApi> api, std::shared_ptr<ErrorReporter> reporter);
    ~PhysicalTransferStories();
    PhysicalTransferStories(const PhysicalTransferStories&) = delete;
    PhysicalTransferStories& operator=(const PhysicalTransferStories&) = delete;

    // The transfer's decrypted text. The data is fetched once per transfer id; a B that does not
    // open it gives DecryptionException and keeps the fetched data for another try; a success
    // forgets it. The server's refusals come as the PhysicalTransfer* exceptions and keep what
    // was remembered.
    QCoro::Task<QString> checkPhysicalDataTransferCode(QString code, PhysicalDataTransferType kind);
    // Both send the transfer id and A only.
    QCoro::Task<PhysicalDataTransferStatus> getPhysicalDataTransferStatus(QString code);
    QCoro::Task<void> cancelPhysicalDataTransfer(QString code);

private:
    struct Remembered {
        QString syncId;
        QString firstHalf;
        QString encryptedData;
    };
    void _forget();

    std::shared_ptr<const KelvaroApi> _api;
    std::shared_ptr<ErrorReporter> _reporter;
    std::optional<Remembered> _remembered;
};

}  // namespace kelvaro
