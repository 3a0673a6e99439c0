#include "zxcvbn/matching.h"

#include "zxcvbn/text_rules.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <stdexcept>
#include <tuple>
#include <unordered_map>

namespace kelvaro::zxcvbn {

QString toName(Pattern pattern) {
    switch (pattern) {
        case Pattern::dictionary:
            return QStringLiteral("dictionary");
        case Pattern::spatial:
            return QStringLiteral("spatial");
        case Pattern::repeat:
            return QStringLiteral("repeat");
        case Pattern::sequence:
            return QStringLiteral("sequence");
        case Pattern::regex:
            return QStringLiteral("regex");
        case Pattern::date:
            return QStringLiteral("date");
        case Pattern::bruteforce:
            return QStringLiteral("bruteforce");
    }
    return {};
}

std::vector<PasswordMatch> sorted(std::vector<PasswordMatch> matches) {
    const auto before = [](const PasswordMatch& a, const PasswordMatch& b) {
        return a.i != b.i ? a.i < b.i : a.j < b.j;
    };
    if (std::is_sorted(matches.begin(), matches.end(), before)) return matches;
    // Matches are large: order indexes, then move each match once.
    std::vector<std::uint32_t> order(matches.size());
    for (std::uint32_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return before(matches[a], matches[b]); });
    std::vector<PasswordMatch> ordered;
    ordered.reserve(matches.size());
    for (std::uint32_t k : order) ordered.push_back(std::move(matches[k]));
    return ordered;
}

const L33tTable& L33T_TABLE() {
    static const L33tTable table{
        {u'a', QStringLiteral("4@")},  {u'b', QStringLiteral("8")},  {u'c', QStringLiteral("({[<")},
        {u'e', QStringLiteral("3")},   {u'g', QStringLiteral("69")}, {u'i', QStringLiteral("1!|")},
        {u'l', QStringLiteral("1|7")}, {u'o', QStringLiteral("0")},  {u's', QStringLiteral("$5")},
        {u't', QStringLiteral("+7")},  {u'x', QStringLiteral("%")},  {u'z', QStringLiteral("2")},
    };
    return table;
}

