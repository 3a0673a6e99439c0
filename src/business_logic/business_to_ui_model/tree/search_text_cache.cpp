#include "business_logic/business_to_ui_model/tree/search_text_cache.h"

#include "business_logic/services/helpers/safe_uri.h"
#include "business_logic/services/helpers/search.h"
#include "foundation/background_threads.h"
#include "foundation/report_to.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace kelvaro {

namespace {

const char kFieldEnd = '\n';

// The same characters for certain: the same storage, as long.
bool sameStorage(const QString& a, const QString& b) {
    return a.size() == b.size() && a.constData() == b.constData();
}

template <class Optional>
bool sameStorage(const Optional& a, const Optional& b) {
    return a.has_value() == b.has_value() && (!a || sameStorage(*a, *b));
}

const QString kReportName = QStringLiteral("FolderTree._applySearch");

void appendText(std::string& out, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    out.append(utf8.constData(), std::size_t(utf8.size()));
}

// Appends the text normalised and ended; one that needs the general path is normalised once
// and kept in the slot.
void addText(std::optional<QString>& slot, QStringView raw, std::string& out) {
    if (!slot && !appendAsciiForSearchMatch(raw, out)) slot = prepareForSearchMatchUnicode(raw.toString());
    if (slot) appendText(out, *slot);
    out.push_back(kFieldEnd);
}

// The origin of an address the plain reading does not take; none, and the failure kept in
// reports, when it cannot be read.
std::optional<QString> origin(QStringView url, std::vector<std::exception_ptr>& reports) {
    try {
        return prepareForSearchMatch(getSafeOrigin(parseUnsafeUri(url.toString())));
    } catch (...) {
        reports.push_back(std::current_exception());
        return std::nullopt;
    }
}

}  // namespace

SearchTextCache::SearchTextCache(std::shared_ptr<ErrorReporter> reporter) : _reporter(std::move(reporter)) {
    if (!_reporter) throw std::invalid_argument("SearchTextCache: no reporter");
}

bool SearchTextCache::sharesTexts(const CredentialElementState& a, const CredentialElementState& b) {
    // The fields putSignature writes.
    if (a.kind() != b.kind() || !sameStorage(a.id, b.id) || !sameStorage(a.name, b.name)) return false;
    return visitCredential(
        a, [](const FolderState&) { return true; },
        [&](const InternetAccountState& x) {
            const auto& y = static_cast<const InternetAccountState&>(b);
            return sameStorage(x.login, y.login) && sameStorage(x.note, y.note) &&
                   (x.urls.constData() == y.urls.constData()
                        ? x.urls.size() == y.urls.size()
                        : x.urls.size() == y.urls.size() &&
                              std::equal(x.urls.begin(), x.urls.end(), y.urls.begin(),
                                         [](const QString& u, const QString& v) { return sameStorage(u, v); }));
        },
        [&](const SecureCodeState& x) { return sameStorage(x.note, static_cast<const SecureCodeState&>(b).note); },
        [&](const ConnectorAccountState& x) {
            const auto& y = static_cast<const ConnectorAccountState&>(b);
            return sameStorage(x.url, y.url) && sameStorage(x.note, y.note);
        });
}

bool SearchTextCache::sameTexts(const CredentialElementState& a, const CredentialElementState& b) {
    if (&a == &b || sharesTexts(a, b)) return true;
    if (a.kind() != b.kind() || a.id != b.id || a.name != b.name) return false;
    return visitCredential(
        a, [](const FolderState&) { return true; },
        [&](const InternetAccountState& x) {
            const auto& y = static_cast<const InternetAccountState&>(b);
            return x.login == y.login && x.note == y.note && x.urls == y.urls;
        },
        [&](const SecureCodeState& x) { return x.note == static_cast<const SecureCodeState&>(b).note; },
        [&](const ConnectorAccountState& x) {
            const auto& y = static_cast<const ConnectorAccountState&>(b);
            return x.url == y.url && x.note == y.note;
        });
}

namespace {

// An element's kind and id, which the former layout's elements are found by.
struct KindAndId {
    CredentialKind kind;
    QStringView id;
    bool operator==(const KindAndId& other) const { return kind == other.kind && id == other.id; }
};

struct KindAndIdHash {
    std::size_t operator()(const KindAndId& key) const noexcept {
        return std::size_t(qHash(key.id)) ^ (std::size_t(key.kind) * 0x9E3779B97F4A7C15ull);
    }
};

KindAndId kindAndId(const CredentialElementState& element) {
    return {element.kind(), element.id};
}

}  // namespace

