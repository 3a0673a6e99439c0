/*
 * Gives the cryptography its base64, UTF-8, size checks, key guarding and secret-box steps. Texts
 * from outside are split at dashes, decoded strictly and opened; new messages are sealed and
 * encoded inside the buffer of the final text. Wrong sizes and malformed texts throw, while a box
 * that does not authenticate returns false. The state shared between calls is the libsodium
 * start-up flag, the one-thread hashing pool and constant tables. The sealing and opening helpers
 * do not start libsodium themselves, so ensureSodium belongs before them.
 */
#include "business_logic/services/cryptography/crypto_internal.h"

#include "business_logic/services/cryptography/crypto_errors.h"
#include "foundation/base64.h"
#include "foundation/utf8.h"

#include <sodium.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

namespace kelvaro::crypto_detail {

void ensureSodium() {
    static std::atomic<bool> ready{false};
    if (ready.load(std::memory_order_acquire)) return;
    static std::mutex m;
    std::lock_guard lock(m);
    // Looked at again under the lock: another thread may have finished the start-up while this one
    // waited. The release store below pairs with the acquire load above, so a caller that skips
    // the lock still sees the finished set-up.
    if (ready.load(std::memory_order_relaxed)) return;
    // sodium_init gives 1 when the library was already started, so only a negative result is a
    // failure. The flag then stays false and the next call tries again.
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
    ready.store(true, std::memory_order_release);
}

QThreadPool& passwordHashingPool() {
    static QThreadPool* const pool = [] {
        // Never destroyed: a derivation still queued at exit must not make the process wait.
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

namespace {

// Maps a character to its 6-bit value: 'A' is 0, 'a' is 26, '0' is 52. The rest, '=' included, is
// -1, so padding inside a text is refused without a test of its own.
constexpr std::array<std::int8_t, 128> kBase64Values = [] {
    std::array<std::int8_t, 128> t{};
    t.fill(-1);
    for (int i = 0; i < 26; ++i)
        t[std::size_t('A' + i)] = std::int8_t(i), t[std::size_t('a' + i)] = std::int8_t(26 + i);
    for (int i = 0; i < 10; ++i) t[std::size_t('0' + i)] = std::int8_t(52 + i);
    t[std::size_t('+')] = 62;
    t[std::size_t('/')] = 63;
    return t;
}();

int base64Value(char16_t c) {
    return c < 128 ? kBase64Values[c] : -1;
}

// The text's code units: UTF-16 for a QStringView, bytes for an ASCII text read from a file (a
// byte past 127 is no base64, as a UTF-16 unit past 127 is none).
const char16_t* unitsOf(QStringView text) {
    return reinterpret_cast<const char16_t*>(text.data());
}
const unsigned char* unitsOf(QLatin1StringView text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

// Written here because libsodium's decoder is constant-time (about ten times slower) and
// Qt's is lenient; ciphertexts are public and can be megabytes long.
template <class View>
std::optional<QByteArray> decodeCanonicalBase64(View text) {
    // The size comes from the length and the padding alone; the characters are checked during the
    // decoding, and the buffer is dropped if one is wrong.
    const auto size = canonicalBase64Size(text);
    if (!size) return std::nullopt;
    QByteArray out(qsizetype(*size), Qt::Uninitialized);
    if (!decodeCanonicalBase64Into(text, out.data())) return std::nullopt;
    return out;
}

}  // namespace

namespace {

// "QUJD" gives 3, "QUI=" gives 2 and "QQ==" gives 1. A size is no proof that the text is valid, as
// only the last two characters are looked at.
template <class View>
std::optional<std::size_t> canonicalSize(View text) {
    const qsizetype n = text.size();
    if (n % 4 != 0) return std::nullopt;
    if (n == 0) return 0;
    const auto* p = unitsOf(text);
    // Reading two characters back is within bounds: a non-empty length divisible by 4 is at least
    // 4.
    const qsizetype pad = p[n - 1] == '=' ? (p[n - 2] == '=' ? 2 : 1) : 0;
    return std::size_t(n / 4 * 3 - pad);
}

}  // namespace

std::optional<std::size_t> canonicalBase64Size(QStringView text) {
    return canonicalSize(text);
}

std::optional<std::size_t> canonicalBase64Size(QLatin1StringView text) {
    return canonicalSize(text);
}

namespace {

// Walks a canonical base64 text; writes its bytes from `o` when Write, else only checks it.
template <bool Write, class View>
bool walkCanonicalBase64(View text, [[maybe_unused]] char* o) {
    const qsizetype n = text.size();
    if (n % 4 != 0) return false;
    if (n == 0) return true;
    const auto* p = unitsOf(text);
    const qsizetype pad = p[n - 1] == '=' ? (p[n - 2] == '=' ? 2 : 1) : 0;
    // Takes the whole groups and leaves a padded last one to the block below. "QUJDQQ==" has pad
    // 2, so the loop handles i = 0 and stops at i = 4.
    for (qsizetype i = 0; i + 4 < n || (i + 4 == n && pad == 0); i += 4) {
        const int a = base64Value(p[i]), b = base64Value(p[i + 1]), c = base64Value(p[i + 2]),
                  d = base64Value(p[i + 3]);
        // The values are -1 or 0 to 63, so the OR is negative exactly when one of them is -1.
        if ((a | b | c | d) < 0) return false;
        if constexpr (Write) {
            // "QUJD" has the values 16, 20, 9 and 3, which join to 0x414243: the bytes "ABC".
            const std::uint32_t v =
                std::uint32_t(a) << 18 | std::uint32_t(b) << 12 | std::uint32_t(c) << 6 | std::uint32_t(d);
            *o++ = char(v >> 16);
            *o++ = char(v >> 8);
            *o++ = char(v);
        }
    }
    if (pad > 0) {
        const auto* q = p + n - 4;
        // With one '=' the third character still carries bits; with two it is padding and counts
        // as 0. "QQ==" passes, as the low four bits of 16 are zero; "QR==" has 17 there and is
        // refused, since it would decode to the same byte.
        const int a = base64Value(q[0]), b = base64Value(q[1]), c = pad == 1 ? base64Value(q[2]) : 0;
        if ((a | b | c) < 0) return false;
        // Bits past the last byte must be zero: one text per byte string.
        if (pad == 2 ? (b & 0x0f) != 0 : (c & 0x03) != 0) return false;
        if constexpr (Write) {
            *o++ = char(a << 2 | b >> 4);
            if (pad == 1) *o++ = char((b & 0x0f) << 4 | c >> 2);
        }
    }
    return true;
}

}  // namespace

// The room at the output must hold canonicalBase64Size bytes. On false, the groups before the
// faulty one may already have been written.
bool decodeCanonicalBase64Into(QStringView text, char* o) {
    return walkCanonicalBase64<true>(text, o);
}

bool decodeCanonicalBase64Into(QLatin1StringView text, char* o) {
    return walkCanonicalBase64<true>(text, o);
}

bool isCanonicalBase64(QStringView text) {
    return walkCanonicalBase64<false>(text, nullptr);
}

bool isCanonicalBase64(QLatin1StringView text) {
    return walkCanonicalBase64<false>(text, nullptr);
}

namespace {

// The error names the field and leaves out the text itself.
template <class View>
QByteArray decodeOrThrow(View text, const char* what) {
    auto bytes = decodeCanonicalBase64(text);
    if (!bytes) throw CryptoFormatError(std::string("malformed base64 in ") + what);
    return std::move(*bytes);
}

}  // namespace

QByteArray decodeBase64(QStringView text, const char* what) {
    return decodeOrThrow(text, what);
}

QByteArray decodeBase64(QLatin1StringView text, const char* what) {
    return decodeOrThrow(text, what);
}

QByteArray decodeSecretBase64(const QString& text, const char* what) {
    auto bytes = base64Decode(text);
    if (!bytes) throw CryptoFormatError(std::string("malformed base64 in ") + what);
    return std::move(*bytes);
}

QString encodeBase64(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64());
}

namespace {

// Two base64 characters for every 12-bit value, so that three bytes take two look-ups.
struct Base64Pairs {
    std::array<std::array<char16_t, 2>, 4096> pairs{};
    constexpr Base64Pairs() {
        constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        // The index is two 6-bit values side by side: 0x414 splits into 16 and 20, giving "QU".
        for (std::size_t v = 0; v < 4096; ++v) pairs[v] = {char16_t(alphabet[v >> 6]), char16_t(alphabet[v & 0x3f])};
    }
};
constexpr Base64Pairs kBase64Pairs;

}  // namespace

std::size_t base64Length(std::size_t byteCount) {
    // Rounds up to whole groups: 0 bytes take 0 characters, 1 to 3 take 4, and 4 take 8.
    return (byteCount + 2) / 3 * 4;
}

void encodeBase64Into(const QByteArray& bytes, char16_t* out) {
    encodeBase64Into(reinterpret_cast<const unsigned char*>(bytes.constData()), std::size_t(bytes.size()), out);
}

namespace {

template <class Char>
void encodeBase64IntoAny(const unsigned char* in, std::size_t n, Char* out) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::size_t i = 0;
    // Each group is read whole before it is written: the writes may reach the group just read.
    for (; i + 3 <= n; i += 3) {
        // "ABC" is 0x414243: the upper twelve bits, 0x414, give "QU" and the lower, 0x243, give
        // "JD".
        const std::uint32_t v = std::uint32_t(in[i]) << 16 | std::uint32_t(in[i + 1]) << 8 | in[i + 2];
        const auto& high = kBase64Pairs.pairs[v >> 12];
        const auto& low = kBase64Pairs.pairs[v & 0xfff];
        out[0] = Char(high[0]);
        out[1] = Char(high[1]);
        out[2] = Char(low[0]);
        out[3] = Char(low[1]);
        out += 4;
    }
    // One byte left over fills two characters and two '=': 'A' (0x41) gives 16 and 16, so "QQ==".
    // The unused low bits are zero, as the strict decoder requires.
    if (n - i == 1) {
        const unsigned char a = in[i];
        out[0] = Char(kAlphabet[a >> 2]);
        out[1] = Char(kAlphabet[(a & 0x03) << 4]);
        out[2] = Char('=');
        out[3] = Char('=');
    } else if (n - i == 2) {
        // Both bytes are copied out first, because the writes below may land on them.
        const unsigned char a = in[i], b = in[i + 1];
        out[0] = Char(kAlphabet[a >> 2]);
        out[1] = Char(kAlphabet[(a & 0x03) << 4 | b >> 4]);
        out[2] = Char(kAlphabet[(b & 0x0f) << 2]);
        out[3] = Char('=');
    }
}

// The head, then the base64 of the box, from `begin` on (head + base64Length(box) characters):
// the plaintext is written at the end of that span, sealed where it lies, then encoded towards
// the front. A character takes at least a byte: the base64 of the box's first k groups of three
// bytes ends no later than 4k characters after the head, and the box starts at least a third of
// its size after the head, so the writing never reaches a group not yet read.
template <class Char>
void sealInto(Char* begin, const QByteArray& head, std::size_t plainSize, const std::function<void(char*)>& writePlain,
              const QByteArray& nonce, BytesView key, bool requireUtf8) {
    // Sizes are checked before anything is written, as libsodium takes bare pointers and would
    // read past a short key or nonce.
    requireSize(key.size(), crypto_secretbox_keybytes(), "secret key");
    requireSize(std::size_t(nonce.size()), crypto_secretbox_noncebytes(), "nonce");
    const std::size_t boxSize = plainSize + crypto_secretbox_macbytes();
    // For 20 plaintext bytes the box is 36 with its 16-byte tag, and its base64 takes 48
    // characters. In a byte buffer the box then starts 12 bytes after the head: after k groups the
    // writing stands at 4k and the next unread byte at 12 + 3k, which meet only at k = 12, the
    // end.
    Char* const end = begin + head.size() + qsizetype(base64Length(boxSize));
    auto* box = reinterpret_cast<unsigned char*>(end) - boxSize;
    unsigned char* plain = box + crypto_secretbox_macbytes();
    writePlain(reinterpret_cast<char*>(plain));
    // Must come before the sealing, which overwrites the plaintext.
    if (requireUtf8 && !isValidUtf8(std::string_view(reinterpret_cast<const char*>(plain), plainSize))) {
        // The buffer belongs to the caller's text and may be released unwiped, so the plaintext is
        // cleared before the throw.
        sodium_memzero(plain, plainSize);
        throw CryptoFormatError("message is not valid UTF-8");
    }
    const GuardedKey guarded(key);
    // In place: the ciphertext takes the plaintext's bytes, the tag the bytes before them.
    if (crypto_secretbox_easy(box, plain, static_cast<unsigned long long>(plainSize),
                              reinterpret_cast<const unsigned char*>(nonce.constData()), guarded.data()) != 0) {
        sodium_memzero(plain, plainSize);
        throw SodiumException("crypto_secretbox_easy failed");
    }
    Char* out = begin;
    // Through unsigned char, so that a byte past 127 is not sign-extended when a character is 16
    // bits wide.
    for (const char c : head) *out++ = Char(static_cast<unsigned char>(c));
    encodeBase64IntoAny(box, boxSize, out);
}

}  // namespace

void encodeBase64Into(const unsigned char* in, std::size_t n, char16_t* out) {
    encodeBase64IntoAny(in, n, out);
}

QString sealIntoText(const QByteArray& head, std::size_t plainSize, const std::function<void(char*)>& writePlain,
                     const QByteArray& nonce, BytesView key) {
    // Left uninitialised because the sealing fills it to the last unit. In UTF-16 the span has
    // twice the bytes, so the box lies still further behind the writing.
    QString text(head.size() + qsizetype(base64Length(plainSize + crypto_secretbox_macbytes())), Qt::Uninitialized);
    sealInto(reinterpret_cast<char16_t*>(text.data()), head, plainSize, writePlain, nonce, key, false);
    return text;
}

QByteArray sealUtf8IntoBytes(const QByteArray& head, std::size_t plainSize,
                             const std::function<void(char*)>& writePlain, const QByteArray& nonce, BytesView key,
                             QByteArrayView tail, QByteArray room) {
    const qsizetype textSize = head.size() + qsizetype(base64Length(plainSize + crypto_secretbox_macbytes()));
    const qsizetype size = textSize + tail.size();
    QByteArray bytes = std::move(room);
    // Reuse needs sole ownership: a buffer shared with another QByteArray would be copied by the
    // first write, old contents and all.
    if (!bytes.isDetached() || bytes.capacity() < size) {
        // Letting go of the old buffer first keeps reserve from copying contents about to be
        // overwritten. A text of 1600 bytes gets room for 1700.
        bytes = QByteArray();
        // Room for the text to grow a little: the next text made here fits as well.
        bytes.reserve(size + size / 16);
    }
    bytes.resize(size);
    sealInto(bytes.data(), head, plainSize, writePlain, nonce, key, true);
    // An empty tail may have a null pointer, which memcpy must not be given.
    if (!tail.isEmpty()) std::memcpy(bytes.data() + textSize, tail.data(), std::size_t(tail.size()));
    return bytes;
}

void requireSize(std::size_t size, std::size_t expected, const char* what) {
    if (size != expected)
        throw std::out_of_range(std::string(what) + " must be " + std::to_string(expected) + " bytes, got " +
                                std::to_string(size));
}

void requireAtLeast(std::size_t size, std::size_t minimum, const char* what) {
    if (size < minimum)
        throw std::out_of_range(std::string(what) + " must be at least " + std::to_string(minimum) + " bytes, got " +
                                std::to_string(size));
}

// A QString can hold half of a surrogate pair, which UTF-8 cannot express; such a text throws.
QByteArray encodeUtf8(const QString& text, const char* what) {
    auto bytes = encodeUtf8Strict(text);
    if (!bytes) throw CryptoFormatError(std::string(what) + " has no UTF-8 form");
    return std::move(*bytes);
}

QString decodeUtf8(const QByteArray& bytes, const char* what) {
    auto text = decodeUtf8Strict(bytes);
    if (!text) throw CryptoFormatError(std::string(what) + " is not valid UTF-8");
    return std::move(*text);
}

// The view starts on the caller's key and moves to the copy when one was made. Without a copy, the
// caller's guarded bytes must outlive this object.
GuardedKey::GuardedKey(BytesView key) : _copy(key.guarded() ? SecretBytes() : SecretBytes::copyOf(key)), _view(key) {
    if (!key.guarded()) _view = BytesView(_copy);
}

// Wrong sizes throw, whereas a wrong key or an altered box returns false. A ciphertext of just the
// tag is allowed and opens to an empty plaintext.
bool secretboxOpen(const QByteArray& ciphertext, const QByteArray& nonce, BytesView key, QByteArray& plain) {
    requireSize(key.size(), crypto_secretbox_keybytes(), "secret key");
    requireSize(std::size_t(nonce.size()), crypto_secretbox_noncebytes(), "nonce");
    requireAtLeast(std::size_t(ciphertext.size()), crypto_secretbox_macbytes(), "ciphertext");
    const GuardedKey guarded(key);
    // The subtraction cannot go below zero, thanks to the minimum checked above.
    plain = QByteArray(ciphertext.size() - qsizetype(crypto_secretbox_macbytes()), Qt::Uninitialized);
    const int rc = crypto_secretbox_open_easy(
        reinterpret_cast<unsigned char*>(plain.data()), reinterpret_cast<const unsigned char*>(ciphertext.constData()),
        static_cast<unsigned long long>(ciphertext.size()), reinterpret_cast<const unsigned char*>(nonce.constData()),
        guarded.data());
    if (rc != 0) {
        // Leaves the caller an empty result instead of an uninitialised buffer.
        plain.clear();
        return false;
    }
    return true;
}

bool secretboxOpenInPlace(MappedBytes& box, const QByteArray& nonce, BytesView key) {
    requireSize(key.size(), crypto_secretbox_keybytes(), "secret key");
    requireSize(std::size_t(nonce.size()), crypto_secretbox_noncebytes(), "nonce");
    requireAtLeast(box.size(), crypto_secretbox_macbytes(), "ciphertext");
    const GuardedKey guarded(key);
    auto* bytes = reinterpret_cast<unsigned char*>(box.data());
    // libsodium accepts the same address for input and output, and checks the tag before it
    // decrypts; this is why a refused box stays unchanged.
    if (crypto_secretbox_open_easy(bytes, bytes, static_cast<unsigned long long>(box.size()),
                                   reinterpret_cast<const unsigned char*>(nonce.constData()), guarded.data()) != 0)
        return false;
    // The plaintext now starts where the tag was, so the surplus bytes are at the end.
    box.shrink(box.size() - crypto_secretbox_macbytes());
    return true;
}

// The views point into the text, which must outlive them. Standard base64 has no '-', so a dash
// cannot fall inside such a field.
QList<QStringView> splitFieldViews(QStringView text) {
    return text.split(QLatin1Char('-'), Qt::KeepEmptyParts);
}

QList<QLatin1StringView> splitFieldViews(QLatin1StringView text) {
    QList<QLatin1StringView> fields;
    qsizetype start = 0;
    // "a--b" gives "a", "" and "b". What follows the last dash is added after the loop, so "a-"
    // ends with an empty field and an empty text gives one empty field.
    for (qsizetype dash; (dash = text.indexOf(QLatin1Char('-'), start)) >= 0; start = dash + 1)
        fields.append(text.sliced(start, dash - start));
    fields.append(text.sliced(start));
    return fields;
}

}  // namespace kelvaro::crypto_detail
