// The password texts "formatP003" / "formatP002" and the pro server's password challenge.
// Argon2 runs on the password-hashing thread, one derivation at a time; the worker gets copies
// and hands back a value (or the failure), so reports and rethrows happen on the caller's
// thread.

#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"

#include "business_logic/services/cryptography/crypto_internal.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/report_to.h"
#include "foundation/utf8.h"

#include <sodium.h>

#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <type_traits>

namespace kelvaro {

using namespace crypto_detail;

namespace {

const QLatin1String kP003Tag("formatP003");
const QLatin1String kP002Tag("formatP002");
const QLatin1String kArgon2id13("argon2id13");
const QLatin1String kArgon2i13("argon2i13");
const QString kDecryptTag = QStringLiteral("KelvaroCryptographyV2.decryptWithPassword");

constexpr std::size_t kChallengeBytes = 16;

// Bytes 0-31 of the derivation are the encryption key, bytes 32-63 the challenge key.
std::size_t derivedBytes() {
    return crypto_secretbox_keybytes() + crypto_auth_keybytes();
}

// Any name other than exactly "argon2i13" means Argon2id, as the writers have always used.
template <class View>
int algorithmFromName(View name) {
    return name == kArgon2i13 ? crypto_pwhash_ALG_ARGON2I13 : crypto_pwhash_ALG_ARGON2ID13;
}

SecretBytes passwordBytes(const QString& password) {
    QByteArray utf8 = encodeUtf8(password, "password");
    const WipeOnExit wipeUtf8(utf8);
    return SecretBytes::copyOf(utf8);
}

void checkLimits(std::uint64_t opsLimit, std::uint64_t memLimit) {
    if (opsLimit > kMaxAcceptedOpsLimit || memLimit > kMaxAcceptedMemLimit)
        throw CryptoFormatError("Argon2 limits above the accepted maximum");
}

template <class View>
std::uint64_t parseLimit(View field) {
    if (field.isEmpty()) throw CryptoFormatError("Argon2 limit is empty");
    std::uint64_t limit = 0;
    for (qsizetype i = 0; i < field.size(); ++i) {
        const auto unit = field[i].unicode();
        if (unit < '0' || unit > '9') throw CryptoFormatError("Argon2 limit is not a decimal integer");
        limit = limit * 10 + (unit - '0');
    }
    // More digits than any accepted limit can have: refuse (the value above may have wrapped).
    if (field.size() > 18) throw CryptoFormatError("Argon2 limits above the accepted maximum");
    return limit;
}

// Null when libsodium refuses (limits outside its range, out of memory).
std::optional<SecretBytes> derive(const SecretBytes& password, const QByteArray& salt, std::uint64_t opsLimit,
                                  std::size_t memLimit, int algorithm) {
    requireSize(std::size_t(salt.size()), crypto_pwhash_saltbytes(), "salt");
    SecretBytes out(derivedBytes());
    // An empty password has no storage; libsodium still wants a valid pointer.
    static const char kEmpty = '\0';
    const char* passwordBytes = password.size() == 0 ? &kEmpty : reinterpret_cast<const char*>(password.data());
    if (crypto_pwhash(out.data(), out.size(), passwordBytes, password.size(),
                      reinterpret_cast<const unsigned char*>(salt.constData()), opsLimit, memLimit, algorithm) != 0)
        return std::nullopt;
    return out;
}

QByteArray authenticate(const QByteArray& challenge, BytesView key) {
    requireSize(key.size(), crypto_auth_keybytes(), "authentication key");
    QByteArray tag(qsizetype(crypto_auth_bytes()), Qt::Uninitialized);
    crypto_auth(reinterpret_cast<unsigned char*>(tag.data()),
                reinterpret_cast<const unsigned char*>(challenge.constData()),
                static_cast<unsigned long long>(challenge.size()), key.data());
    return tag;
}

// The fields of a P003 text before its nonce, each followed by "-".
QByteArray passwordTextHead(const PasswordHashLimits& limits, const QByteArray& salt, const QByteArray& challengeText,
                            const QByteArray& responseText) {
    const char dash = '-';
    return QByteArray(kP003Tag.data(), kP003Tag.size()) + dash + QByteArray(kArgon2id13.data(), kArgon2id13.size()) +
           dash + QByteArray::number(qulonglong(limits.opsLimit)) + dash +
           QByteArray::number(qulonglong(limits.memLimit)) + dash + salt.toBase64() + dash + challengeText + dash +
           responseText + dash;
}

struct TextOutcome {
    QString text;
    std::exception_ptr error;
};

// The password is known to be the right one, yet the text does not hold what was written.
class DamageBehindTheRightKey : public CryptoFormatError {
public:
    using CryptoFormatError::CryptoFormatError;
};

// What a failed opening gives; a damaged one says so where the value can.
template <class Value>
Value failedOpening(bool damaged) {
    if constexpr (std::is_same_v<Value, PasswordOpening>)
        return PasswordOpening{std::nullopt, damaged};
    else
        return Value();
}

template <class Value>
struct DecryptionOutcome {
    Value value;
    std::exception_ptr error;  // reported by the caller
    bool damaged = false;      // the error came after the key was known right
};

struct EncryptionJob {
    SecretBytes password;
    QString message;
    QByteArray utf8Message;  // sealed instead of `message` when messageIsUtf8
    bool messageIsUtf8 = false;
    bool usesBase64Message = false;
    PasswordHashLimits limits;
    QByteArray salt;
    QByteArray nonce;
    QByteArray challenge;  // empty: no challenge

