#include "foundation/json_plain_scan.h"

#include "foundation/utf8.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace kelvaro::json::plain {

namespace {

// Eight bytes at a time: whether any is a quote, a backslash, a control character or beyond
// ASCII. The first such byte sets the high bit of its lane, and no lane below it is set.
static_assert(std::endian::native == std::endian::little);
constexpr std::uint64_t kLanes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

std::uint64_t specialBytes(std::uint64_t bytes) {
    const auto zeroIn = [](std::uint64_t v) { return (v - kLanes) & ~v & kHighBits; };
    const std::uint64_t quote = zeroIn(bytes ^ (kLanes * '"'));
    const std::uint64_t backslash = zeroIn(bytes ^ (kLanes * '\\'));
    const std::uint64_t control = (bytes - kLanes * 0x20) & ~bytes & kHighBits;
    return quote | backslash | control | (bytes & kHighBits);
}

bool isSpecialByte(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b == '"' || b == '\\' || b < 0x20 || b >= 0x80;
}

// The first quote, backslash, control character or byte beyond ASCII from q on; end when
// there is none.
const char* firstSpecialByte(const char* q, const char* end) {
#if defined(__SSE2__)
    // Sixteen at a time where the processor has the instructions: a signed comparison below
    // the space marks control characters and bytes beyond ASCII at once.
    while (end - q >= 16) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        const __m128i quoteOrBackslash =
            _mm_or_si128(_mm_cmpeq_epi8(sixteen, _mm_set1_epi8('"')), _mm_cmpeq_epi8(sixteen, _mm_set1_epi8('\\')));
        const __m128i special = _mm_or_si128(quoteOrBackslash, _mm_cmplt_epi8(sixteen, _mm_set1_epi8(0x20)));
        if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(special)); mask != 0)
            return q + std::countr_zero(mask);
        q += 16;
    }
#endif
    while (end - q >= 8) {
        std::uint64_t eight;
        std::memcpy(&eight, q, 8);
        // The lowest lane marked is the first such byte (little-endian lanes).
        if (const std::uint64_t special = specialBytes(eight); special != 0) return q + std::countr_zero(special) / 8;
        q += 8;
    }
    while (q != end && !isSpecialByte(*q)) ++q;
    return q;
}

}  // namespace

bool scanStringWhole(Cursor& at, std::string_view& bytes, bool* ascii) {
    if (at.p == at.end || *at.p != '"') return false;
    const char* const first = at.p + 1;
    const char* q = first;
    bool onlyAscii = true;
    for (;;) {
        q = firstSpecialByte(q, at.end);
        if (q == at.end) return false;
        const auto c = static_cast<unsigned char>(*q);
        if (c == '"') break;
        if (c == '\\' || c < 0x20) return false;
        onlyAscii = false;  // the byte is beyond ASCII
        ++q;
    }
    const std::string_view found(first, std::size_t(q - first));
    if (!onlyAscii && !isValidUtf8(found)) return false;
    bytes = found;
    if (ascii != nullptr) *ascii = onlyAscii;
    at.p = q + 1;
    return true;
}

bool scanInteger(Cursor& at, std::int64_t& number) {
    const char* q = at.p;
    const bool negative = q != at.end && *q == '-';
    if (negative) ++q;
    const char* const digits = q;
    std::int64_t value = 0;
    while (q != at.end && *q >= '0' && *q <= '9') {
        if (q - digits == 18) return false;
        value = value * 10 + (*q - '0');
        ++q;
    }
    const std::size_t count = std::size_t(q - digits);
    // No digit, a leading zero, a negative zero (which the parser may read otherwise), or a
    // fraction or exponent following.
    if (count == 0 || (digits[0] == '0' && (count > 1 || negative))) return false;
    if (q != at.end && (*q == '.' || *q == 'e' || *q == 'E')) return false;
    number = negative ? -value : value;
    at.p = q;
    return true;
}

bool skipValue(Cursor& at) {
    std::size_t open = 0;
    while (at.skipSpace()) {
        const char c = *at.p;
        if (c == '"') {
            ++at.p;
            for (;;) {
                const void* quote = std::memchr(at.p, '"', std::size_t(at.end - at.p));
                if (quote == nullptr) return false;
                const char* q = static_cast<const char*>(quote);
                // A quote after an odd number of backslashes is escaped.
                std::size_t backslashes = 0;
                while (q - backslashes > at.p && q[-1 - std::ptrdiff_t(backslashes)] == '\\') ++backslashes;
                at.p = q + 1;
                if (backslashes % 2 == 0) break;
            }
        } else if (c == '{' || c == '[') {
            ++open;
            ++at.p;
        } else if (c == '}' || c == ']') {
            if (open == 0) return true;  // the end of the container holding the value
            --open;
            ++at.p;
        } else if (c == ',' || c == ':') {
            if (open == 0) return true;
            ++at.p;
        } else {
            ++at.p;
        }
        if (open == 0 && (c == '"' || c == '}' || c == ']')) return true;
    }
    return false;
}

}  // namespace kelvaro::json::plain
