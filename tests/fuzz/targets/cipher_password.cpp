// The password ciphertext texts ("formatP003-..." and the older "formatP002-..."). Input:
// the password, a line break, the text.
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "foundation/error_reporting.h"
#include "foundation/exceptions/kelvaro_exception.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/password_work.h"
#include "support/run_task.h"

using namespace kelvaro;

namespace {

// Runs the coroutine to its end, so the target calls ensureApplication before coming here.
std::optional<DecryptionResult> decrypt(const QString& text, const QString& password) {
    try {
        return testing::runTask(KelvaroCryptographyV2::decryptWithPassword(text, password, currentErrorReporter()));
    } catch (const KelvaroException&) {  // another prefix
        return std::nullopt;
    }
}

}  // namespace

KELVARO_FUZZ_TARGET(cipher_password) {
    fuzz::ensureApplication();
    const QString input = fuzz::asQString(data, size);
    // Only the first line break separates: "ab\nformatP003-..." gives the password "ab", and later
    // breaks stay in the text. A break at position 0 gives an empty password.
    const qsizetype lineBreak = input.indexOf(QLatin1Char('\n'));
    if (lineBreak < 0) return 0;
    const QString password = input.left(lineBreak);
    const QString text = input.mid(lineBreak + 1);
    // Must come before decrypt, because the input itself names the work to do: a third
    // dash-separated field of 4 is skipped, one of 3 goes on.
    if (!fuzz::asksForLittleWork(text)) return 0;

    const auto result = decrypt(text, password);
    if (!result || !result->authenticationSuccess) return 0;
    KELVARO_FUZZ_CHECK(result->value.has_value());
    static const KelvaroCryptographyV2 crypto(CryptographyParameters{{1, 8192}, {1, 8192}});
    const QString rewritten = testing::runTask(crypto.encryptWithPassword(*result->value, password, true));
    const auto reread = decrypt(rewritten, password);
    // The new ciphertext is never compared with the input; only the plaintext has to survive.
    KELVARO_FUZZ_CHECK(reread && reread->authenticationSuccess && reread->value == result->value);
    return 0;
}
