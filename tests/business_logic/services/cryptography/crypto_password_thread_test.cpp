// Where Argon2 runs: never on the caller's thread, and one derivation at a time, so hostile
// texts at the caps cannot add up their memory.

#include "business_logic/services/cryptography/crypto_internal.h"
#include "business_logic/services/cryptography/crypto_test_support.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "foundation/error_reporting.h"

#include <QCoreApplication>
#include <QSemaphore>

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

using Crypto = KelvaroCryptographyV2;

TEST(CryptoPasswordThread, DerivationsWaitTheirTurnOffTheCallersThread) {
    const Crypto crypto(smallCryptoParameters());
    const QString text = awaitTask(crypto.encryptWithPassword(QStringLiteral("m"), QStringLiteral("pw"), true));
    const QStringList fields = text.split(u'-');

    // Holds the password-hashing thread until released.
    QSemaphore holding;
    QSemaphore release;
    QFuture<void> held = QtConcurrent::run(&crypto_detail::passwordHashingPool(), [&holding, &release] {
        holding.release();
        release.acquire();
    });
    holding.acquire();

    auto encryption = crypto.encryptWithPassword(QStringLiteral("m2"), QStringLiteral("pw"), false);
    auto decryption = Crypto::decryptWithPassword(text, QStringLiteral("pw"), currentErrorReporter());
    auto response = Crypto::computePasswordChallengeResponse(QStringLiteral("pw"), fields[5], fields[4], 1,
                                                             PasswordEncryptedDataFormat::p003,
                                                             QStringLiteral("argon2id13"), 65536);

    // Not done on this thread, nor on the shared pool, nor beside the held work.
    QThreadPool::globalInstance()->waitForDone();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_FALSE(encryption.isReady());
    EXPECT_FALSE(decryption.isReady());
    EXPECT_FALSE(response.isReady());
    EXPECT_EQ(crypto_detail::passwordHashingPool().activeThreadCount(), 1);

    release.release();
    held.waitForFinished();
    EXPECT_EQ(awaitTask(std::move(decryption)), DecryptionResult::success("m"));
    EXPECT_EQ(awaitTask(std::move(response)), fields[6]);
    const QString written = awaitTask(std::move(encryption));
    EXPECT_EQ(awaitTask(Crypto::decryptWithPassword(written, QStringLiteral("pw"), currentErrorReporter())),
              DecryptionResult::success("m2"));
}

}  // namespace
}  // namespace kelvaro::testing
