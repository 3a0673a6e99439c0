#pragma once
// Shared pieces of the cryptography tests: the golden vectors and small Argon2 limits.

#include "business_logic/services/cryptography/cryptography_parameters.h"
#include "foundation/base64.h"
#include "foundation/json_io.h"
#include "support/test_paths.h"

#include <QFile>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <stdexcept>

namespace kelvaro::testing {

// Runs a task to its end and returns its value or rethrows its failure. (QCoro's waitFor,
// behind runTask, never returns when the task fails.)
template <typename T>
T awaitTask(QCoro::Task<T>&& task) {
    std::exception_ptr failure;
    auto guarded = [](QCoro::Task<T> inner, std::exception_ptr* failure) -> QCoro::Task<std::optional<T>> {
        try {
            co_return co_await std::move(inner);
        } catch (...) {
            *failure = std::current_exception();
        }
        co_return std::nullopt;
    };
    std::optional<T> result = QCoro::waitFor(guarded(std::move(task), &failure));
    if (failure) std::rethrow_exception(failure);
    return std::move(*result);
}

// Cheap enough to run many derivations in a test.
inline CryptographyParameters smallCryptoParameters() {
    return {{1, 65536}, {2, 131072}};
}

// The vectors made by make_crypto_vectors.py with PyNaCl.
inline const boost::json::object& cryptoVectors() {
    static const boost::json::value vectors = [] {
        QFile file(besideTestProgram(KELVARO_TEST_DATA_DIR "/crypto_vectors.json"));
        if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("crypto_vectors.json is missing");
        const QByteArray text = file.readAll();
        return json::parse(std::string_view(text.constData(), std::size_t(text.size())));
    }();
    return vectors.as_object();
}

inline const boost::json::array& cryptoVectorList(std::string_view kind) {
    return json::readArray(cryptoVectors(), kind);
}

// The vector of that kind and name.
inline const boost::json::object& cryptoVector(std::string_view kind, const QString& name) {
    for (const auto& v : cryptoVectorList(kind))
        if (json::readString(v.as_object(), "name") == name) return v.as_object();
    throw std::runtime_error("no such crypto vector");
}

inline QString field(const boost::json::object& o, std::string_view key) {
    return json::readString(o, key);
}

inline QByteArray bytesField(const boost::json::object& o, std::string_view key) {
    return base64Decode(json::readString(o, key)).value();
}

}  // namespace kelvaro::testing