void SearchTextCache::_hold(std::shared_ptr<const void> holder) {
    std::shared_ptr<const void> former = std::exchange(_holder, std::move(holder));
    if (former && former != _holder) releaseOnWorker(std::move(former));
}

void SearchTextCache::layOut(std::vector<const CredentialElementState*> elements, std::shared_ptr<const void> holder,
                             const std::vector<std::size_t>& sameAs, bool textsLater) {
    finishLayout();
    static std::atomic<std::uint64_t> layouts{0};
    _layout = ++layouts;
    const std::size_t count = elements.size();
    // The same elements in the same places but a few (a password changed, an account moved):
    // when those few read as before, the layout stands as it is.
    if (count == _entries.size() && sameAs.size() == count) {
        bool unchanged = true;
        for (std::size_t i = 0; i < count && unchanged; ++i)
            unchanged = sameAs[i] == i || sameTexts(*elements[i], *_elements[i]);
        if (unchanged) {
            _elements = std::move(elements);
            _hold(std::move(holder));
            return;
        }
    }
    // Where each element's texts come from: its former position, or none.
    constexpr std::size_t kNew = std::size_t(-1);
    std::vector<std::size_t> from(count, kNew);
    bool samePlaces = count == _entries.size();
    // Every element where it was, a few of them edited (their texts made again): the entries
    // are renewed in place.
    bool inPlace = samePlaces;
    // Built only when an element is not found unchanged at its former position (a creation, a
    // deletion or another filter shifts the rest); by kind and id.
    std::optional<std::unordered_map<KindAndId, std::size_t, KindAndIdHash>> formerById;
    for (std::size_t i = 0; i < count; ++i) {
        // The very same element reads as before.
        const std::size_t same = i < sameAs.size() ? sameAs[i] : kNotLaidOut;
        if (same != kNotLaidOut && same < _entries.size()) {
            from[i] = same;
            samePlaces = samePlaces && same == i;
            inPlace = inPlace && same == i;
            continue;
        }
        if (i < _entries.size() && sameTexts(*elements[i], *_elements[i])) {
            from[i] = i;
            continue;
        }
        samePlaces = false;
        if (inPlace && kindAndId(*elements[i]) == kindAndId(*_elements[i])) continue;  // edited
        inPlace = false;
        if (_entries.empty()) continue;
        if (!formerById) {
            // The former elements that another takes over as they are (sameAs) are not looked for:
            // only the others are read, which spares reading every former element again.
            std::vector<unsigned char> taken(_entries.size(), 0);
            for (const std::size_t j : sameAs)
                if (j != kNotLaidOut && j < taken.size()) taken[j] = 1;
            formerById.emplace();
            // A repeated id is found at its last place.
            for (std::size_t j = 0; j < _entries.size(); ++j)
                if (!taken[j]) formerById->insert_or_assign(kindAndId(*_elements[j]), j);
        }
        const auto found = formerById->find(kindAndId(*elements[i]));
        if (found != formerById->end() && sameTexts(*_elements[found->second], *elements[i])) from[i] = found->second;
    }
    formerById.reset();
    // The former elements go once nothing reads them: the new ones are read from now on.
    _elements = std::move(elements);
    _hold(std::move(holder));
    if (samePlaces) return;  // the entries and the haystack stand as they are

    std::size_t fresh = 0;
    if (inPlace) {
        for (std::size_t i = 0; i < count; ++i) {
            if (from[i] != kNew) continue;
            ++fresh;
            _entries[i].reset();
        }
    } else {
        // Each former entry moves to the first element that takes it over; another one taking it
        // too (the same id twice) copies it from there.
        std::vector<std::size_t> takenBy(_entries.size(), kNew);
        std::vector<std::unique_ptr<Entry>> entries;
        entries.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t j = from[i];
            if (j == kNew) {
                ++fresh;
                entries.emplace_back();
            } else if (takenBy[j] == kNew) {
                takenBy[j] = i;
                entries.push_back(std::move(_entries[j]));
            } else {
                const std::unique_ptr<Entry>& taken = entries[takenBy[j]];
                entries.push_back(taken ? std::make_unique<Entry>(*taken) : nullptr);
            }
        }
        _entries = std::move(entries);
    }
    // Mostly other elements (another vault): their texts wait for a search to need them.
    if (fresh * 2 > count) {
        _fields.reset();
        _haystack.clear();
        _haystack.shrink_to_fit();  // the former vault's texts go with the buffer
        std::vector<std::uint32_t>().swap(_haystackStart);
    }
    if (!_fields) return;
    _haystackFrom = std::move(from);
    if (!textsLater) finishLayout();
}