namespace {

struct DictionaryHit {
    int i;
    int j;
    int entry;
    int rank;
    int sub = 0;  // l33t: the substitution map that finds the word
};

// Consecutive entries that share one word index, or the trie, are looked up together.
struct IndexGroup {
    const WordIndex* index;    // null for the trie
    std::vector<int> entryOf;  // dictionary of the index → entry, or -1 outside this group
    qsizetype maxLength;
};

struct IndexGroups {
    std::vector<IndexGroup> groups;
    const WordTrie* trie = nullptr;  // of the groups without an index
};

IndexGroups buildIndexGroups(const RankedDictionaries& dictionaries) {
    IndexGroups result;
    std::vector<IndexGroup>& groups = result.groups;
    const auto& entries = dictionaries.entries();
    for (int e = 0; e < int(entries.size()); ++e) {
        const RankedDictionary& dictionary = *entries[size_t(e)].dictionary;
        if (dictionary.trie()) {
            if (result.trie && result.trie != dictionary.trie()) throw std::logic_error("two word tries");
            result.trie = dictionary.trie();
        }
        if (groups.empty() || groups.back().index != dictionary.index()) groups.push_back({dictionary.index(), {}, 0});
        IndexGroup& group = groups.back();
        if (int(group.entryOf.size()) <= dictionary.dictionary())
            group.entryOf.resize(size_t(dictionary.dictionary()) + 1, -1);
        group.entryOf[size_t(dictionary.dictionary())] = e;
        group.maxLength = std::max(group.maxLength, dictionary.maxLength());
    }
    if (groups.size() > 64) throw std::length_error("too many dictionaries");
    return result;
}

// The groups of the dictionaries last seen on this thread, kept while their entries stay
// (held, so that no other dictionary can take the address of one of them). The groups depend
// on the dictionaries and their order only: a set of the same version (itself or a copy)
// has the same ones.
const IndexGroups& indexGroups(const RankedDictionaries& dictionaries) {
    thread_local std::vector<std::shared_ptr<const RankedDictionary>> seen;
    thread_local std::uint64_t seenVersion = 0;
    thread_local IndexGroups groups;
    const auto& entries = dictionaries.entries();
    if (seenVersion == dictionaries.version() && seen.size() == entries.size()) {
        bool same = true;
        for (std::size_t e = 0; same && e < entries.size(); ++e) same = seen[e] == entries[e].dictionary;
        if (same) return groups;
    }
    groups = buildIndexGroups(dictionaries);
    seen.clear();
    for (const auto& entry : entries) seen.push_back(entry.dictionary);
    seenVersion = dictionaries.version();
    return groups;
}

// One step of a walk through a group: records the dictionaries holding the word that ends
// here, and tells whether a longer word may follow.
template <typename OnHit>
bool stepGroup(const IndexGroup& group, const WordTrie* trie, std::int32_t node, const char16_t* word, qsizetype length,
               std::uint64_t hash, OnHit&& onHit) {
    auto hit = [&](int dictionary, int rank) {
        const int entry = dictionary < int(group.entryOf.size()) ? group.entryOf[size_t(dictionary)] : -1;
        return entry < 0 || onHit(entry, rank);
    };
    if (!group.index) {
        if (node == WordTrie::none) return false;
        for (std::uint32_t found : trie->hits(node))
            if (!hit(WordTrie::dictionaryOf(found), WordTrie::rankOf(found))) break;
        return length < group.maxLength && trie->hasChildren(node);
    }
    for (const WordIndex::Hit& found : group.index->find(word, length, hash))
        if (!hit(found.dictionary, found.rank)) break;
    return length < group.maxLength && group.index->mayBePrefix(hash);
}

// Where a walk stands: the hash and node of its characters so far, and the groups in which a
// longer word may follow (none: the walk has ended).
struct WalkState {
    std::uint64_t hash = WordIndex::hashSeed;
    std::int32_t node = WordTrie::root;
    std::uint64_t alive = 0;
};

// The walks of the l33t matcher repeat the plain walk from each start up to the first
// substitute character: the plain walk notes where it stands there (stopAt[i]: that position
// for the start i, or the text's length), so that they begin from it.
struct SubstituteStops {
    std::vector<qsizetype> stopAt;  // by start
    std::vector<WalkState> states;  // by start
};

// Every substring of the lower-cased text found in a dictionary, in (i, j, dictionary)
// order, which is the sorted order of the matches. The walks from every start advance
// together, one character at a time, and a walk reads the node it reached only in the next
// round: meanwhile the other walks run and the node is fetched. The list returned is the
// calling thread's, valid until its next call.
const std::vector<DictionaryHit>& findWords(QStringView lowered, const RankedDictionaries& dictionaries,
                                            SubstituteStops* stops = nullptr) {
    const IndexGroups& indexes = indexGroups(dictionaries);
    const std::vector<IndexGroup>& groups = indexes.groups;
    const WordTrie* trie = indexes.trie;
    const char16_t* text = lowered.utf16();
    const qsizetype n = lowered.size();
    struct Walk {
        int i;
        std::int32_t node;  // after the walk's characters so far
        std::uint64_t hash;
        std::uint64_t alive;
    };
    // Kept from one call to the next: short passwords would spend more on allocating them
    // than on the walk.
    thread_local std::vector<Walk> walks;
    thread_local std::vector<DictionaryHit> found, hits;
    thread_local std::vector<int> firsts;
    found.clear();
    const std::uint64_t all = groups.size() == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << groups.size()) - 1;
    walks.clear();
    for (qsizetype i = 0; i < n; ++i) walks.push_back({int(i), WordTrie::root, WordIndex::hashSeed, all});
    for (qsizetype length = 0; !walks.empty(); ++length) {
        std::size_t kept = 0;
        for (Walk walk : walks) {
            if (length > 0) {
                // The word of the walk's characters so far.
                const int j = walk.i + int(length) - 1;
                for (std::size_t g = 0; g < groups.size(); ++g) {
                    if (!((walk.alive >> g) & 1)) continue;
                    const bool more = stepGroup(groups[g], trie, walk.node, text + walk.i, length, walk.hash,
                                                [&](int entry, int rank) {
                                                    found.push_back({walk.i, j, entry, rank});
                                                    return true;
                                                });
                    if (!more) walk.alive &= ~(std::uint64_t(1) << g);
                }
            }
            const qsizetype next = walk.i + length;
            if (stops && next == stops->stopAt[std::size_t(walk.i)])
                stops->states[std::size_t(walk.i)] = {walk.hash, walk.node, walk.alive};
            if (!walk.alive || next >= n) continue;
            walk.hash = WordIndex::hashStep(walk.hash, text[next]);
            if (trie && walk.node != WordTrie::none) {
                walk.node = trie->child(walk.node, text[next]);
                if (walk.node != WordTrie::none) trie->prefetch(walk.node);
            }
            walks[kept++] = walk;
        }
        walks.resize(kept);
    }
    // Found by length; of one start, shorter words first and each word's dictionaries in order:
    // a stable counting sort by start.
    firsts.assign(std::size_t(n) + 1, 0);
    for (const DictionaryHit& hit : found) ++firsts[std::size_t(hit.i) + 1];
    for (qsizetype i = 1; i <= n; ++i) firsts[std::size_t(i)] += firsts[std::size_t(i) - 1];
    hits.resize(found.size());
    for (DictionaryHit& hit : found) hits[std::size_t(firsts[std::size_t(hit.i)]++)] = std::move(hit);
    return hits;
}

