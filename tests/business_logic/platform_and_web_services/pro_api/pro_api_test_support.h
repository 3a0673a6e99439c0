#pragma once
// What the pro client's tests share: the fake transport installed, a recording reporter, a
// device key pair, and clients over the description of a pro vault.

#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/json_io.h"
#include "support/fake_channel.h"
#include "support/fake_transport.h"
#include "support/recording_error_reporter.h"

#include <sodium.h>

#include <gtest/gtest.h>

#include <deque>
#include <map>

namespace kelvaro::testing {

inline const QString kServerUrl = QStringLiteral("https://pro.example.com");
inline const QString kAppVersion = QStringLiteral("6.4.1");

// Small Argon2 limits: the server's challenges carry them, so the client derives quickly too.
inline CryptographyParameters fastCryptography() {
    CryptographyParameters p;
    p.normal = {1, 8192};
    p.weak = {1, 8192};
    return p;
}

// The device key pairs of the simulated installation, by vault index.
struct DeviceKeys {
    std::map<std::int64_t, Base64KeyPair> pairs;
};

inline QCoro::Task<std::optional<Base64KeyPair>> readDeviceKey(std::shared_ptr<DeviceKeys> keys,
                                                               std::int64_t vaultIndex) {
    const auto it = keys->pairs.find(vaultIndex);
    co_return it == keys->pairs.end() ? std::nullopt : std::optional(it->second);
}

inline KelvaroProApiDependencies testDependencies(std::shared_ptr<DeviceKeys> keys,
                                                  std::shared_ptr<ErrorReporter> reporter) {
    KelvaroProApiDependencies d;
    d.reporter = std::move(reporter);
    d.appVersion = [] { return kAppVersion; };
    d.deviceAuthenticationKeyPair = [keys](std::int64_t vaultIndex) { return readDeviceKey(keys, vaultIndex); };
    d.osFamily = QStringLiteral("linux");
    return d;
}

inline ProVaultPublicDescription proDescription(std::int64_t index, QString deviceId, QString email,
                                                QString serverUrl = kServerUrl) {
    ProVaultPublicDescription d;
    d.index = index;
    d.deviceId = std::move(deviceId);
    d.email = std::move(email);
    d.serverUrl = std::move(serverUrl);
    return d;
}

// Whether a signed challenge opens with the public key and holds the challenge's bytes.
inline bool signs(const QString& signedChallenge, const QString& challenge, const QString& publicKey) {
    const auto signedBytes = QByteArray::fromBase64(signedChallenge.toLatin1());
    const auto key = QByteArray::fromBase64(publicKey.toLatin1());
    if (signedBytes.size() < qsizetype(crypto_sign_BYTES) || key.size() != qsizetype(crypto_sign_PUBLICKEYBYTES))
        return false;
    QByteArray message(signedBytes.size() - qsizetype(crypto_sign_BYTES), '\0');
    unsigned long long length = 0;
    if (crypto_sign_open(reinterpret_cast<unsigned char*>(message.data()), &length,
                         reinterpret_cast<const unsigned char*>(signedBytes.constData()),
                         std::size_t(signedBytes.size()), reinterpret_cast<const unsigned char*>(key.constData())) != 0)
        return false;
    message.resize(qsizetype(length));
    return message == QByteArray::fromBase64(challenge.toLatin1());
}

// Runs the task and gives the kind of its failure (none when it succeeded).
template <typename T>
std::optional<ExceptionKind> failureKind(QCoro::Task<T>&& task) {
    try {
        runTaskRethrowing(std::move(task));
    } catch (const KelvaroException& e) {
        return e.kind();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "not one of the program's exceptions: " << e.what();
        return ExceptionKind::UnknownError;
    }
    return std::nullopt;
}

// A pro server whose answers the test writes, per endpoint, in order.
class ScriptedProServer {
public:
    void answer(const QString& endpoint, int status, const QString& body) {
        _queues[endpoint].push_back(FakeResponse{status, body, {}});
    }
    void answerJson(const QString& endpoint, int status, const boost::json::value& body) {
        _queues[endpoint].push_back(FakeResponse::json(status, body));
    }
    std::shared_ptr<FakeServer> server() {
        return std::make_shared<ScriptedServer>([this](const FakeRequest& request) {
            const QString endpoint = request.endpoint.section(QLatin1Char('/'), -1);
            auto& queue = _queues[endpoint];
            if (queue.empty()) {
                ADD_FAILURE() << "no answer scripted for " << endpoint.toStdString();
                return FakeResponse::empty(418);
            }
            auto next = queue.front();
            queue.pop_front();
            return next;
        });
    }

private:
    std::map<QString, std::deque<FakeResponse>> _queues;
};

inline boost::json::object parseObject(const QString& text) {
    return json::asObject(json::parse(text.toStdString()));
}

}  // namespace kelvaro::testing