void SearchTextCache::finishLayout() {
    if (!_haystackFrom) return;
    const std::vector<std::size_t> from = *std::exchange(_haystackFrom, std::nullopt);
    constexpr std::size_t kNew = kNotLaidOut;
    const std::size_t count = from.size();
    std::size_t fresh = 0;
    for (const std::size_t j : from) fresh += j == kNew;
    std::string haystack;
    {
        std::size_t length = 0;
        for (std::size_t i = 0; i < count; ++i)
            if (from[i] != kNew) length += _haystackStart[from[i] + 1] - _haystackStart[from[i]];
        // Room for the texts made anew too, as long as the former ones on average.
        if (fresh > 0 && count > fresh) length += length / (count - fresh) * fresh;
        haystack.reserve(length);
    }
    std::vector<std::uint32_t> haystackStart;
    haystackStart.reserve(count + 1);
    std::vector<std::exception_ptr> reports;
    for (std::size_t i = 0; i < count; ++i) {
        haystackStart.push_back(std::uint32_t(haystack.size()));
        if (from[i] == kNew) {
            _addSearched(*_fields, i, haystack, _deferredReports ? &*_deferredReports : &reports);
        } else {
            const std::size_t j = from[i];
            haystack.append(
                std::string_view(_haystack).substr(_haystackStart[j], _haystackStart[j + 1] - _haystackStart[j]));
        }
    }
    haystackStart.push_back(std::uint32_t(haystack.size()));
    _haystack = std::move(haystack);
    _haystackStart = std::move(haystackStart);
    for (std::exception_ptr& report : reports) reportTo(*_reporter, kReportName, std::move(report));
}

void SearchTextCache::_addSearched(const Fields& fields, std::size_t position, std::string& haystack,
                                   std::vector<std::exception_ptr>* reports) {
    _addTexts(fields, &_entries[position], _rawTexts(*_elements[position]), haystack, reports);
}

SearchTextCache::RawTexts SearchTextCache::_rawTexts(const CredentialElementState& element) {
    RawTexts raw;
    raw.kind = element.kind();
    raw.name = element.name;
    auto note = [](const auto& n) { return n ? std::optional<QStringView>(*n) : std::nullopt; };
    visitCredential(
        element, [](const FolderState&) {},
        [&](const InternetAccountState& a) {
            raw.login = a.login;
            raw.note = note(a.note);
            for (const QString& url : a.urls) raw.urls.append(url);
        },
        [&](const SecureCodeState& c) { raw.note = note(c.note); },
        [&](const ConnectorAccountState& a) {
            raw.url = a.url;
            raw.note = note(a.note);
        });
    return raw;
}

void SearchTextCache::_addTexts(const Fields& fields, std::unique_ptr<Entry>* memo, const RawTexts& raw,
                                std::string& haystack, std::vector<std::exception_ptr>* reports) {
    if (memo && *memo) {
        _addTexts(fields, **memo, raw, haystack, reports);
        return;
    }
    Entry made;
    _addTexts(fields, made, raw, haystack, reports);
    if (memo && made.holdsAny()) *memo = std::make_unique<Entry>(std::move(made));
}