// A substitution map as pairs of small ids (substitute character, letter), in pair order:
// the maps of a password full of substitutes number in the thousands, so they are kept
// in place rather than as lists of characters.
struct PackedSub {
    static constexpr int capacity = 32;
    std::uint8_t count = 0;
    std::array<std::uint8_t, capacity> from{};
    std::array<std::uint8_t, capacity> to{};

    bool operator==(const PackedSub& other) const {
        return count == other.count && std::equal(from.begin(), from.begin() + count, other.from.begin()) &&
               std::equal(to.begin(), to.begin() + count, other.to.begin());
    }
    bool operator<(const PackedSub& other) const {
        if (count != other.count) return count < other.count;
        const int byFrom = std::memcmp(from.data(), other.from.data(), count);
        return byFrom != 0 ? byFrom < 0 : std::memcmp(to.data(), other.to.data(), count) < 0;
    }
    void append(std::uint8_t character, std::uint8_t letter) {
        from[count] = character;
        to[count] = letter;
        ++count;
    }
};

struct PackedSubs {
    std::vector<char16_t> characters;  // by id
    std::vector<char16_t> letters;     // by id: the table's letters in order
    std::vector<PackedSub> subs;
};

// Into kept: the lists in order, without those equal to an earlier one.
void dedup(const std::vector<PackedSub>& lists, std::vector<PackedSub>& kept) {
    kept.clear();
    if (lists.size() <= 32) {
        for (const PackedSub& sub : lists)
            if (std::find(kept.begin(), kept.end(), sub) == kept.end()) kept.push_back(sub);
        return;
    }
    std::vector<std::uint32_t> order(lists.size());
    for (std::uint32_t k = 0; k < order.size(); ++k) order[k] = k;
    std::sort(order.begin(), order.end(),
              [&](std::uint32_t a, std::uint32_t b) { return lists[a] == lists[b] ? a < b : lists[a] < lists[b]; });
    std::vector<std::uint32_t> first;
    for (std::size_t k = 0; k < order.size(); ++k)
        if (k == 0 || !(lists[order[k]] == lists[order[k - 1]])) first.push_back(order[k]);
    std::sort(first.begin(), first.end());
    for (std::uint32_t k : first) kept.push_back(lists[k]);
}

PackedSubs enumeratePacked(const L33tTable& table) {
    PackedSubs result;
    for (const auto& [letter, substitutes] : table) {
        result.letters.push_back(letter.unicode());
        for (QChar c : substitutes)
            if (std::find(result.characters.begin(), result.characters.end(), c.unicode()) == result.characters.end())
                result.characters.push_back(c.unicode());
    }
    if (result.characters.size() > PackedSub::capacity || result.letters.size() > 255)
        throw std::length_error("l33t table too large");
    std::vector<PackedSub> subs{PackedSub{}}, next;
    for (std::size_t t = 0; t < table.size(); ++t) {
        next.clear();
        for (QChar c : table[t].second) {
            const auto id = std::uint8_t(std::find(result.characters.begin(), result.characters.end(), c.unicode()) -
                                         result.characters.begin());
            for (const PackedSub& sub : subs) {
                const auto at = std::find(sub.from.begin(), sub.from.begin() + sub.count, id) - sub.from.begin();
                if (at == sub.count) {
                    next.push_back(sub);
                    next.back().append(id, std::uint8_t(t));
                } else {
                    next.push_back(sub);
                    PackedSub alternative;
                    for (int k = 0; k < sub.count; ++k)
                        if (k != at) alternative.append(sub.from[size_t(k)], sub.to[size_t(k)]);
                    alternative.append(id, std::uint8_t(t));
                    next.push_back(alternative);
                }
            }
        }
        dedup(next, subs);
    }
    result.subs = std::move(subs);
    return result;
}

