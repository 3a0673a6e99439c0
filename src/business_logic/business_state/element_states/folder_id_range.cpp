#include "business_logic/business_state/element_states/folder_id_range.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <mutex>

namespace kelvaro {

struct FolderIdList {
    QStringList ids;
    // prefix[k]: the hash of the first k ids; powers[k]: the hash base to the power k.
    std::vector<std::uint64_t> prefix;
    std::vector<std::uint64_t> powers;
};

namespace {

// A polynomial hash over the ids' own hashes, so that the hash of any range of a list comes
// from two prefix hashes.
constexpr std::uint64_t kBase = 0x100000001b3ULL;

std::uint64_t idHash(const QString& id) {
    return std::uint64_t(qHash(id, 0)) | 1;
}

std::shared_ptr<const FolderIdList> makeList(QStringList ids) {
    auto list = std::make_shared<FolderIdList>();
    list->prefix.assign(std::size_t(ids.size()) + 1, 0);
    list->powers.assign(std::size_t(ids.size()) + 1, 1);
    for (qsizetype k = 0; k < ids.size(); ++k) {
        const std::size_t i = std::size_t(k);
        list->prefix[i + 1] = list->prefix[i] * kBase + idHash(ids[k]);
        list->powers[i + 1] = list->powers[i] * kBase;
    }
    list->ids = std::move(ids);
    return list;
}

const QStringList& noIds() {
    static const QStringList ids;
    return ids;
}

}  // namespace

FolderIdRange::FolderIdRange(QStringList ids) {
    _size = ids.size();
    _list = makeList(std::move(ids));
    _hash = _list->prefix.back();
}

FolderIdRange::FolderIdRange(std::shared_ptr<const FolderIdList> list, qsizetype first, qsizetype size,
                             std::uint64_t hash)
    : _list(std::move(list)), _first(first), _size(size), _hash(hash) {}

FolderIdRange::Source::Source(QStringList ids) {
    // Only a few recent lists are remembered (the credential list's and the folder picker's),
    // and only while rows hold them.
    static std::mutex mutex;
    static std::array<std::weak_ptr<const FolderIdList>, 4> recent;
    static std::size_t next = 0;
    const std::lock_guard lock(mutex);
    for (const auto& entry : recent) {
        if (auto previous = entry.lock(); previous && previous->ids == ids) {
            _list = std::move(previous);
            return;
        }
    }
    _list = makeList(std::move(ids));
    recent[next] = _list;
    next = (next + 1) % recent.size();
}

const QStringList& FolderIdRange::Source::ids() const {
    return _list->ids;
}

FolderIdRange FolderIdRange::Source::range(qsizetype first, qsizetype size) const {
    const std::size_t from = std::size_t(first), to = std::size_t(first + size);
    const std::uint64_t hash = _list->prefix[to] - _list->prefix[from] * _list->powers[std::size_t(size)];
    return FolderIdRange(_list, first, size, hash);
}

QStringList::const_iterator FolderIdRange::begin() const {
    return (_list ? _list->ids : noIds()).cbegin() + _first;
}

QStringList::const_iterator FolderIdRange::end() const {
    return begin() + _size;
}

bool FolderIdRange::contains(const QString& id) const {
    return std::find(begin(), end(), id) != end();
}

QStringList FolderIdRange::toList() const {
    return QStringList(begin(), end());
}

bool FolderIdRange::operator==(const FolderIdRange& other) const {
    if (_size != other._size || _hash != other._hash) return false;
    if (_list == other._list && _first == other._first) return true;
    return std::equal(begin(), end(), other.begin());
}

}  // namespace kelvaro
