#pragma once
// One-time transfers between two devices (pairing and the recoveries): the sender posts the data
// encrypted under the whole transfer code, the receiver fetches it once with the server's half.

#include "business_logic/external_models/perso_server/physical_data_transfer.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace kelvaro {

// A "syncStatus" outside the three known texts.
class UnknownTransferStatusError : public std::logic_error {
public:
    explicit UnknownTransferStatusError(const QString& status)
        : std::logic_error(("Unknown TransferStatus " + status).toStdString()) {}
};

// Operations of the personal server client (KelvaroApi).
class PhysicalDataTransfer {
public:
    // The vault's sync id is none while the vault is not registered on the server.
    QCoro::Task<PhysicalDataTransferServerMetadata> sendPhysicalTransferEncryptedData(
        QString encryptedData, QString syncCode, PhysicalDataTransferType syncType, std::int64_t deviceIndex,
        QString vaultAuthCode, std::optional<QString> vaultSyncId) const;
    // The encrypted transfer; the server hands it out once.
    QCoro::Task<QString> getPhysicalTransferEncryptedData(QString syncId, QString syncCode,
                                                          PhysicalDataTransferType syncType) const;
    QCoro::Task<PhysicalDataTransferStatus> getPhysicalTransferStatus(QString syncId, QString syncCode) const;
    QCoro::Task<void> cancelPhysicalTransfer(QString syncId, QString syncCode) const;

protected:
    PhysicalDataTransfer() = default;
    ~PhysicalDataTransfer() = default;
};

}  // namespace kelvaro
