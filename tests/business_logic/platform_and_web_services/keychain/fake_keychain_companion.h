#pragma once
// A scriptable native side for the biometric keychain: an in-memory keychain, a toy cipher for
// 64-byte keys (authenticates only under the key it was made with), a biometric prompt whose
// outcome the test chooses, and the availability answer. The program's channel implementation
// over it is installed as the facade's instance for the fixture's lifetime.

#include "business_logic/platform_and_web_services/files/files_fixture.h"
#include "business_logic/platform_and_web_services/files/run_checked.h"
#include "business_logic/platform_and_web_services/keychain/keychain_wrapper.h"
#include "foundation/base64.h"
#include "kelvaro_core_platform_interface/method_channel_kelvaro_core.h"
#include "support/fake_channel.h"

#include <QCryptographicHash>

namespace kelvaro::testing {

// Makes the implementation the facade's instance, and puts the default back afterwards.
class ScopedPlatformInstance {
public:
    explicit ScopedPlatformInstance(std::shared_ptr<KelvaroCorePlatform> instance) {
        KelvaroCorePlatform::setInstance(std::move(instance));
    }
    ~ScopedPlatformInstance() { KelvaroCorePlatform::setInstance(nullptr); }
};

inline QCoro::Task<std::optional<QString>> fixedFilesDir(std::optional<QString> dir, QString /*flavor*/) {
    co_return dir;
}

class FakeKeychainCompanion {
public:
    struct State {
        QHash<QString, QString> keychain;  // item key → base64 value
        // The prompt's answer status; "ok" hands out the application key.
        QString promptStatus = QStringLiteral("ok");
        ChannelValue availability = QStringLiteral("not_available");
    };

    FakeKeychainCompanion() {
        channel.answerWith(QStringLiteral("getKeychainItem"), [s = state](const ChannelValue& a) -> ChannelValue {
            const QString key = a.toMap().value(QStringLiteral("itemKey")).toString();
            ChannelMap answer{{QStringLiteral("success"), true}};
            if (s->keychain.contains(key)) answer.insert(QStringLiteral("itemValue"), s->keychain.value(key));
            return answer;
        });
        channel.answerWith(QStringLiteral("upsertBiometricSecureItem"), [s = state](const ChannelValue& a) {
            const auto map = a.toMap();
            s->keychain.insert(map.value(QStringLiteral("itemKey")).toString(),
                               map.value(QStringLiteral("itemValue")).toString());
            return ChannelValue(ChannelMap{{QStringLiteral("status"), QStringLiteral("ok")}});
        });
        channel.answerWith(QStringLiteral("getBiometricSecureItem"), [s = state](const ChannelValue& a) {
            ChannelMap answer{{QStringLiteral("status"), s->promptStatus}};
            const QString key = a.toMap().value(QStringLiteral("itemKey")).toString();
            if (s->promptStatus == QLatin1String("ok") && s->keychain.contains(key))
                answer.insert(QStringLiteral("itemValue"), s->keychain.value(key));
            return ChannelValue(answer);
        });
        channel.answerWith(QStringLiteral("encryptToStringWithKey"), [](const ChannelValue& a) {
            const auto map = a.toMap();
            return ChannelValue(
                ChannelMap{{QStringLiteral("encryptedMessage"), QStringLiteral("toy$") + keyTag(map) + u'$' +
                                                                    map.value(QStringLiteral("message")).toString()}});
        });
        channel.answerWith(QStringLiteral("decryptStringWithKey"), [](const ChannelValue& a) {
            const auto map = a.toMap();
            const QStringList parts = map.value(QStringLiteral("encryptedMessage")).toString().split(u'$');
            if (parts.size() != 3 || parts[0] != QLatin1String("toy"))
                return ChannelValue(ChannelMap{{QStringLiteral("error"), QStringLiteral("not a toy ciphertext")}});
            const bool authentic = parts[1] == keyTag(map);
            return ChannelValue(ChannelMap{{QStringLiteral("authenticationSuccess"), authentic},
                                           {QStringLiteral("value"), authentic ? parts[2] : QString()}});
        });
        channel.answerWith(QStringLiteral("getBiometryAvailability"),
                           [s = state](const ChannelValue&) { return s->availability; });
    }

    // The stored application key, decoded.
    std::optional<QByteArray> appKey() const {
        if (!state->keychain.contains(KeychainWrapper::kAppKeyItem)) return std::nullopt;
        return base64Decode(state->keychain.value(KeychainWrapper::kAppKeyItem));
    }

    std::shared_ptr<State> state = std::make_shared<State>();
    FakeChannel channel{kKelvaroCoreChannel};
    std::shared_ptr<MethodChannelKelvaroCore> core = std::make_shared<MethodChannelKelvaroCore>(channel.messenger());
    ScopedPlatformInstance installed{core};

private:
    static QString keyTag(const ChannelMap& map) {
        const QByteArray key = QByteArray::fromBase64(map.value(QStringLiteral("key512Base64")).toString().toLatin1());
        return QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16));
    }
};

// A files directory, the fake companion, and the keychain wrapper installed over both.
class KeychainFixture : public FilesFixture {
protected:
    FakeKeychainCompanion companion;
    std::shared_ptr<KeychainWrapper> wrapper = KeychainWrapper::installInto(
        companion.core, [dir = temp.path()](QString flavor) { return fixedFilesDir(dir, std::move(flavor)); });
};

}  // namespace kelvaro::testing