// The l33t words of a password in one walk per start position: at each substitute
// character the walk branches into the letters (or the character itself) that some
// substitution map gives it, keeping one choice per character within a word. A word found
// this way is a match for every map that makes exactly these choices, as a scan of the
// translated text per map would find it.
// What the walk needs of a set of substitution maps, derived once per set.
struct L33tPlan {
    explicit L33tPlan(PackedSubs packedSubs) : packed(std::move(packedSubs)) {
        const std::vector<char16_t>& characters = packed.characters;
        // letters[map][character]: its letter in that map, 0 when the map keeps it.
        for (const PackedSub& sub : packed.subs) {
            std::vector<char16_t>& row = letters.emplace_back(characters.size(), 0);
            for (int k = 0; k < sub.count; ++k) row[sub.from[size_t(k)]] = packed.letters[sub.to[size_t(k)]];
        }
        choices.resize(characters.size());
        for (std::size_t c = 0; c < characters.size(); ++c) {
            for (const auto& row : letters) {
                const char16_t choice = row[c] ? row[c] : characters[c];
                if (std::find(choices[c].begin(), choices[c].end(), choice) == choices[c].end())
                    choices[c].push_back(choice);
            }
        }
        asciiIds.fill(-1);
        for (std::size_t k = characters.size(); k-- > 0;)
            if (characters[k] < asciiIds.size()) asciiIds[characters[k]] = std::int8_t(k);
    }
    bool empty() const { return packed.subs.empty() || packed.subs.front().count == 0; }
    // The id of a substitute character, -1 for any other.
    int idOf(char16_t c) const {
        if (c < asciiIds.size()) return asciiIds[c];
        for (std::size_t k = 0; k < packed.characters.size(); ++k)
            if (packed.characters[k] == c) return int(k);
        return -1;
    }
    // By position: the first substitute character from there on, or the text's length.
    void nextSubstitutes(QStringView text, std::vector<qsizetype>& next) const {
        const qsizetype n = text.size();
        next.resize(std::size_t(n) + 1);
        next[std::size_t(n)] = n;
        for (qsizetype k = n; k-- > 0;)
            next[std::size_t(k)] = idOf(text[k].unicode()) >= 0 ? k : next[std::size_t(k) + 1];
    }

    PackedSubs packed;
    std::vector<std::vector<char16_t>> letters;  // by map, then id
    std::vector<std::vector<char16_t>> choices;  // by id: what the maps make of it
    std::array<std::int8_t, 128> asciiIds;       // id of an ASCII character, -1 for none
};

// The plan of a password's substitutions. With the shipped table it depends only on which of
// its substitute characters the password holds: plans are kept per set.
std::shared_ptr<const L33tPlan> l33tPlanOf(QStringView password, const L33tTable& table) {
    if (&table != &L33T_TABLE())
        return std::make_shared<const L33tPlan>(enumeratePacked(relevant_l33t_subtable(password, table)));
    static const std::array<std::int8_t, 128> bitOf = [] {
        std::array<std::int8_t, 128> bits;
        bits.fill(-1);
        std::int8_t next = 0;
        for (const auto& [letter, substitutes] : L33T_TABLE())
            for (QChar c : substitutes)
                if (c.unicode() < bits.size() && bits[c.unicode()] < 0) bits[c.unicode()] = next++;
        return bits;
    }();
    std::uint64_t present = 0;
    for (QChar c : password)
        if (c.unicode() < bitOf.size() && bitOf[c.unicode()] >= 0) present |= std::uint64_t(1) << bitOf[c.unicode()];
    // One set of plans for every thread: a vault's passwords hold a few hundred sets or more,
    // and each thread weighing them would otherwise derive and keep all of them.
    static std::shared_mutex guard;
    static std::unordered_map<std::uint64_t, std::shared_ptr<const L33tPlan>> plans;
    {
        std::shared_lock reading(guard);
        auto found = plans.find(present);
        if (found != plans.end()) return found->second;
    }
    auto plan = std::make_shared<const L33tPlan>(enumeratePacked(relevant_l33t_subtable(password, table)));
    std::unique_lock writing(guard);
    if (plans.size() >= 4096) plans.clear();  // bounded; a plan in use stays with its users
    return plans.try_emplace(present, std::move(plan)).first->second;
}

class L33tWalk {
public:
    L33tWalk(const QString& lowered, const L33tPlan& plan, const RankedDictionaries& dictionaries, L33tRepeats repeats)
        : _plan(plan),
          _everyMap(repeats == L33tRepeats::everyMap),
          _scratch(scratch()),
          _chosen(_scratch.chosen),
          _used(_scratch.used),
          _word(_scratch.word),
          _nextSubstitute(_scratch.nextSubstitute),
          _hits(_scratch.hits),
          _agreeing(_scratch.agreeing),
          _text(reinterpret_cast<const char16_t*>(lowered.utf16())),
          _n(lowered.size()),
          _indexes(indexGroups(dictionaries)),
          _characters(plan.packed.characters),
          _letters(plan.letters),
          _choices(plan.choices) {
        _chosen.assign(_characters.size(), 0);
        _used.clear();
        _hits.clear();
        _word.resize(std::size_t(_n));
        plan.nextSubstitutes(lowered, _nextSubstitute);
    }

