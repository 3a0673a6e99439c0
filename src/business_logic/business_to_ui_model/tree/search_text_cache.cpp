#include "business_logic/business_to_ui_model/tree/search_text_cache.h"

#include "business_logic/services/helpers/safe_uri.h"
#include "business_logic/services/helpers/search.h"
#include "foundation/error_reporting.h"

#include <QHash>

#include <algorithm>
#include <string_view>

namespace kelvaro {

namespace {

const char16_t kFieldEnd = u'\n';

void putCount(std::u16string& out, std::size_t count) {
    out.push_back(char16_t(count & 0xFFFF));
    out.push_back(char16_t((count >> 16) & 0xFFFF));
}

void putText(std::u16string& out, const QString& text) {
    putCount(out, std::size_t(text.size()));
    out.append(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()));
}

void putNote(std::u16string& out, const std::optional<QString>& note) {
    out.push_back(note ? u'1' : u'0');
    if (note) putText(out, *note);
}

void putSignature(std::u16string& out, const CredentialElementState& element) {
    out.push_back(char16_t(u'0' + int(element.kind())));
    putText(out, element.id);
    putText(out, element.name);
    visitCredential(
        element, [](const FolderState&) {},
        [&](const InternetAccountState& a) {
            putText(out, a.login);
            putNote(out, a.note);
            putCount(out, std::size_t(a.urls.size()));
            for (const QString& url : a.urls) putText(out, url);
        },
        [&](const SecureCodeState& c) { putNote(out, c.note); },
        [&](const ConnectorAccountState& a) {
            putText(out, a.url);
            putNote(out, a.note);
        });
}

// Reads a signature back, field after field.
class SignatureReader {
public:
    explicit SignatureReader(std::u16string_view signature) : _rest(signature) {}
    char16_t mark() {
        const char16_t c = _rest.front();
        _rest.remove_prefix(1);
        return c;
    }
    std::size_t count() {
        const std::size_t n = std::size_t(_rest[0]) | (std::size_t(_rest[1]) << 16);
        _rest.remove_prefix(2);
        return n;
    }
    QStringView text() {
        const std::size_t n = count();
        const QStringView read(_rest.data(), qsizetype(n));
        _rest.remove_prefix(n);
        return read;
    }
    std::optional<QStringView> note() { return mark() == u'1' ? std::optional<QStringView>(text()) : std::nullopt; }

private:
    std::u16string_view _rest;
};

const QString kReportName = QStringLiteral("FolderTree._applySearch");

void appendText(std::u16string& out, const QString& text) {
    out.append(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()));
}

// Appends the text normalised and ended; one that needs the general path is normalised once
// and kept in the slot.
void addText(std::optional<QString>& slot, QStringView raw, std::u16string& out) {
    if (!slot && !appendAsciiForSearchMatch(raw, out)) slot = prepareForSearchMatchUnicode(raw.toString());
    if (slot) appendText(out, *slot);
    out.push_back(kFieldEnd);
}

// The origin of an address the plain reading does not take; none when it cannot be read.
std::optional<QString> origin(QStringView url, std::vector<std::exception_ptr>* reports) {
    try {
        return prepareForSearchMatch(getSafeOrigin(parseUnsafeUri(url.toString())));
    } catch (...) {
        if (reports)
            reports->push_back(std::current_exception());
        else
            reportException(kReportName, std::current_exception());
        return std::nullopt;
    }
}

}  // namespace

std::u16string_view SearchTextCache::_signature(std::size_t position) const {
    return std::u16string_view(_signatures)
        .substr(_signatureStart[position], _signatureStart[position + 1] - _signatureStart[position]);
}

