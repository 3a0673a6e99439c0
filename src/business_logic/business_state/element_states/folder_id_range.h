#pragma once
// The ids of the folders below a folder row. Every row of one flattening takes its range
// from one list of the tree's folder ids in depth-first order (a folder's descendants follow
// it without a gap), so a deep tree costs no more than its rows, and two rows over the same
// list compare in constant time.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace kelvaro {

struct FolderIdList;

class FolderIdRange {
public:
    FolderIdRange() = default;
    // A list of its own.
    FolderIdRange(QStringList ids);  // NOLINT(google-explicit-constructor): a list reads as a range
    FolderIdRange(std::initializer_list<QString> ids) : FolderIdRange(QStringList(ids)) {}

    // The ids of a tree in depth-first order, with what ranges of them need. A source made
    // of the same ids as a recent one still in use shares its list, so the rows of a tree
    // rebuilt unchanged compare in constant time.
    class Source {
    public:
        explicit Source(QStringList ids);
        // The size ids from position first on.
        FolderIdRange range(qsizetype first, qsizetype size) const;
        const QStringList& ids() const;

    private:
        std::shared_ptr<const FolderIdList> _list;
    };

    qsizetype size() const { return _size; }
    bool isEmpty() const { return _size == 0; }
    const QString& at(qsizetype i) const { return *(begin() + i); }
    const QString& operator[](qsizetype i) const { return at(i); }
    QStringList::const_iterator begin() const;
    QStringList::const_iterator end() const;
    bool contains(const QString& id) const;
    QStringList toList() const;

    // Equal ids in the same order.
    bool operator==(const FolderIdRange& other) const;
    bool operator==(const QStringList& other) const { return *this == FolderIdRange(other); }
    std::size_t hash() const { return std::size_t(_hash); }

private:
    FolderIdRange(std::shared_ptr<const FolderIdList> list, qsizetype first, qsizetype size, std::uint64_t hash);

    std::shared_ptr<const FolderIdList> _list;
    qsizetype _first = 0;
    qsizetype _size = 0;
    std::uint64_t _hash = 0;
};

}  // namespace kelvaro