    // The hits in (i, j, map, dictionary) order: valid until the next walk on this thread.
    // stops: where the plain walks of this text met their first substitute character, if known.
    const std::vector<DictionaryHit>& run(const SubstituteStops* stops) {
        // A word is reported only when it holds a substitute character.
        for (qsizetype i = 0; i < _n && _nextSubstitute[std::size_t(i)] < _n; ++i) {
            _start = i;
            if (stops) {
                const WalkState& state = stops->states[std::size_t(i)];
                if (!state.alive) continue;
                const qsizetype first = _nextSubstitute[std::size_t(i)];
                std::copy(_text + i, _text + first, _word.begin());
                _step(first, state.hash, state.node, state.alive, 0);
                continue;
            }
            const std::size_t groups = _indexes.groups.size();
            _step(i, WordIndex::hashSeed, WordTrie::root,
                  groups == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << groups) - 1, 0);
        }
        std::sort(_hits.begin(), _hits.end(), [](const DictionaryHit& x, const DictionaryHit& y) {
            return std::tie(x.i, x.j, x.sub, x.entry) < std::tie(y.i, y.j, y.sub, y.entry);
        });
        return _hits;
    }

private:
    // The walk's tables, kept from one password to the next on this thread.
    struct Scratch {
        std::vector<char16_t> chosen;
        std::vector<int> used;
        std::u16string word;
        std::vector<qsizetype> nextSubstitute;
        std::vector<DictionaryHit> hits;
        std::vector<int> agreeing;
    };
    static Scratch& scratch() {
        thread_local Scratch tables;
        return tables;
    }

    int _idOf(char16_t c) const { return _plan.idOf(c); }

    void _step(qsizetype j, std::uint64_t hash, std::int32_t node, std::uint64_t alive, int translated) {
        const char16_t c = _text[j];
        const int id = _idOf(c);
        if (id < 0) {
            _extend(j, hash, node, alive, translated, c, c);
        } else if (_chosen[size_t(id)]) {
            _extend(j, hash, node, alive, translated, c, _chosen[size_t(id)]);
        } else {
            _used.push_back(id);
            for (char16_t choice : _choices[size_t(id)]) {
                _chosen[size_t(id)] = choice;
                _extend(j, hash, node, alive, translated, c, choice);
            }
            _chosen[size_t(id)] = 0;
            _used.pop_back();
        }
    }

    void _extend(qsizetype j, std::uint64_t hash, std::int32_t node, std::uint64_t alive, int translated,
                 char16_t typed, char16_t c) {
        hash = WordIndex::hashStep(hash, c);
        if (_indexes.trie && node != WordTrie::none) node = _indexes.trie->child(node, c);
        _word[std::size_t(j - _start)] = c;
        translated += c != typed ? 1 : 0;
        const qsizetype length = j - _start + 1;
        const bool report = translated > 0 && length > 1;
        std::uint64_t next = 0;
        bool agreeingKnown = false;
        for (std::size_t g = 0; g < _indexes.groups.size(); ++g) {
            if (!((alive >> g) & 1)) continue;
            const bool more = stepGroup(_indexes.groups[g], _indexes.trie, node, _word.data(), length, hash,
                                        [&](int entry, int rank) {
                                            if (!report) return false;
                                            if (!agreeingKnown) {
                                                _agreeingSubs();
                                                agreeingKnown = true;
                                            }
                                            for (int sub : _agreeing)
                                                _hits.push_back({int(_start), int(j), entry, rank, sub});
                                            return !_agreeing.empty();
                                        });
            if (more) next |= std::uint64_t(1) << g;
        }
        if (next && j + 1 < _n && (translated > 0 || _nextSubstitute[std::size_t(j) + 1] < _n))
            _step(j + 1, hash, node, next, translated);
    }

    // Into _agreeing: the maps that make the choices of the current word, in order.
    void _agreeingSubs() {
        _agreeing.clear();
        for (std::size_t m = 0; m < _letters.size(); ++m) {
            const std::vector<char16_t>& letters = _letters[m];
            bool agrees = true;
            for (int id : _used) {
                const char16_t letter = letters[size_t(id)] ? letters[size_t(id)] : _characters[size_t(id)];
                if (letter != _chosen[size_t(id)]) {
                    agrees = false;
                    break;
                }
            }
            if (agrees) {
                _agreeing.push_back(int(m));
                if (!_everyMap) return;
            }
        }
    }

    const L33tPlan& _plan;
    const bool _everyMap;
    Scratch& _scratch;
    std::vector<char16_t>& _chosen;  // by id, within the current word; 0: not met yet
    std::vector<int>& _used;         // ids met in the current word
    std::u16string& _word;
    std::vector<qsizetype>& _nextSubstitute;  // by position: the first substitute character from there, or _n
    std::vector<DictionaryHit>& _hits;
    std::vector<int>& _agreeing;  // the maps that make the current word's choices
    const char16_t* _text;
    qsizetype _n;
    const IndexGroups& _indexes;
    const std::vector<char16_t>& _characters;            // the substitute characters, by id
    const std::vector<std::vector<char16_t>>& _letters;  // by map, then id
    const std::vector<std::vector<char16_t>>& _choices;  // by id: what the maps make of it
    qsizetype _start = 0;
};