void SearchTextCache::layOut(const std::vector<const CredentialElementState*>& elements) {
    const std::size_t count = elements.size();
    std::u16string signatures = std::move(_spareSignatures);
    signatures.clear();
    std::vector<std::uint32_t> signatureStart;
    signatureStart.reserve(count + 1);
    for (const CredentialElementState* element : elements) {
        signatureStart.push_back(std::uint32_t(signatures.size()));
        putSignature(signatures, *element);
    }
    signatureStart.push_back(std::uint32_t(signatures.size()));

    auto newSignature = [&](std::size_t i) {
        return std::u16string_view(signatures).substr(signatureStart[i], signatureStart[i + 1] - signatureStart[i]);
    };
    auto oldSignature = [&](std::size_t j) {
        return std::u16string_view(_signatures)
            .substr(_signatureStart[j], _signatureStart[j + 1] - _signatureStart[j]);
    };
    // Where each element's texts come from: its former position, or none.
    constexpr std::size_t kNew = std::size_t(-1);
    std::vector<std::size_t> from(count, kNew);
    bool samePlaces = count == _entries.size();
    // Built only when an element is not found unchanged at its former position (a creation, a
    // deletion or another filter shifts the rest); by the signature, which starts with kind and id.
    std::optional<QHash<QStringView, std::size_t>> formerById;
    auto kindAndId = [](std::u16string_view signature) {
        const std::size_t length = std::size_t(signature[1]) | (std::size_t(signature[2]) << 16);
        return QStringView(signature.data(), qsizetype(3 + length));
    };
    for (std::size_t i = 0; i < count; ++i) {
        if (i < _entries.size() && newSignature(i) == oldSignature(i)) {
            from[i] = i;
            continue;
        }
        samePlaces = false;
        if (_entries.empty()) continue;
        if (!formerById) {
            formerById.emplace();
            formerById->reserve(qsizetype(_entries.size()));
            for (std::size_t j = 0; j < _entries.size(); ++j) formerById->insert(kindAndId(oldSignature(j)), j);
        }
        const auto found = formerById->constFind(kindAndId(newSignature(i)));
        if (found != formerById->cend() && oldSignature(*found) == newSignature(i)) from[i] = *found;
    }

    _spareSignatures = std::move(_signatures);
    _signatures = std::move(signatures);
    _signatureStart = std::move(signatureStart);
    if (samePlaces) return;  // the entries and the haystack stand as they are

    std::vector<Entry> entries;
    entries.reserve(count);
    std::size_t fresh = 0;
    for (std::size_t i = 0; i < count; ++i) {
        fresh += from[i] == kNew;
        entries.push_back(from[i] == kNew ? Entry{} : _entries[from[i]]);
    }
    _entries = std::move(entries);
    // Mostly other elements (another vault): their texts wait for a search to need them.
    if (fresh * 2 > count) {
        _fields.reset();
        _haystack.clear();
        _haystackStart.clear();
    }
    if (!_fields) return;

    std::u16string haystack = std::move(_spareHaystack);
    haystack.clear();
    std::vector<std::uint32_t> haystackStart;
    haystackStart.reserve(count + 1);
    for (std::size_t i = 0; i < count; ++i) {
        haystackStart.push_back(std::uint32_t(haystack.size()));
        if (from[i] == kNew) {
            _addSearched(i, haystack);
        } else {
            const std::size_t j = from[i];
            haystack.append(std::u16string_view(_haystack).substr(_haystackStart[j], _haystackStart[j + 1] - _haystackStart[j]));
        }
    }
    haystackStart.push_back(std::uint32_t(haystack.size()));
    _spareHaystack = std::move(_haystack);
    _haystack = std::move(haystack);
    _haystackStart = std::move(haystackStart);
}

void SearchTextCache::_addSearched(std::size_t position, std::u16string& haystack) {
    _addSearched(*_fields, position, haystack, _deferredReports ? &*_deferredReports : nullptr);
}

