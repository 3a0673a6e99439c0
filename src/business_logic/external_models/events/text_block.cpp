#include "business_logic/external_models/events/text_block.h"

#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelvaro {

TextBlock::TextBlock(qsizetype units) {
    if (units <= 0) return;
    _block = QString::DataPointer(QTypedArrayData<char16_t>::allocate(units));
    if (_block.d_ptr() == nullptr) throw std::bad_alloc();
}

QString TextBlock::ascii(std::string_view bytes) {
    const auto size = qsizetype(bytes.size());
    // Without room (none was asked for it), a text of its own.
    if (size == 0 || _used + size + 1 > _block.constAllocatedCapacity()) return QString::fromLatin1(bytes.data(), size);
    char16_t* const text = _block.data() + _used;
    const char* in = bytes.data();
    char16_t* out = text;
    qsizetype left = size;
#if defined(__SSE2__)
    for (; left >= 16; left -= 16, in += 16, out += 16) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i zero = _mm_setzero_si128();
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(sixteen, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(sixteen, zero));
    }
#endif
    for (; left > 0; --left) *out++ = char16_t(static_cast<unsigned char>(*in++));
    *out = u'\0';
    _used += size + 1;
    // The block's own reference goes with it; each text takes one of its own.
    _block.d_ptr()->ref();
    return QString(QString::DataPointer(_block.d_ptr(), text, size));
}

}  // namespace kelvaro
