#include "business_logic/business_to_ui_model/tree/search_text_cache.h"

#include "business_logic/services/helpers/safe_uri.h"
#include "business_logic/services/helpers/search.h"
#include "foundation/error_reporting.h"

#include <QHash>

#include <atomic>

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
    QString text() {
        const std::size_t n = count();
        QString read(reinterpret_cast<const QChar*>(_rest.data()), qsizetype(n));
        _rest.remove_prefix(n);
        return read;
    }
    std::optional<QString> note() { return mark() == u'1' ? std::optional<QString>(text()) : std::nullopt; }

private:
    std::u16string_view _rest;
};

const QString kReportName = QStringLiteral("FolderTree._applySearch");

std::optional<QString> origin(const QString& url, std::optional<std::vector<std::exception_ptr>>& deferred) {
    try {
        return prepareForSearchMatch(getSafeOrigin(parseUnsafeUri(url)));
    } catch (...) {
        if (deferred)
            deferred->push_back(std::current_exception());
        else
            reportException(kReportName, std::current_exception());
        return std::nullopt;
    }
}

}  // namespace

struct SearchTextCache::Raw {
    CredentialKind kind;
    QString name;
    QString login;
    std::optional<QString> note;
    QStringList urls;
    QString url;
};

SearchTextCache::Raw SearchTextCache::_raw(std::size_t position) const {
    SignatureReader read(std::u16string_view(_signatures)
                             .substr(_signatureStart[position], _signatureStart[position + 1] - _signatureStart[position]));
    Raw raw{CredentialKind(read.mark() - u'0'), {}, {}, {}, {}, {}};
    read.text();  // the id
    raw.name = read.text();
    switch (raw.kind) {
        case CredentialKind::folder:
            break;
        case CredentialKind::internetAccount:
            raw.login = read.text();
            raw.note = read.note();
            for (std::size_t n = read.count(); n > 0; --n) raw.urls.append(read.text());
            break;
        case CredentialKind::secureCode:
            raw.note = read.note();
            break;
        case CredentialKind::connectorAccount:
            raw.url = read.text();
            raw.note = read.note();
            break;
    }
    return raw;
}