    EncryptionJob() = default;
    EncryptionJob(const EncryptionJob&) = delete;
    EncryptionJob& operator=(const EncryptionJob&) = delete;
    ~EncryptionJob() { wipe(utf8Message); }

    QString run() const {
        QByteArray converted;
        const WipeOnExit wipeConverted(converted);
        std::string_view plain;
        if (messageIsUtf8) {
            plain = std::string_view(utf8Message.constData(), std::size_t(utf8Message.size()));
            if (!isValidUtf8(plain)) throw CryptoFormatError("message is not valid UTF-8");
        } else {
            converted = usesBase64Message ? decodeSecretBase64(message, "message") : encodeUtf8(message, "message");
            plain = std::string_view(converted.constData(), std::size_t(converted.size()));
        }
        const auto key = derive(password, salt, limits.opsLimit, limits.memLimit, crypto_pwhash_ALG_ARGON2ID13);
        if (!key) throw SodiumException("crypto_pwhash failed");
        QByteArray challengeText;
        QByteArray responseText;
        if (!challenge.isEmpty()) {
            challengeText = challenge.toBase64();
            responseText =
                authenticate(challenge, key->part(crypto_secretbox_keybytes(), crypto_auth_keybytes())).toBase64();
        }
        const QByteArray head = passwordTextHead(limits, salt, challengeText, responseText) + nonce.toBase64() + '-';
        // The message (megabytes for a big vault) is sealed and encoded in the final text's buffer.
        return sealIntoText(
            head, plain.size(), [plain](char* out) { std::memcpy(out, plain.data(), plain.size()); }, nonce,
            key->part(0, crypto_secretbox_keybytes()));
    }
};

// The fields of a password text up to its nonce, read and checked; CryptoFormatError names
// what is wrong. The text is UTF-16, or ASCII bytes as a file holds it.
template <class View>
struct PasswordTextHead {
    QList<View> fields;
    int algorithm = crypto_pwhash_ALG_ARGON2ID13;
    std::uint64_t opsLimit = 0;
    std::uint64_t memLimit = 0;
    QByteArray salt;
    QByteArray nonce;
};

template <class View>
PasswordTextHead<View> readPasswordTextHead(View text) {
    PasswordTextHead<View> head;
    head.fields = splitFieldViews(text);
    const QList<View>& fields = head.fields;
    if (fields.size() < 9) throw CryptoFormatError("password text has fewer than nine fields");
    head.algorithm = algorithmFromName(fields[1]);
    head.opsLimit = parseLimit(fields[2]);
    head.memLimit = parseLimit(fields[3]);
    checkLimits(head.opsLimit, head.memLimit);
    head.salt = decodeBase64(fields[4], "salt");
    requireSize(std::size_t(head.salt.size()), crypto_pwhash_saltbytes(), "salt");
    head.nonce = decodeBase64(fields[7], "nonce");
    requireSize(std::size_t(head.nonce.size()), crypto_secretbox_noncebytes(), "nonce");
    return head;
}

QStringView viewOf(const QString& text) {
    return text;
}
QLatin1StringView viewOf(const QByteArray& text) {
    return QLatin1StringView(text);
}

// Text: a QString, or a QByteArray holding the ASCII text as read from a file.
template <class Text>
struct DecryptionJob {
    using View = decltype(viewOf(std::declval<const Text&>()));
    Text text;
    SecretBytes password;

