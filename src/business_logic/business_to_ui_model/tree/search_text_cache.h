#pragma once
// The normalised search texts of the credentials of one tree, held by position next to them.
// A vault's state is folded again after every change and every element state is new then,
// while few of their texts have changed; normalising the names and addresses of a large vault
// again would make the first keystroke after each change slow. When the cache is laid out for
// new elements, each one takes over the texts of the element it replaces (same kind and id, at
// the same position or else anywhere) when its raw texts are unchanged.
//
// Everything a keystroke reads lies in a few flat buffers, in order: each element's raw texts
// (to tell unchanged elements, compared in one sweep) and the texts that a search looks at
// (searched in one sweep). A fold that changes nothing costs one pass over these buffers,
// without an allocation per element.
//
// Decrypted texts: the owner clears the cache as soon as no unlocked vault is shown.

#include "business_logic/business_state/element_states/credential_elements.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace kelvaro {

class SearchTextCache {
public:
    // The fields of the credentials that a search looks at.
    struct Fields {
        bool names = true;
        bool origins = true;
        bool logins = false;
        bool notes = false;
        bool operator==(const Fields&) const = default;
    };

    // Lays the cache out for these elements, in this order; the texts of unchanged elements are
    // carried over, and the prepared texts follow unless most elements are new. sameAs, when
    // given, holds for each element the position in the current layout of the very same element
    // object (kNotLaidOut when none): those are taken over without a look at their texts.
    static constexpr std::size_t kNotLaidOut = std::size_t(-1);
    void layOut(const std::vector<const CredentialElementState*>& elements, const std::vector<std::size_t>& sameAs = {});
    // Tells one layout from another: a new value at each layOut (and none after clear()), so
    // that the elements of a layout can be paired with those of the next.
    std::uint64_t layout() const { return _layout; }
    // Gathers the texts that a search over these fields looks at, unless already done.
    void prepare(const Fields& fields);
    // Whether the element at that position holds the normalised text in one of the prepared
    // fields.
    bool matches(std::size_t position, QStringView text) const;
    // Every position whose prepared fields hold the text, in order, each once.
    template <class F>
    void forEachMatch(QStringView text, const F& f) const;

    // Whether the texts that a search over these fields looks at are gathered.
    bool preparedFor(const Fields& fields) const { return _fields == fields; }
    // From now on, an address that cannot be read is reported by reportDeferred() rather than
    // at once (the texts are prepared on a worker and the reports go from the UI thread).
    void deferReports() { _deferredReports.emplace(); }
    void reportDeferred();

    void clear();
    // Elements held.
    std::size_t size() const { return _entries.size(); }

private:
    // One element's normalised texts, each made at its first use from its raw texts.
    struct Entry {
        std::optional<QString> name;
        std::optional<QString> login;
        std::optional<std::optional<QString>> note;
        // None inside when one of the urls cannot be read.
        std::optional<std::optional<QStringList>> urlOrigins;
        std::optional<QString> url;
    };
    struct Raw;

    Raw _raw(std::size_t position) const;
    void _addSearched(std::size_t position, std::u16string& haystack);

    std::vector<Entry> _entries;
    // Each element's kind, id and raw texts, length-prefixed (so two different elements never
    // read the same), starting at _signatureStart[i]; one more start ends the last.
    std::u16string _signatures;
    std::vector<std::uint32_t> _signatureStart;
    // The prepared fields' texts of each element, each ended by a line feed (which no
    // normalised text holds, so no match runs from one field into the next).
    std::optional<Fields> _fields;
    std::u16string _haystack;
    std::vector<std::uint32_t> _haystackStart;
    // The buffers of the previous layout, kept to be written over by the next one.
    std::u16string _spareSignatures;
    std::u16string _spareHaystack;
    std::optional<std::vector<std::exception_ptr>> _deferredReports;
    std::uint64_t _layout = 0;
};

template <class F>
void SearchTextCache::forEachMatch(QStringView text, const F& f) const {
    const QStringView haystack(_haystack.data(), qsizetype(_haystack.size()));
    std::size_t position = 0;
    qsizetype at = haystack.indexOf(text);
    while (at >= 0) {
        while (_haystackStart[position + 1] <= std::uint32_t(at)) ++position;
        f(position);
        if (position + 1 == _entries.size()) return;
        at = haystack.indexOf(text, qsizetype(_haystackStart[position + 1]));
    }
}

}  // namespace kelvaro