void fillDictionaryMatch(PasswordMatch& match, const DictionaryHit& hit, const QString& typed, const QString& lowered,
                         const RankedDictionaries& dictionaries) {
    const qsizetype length = hit.j - hit.i + 1;
    match.pattern = Pattern::dictionary;
    match.i = hit.i;
    match.j = hit.j;
    match.token = typed.mid(hit.i, length);
    // A token typed in lower case is its own matched word: one string for both.
    if (QStringView(typed).mid(hit.i, length) == QStringView(lowered).mid(hit.i, length))
        match.matched_word = match.token;
    else
        match.matched_word = lowered.mid(hit.i, length);
    match.rank = hit.rank;
    match.dictionary_name = dictionaries.entries()[size_t(hit.entry)].name;
}

std::vector<PasswordMatch> dictionaryMatches(const QString& password, const QString& lowered,
                                             const RankedDictionaries& dictionaries, SubstituteStops* stops = nullptr) {
    const std::vector<DictionaryHit>& hits = findWords(lowered, dictionaries, stops);
    std::vector<PasswordMatch> matches(hits.size());
    for (std::size_t k = 0; k < hits.size(); ++k)
        fillDictionaryMatch(matches[k], hits[k], password, lowered, dictionaries);
    return matches;
}

// The words of the reversed text, as matches of the password itself: tokens as typed,
// positions mapped back, sorted by their new spans (equal spans keep dictionary order).
std::vector<PasswordMatch> reverseDictionaryMatches(const QString& password, const RankedDictionaries& dictionaries) {
    const qsizetype n = password.size();
    QString lowered(n, Qt::Uninitialized);
    std::reverse_copy(password.utf16(), password.utf16() + n, reinterpret_cast<char16_t*>(lowered.data()));
    char16_t* units = reinterpret_cast<char16_t*>(lowered.data());
    lowerSameLengthTo(units, n, units);
    const std::vector<DictionaryHit>& hits = findWords(lowered, dictionaries);
    thread_local std::vector<std::uint32_t> order;
    order.resize(hits.size());
    for (std::uint32_t k = 0; k < order.size(); ++k) order[k] = k;
    // Hits come in (i, j) order of the reversed text: the new order is (j, i) descending.
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const DictionaryHit& x = hits[a];
        const DictionaryHit& y = hits[b];
        if (x.j != y.j) return x.j > y.j;
        if (x.i != y.i) return x.i > y.i;
        return a < b;
    });
    std::vector<PasswordMatch> matches(hits.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        const DictionaryHit& hit = hits[order[k]];
        const qsizetype length = hit.j - hit.i + 1;
        PasswordMatch& match = matches[k];
        match.pattern = Pattern::dictionary;
        match.i = int(n - 1 - hit.j);
        match.j = int(n - 1 - hit.i);
        match.token = password.mid(match.i, length);
        match.matched_word = lowered.mid(hit.i, length);
        match.rank = hit.rank;
        match.dictionary_name = dictionaries.entries()[size_t(hit.entry)].name;
        match.reversed = true;
    }
    return matches;
}

QString reversedUnits(const QString& text) {
    QString reversed = text;
    std::reverse(reversed.begin(), reversed.end());
    return reversed;
}

