#include "zxcvbn/frequency_lists.h"

#include <QFile>

#include <algorithm>

// Q_INIT_RESOURCE must be expanded outside any namespace; the library is static, so the
// resource is registered explicitly before its first read.
static void initZxcvbnResources() {
    Q_INIT_RESOURCE(zxcvbn_data);
}

namespace kelvaro::zxcvbn {

namespace {

QString readList(const QString& name) {
    static const bool registered = (initZxcvbnResources(), true);
    (void)registered;
    QFile file(QStringLiteral(":/zxcvbn/data/%1.txt").arg(name));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QString text = QString::fromUtf8(file.readAll());
    text.remove(QChar(u'\r'));  // a checkout with Windows line ends must read the same
    return text;
}

// The shipped lists are one embedded trie, shared; each thread has its own "user_inputs", so
// the stored-password strengths can be weighed on worker threads while a screen estimates.
const RankedDictionaries& shippedDictionaries() {
    static const RankedDictionaries dictionaries = [] {
        const WordTrie& trie = WordTrie::shipped();
        RankedDictionaries built;
        for (int d = 0; d < int(frequencyListNames().size()) && d < trie.dictionaryCount(); ++d)
            built.set(frequencyListNames()[size_t(d)], RankedDictionary(trie, d));
        built.set(QStringLiteral("user_inputs"), RankedDictionary());
        return built;
    }();
    return dictionaries;
}

RankedDictionaries& rankedDictionaries() {
    thread_local RankedDictionaries dictionaries = shippedDictionaries();
    return dictionaries;
}

}  // namespace

const std::vector<QString>& frequencyListNames() {
    static const std::vector<QString> names{
        QStringLiteral("french_passwords_top20000"),
        QStringLiteral("passwords"),
        QStringLiteral("english_wikipedia"),
        QStringLiteral("female_names"),
        QStringLiteral("surnames"),
        QStringLiteral("us_tv_and_film"),
        QStringLiteral("male_names"),
    };
    return names;
}

QStringList frequency_lists(const QString& name) {
    const auto& names = frequencyListNames();
    if (std::find(names.begin(), names.end(), name) == names.end()) return {};
    return readList(name).split(QChar(u'\n'), Qt::SkipEmptyParts);
}

const RankedDictionaries& RANKED_DICTIONARIES() {
    return rankedDictionaries();
}

void set_user_input_dictionary(const QStringList& userInputs) {
    // Callers pass the same words at every keystroke: the dictionary is rebuilt only when they change.
    thread_local QStringList installed;  // what this thread's "user_inputs" holds; empty at first
    RankedDictionaries& dictionaries = rankedDictionaries();
    if (userInputs == installed) return;
    dictionaries.set(QStringLiteral("user_inputs"), build_ranked_dict(userInputs));
    installed = userInputs;
}

void set_user_input_dictionary_lowering(const QStringList& userInputs) {
    // Lowering is skipped when the inputs are those of the previous call on this thread.
    thread_local QStringList typed;
    thread_local QStringList lowered;
    if (userInputs != typed) {
        QStringList lower;
        lower.reserve(userInputs.size());
        for (const QString& input : userInputs) lower.append(input.toLower());
        lowered = std::move(lower);
        typed = userInputs;
    }
    set_user_input_dictionary(lowered);
}

}  // namespace kelvaro::zxcvbn
