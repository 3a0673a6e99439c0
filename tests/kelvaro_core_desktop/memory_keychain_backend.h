#pragma once
// A keychain in memory for the tests, which can also be told to fail.

#include "kelvaro_core_desktop/keychain_backend.h"

#include <QMap>

namespace kelvaro::testing {

class MemoryKeychainBackend final : public KeychainBackend {
public:
    QCoro::Task<ReadResult> read(QString key) override {
        if (failure) co_return ReadResult{false, std::nullopt, *failure};
        if (!items.contains(key)) co_return ReadResult{true, std::nullopt, {}};
        co_return ReadResult{true, items.value(key), {}};
    }
    QCoro::Task<std::optional<QString>> write(QString key, QString value) override {
        if (failure) co_return failure;
        items.insert(key, value);
        co_return std::nullopt;
    }

    QMap<QString, QString> items;
    std::optional<QString> failure;
};

}  // namespace kelvaro::testing