void SearchTextCache::_addTexts(const Fields& fields, Entry& entry, const RawTexts& raw, std::string& haystack,
                                std::vector<std::exception_ptr>* reports) {
    if (fields.names) addText(entry.name, raw.name, haystack);
    switch (raw.kind) {
        case CredentialKind::folder:
            return;
        case CredentialKind::internetAccount:
            if (fields.origins) {
                if (!entry.urlOrigins) {
                    const std::size_t before = haystack.size();
                    bool plain = true;
                    for (qsizetype i = 0; i < raw.urls.size() && plain; ++i) {
                        plain = appendPlainOriginForSearchMatch(raw.urls[i], haystack);
                        haystack.push_back(kFieldEnd);
                    }
                    if (!plain) {
                        // Kept once made, all of them: some address takes the full reading.
                        haystack.resize(before);
                        QStringList origins;
                        bool readable = true;
                        for (qsizetype i = 0; i < raw.urls.size() && readable; ++i) {
                            std::optional<QString> found = origin(raw.urls[i], *reports);
                            readable = found.has_value();
                            if (readable) origins.append(std::move(*found));
                        }
                        entry.urlOrigins = readable ? std::optional<QStringList>(std::move(origins)) : std::nullopt;
                    }
                }
                if (entry.urlOrigins) {
                    // An account whose urls cannot be read is found by its name alone.
                    if (!*entry.urlOrigins) return;
                    for (const QString& o : **entry.urlOrigins) {
                        appendText(haystack, o);
                        haystack.push_back(kFieldEnd);
                    }
                }
            }
            if (fields.logins) addText(entry.login, raw.login, haystack);
            break;
        case CredentialKind::secureCode:
            break;
        case CredentialKind::connectorAccount:
            if (fields.origins) addText(entry.url, raw.url, haystack);
            break;
    }
    if (fields.notes && raw.note) addText(entry.note, *raw.note, haystack);
}

void SearchTextCache::prepare(const Fields& fields) {
    if (_fields == fields) {
        finishLayout();
        return;
    }
    // Every text is made below, in the current order.
    _haystackFrom.reset();
    std::vector<Piece> pieces(1);
    Piece& piece = pieces[0];
    piece.end = _entries.size();
    piece.haystack = std::move(_haystack);
    piece.haystack.clear();
    piece.starts.reserve(piece.end + 1);
    std::vector<std::exception_ptr>* reports = _deferredReports ? &*_deferredReports : &piece.reports;
    for (std::size_t i = 0; i < piece.end; ++i) {
        piece.starts.push_back(std::uint32_t(piece.haystack.size()));
        _addSearched(fields, i, piece.haystack, reports);
    }
    piece.starts.push_back(std::uint32_t(piece.haystack.size()));
    _layPieces(fields, pieces);
}

void SearchTextCache::makePiece(const Fields& fields, const std::vector<const CredentialElementState*>& elements,
                                Piece& piece) {
    piece.haystack.clear();
    piece.starts.clear();
    piece.starts.reserve(piece.end - piece.begin + 1);
    for (std::size_t i = piece.begin; i < piece.end; ++i) {
        piece.starts.push_back(std::uint32_t(piece.haystack.size()));
        _addTexts(fields, nullptr, _rawTexts(*elements[i]), piece.haystack, &piece.reports);
    }
    piece.starts.push_back(std::uint32_t(piece.haystack.size()));
}

bool SearchTextCache::_holds(const std::vector<const CredentialElementState*>& elements,
                             const std::vector<Piece>& pieces) const {
    if (elements.size() != _entries.size()) return false;
    // The order of the elements is the layout's by construction; the ends of every piece tell a
    // different one without reading every element again.
    auto same = [&](std::size_t i) {
        return _elements[i] == elements[i] || kindAndId(*_elements[i]) == kindAndId(*elements[i]);
    };
    for (const Piece& piece : pieces)
        if (piece.begin < piece.end && (!same(piece.begin) || !same(piece.end - 1))) return false;
    return true;
}

bool SearchTextCache::adoptPieces(const Fields& fields, const std::vector<const CredentialElementState*>& elements,
                                  std::vector<Piece>& pieces) {
    if (!_holds(elements, pieces)) return false;
    _layPieces(fields, pieces);
    return true;
}

void SearchTextCache::_layPieces(const Fields& fields, std::vector<Piece>& pieces) {
    _fields = fields;
    _haystackFrom.reset();  // the pieces hold every text, in the current order
    if (pieces.size() == 1) {
        // Already where it goes.
        _haystack = std::move(pieces[0].haystack);
        _haystackStart = std::move(pieces[0].starts);
    } else {
        std::size_t length = 0;
        for (const Piece& piece : pieces) length += piece.haystack.size();
        _haystack.clear();
        _haystack.reserve(length);
        _haystackStart.clear();
        _haystackStart.reserve(_entries.size() + 1);
        for (const Piece& piece : pieces) {
            const auto offset = std::uint32_t(_haystack.size());
            for (std::size_t i = 0; i + 1 < piece.starts.size(); ++i)
                _haystackStart.push_back(offset + piece.starts[i]);
            _haystack.append(piece.haystack);
        }
        _haystackStart.push_back(std::uint32_t(_haystack.size()));
    }
    for (Piece& piece : pieces) {
        for (std::exception_ptr& report : piece.reports) {
            if (_deferredReports)
                _deferredReports->push_back(std::move(report));
            else
                reportTo(*_reporter, kReportName, std::move(report));
        }
        piece.reports.clear();
    }
}

