/*
 * Turns a locale and a slider position into a hyphenated run of random words. The locale becomes a
 * language key, the key selects a compiled-in BIP-39 list, and a table turns the slider into a
 * word count; each word is then an independent draw, so a word can come up twice. The lists are
 * converted to QString on first use and cached for the whole program behind a mutex, which lets
 * several threads ask for them at once.
 */
#include "business_logic/services/password/passphrase.h"

#include "business_logic/services/password/passphrase_word_lists.h"

#include <sodium.h>

#include <QHash>

#include <array>
#include <map>
#include <mutex>

namespace kelvaro {

namespace {

// Locale → language key; every other listed locale maps to its language code.
QString languageKeyOf(const QString& locale) {
    static const QHash<QString, QString> table = [] {
        static const char* const locales[] = {
            "af_ZA",  "sq_AL", "ar_DZ", "ar_BH",  "ar_EG", "ar_IQ", "ar_JO", "ar_KW", "ar_LB", "ar_LY", "ar_MA",
            "ar_OM",  "ar_QA", "ar_SA", "ar_SY",  "ar_TN", "ar_AE", "ar_YE", "hy_AM", "az_AZ", "eu_ES", "be_BY",
            "bn_IN",  "bs_BA", "bg_BG", "ca_ES",  "zh_CN", "zh_HK", "zh_MO", "zh_SG", "zh_TW", "hr_HR", "cs_CZ",
            "da_DK",  "nl_BE", "nl_NL", "en_AU",  "en_BZ", "en_CA", "en_IE", "en_JM", "en_NZ", "en_PH", "en_ZA",
            "en_TT",  "en_VI", "en_GB", "en_US",  "en_ZW", "et_EE", "fo_FO", "fi_FI", "fr_BE", "fr_CA", "fr_FR",
            "fr_LU",  "fr_MC", "fr_CH", "gl_ES",  "ka_GE", "de_AT", "de_DE", "de_LI", "de_LU", "de_CH", "el_GR",
            "gu_IN",  "he_IL", "hi_IN", "hu_HU",  "is_IS", "id_ID", "it_IT", "it_CH", "ja_JP", "kn_IN", "kk_KZ",
            "kok_IN", "ko_KR", "lv_LV", "lt_LT",  "mk_MK", "ms_BN", "ms_MY", "ml_IN", "mt_MT", "mr_IN", "mn_MN",
            "se_NO",  "nb_NO", "nn_NO", "fa_IR",  "pl_PL", "pt_BR", "pt_PT", "pa_IN", "ro_RO", "ru_RU", "sr_BA",
            "sr_CS",  "sk_SK", "sl_SI", "es_AR",  "es_BO", "es_CL", "es_CO", "es_CR", "es_DO", "es_EC", "es_SV",
            "es_GT",  "es_HN", "es_MX", "es_NI",  "es_PA", "es_PY", "es_PE", "es_PR", "es_ES", "es_UY", "es_VE",
            "sw_KE",  "sv_FI", "sv_SE", "syr_SY", "ta_IN", "te_IN", "th_TH", "tn_ZA", "tr_TR", "uk_UA", "uz_UZ",
            "vi_VN",  "cy_GB", "xh_ZA", "zu_ZA",
        };
        QHash<QString, QString> built;
        for (const char* locale : locales) {
            const QString name = QString::fromLatin1(locale);
            built.insert(name, name.section(u'_', 0, 0));
        }
        // These inserts replace the plain "zh" the loop stored, so they have to follow it: zh_HK
        // ends as "zh_TW", not as "zh".
        for (const char* locale : {"zh_CN", "zh_SG"})
            built.insert(QString::fromLatin1(locale), QStringLiteral("zh_CN"));
        for (const char* locale : {"zh_HK", "zh_MO", "zh_TW"})
            built.insert(QString::fromLatin1(locale), QStringLiteral("zh_TW"));
        built.insert(QStringLiteral("sl_SI"), QStringLiteral("sk"));
        return built;
    }();
    // A locale not in the table is its own key, which is how a bare "fr" finds its list. An
    // unlisted "fr_XX" also stays whole, matches no list and ends in English.
    return table.value(locale, locale);
}

// Null when the language has no list. The pointer stays valid after the lock is released, because
// a std::map does not move its entries when others are added and no entry is changed or removed
// later.
const QStringList* listOfKey(const QString& key) {
    static std::mutex mutex;
    static std::map<QString, QStringList> built;  // filled once per language, never freed
    const char* const* words = bip39WordList(key);
    if (!words) return nullptr;
    // Held through the conversion as well, so that two threads asking for a new language do not
    // both build it, and none reads the map while another inserts.
    const std::lock_guard lock(mutex);
    auto found = built.find(key);
    if (found == built.end()) {
        QStringList list;
        list.reserve(bip39WordCount);
        for (int k = 0; k < bip39WordCount; ++k) list.append(QString::fromUtf8(words[k]));
        found = built.emplace(key, std::move(list)).first;
    }
    return &found->second;
}

std::uint32_t sodiumUniform(std::uint32_t bound) {
    static const bool ready = sodium_init() >= 0;
    (void)ready;
    return randombytes_uniform(bound);
}

}  // namespace

const QStringList& Passphrase::wordList(const QString& locale) {
    if (const QStringList* list = listOfKey(languageKeyOf(locale))) return *list;
    // Relies on the "en" list being compiled in, as there is nothing further to fall back on.
    return *listOfKey(QStringLiteral("en"));
}

int Passphrase::wordCount(int sliderLength) {
    // Indexed by slider length minus one, about three words for every five steps: 1 gives 1 word,
    // 10 gives 6, 20 gives 12 and 30 gives 18.
    static constexpr std::array<int, 30> counts{1,  1,  2,  2,  3,  4,  4,  5,  6,  6,  7,  7,  8,  9,  9,
                                                10, 10, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 17, 17, 18};
    return sliderLength >= 1 && sliderLength <= 30 ? counts[size_t(sliderLength - 1)] : 12;
}

QString Passphrase::generate(const QString& locale, int sliderLength, const UniformDraw& draw) {
    const QStringList& words = wordList(locale);
    QStringList drawn;
    // The bound is the length of every list, so a draw below it is a valid index. As 2048 is 2 to
    // the power 11, each word adds 11 bits: 12 words make 132.
    for (int k = wordCount(sliderLength); k > 0; --k)
        drawn.append(words[qsizetype(draw ? draw(bip39WordCount) : sodiumUniform(bip39WordCount))]);
    return drawn.join(u'-');
}

}  // namespace kelvaro
