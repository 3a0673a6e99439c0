#pragma once
// An in-memory keyring that can be switched off, as on a machine without a keyring service.

#include "business_logic/platform_and_web_services/persistors/secret_keyring.h"

#include <QMap>

namespace kelvaro::testing {

class FakeKeyring final : public SecretKeyring {
public:
    QCoro::Task<ReadResult> read(QString key) override {
        ++reads;
        if (!available) co_return ReadResult{Status::unavailable, {}};
        if (!entries.contains(key)) co_return ReadResult{Status::notFound, {}};
        co_return ReadResult{Status::found, entries.value(key)};
    }
    QCoro::Task<bool> write(QString key, QString value) override {
        if (!available) co_return false;
        entries.insert(key, value);
        co_return true;
    }

    bool available = true;
    int reads = 0;
    QMap<QString, QString> entries;
};

}  // namespace kelvaro::testing