    // The plaintext, checked to be UTF-8; none for a wrong password. It is opened where the
    // ciphertext was decoded, in pages of its own that go as soon as it is wiped.
    PasswordOpening openUtf8() const {
        const PasswordTextHead<View> head = readPasswordTextHead(viewOf(text));
        const View ciphertext = head.fields[8];
        const std::optional<std::size_t> size = canonicalBase64Size(ciphertext);
        if (!size) throw CryptoFormatError("malformed base64 in ciphertext");
        MappedBytes box(*size);
        if (!decodeCanonicalBase64Into(ciphertext, box.data()))
            throw CryptoFormatError("malformed base64 in ciphertext");
        requireAtLeast(box.size(), crypto_secretbox_macbytes(), "ciphertext");

        // P002 and P003 both decrypt with bytes 0-31.
        const auto key = derive(password, head.salt, head.opsLimit, std::size_t(head.memLimit), head.algorithm);
        if (!key) return {};
        if (!secretboxOpenInPlace(box, head.nonce, key->part(0, crypto_secretbox_keybytes()))) {
            if (challengeAnswered(head, *key)) throw DamageBehindTheRightKey("box does not open under the right key");
            return {};
        }
        // Only the right key opens the box: what it holds is damaged, the password is not wrong.
        if (!isValidUtf8(box.view())) throw DamageBehindTheRightKey("decrypted text is not valid UTF-8");
        return PasswordOpening{std::move(box), false};
    }

    // Whether the text carries a password challenge whose response this key gives: the key is
    // the right one whatever its box holds. A P002 text's response is keyed with the encryption
    // key, a P003 text's with the bytes after it.
    static bool challengeAnswered(const PasswordTextHead<View>& head, const SecretBytes& key) {
        if (head.fields[5].isEmpty() || head.fields[6].isEmpty()) return false;
        // Readers take nothing else from these fields: whatever they hold, they only fail to tell.
        if (!isCanonicalBase64(head.fields[5]) || canonicalBase64Size(head.fields[6]) != crypto_auth_bytes() ||
            !isCanonicalBase64(head.fields[6]))
            return false;
        const QByteArray challenge = decodeBase64(head.fields[5], "password challenge");
        const QByteArray response = decodeBase64(head.fields[6], "challenge response");
        const std::size_t offset = head.fields[0] == kP002Tag ? 0 : crypto_secretbox_keybytes();
        return crypto_auth_verify(reinterpret_cast<const unsigned char*>(response.constData()),
                                  reinterpret_cast<const unsigned char*>(challenge.constData()),
                                  static_cast<unsigned long long>(challenge.size()),
                                  key.part(offset, crypto_auth_keybytes()).data()) == 0;
    }

    DecryptionResult run() const {
        const PasswordOpening plain = openUtf8();
        if (!plain.bytes) return DecryptionResult::error();
        return DecryptionResult::success(QString::fromUtf8(plain.bytes->data(), qsizetype(plain.bytes->size())));
    }
};

struct ChallengeJob {
    SecretBytes password;
    QByteArray challenge;
    QByteArray salt;
    std::uint64_t opsLimit = 0;
    std::size_t memLimit = 0;
    int algorithm = crypto_pwhash_ALG_ARGON2ID13;
    PasswordEncryptedDataFormat format = PasswordEncryptedDataFormat::p003;