bool SearchTextCache::matches(std::size_t position, std::string_view text) const {
    Q_ASSERT(layoutFinished());
    const std::uint32_t start = _haystackStart[position];
    return std::string_view(_haystack).substr(start, _haystackStart[position + 1] - start).find(text) !=
           std::string_view::npos;
}

void SearchTextCache::reportDeferred() {
    if (!_deferredReports) return;
    std::vector<std::exception_ptr> reports = std::move(*_deferredReports);
    _deferredReports.reset();
    for (std::exception_ptr& report : reports) reportTo(*_reporter, kReportName, std::move(report));
}

void SearchTextCache::clear() {
    // Swapped with an empty cache, not assigned one: a string assigned an empty string keeps its
    // buffer, and with it the texts it held.
    _hold(nullptr);
    SearchTextCache cleared(_reporter);
    std::swap(*this, cleared);
    // The texts of a large vault take the UI thread milliseconds to free: a worker lets them
    // go, right after.
    if (!cleared._entries.empty() || !cleared._haystack.empty()) releaseOnWorker(std::move(cleared));
}

SearchTextPreparation::SearchTextPreparation(std::vector<const CredentialElementState*> elements,
                                             const SearchTextCache::Fields& fields, std::size_t pieceSize)
    : _elements(std::move(elements)), _fields(fields) {
    const std::size_t count = _elements.size();
    const std::size_t size = std::max<std::size_t>(1, pieceSize);
    for (std::size_t begin = 0; begin < count || _pieces.empty(); begin += size) {
        SearchTextCache::Piece& piece = _pieces.emplace_back();
        piece.begin = begin;
        piece.end = std::min(count, begin + size);
    }
    _made.assign(_pieces.size(), 0);
}

void SearchTextPreparation::_make(std::size_t index) {
    SearchTextCache::Piece piece;
    {
        const std::lock_guard lock(_mutex);
        if (_made[index]) return;
        piece.begin = _pieces[index].begin;
        piece.end = _pieces[index].end;
    }
    SearchTextCache::makePiece(_fields, _elements, piece);
    const std::lock_guard lock(_mutex);
    if (_made[index] || _cancelled.load()) return;  // someone else was first, or no one wants it
    _pieces[index] = std::move(piece);
    _made[index] = 1;
    ++_madeCount;
    _pieceMade.notify_all();
}

bool SearchTextPreparation::helpOnce() {
    if (_cancelled.load()) return false;
    const std::size_t claimed = _next.fetch_add(1);
    if (claimed >= _pieces.size()) return false;
    _make(claimed);
    return true;
}

void SearchTextPreparation::help() {
    while (helpOnce()) {
    }
}

void SearchTextPreparation::makeRest() {
    help();
    for (std::size_t i = 0; i < _pieces.size() && !_cancelled.load(); ++i) _make(i);
}

void SearchTextPreparation::waitMade() {
    std::unique_lock lock(_mutex);
    _pieceMade.wait(lock, [this] { return _madeCount == _pieces.size() || _cancelled.load(); });
}

bool SearchTextPreparation::made() const {
    const std::lock_guard lock(_mutex);
    return _madeCount == _pieces.size();
}

bool SearchTextPreparation::layInto(SearchTextCache& cache) {
    const std::lock_guard lock(_mutex);
    if (_laid || _cancelled.load() || _madeCount != _pieces.size()) return false;
    _laid = cache.adoptPieces(_fields, _elements, _pieces);
    // The texts are the cache's now, and nowhere else.
    _pieces.assign(_pieces.size(), {});
    return _laid;
}

void SearchTextPreparation::cancel() {
    const std::lock_guard lock(_mutex);
    _cancelled.store(true);
    _pieces.assign(_pieces.size(), {});
    _pieceMade.notify_all();
}

}  // namespace kelvaro
