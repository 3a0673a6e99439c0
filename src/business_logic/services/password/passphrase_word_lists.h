#pragma once
// The BIP-39 word lists compiled into the program (generated source).

#include <QStringView>

namespace kelvaro {

inline constexpr int bip39WordCount = 2048;

// The 2048 UTF-8 words of a language key ("en", "fr", "cs", "it", "ja", "ko", "pt", "es",
// "zh", "zh_CN", "zh_TW"), or null for any other key.
const char* const* bip39WordList(QStringView key);

}  // namespace kelvaro
