#pragma once
// "Easy to remember" passwords: words of the user's language joined by hyphens.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace kelvaro {

class Passphrase {
public:
    // A uniform integer in [0, bound); libsodium's generator unless a test gives one.
    using UniformDraw = std::function<std::uint32_t(std::uint32_t bound)>;

    // The word list of a locale name ("fr_FR", "zh_HK", a bare "fr"…): the list of its
    // language key, English when that language has none.
    static const QStringList& wordList(const QString& locale);
    // The number of words for a slider length (12 outside 1 to 30).
    static int wordCount(int sliderLength);
    // Words drawn independently and uniformly from the locale's list, joined by "-".
    static QString generate(const QString& locale, int sliderLength, const UniformDraw& draw = {});
};

}  // namespace kelvaro
