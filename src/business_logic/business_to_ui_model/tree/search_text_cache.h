#pragma once
// The normalised search texts of the credentials of one tree, held by position next to them.
// A vault's state is folded again after every change and every element state is new then,
// while few of their texts have changed; normalising the names and addresses of a large vault
// again would make the first keystroke after each change slow. When the cache is laid out for
// new elements, each one takes over the texts of the element it replaces (same kind and id, at
// the same position or else anywhere) when its raw texts are unchanged.
//
// The cache keeps alive the elements it is laid out for, and reads their raw texts where they lie
// (to tell unchanged elements, and to gather the texts of other fields) rather than keeping a
// copy of them. Everything a keystroke reads lies in a few flat buffers, in order: the texts
// that a search looks at (searched in one sweep). A fold that changes nothing costs one pass
// over these buffers, without an allocation per element.
//
// Decrypted texts: the owner clears the cache as soon as no unlocked vault is shown.

#include "business_logic/business_state/element_states/credential_elements.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvaro {

class ErrorReporter;

class SearchTextCache {
public:
    // An address that cannot be read is reported to the device's reporter (required:
    // std::invalid_argument without one).
    explicit SearchTextCache(std::shared_ptr<ErrorReporter> reporter);

    // The fields of the credentials that a search looks at.
    struct Fields {
        bool names = true;
        bool origins = true;
        bool logins = false;
        bool notes = false;
        bool operator==(const Fields&) const = default;
    };

    // Lays the cache out for these elements, in this order, which the holder keeps alive (the
    // tree they hang in): the cache holds it until it is laid out again or cleared, and lets the
    // former one go on a worker. The texts of unchanged elements are carried over, and the
    // prepared texts follow unless most elements are new. sameAs, when given, holds for each
    // element the position in the current layout of the very same element object, or of one
    // that shares its texts (kNotLaidOut when none): those are taken over without a look at
    // their texts.
    static constexpr std::size_t kNotLaidOut = std::size_t(-1);
    // With textsLater, the prepared texts are moved into the new order, and those of the new
    // elements made, by finishLayout(): a large vault's layout and its texts then take a turn
    // each. Whatever reads the texts (prepare()) finishes the layout first.
    void layOut(std::vector<const CredentialElementState*> elements, std::shared_ptr<const void> holder,
                const std::vector<std::size_t>& sameAs = {}, bool textsLater = false);
    void finishLayout();
    bool layoutFinished() const { return !_haystackFrom; }
    // Whether the two elements hold every text the layout reads from in the very same storage
    // (a copy made for another field, such as a password changed): they read the same
    // without a look at a character.
    static bool sharesTexts(const CredentialElementState& a, const CredentialElementState& b);
    // Whether the two elements are of one kind and id and read the same in every text the
    // layout reads from, stored together or apart.
    static bool sameTexts(const CredentialElementState& a, const CredentialElementState& b);
    // Tells one layout from another: a new value at each layOut (and none after clear()), so
    // that the elements of a layout can be paired with those of the next.
    std::uint64_t layout() const { return _layout; }
    // Gathers the texts that a search over these fields looks at, unless already done.
    void prepare(const Fields& fields);
    // Whether the element at that position holds the normalised text, in UTF-8, in one of the
    // prepared fields.
    bool matches(std::size_t position, std::string_view text) const;
    // Every position whose prepared fields hold the text (normalised, in UTF-8), in order, each
    // once.
    template <class F>
    void forEachMatch(std::string_view text, const F& f) const;

    // Whether the texts that a search over these fields looks at are gathered.
    bool preparedFor(const Fields& fields) const { return _fields == fields; }
    // From now on, an address that cannot be read is reported by reportDeferred() rather than
    // at once (the texts are prepared on a worker and the reports go from the UI thread).
    void deferReports() { _deferredReports.emplace(); }
    void reportDeferred();

    void clear();
    // Elements held.
    std::size_t size() const { return _entries.size(); }

