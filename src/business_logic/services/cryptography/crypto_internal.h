#pragma once
// Helpers shared by the cryptography's own files; not for callers.

#include "business_logic/services/cryptography/secret_bytes.h"
#include "foundation/async.h"
#include "foundation/mapped_bytes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorotask.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <type_traits>

namespace kelvaro::crypto_detail {

// Initialises libsodium once per process (thread-safe); throws when it cannot start.
void ensureSodium();

// The one thread every password derivation runs on. A derivation at the accepted limits takes
// seconds and up to a gigabyte: derivations wait their turn here, off the caller's thread,
// rather than run side by side (four hostile texts at once would hold four gigabytes).
QThreadPool& passwordHashingPool();

// Runs the work on that thread, after the derivations queued before it. The lambda is built
// as a named local by the callers (g++ 12 destroys some co_await temporaries twice).
template <typename F>
auto onPasswordHashingThread(F f) -> QCoro::Task<std::invoke_result_t<F>> {
    auto future = QtConcurrent::run(&passwordHashingPool(), std::move(f));
    auto finished = whenFinished(future);
    co_await finished;
    co_return future.takeResult();
}

// Strict standard base64 of a public value (nonce, salt, ciphertext, public key): only the
// canonical text of some bytes is accepted. Fast, not constant-time. Throws
// CryptoFormatError naming the field.
// Each also reads an ASCII text as its bytes (a file read as it lies); a byte past 127 is no base64.
QByteArray decodeBase64(QStringView text, const char* what);
QByteArray decodeBase64(QLatin1StringView text, const char* what);
// The size of the bytes a canonical base64 text stands for (none for a length no such text
// has), and those bytes written from `out`; false when the text is not canonical base64.
std::optional<std::size_t> canonicalBase64Size(QStringView text);
std::optional<std::size_t> canonicalBase64Size(QLatin1StringView text);
bool decodeCanonicalBase64Into(QStringView text, char* out);
bool decodeCanonicalBase64Into(QLatin1StringView text, char* out);
// Whether the text is canonical base64, without decoding it.
bool isCanonicalBase64(QStringView text);
bool isCanonicalBase64(QLatin1StringView text);
// The same for secret values (keys, a base64 message), with libsodium's constant-time decoder.
QByteArray decodeSecretBase64(const QString& text, const char* what);
// Standard base64 with padding of a public value: Qt's encoder, several times faster than
// libsodium's constant-time one on big texts.
QString encodeBase64(const QByteArray& bytes);
// The length of the padded base64 text of that many bytes.
std::size_t base64Length(std::size_t byteCount);
// Writes that text as UTF-16 at `out` (base64Length(size) units): a ciphertext of megabytes
// goes into the final string once, without an intermediate byte text to widen.
void encodeBase64Into(const QByteArray& bytes, char16_t* out);
// The same from raw bytes; `out` may lie before `in` in one buffer as long as it never passes
// the bytes still to read (sealIntoText places them so).
void encodeBase64Into(const unsigned char* in, std::size_t size, char16_t* out);
// Throws std::out_of_range naming the value when its size is not the expected one.
void requireSize(std::size_t size, std::size_t expected, const char* what);
void requireAtLeast(std::size_t size, std::size_t minimum, const char* what);
// Strict UTF-8 both ways; throws CryptoFormatError.
QByteArray encodeUtf8(const QString& text, const char* what);
QString decodeUtf8(const QByteArray& bytes, const char* what);

// Wipes a buffer of ours (a plaintext, a password) when the scope ends, however it ends.
class WipeOnExit {
public:
    explicit WipeOnExit(QByteArray& bytes) : _bytes(bytes) {}
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;
    ~WipeOnExit() { wipe(_bytes); }

private:
    QByteArray& _bytes;
};

// The key in guarded memory while libsodium uses it: the caller's bytes when they are
// already guarded, else a guarded copy released at the end of the scope.
class GuardedKey {
public:
    explicit GuardedKey(BytesView key);
    const unsigned char* data() const { return _view.data(); }
    std::size_t size() const { return _view.size(); }

private:
    SecretBytes _copy;
    BytesView _view;
};

// crypto_secretbox_open_easy on byte buffers with size checks first.
// False when the box does not authenticate under the key.
bool secretboxOpen(const QByteArray& ciphertext, const QByteArray& nonce, BytesView key, QByteArray& plain);
// The same where the box lies: the plaintext takes its place, the size shrinking by the tag's.
// False, the box as it was, when it does not authenticate.
bool secretboxOpenInPlace(MappedBytes& box, const QByteArray& nonce, BytesView key);

// The ASCII head followed by the base64 of the secret box of a plaintext of plainSize bytes, which
// writePlain writes where it is given: all in the final text's own buffer, sized once. The
// plaintext is written at the end of that buffer, sealed where it lies, then encoded towards the
// front; no other copy of the message is made, and none of the plaintext is left behind.
QString sealIntoText(const QByteArray& head, std::size_t plainSize, const std::function<void(char*)>& writePlain,
                     const QByteArray& nonce, BytesView key);
// The same text as ASCII bytes, followed by the tail, for a plaintext that must be well-formed
// UTF-8 (CryptoFormatError, the plaintext wiped, when it is not). Made in the room's buffer when
// it is large enough and held nowhere else.
QByteArray sealUtf8IntoBytes(const QByteArray& head, std::size_t plainSize,
                             const std::function<void(char*)>& writePlain, const QByteArray& nonce, BytesView key,
                             QByteArrayView tail, QByteArray room);

// A text split at every "-", empty fields kept, read in place: the ciphertext field of a large
// vault is megabytes.
QList<QStringView> splitFieldViews(QStringView text);
QList<QLatin1StringView> splitFieldViews(QLatin1StringView text);

}  // namespace kelvaro::crypto_detail