    QString run() const {
        const auto key = derive(password, salt, opsLimit, memLimit, algorithm);
        if (!key) throw SodiumException("crypto_pwhash failed");
        const std::size_t offset = format == PasswordEncryptedDataFormat::p003 ? crypto_secretbox_keybytes() : 0;
        return encodeBase64(authenticate(challenge, key->part(offset, crypto_auth_keybytes())));
    }
};

template <typename Job>
TextOutcome runForText(const std::shared_ptr<const Job>& job) {
    try {
        return {job->run(), nullptr};
    } catch (...) {
        return {QString(), std::current_exception()};
    }
}

// The job's text, sealed on the password-hashing thread; its failure reaches the caller.
QCoro::Task<QString> runEncryption(std::shared_ptr<const EncryptionJob> shared) {
    // Named locals: GCC 12 destroys some temporaries of a co_await expression twice.
    auto work = [shared] { return runForText(shared); };
    auto task = onPasswordHashingThread(work);
    const TextOutcome outcome = co_await std::move(task);
    if (outcome.error) std::rethrow_exception(outcome.error);
    co_return outcome.text;
}

// The job's opening on the password-hashing thread. A text of another format throws
// BadCryptoFormatException; any other failure is reported to the reporter, once back on the
// caller's thread, and gives an empty value (a failed decryption). The task holds the reporter
// while the worker runs.
template <class Value, class Text>
QCoro::Task<Value> runDecryption(Text text, QString password, std::shared_ptr<ErrorReporter> reporter,
                                 Value (DecryptionJob<Text>::*open)() const) {
    if (!reporter) throw std::invalid_argument("decryptWithPassword: no reporter");
    if (!viewOf(text).startsWith(kP002Tag) && !viewOf(text).startsWith(kP003Tag)) throw BadCryptoFormatException();
    ensureSodium();

    std::exception_ptr failure;
    bool damaged = false;
    std::shared_ptr<const DecryptionJob<Text>> job;
    try {
        job =
            std::make_shared<const DecryptionJob<Text>>(DecryptionJob<Text>{std::move(text), passwordBytes(password)});
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        auto work = [job, open]() -> DecryptionOutcome<Value> {
            try {
                return {((*job).*open)(), nullptr};
            } catch (const DamageBehindTheRightKey&) {
                return {Value(), std::current_exception(), true};
            } catch (...) {
                return {Value(), std::current_exception()};
            }
        };
        auto task = onPasswordHashingThread(work);
        DecryptionOutcome<Value> outcome = co_await std::move(task);
        if (!outcome.error) {
            Value opened = std::move(outcome.value);
            co_return opened;
        }
        failure = outcome.error;
        damaged = outcome.damaged;
    }
    reportTo(*reporter, kDecryptTag, failure);
    co_return failedOpening<Value>(damaged);
}

}  // namespace

QCoro::Task<QString> KelvaroCryptographyV2::encryptWithPassword(QString message, QString password, bool withChallenge,
                                                                PasswordEncryptionOptions options) const {
    // Everything drawn and copied before the first suspension: the worker touches nothing
    // shared, and this object is not used afterwards.
    auto job = std::make_shared<EncryptionJob>();
    job->password = passwordBytes(password);
    job->message = std::move(message);
    job->usesBase64Message = options.usesBase64Message;
    job->limits = options.useWeakPasswordSettings ? _parameters.weak : _parameters.normal;
    job->salt = _draw(crypto_pwhash_saltbytes());
    job->nonce = _draw(crypto_secretbox_noncebytes());
    if (withChallenge) job->challenge = _draw(kChallengeBytes);

    auto task = runEncryption(std::move(job));
    co_return co_await std::move(task);
}

QCoro::Task<QString> KelvaroCryptographyV2::encryptUtf8WithPassword(QByteArray utf8Message, QString password,
                                                                    bool withChallenge,
                                                                    bool useWeakPasswordSettings) const {
    auto job = std::make_shared<EncryptionJob>();
    job->password = passwordBytes(password);
    job->utf8Message = std::move(utf8Message);
    job->messageIsUtf8 = true;
    job->limits = useWeakPasswordSettings ? _parameters.weak : _parameters.normal;
    job->salt = _draw(crypto_pwhash_saltbytes());
    job->nonce = _draw(crypto_secretbox_noncebytes());
    if (withChallenge) job->challenge = _draw(kChallengeBytes);

    auto task = runEncryption(std::move(job));
    co_return co_await std::move(task);
}

QCoro::Task<std::shared_ptr<const PasswordTextKey>> KelvaroCryptographyV2::derivePasswordTextKey(
    QString password) const {
    struct Derivation {
        SecretBytes password;
        PasswordHashLimits limits;
        QByteArray salt;
    };
    auto job = std::make_shared<Derivation>(
        Derivation{passwordBytes(password), _parameters.normal, _draw(crypto_pwhash_saltbytes())});
    struct Outcome {
        std::shared_ptr<const PasswordTextKey> key;
        std::exception_ptr error;
    };
    auto work = [job]() -> Outcome {
        try {
            const auto derived = derive(job->password, job->salt, job->limits.opsLimit, job->limits.memLimit,
                                        crypto_pwhash_ALG_ARGON2ID13);
            if (!derived) throw SodiumException("crypto_pwhash failed");
            SecretBytes key = SecretBytes::copyOf(derived->part(0, crypto_secretbox_keybytes()));
            return {std::shared_ptr<const PasswordTextKey>(
                        new PasswordTextKey(passwordTextHead(job->limits, job->salt, {}, {}), std::move(key))),
                    nullptr};
        } catch (...) {
            return {nullptr, std::current_exception()};
        }
    };
    auto task = onPasswordHashingThread(work);
    Outcome outcome = co_await std::move(task);
    if (outcome.error) std::rethrow_exception(outcome.error);
    co_return std::move(outcome.key);
}

QByteArray KelvaroCryptographyV2::drawPasswordTextNonce() const {
    return _draw(crypto_secretbox_noncebytes());
}

QByteArray KelvaroCryptographyV2::sealUtf8WithPasswordTextKey(const PasswordTextKey& key, const QByteArray& nonce,
                                                              std::size_t plainSize,
                                                              const std::function<void(char*)>& writePlain,
                                                              QByteArrayView tail, QByteArray room) {
    ensureSodium();
    return sealUtf8IntoBytes(key._head + nonce.toBase64() + '-', plainSize, writePlain, nonce, BytesView(key._key),
                             tail, std::move(room));
}

QCoro::Task<DecryptionResult> KelvaroCryptographyV2::decryptWithPassword(QString text, QString password,
                                                                         std::shared_ptr<ErrorReporter> reporter) {
    auto task = runDecryption(std::move(text), std::move(password), std::move(reporter), &DecryptionJob<QString>::run);
    co_return co_await std::move(task);
}

QCoro::Task<PasswordOpening> KelvaroCryptographyV2::decryptUtf8WithPassword(QString text, QString password,
                                                                            std::shared_ptr<ErrorReporter> reporter) {
    auto task =
        runDecryption(std::move(text), std::move(password), std::move(reporter), &DecryptionJob<QString>::openUtf8);
    co_return co_await std::move(task);
}

QCoro::Task<PasswordOpening> KelvaroCryptographyV2::decryptUtf8WithPassword(QByteArray text, QString password,
                                                                            std::shared_ptr<ErrorReporter> reporter) {
    auto task =
        runDecryption(std::move(text), std::move(password), std::move(reporter), &DecryptionJob<QByteArray>::openUtf8);
    co_return co_await std::move(task);
}

namespace {

template <class View>
std::optional<std::string> formProblem(View text) {
    try {
        const PasswordTextHead<View> head = readPasswordTextHead(text);
        const QList<View>& fields = head.fields;
        if (fields[0] != kP003Tag && fields[0] != kP002Tag) return "not a password text";
        if (fields.size() != 9) return "password text has more than nine fields";
        const std::optional<std::size_t> size = canonicalBase64Size(fields[8]);
        if (!size || !isCanonicalBase64(fields[8])) return "malformed base64 in ciphertext";
        requireAtLeast(*size, crypto_secretbox_macbytes(), "ciphertext");
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> KelvaroCryptographyV2::passwordTextFormProblem(QLatin1StringView text) {
    return formProblem(text);
}

QCoro::Task<QString> KelvaroCryptographyV2::computePasswordChallengeResponse(
    QString password, QString passwordChallenge, QString passwordDerivationSalt, std::int64_t cpuCost,
    PasswordEncryptedDataFormat dataFormat, QString derivationAlgorithm, std::int64_t memoryCost) {
    ensureSodium();
    if (cpuCost < 0 || memoryCost < 0) throw CryptoFormatError("negative Argon2 limit");
    checkLimits(std::uint64_t(cpuCost), std::uint64_t(memoryCost));

    auto job = std::make_shared<ChallengeJob>();
    job->password = passwordBytes(password);
    job->challenge = decodeBase64(passwordChallenge, "passwordChallenge");
    job->salt = decodeBase64(passwordDerivationSalt, "passwordDerivationSalt");
    requireSize(std::size_t(job->salt.size()), crypto_pwhash_saltbytes(), "passwordDerivationSalt");
    job->opsLimit = std::uint64_t(cpuCost);
    job->memLimit = std::size_t(memoryCost);
    job->algorithm = algorithmFromName(derivationAlgorithm);
    job->format = dataFormat;

    std::shared_ptr<const ChallengeJob> shared = std::move(job);
    auto work = [shared] { return runForText(shared); };
    auto task = onPasswordHashingThread(work);
    const TextOutcome outcome = co_await std::move(task);
    if (outcome.error) std::rethrow_exception(outcome.error);
    co_return outcome.text;
}

}  // namespace kelvaro
