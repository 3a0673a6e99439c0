#pragma once
// The keyring of the machine's user, in memory: it outlives the devices' restarts.

#include "business_logic/platform_and_web_services/persistors/secret_keyring.h"

#include <QMap>
#include <QString>

namespace kelvaro::testing {

class MemoryKeyring final : public SecretKeyring {
public:
    QCoro::Task<ReadResult> read(QString key) override {
        if (!entries.contains(key)) co_return ReadResult{Status::notFound, {}};
        co_return ReadResult{Status::found, entries.value(key)};
    }
    QCoro::Task<bool> write(QString key, QString value) override {
        entries.insert(key, value);
        co_return true;
    }
    QMap<QString, QString> entries;
};

}  // namespace kelvaro::testing