std::vector<PasswordMatch> spatial_match_helper(const QString& password, const AdjacencyGraph& graph,
                                                const QString& graphName) {
    std::vector<PasswordMatch> matches;
    const bool countsFirstShift = graphName == u"qwerty" || graphName == u"dvorak";
    const int n = int(password.size());
    const char16_t* text = reinterpret_cast<const char16_t*>(password.utf16());
    int i = 0;
    while (i < n - 1) {
        int j = i + 1;
        int lastDirection = -1;
        int turns = 0;
        int shiftedCount = countsFirstShift && SHIFTED_RX.matches(password[i].unicode()) ? 1 : 0;
        while (true) {
            bool found = false;
            if (j < n && !graph.lacks(text[j - 1])) {
                // The first neighbour token holding the character: its direction and place in it.
                const char16_t previous = text[j - 1], current = text[j];
                int direction = -1, at = 0;
                if (const AdjacencyGraph::PackedKey* key = graph.packed(previous)) {
                    for (int d = key->mayNeighbour(current) ? 0 : key->count; d < key->count; ++d) {
                        if (key->lengths[d] > 0 && key->first[d] == current) {
                            direction = d;
                            break;
                        }
                        if (key->lengths[d] > 1 && key->second[d] == current) {
                            direction = d;
                            at = 1;
                            break;
                        }
                    }
                } else if (const std::vector<QString>* adjacents = graph.neighbours(previous)) {
                    for (int d = 0; d < int(adjacents->size()) && direction < 0; ++d) {
                        const qsizetype in = (*adjacents)[size_t(d)].indexOf(QChar(current));
                        if (in >= 0) {
                            direction = d;
                            at = int(in);
                        }
                    }
                }
                if (direction >= 0) {
                    found = true;
                    if (at == 1) ++shiftedCount;
                    if (lastDirection != direction) {
                        ++turns;
                        lastDirection = direction;
                    }
                }
            }
            if (found) {
                ++j;
                continue;
            }
            if (j - i > 2) {
                PasswordMatch match;
                match.pattern = Pattern::spatial;
                match.i = i;
                match.j = j - 1;
                match.token = password.mid(i, j - i);
                match.graph = graphName;
                match.turns = turns;
                match.shifted_count = shiftedCount;
                matches.push_back(std::move(match));
            }
            i = j;
            break;
        }
    }
    return matches;
}

}  // namespace

std::vector<PasswordMatch> dictionary_match(const QString& password, const RankedDictionaries& ranked_dictionaries) {
    return dictionaryMatches(password, lowerSameLength(password), ranked_dictionaries);
}

std::vector<PasswordMatch> reverse_dictionary_match(const QString& password,
                                                    const RankedDictionaries& ranked_dictionaries) {
    return reverseDictionaryMatches(password, ranked_dictionaries);
}

std::vector<PasswordMatch> reversedBack(std::vector<PasswordMatch> matches, qsizetype length) {
    const int n = int(length);
    for (PasswordMatch& match : matches) {
        match.token = reversedUnits(match.token);
        match.reversed = true;
        const int i = n - 1 - match.j;
        match.j = n - 1 - match.i;
        match.i = i;
    }
    return sorted(std::move(matches));
}

L33tTable relevant_l33t_subtable(QStringView password, const L33tTable& table) {
    L33tTable relevant;
    for (const auto& [letter, substitutes] : table) {
        QString present;
        for (QChar c : substitutes)
            if (password.contains(c)) present.append(c);
        if (!present.isEmpty()) relevant.emplace_back(letter, present);
    }
    return relevant;
}

namespace {

L33tSub toSub(const PackedSubs& packed, const PackedSub& sub) {
    L33tSub pairs;
    for (int k = 0; k < sub.count; ++k)
        pairs.emplace_back(QChar(packed.characters[sub.from[size_t(k)]]), QChar(packed.letters[sub.to[size_t(k)]]));
    return pairs;
}

}  // namespace

std::vector<L33tSub> enumerate_l33t_subs(const L33tTable& table) {
    const PackedSubs packed = enumeratePacked(table);
    std::vector<L33tSub> subs;
    for (const PackedSub& sub : packed.subs) subs.push_back(toSub(packed, sub));
    return subs;
}

QString translate(QStringView text, const L33tSub& sub) {
    QString translated = text.toString();
    for (QChar& c : translated) {
        const auto found = std::find_if(sub.begin(), sub.end(), [c](const auto& pair) { return pair.first == c; });
        if (found != sub.end()) c = found->second;
    }
    return translated;
}