void SearchTextCache::layOut(const std::vector<const CredentialElementState*>& elements,
                             const std::vector<std::size_t>& sameAs) {
    static std::atomic<std::uint64_t> layouts{0};
    _layout = ++layouts;
    const std::size_t count = elements.size();
    auto oldSignature = [&](std::size_t j) {
        return std::u16string_view(_signatures)
            .substr(_signatureStart[j], _signatureStart[j + 1] - _signatureStart[j]);
    };
    // The same elements in the same places but a few (a strength arrived, a password changed):
    // when those few read as before, the layout stands as it is.
    if (count == _entries.size() && sameAs.size() == count) {
        std::u16string signature;
        bool unchanged = true;
        for (std::size_t i = 0; i < count && unchanged; ++i) {
            if (sameAs[i] == i) continue;
            signature.clear();
            putSignature(signature, *elements[i]);
            unchanged = signature == oldSignature(i);
        }
        if (unchanged) return;
    }
    // Where each element's texts come from: its former position, or none.
    constexpr std::size_t kNew = std::size_t(-1);
    std::vector<std::size_t> from(count, kNew);
    std::u16string signatures = std::move(_spareSignatures);
    signatures.clear();
    std::vector<std::uint32_t> signatureStart;
    signatureStart.reserve(count + 1);
    for (std::size_t i = 0; i < count; ++i) {
        signatureStart.push_back(std::uint32_t(signatures.size()));
        // The very same element reads as before: its signature is copied, not written again.
        const std::size_t same = i < sameAs.size() ? sameAs[i] : kNotLaidOut;
        if (same != kNotLaidOut && same < _entries.size()) {
            from[i] = same;
            signatures.append(oldSignature(same));
        } else {
            putSignature(signatures, *elements[i]);
        }
    }
    signatureStart.push_back(std::uint32_t(signatures.size()));

    auto newSignature = [&](std::size_t i) {
        return std::u16string_view(signatures).substr(signatureStart[i], signatureStart[i + 1] - signatureStart[i]);
    };
    bool samePlaces = count == _entries.size();
    // Every element where it was, a few of them edited (their texts made again): the entries
    // are renewed in place.
    bool inPlace = samePlaces;
    // Built only when an element is not found unchanged at its former position (a creation, a
    // deletion or another filter shifts the rest); by the signature, which starts with kind and id.
    std::optional<QHash<QStringView, std::size_t>> formerById;
    auto kindAndId = [](std::u16string_view signature) {
        const std::size_t length = std::size_t(signature[1]) | (std::size_t(signature[2]) << 16);
        return QStringView(signature.data(), qsizetype(3 + length));
    };
    for (std::size_t i = 0; i < count; ++i) {
        if (from[i] != kNew) {
            samePlaces = samePlaces && from[i] == i;
            inPlace = inPlace && from[i] == i;
            continue;
        }
        if (i < _entries.size() && newSignature(i) == oldSignature(i)) {
            from[i] = i;
            continue;
        }
        samePlaces = false;
        if (inPlace && kindAndId(newSignature(i)) == kindAndId(oldSignature(i))) continue;  // edited
        inPlace = false;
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

    std::size_t fresh = 0;
    if (inPlace) {
        for (std::size_t i = 0; i < count; ++i) {
            if (from[i] != kNew) continue;
            ++fresh;
            _entries[i] = Entry{};
        }
    } else {
        // Each former entry moves to the first element that takes it over; another one taking it
        // too (the same id twice) copies it from there.
        std::vector<std::size_t> takenBy(_entries.size(), kNew);
        std::vector<Entry> entries;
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
                entries.push_back(entries[takenBy[j]]);
            }
        }
        _entries = std::move(entries);
    }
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
    Entry& entry = _entries[position];
    const Raw raw = _raw(position);
    auto add = [&](const QString& text) {
        haystack.append(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()));
        haystack.push_back(kFieldEnd);
    };
    auto normalised = [](std::optional<QString>& slot, const QString& text) -> const QString& {
        if (!slot) slot = prepareForSearchMatch(text);
        return *slot;
    };
    const Fields& fields = *_fields;
    if (fields.notes) {
        if (!entry.note) entry.note = raw.note ? std::optional<QString>(prepareForSearchMatch(*raw.note)) : std::nullopt;
    }
    if (fields.origins && raw.kind == CredentialKind::internetAccount && !entry.urlOrigins) {
        QStringList origins;
        origins.reserve(raw.urls.size());
        bool readable = true;
        for (const QString& url : raw.urls) {
            std::optional<QString> found = origin(url, _deferredReports);
            if (!found) {
                readable = false;
                break;
            }
            origins.append(std::move(*found));
        }
        entry.urlOrigins = readable ? std::optional<QStringList>(std::move(origins)) : std::nullopt;
    }

    if (fields.names) add(normalised(entry.name, raw.name));
    switch (raw.kind) {
        case CredentialKind::folder:
            return;
        case CredentialKind::internetAccount:
            // An account whose urls cannot be read is found by its name alone.
            if (fields.origins && !*entry.urlOrigins) return;
            if (fields.origins)
                for (const QString& o : **entry.urlOrigins) add(o);
            if (fields.logins) add(normalised(entry.login, raw.login));
            break;
        case CredentialKind::secureCode:
            break;
        case CredentialKind::connectorAccount:
            if (fields.origins) add(normalised(entry.url, raw.url));
            break;
    }
    if (fields.notes && *entry.note) add(**entry.note);
}

void SearchTextCache::prepare(const Fields& fields) {
    if (_fields == fields) return;
    _fields = fields;
    _haystack.clear();
    _haystackStart.clear();
    _haystackStart.reserve(_entries.size() + 1);
    for (std::size_t i = 0; i < _entries.size(); ++i) {
        _haystackStart.push_back(std::uint32_t(_haystack.size()));
        _addSearched(i, _haystack);
    }
    _haystackStart.push_back(std::uint32_t(_haystack.size()));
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

}  // namespace kelvaro