    // The prepared texts of a run of consecutive elements, made apart from any cache.
    struct Piece {
        std::size_t begin = 0;
        std::size_t end = 0;
        std::string haystack;
        std::vector<std::uint32_t> starts;  // relative to the piece's own haystack
        std::vector<std::exception_ptr> reports;
    };
    // Makes the piece of these elements for these fields from the elements alone, so that any
    // number of threads may make pieces at once, even the same one.
    static void makePiece(const Fields& fields, const std::vector<const CredentialElementState*>& elements,
                          Piece& piece);
    // Lays the pieces, which cover the elements in order, into the cache as the texts prepared
    // for these fields; false, and nothing changed, when the cache is laid out for other
    // elements or in another order.
    bool adoptPieces(const Fields& fields, const std::vector<const CredentialElementState*>& elements,
                     std::vector<Piece>& pieces);

private:
    // One element's normalised texts that took the general path of the normalisation (beyond
    // plain ASCII, addresses beyond the plain form), kept once made: the others are made again
    // in one pass straight into the buffers, which costs less than keeping them.
    struct Entry {
        std::optional<QString> name;
        std::optional<QString> login;
        std::optional<QString> note;
        // None inside when one of the urls cannot be read.
        std::optional<std::optional<QStringList>> urlOrigins;
        std::optional<QString> url;
        bool holdsAny() const { return name || login || note || urlOrigins || url; }
    };
    // What a search may look at in one element, read where it lies.
    struct RawTexts {
        CredentialKind kind = CredentialKind::folder;
        QStringView name;
        QStringView login;
        QStringView url;
        std::optional<QStringView> note;
        QVarLengthArray<QStringView, 4> urls;
    };
    static RawTexts _rawTexts(const CredentialElementState& element);
    // Appends the texts that a search over the fields looks at, each ended; the entry, when
    // given, keeps those that took the general path of the normalisation (made only then: most
    // elements have none).
    static void _addTexts(const Fields& fields, std::unique_ptr<Entry>* memo, const RawTexts& raw,
                          std::string& haystack, std::vector<std::exception_ptr>* reports);
    static void _addTexts(const Fields& fields, Entry& entry, const RawTexts& raw, std::string& haystack,
                          std::vector<std::exception_ptr>* reports);
    bool _holds(const std::vector<const CredentialElementState*>& elements, const std::vector<Piece>& pieces) const;
    void _addSearched(const Fields& fields, std::size_t position, std::string& haystack,
                      std::vector<std::exception_ptr>* reports);
    void _layPieces(const Fields& fields, std::vector<Piece>& pieces);

    // By position; none for the many elements that keep no text.
    std::vector<std::unique_ptr<Entry>> _entries;
    // The elements laid out, by position: their raw texts are read where they lie. The holder
    // keeps them alive.
    std::vector<const CredentialElementState*> _elements;
    std::shared_ptr<const void> _holder;
    // The former holder goes on a worker: a whole tree may go with it.
    void _hold(std::shared_ptr<const void> holder);
    // The prepared fields' texts of each element in UTF-8 (half the room of UTF-16 for the
    // mostly ASCII names and addresses, and a match of UTF-8 texts is one of their bytes), each
    // ended by a line feed (which no normalised text holds, so no match runs from one field
    // into the next).
    std::optional<Fields> _fields;
    std::string _haystack;
    std::vector<std::uint32_t> _haystackStart;
    // Until the layout is finished, the haystack is still the former layout's: for each element,
    // where its texts lie there (kNotLaidOut for an element whose texts are to be made).
    std::optional<std::vector<std::size_t>> _haystackFrom;
    std::shared_ptr<ErrorReporter> _reporter;
    std::optional<std::vector<std::exception_ptr>> _deferredReports;
    std::uint64_t _layout = 0;
};

// The search texts of a list of elements made in pieces, by any number of threads: each piece
// goes first to the one that claims it; one who cannot wait (the UI thread, for a keystroke)
// makes the pieces others have claimed but not made yet as well, the first one made being kept,
// so that a worker that the system holds back never holds it back. The pieces are made from the
// elements alone, which must outlive the preparation; a cache laid out for the same elements
// takes them at the end.
class SearchTextPreparation {
public:
    SearchTextPreparation(std::vector<const CredentialElementState*> elements, const SearchTextCache::Fields& fields,
                          std::size_t pieceSize);
    SearchTextPreparation(const SearchTextPreparation&) = delete;
    SearchTextPreparation& operator=(const SearchTextPreparation&) = delete;

    const SearchTextCache::Fields& fields() const { return _fields; }
    const std::vector<const CredentialElementState*>& elements() const { return _elements; }
    std::size_t pieceCount() const { return _pieces.size(); }
    // Makes one piece no one has claimed yet; false when none is left.
    bool helpOnce();
    // Makes pieces until none is left unclaimed.
    void help();
    // Makes every piece not made yet, those claimed by others included.
    void makeRest();
    // Waits until every piece is made or the preparation is cancelled.
    void waitMade();
    // Whether every piece is made.
    bool made() const;
    // Lays the pieces into the cache, laid out for the same elements, once; false when
    // cancelled, not every piece is made, the cache holds other elements, or laid already.
    bool layInto(SearchTextCache& cache);
    // No piece is begun from now on; a piece being made is left to end.
    void cancel();

private:
    void _make(std::size_t piece);

    const std::vector<const CredentialElementState*> _elements;
    const SearchTextCache::Fields _fields;
    std::atomic<std::size_t> _next{0};
    std::atomic<bool> _cancelled{false};
    mutable std::mutex _mutex;
    std::condition_variable _pieceMade;
    // Under the mutex: the pieces made, and which.
    std::vector<SearchTextCache::Piece> _pieces;
    std::vector<unsigned char> _made;
    std::size_t _madeCount = 0;
    bool _laid = false;
};

template <class F>
void SearchTextCache::forEachMatch(std::string_view text, const F& f) const {
    Q_ASSERT(layoutFinished());
    const std::string_view haystack(_haystack);
    std::size_t position = 0;
    std::size_t at = haystack.find(text);
    while (at != std::string_view::npos) {
        while (_haystackStart[position + 1] <= at) ++position;
        f(position);
        if (position + 1 == _entries.size()) return;
        at = haystack.find(text, _haystackStart[position + 1]);
    }
}

}  // namespace kelvaro