namespace {

// lowered: the password in lower case; stops: as noted by the plain walk over it, if known.
std::vector<PasswordMatch> l33tMatches(const QString& password, const QString& lowered, const L33tPlan& plan,
                                       const RankedDictionaries& ranked_dictionaries, const SubstituteStops* stops,
                                       L33tRepeats repeats) {
    std::vector<PasswordMatch> matches;
    if (plan.empty()) return matches;
    const PackedSubs& packed = plan.packed;
    const std::vector<DictionaryHit>& hits = L33tWalk(lowered, plan, ranked_dictionaries, repeats).run(stops);
    matches.resize(hits.size());
    std::vector<std::optional<L33tSub>> maps(packed.subs.size());
    for (std::size_t h = 0; h < hits.size(); ++h) {
        const DictionaryHit& hit = hits[h];
        PasswordMatch& match = matches[h];
        match.pattern = Pattern::dictionary;
        match.i = hit.i;
        match.j = hit.j;
        match.token = password.mid(hit.i, hit.j - hit.i + 1);
        std::optional<L33tSub>& map = maps[size_t(hit.sub)];
        if (!map) map = toSub(packed, packed.subs[size_t(hit.sub)]);
        match.matched_word = translate(QStringView(lowered).mid(hit.i, hit.j - hit.i + 1), *map);
        match.rank = hit.rank;
        match.dictionary_name = ranked_dictionaries.entries()[size_t(hit.entry)].name;
        const PackedSub& sub = packed.subs[size_t(hit.sub)];
        const QStringView token(match.token);
        std::array<bool, PackedSub::capacity> inToken{};
        int used = 0;
        for (int k = 0; k < sub.count; ++k) {
            inToken[size_t(k)] = token.contains(QChar(packed.characters[sub.from[size_t(k)]]));
            used += inToken[size_t(k)] ? 1 : 0;
        }
        if (used > 0) {
            match.sub.reserve(size_t(used));
            match.sub_display.reserve(used * 8);  // "a -> b, "
        }
        for (int k = 0; k < sub.count; ++k) {
            if (!inToken[size_t(k)]) continue;
            const QChar from(packed.characters[sub.from[size_t(k)]]);
            const QChar to(packed.letters[sub.to[size_t(k)]]);
            if (!match.sub.empty()) match.sub_display.append(u", ");
            match.sub.emplace_back(from, to);
            match.sub_display.append(from).append(u" -> ").append(to);
        }
        match.l33t = true;
    }
    return matches;
}

}  // namespace

std::vector<PasswordMatch> l33t_match(const QString& password, const RankedDictionaries& ranked_dictionaries,
                                      const L33tTable& l33t_table) {
    const std::shared_ptr<const L33tPlan> plan = l33tPlanOf(password, l33t_table);
    return l33tMatches(password, plan->empty() ? QString() : lowerSameLength(password), *plan, ranked_dictionaries,
                       nullptr, L33tRepeats::everyMap);
}

std::vector<PasswordMatch> spatial_match(const QString& password, const std::vector<NamedGraph>& graphs) {
    std::vector<PasswordMatch> matches;
    for (const NamedGraph& named : graphs) {
        std::vector<PasswordMatch> walks = spatial_match_helper(password, named.graph, named.name);
        matches.insert(matches.end(), std::make_move_iterator(walks.begin()), std::make_move_iterator(walks.end()));
    }
    return sorted(std::move(matches));
}

MatchLists omnimatch_lists(const QString& password, L33tRepeats repeats) {
    const QString lowered = lowerSameLength(password);
    const RankedDictionaries& dictionaries = RANKED_DICTIONARIES();
    const std::shared_ptr<const L33tPlan> plan = l33tPlanOf(password, L33T_TABLE());
    // Filled by the plain walk and read by the l33t walk, both before the repeat matcher's
    // nested call can reach them.
    thread_local SubstituteStops stops;
    SubstituteStops* l33tStops = nullptr;
    if (!plan->empty()) {
        plan->nextSubstitutes(lowered, stops.stopAt);
        stops.states.assign(std::size_t(lowered.size()), WalkState{});
        l33tStops = &stops;
    }
    return {
        dictionaryMatches(password, lowered, dictionaries, l33tStops),
        reverseDictionaryMatches(password, dictionaries),
        l33tMatches(password, lowered, *plan, dictionaries, l33tStops, repeats),
        spatial_match(password),
        repeat_match(password),
        sequence_match(password),
        regex_match(password),
        date_match(password),
    };
}

std::vector<PasswordMatch> omnimatch(const QString& password) {
    MatchLists lists = omnimatch_lists(password, L33tRepeats::everyMap);
    // Each list is sorted: merging them, earlier lists first among equal spans, is the stable sort
    // of their concatenation.
    constexpr std::size_t count = std::size(lists);
    std::size_t total = 0;
    std::array<std::size_t, count> next{};
    for (const auto& list : lists) total += list.size();
    std::vector<PasswordMatch> matches;
    matches.reserve(total);
    while (matches.size() < total) {
        std::size_t best = count;
        for (std::size_t l = 0; l < count; ++l) {
            if (next[l] == lists[l].size()) continue;
            const PasswordMatch& candidate = lists[l][next[l]];
            if (best == count) {
                best = l;
                continue;
            }
            const PasswordMatch& current = lists[best][next[best]];
            if (candidate.i < current.i || (candidate.i == current.i && candidate.j < current.j)) best = l;
        }
        matches.push_back(std::move(lists[best][next[best]++]));
    }
    return matches;
}

}  // namespace kelvaro::zxcvbn