void SearchTextCache::_addSearched(const Fields& fields, std::size_t position, std::u16string& haystack,
                                   std::vector<std::exception_ptr>* reports) {
    Entry& entry = _entries[position];
    SignatureReader read(_signature(position));
    const auto kind = CredentialKind(read.mark() - u'0');
    read.text();  // the id
    const QStringView name = read.text();
    QStringView login, url;
    std::optional<QStringView> note;
    // The urls are read where they lie, after the login and the note.
    std::optional<SignatureReader> urls;
    switch (kind) {
        case CredentialKind::folder:
            break;
        case CredentialKind::internetAccount:
            login = read.text();
            note = read.note();
            urls = read;
            break;
        case CredentialKind::secureCode:
            note = read.note();
            break;
        case CredentialKind::connectorAccount:
            url = read.text();
            note = read.note();
            break;
    }

    if (fields.names) addText(entry.name, name, haystack);
    switch (kind) {
        case CredentialKind::folder:
            return;
        case CredentialKind::internetAccount:
            if (fields.origins) {
                const std::size_t before = haystack.size();
                if (!entry.urlOrigins) {
                    bool plain = true;
                    for (std::size_t n = urls->count(); n > 0 && plain; --n) {
                        plain = appendPlainOriginForSearchMatch(urls->text(), haystack);
                        haystack.push_back(kFieldEnd);
                    }
                    if (!plain) {
                        // Kept once made, all of them: some address takes the full reading.
                        haystack.resize(before);
                        SignatureReader again = read;  // still at the urls
                        QStringList origins;
                        bool readable = true;
                        for (std::size_t n = again.count(); n > 0 && readable; --n) {
                            std::optional<QString> found = origin(again.text(), reports);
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
            if (fields.logins) addText(entry.login, login, haystack);
            break;
        case CredentialKind::secureCode:
            break;
        case CredentialKind::connectorAccount:
            if (fields.origins) addText(entry.url, url, haystack);
            break;
    }
    if (fields.notes && note) addText(entry.note, *note, haystack);
}

void SearchTextCache::prepare(const Fields& fields) {
    if (_fields == fields) return;
    std::vector<Piece> pieces(1);
    pieces[0].end = _entries.size();
    pieces[0].haystack = std::move(_haystack);
    preparePiece(fields, pieces[0]);
    adoptPieces(fields, pieces);
}

void SearchTextCache::preparePiece(const Fields& fields, Piece& piece) {
    piece.haystack.clear();
    piece.starts.clear();
    piece.starts.reserve(piece.end - piece.begin + 1);
    for (std::size_t i = piece.begin; i < piece.end; ++i) {
        piece.starts.push_back(std::uint32_t(piece.haystack.size()));
        _addSearched(fields, i, piece.haystack, &piece.reports);
    }
    piece.starts.push_back(std::uint32_t(piece.haystack.size()));
}

void SearchTextCache::adoptPieces(const Fields& fields, std::vector<Piece>& pieces) {
    _fields = fields;
    _haystackStart.clear();
    _haystackStart.reserve(_entries.size() + 1);
    if (pieces.size() == 1) {
        // Already where it goes.
        _haystack = std::move(pieces[0].haystack);
        _haystackStart = std::move(pieces[0].starts);
    } else {
        std::size_t length = 0;
        for (const Piece& piece : pieces) length += piece.haystack.size();
        _haystack.clear();
        _haystack.reserve(length);
        for (const Piece& piece : pieces) {
            const auto offset = std::uint32_t(_haystack.size());
            for (std::size_t i = 0; i + 1 < piece.starts.size(); ++i) _haystackStart.push_back(offset + piece.starts[i]);
            _haystack.append(piece.haystack);
        }
        _haystackStart.push_back(std::uint32_t(_haystack.size()));
    }
    for (Piece& piece : pieces) {
        for (std::exception_ptr& report : piece.reports) {
            if (_deferredReports)
                _deferredReports->push_back(std::move(report));
            else
                reportException(kReportName, std::move(report));
        }
        piece.reports.clear();
    }
}

bool SearchTextCache::matches(std::size_t position, QStringView text) const {
    const std::uint32_t start = _haystackStart[position];
    return QStringView(_haystack.data() + start, qsizetype(_haystackStart[position + 1] - start)).contains(text);
}

void SearchTextCache::reportDeferred() {
    if (!_deferredReports) return;
    std::vector<std::exception_ptr> reports = std::move(*_deferredReports);
    _deferredReports.reset();
    for (std::exception_ptr& report : reports) reportException(kReportName, std::move(report));
}

void SearchTextCache::clear() {
    *this = SearchTextCache();
}

SearchTextPreparation::SearchTextPreparation(SearchTextCache& cache, const SearchTextCache::Fields& fields,
                                             std::size_t pieceSize)
    : _cache(cache), _fields(fields) {
    const std::size_t count = cache.size();
    const std::size_t size = std::max<std::size_t>(1, pieceSize);
    for (std::size_t begin = 0; begin < count || _pieces.empty(); begin += size) {
        SearchTextCache::Piece& piece = _pieces.emplace_back();
        piece.begin = begin;
        piece.end = std::min(count, begin + size);
    }
}

bool SearchTextPreparation::helpOnce() {
    if (_cancelled.load(std::memory_order_relaxed)) return false;
    const std::size_t claimed = _next.fetch_add(1);
    if (claimed >= _pieces.size()) return false;
    _cache.preparePiece(_fields, _pieces[claimed]);
    const std::lock_guard lock(_mutex);
    ++_done;
    _pieceDone.notify_all();
    return true;
}

void SearchTextPreparation::help() {
    while (helpOnce()) {
    }
}

bool SearchTextPreparation::finish() {
    help();
    std::unique_lock lock(_mutex);
    // The pieces claimed before a cancellation are still made and counted.
    _pieceDone.wait(lock, [this] { return _done >= std::min(_pieces.size(), _next.load()); });
    if (_laid) return true;
    if (_cancelled.load() || _done < _pieces.size()) return false;
    _cache.adoptPieces(_fields, _pieces);
    _laid = true;
    return true;
}

void SearchTextPreparation::cancel() {
    _cancelled.store(true);
}

}  // namespace kelvaro
