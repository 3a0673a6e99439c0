#pragma once
// A sorted tree laid flat once so that it can be searched keystroke after keystroke: its nodes
// depth first, its credentials in the same order with their search texts by position. A search
// decides what stays from the flat arrays alone and builds the narrowed tree from the sorted
// one, so the tree is never built or sorted again for a keystroke; a search whose text holds
// the previous one looks only at what the previous one kept.

#include "business_logic/business_to_ui_model/tree/credential_filter.h"
#include "business_logic/business_to_ui_model/tree/folder_tree.h"
#include "business_logic/business_to_ui_model/tree/search_text_cache.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace kelvaro {

namespace detail {

// Values by element address in one array (open addressing): a fold may pair every element of a
// large vault at once, where a node per entry would cost more than the pairing itself. The
// caller holds the elements, so no address is reused while the table lives.
template <class V>
class AddressTable {
public:
    explicit AddressTable(std::size_t count) {
        std::size_t capacity = 2;
        while (capacity < count * 2 + 1) capacity *= 2;
        _mask = capacity - 1;
        _slots.assign(capacity, {nullptr, V{}});
    }
    void insert(const void* address, V value) {
        std::size_t slot = _slotOf(address);
        while (_slots[slot].first && _slots[slot].first != address) slot = (slot + 1) & _mask;
        _slots[slot] = {address, std::move(value)};
    }
    const V* find(const void* address) const {
        for (std::size_t slot = _slotOf(address);; slot = (slot + 1) & _mask) {
            if (_slots[slot].first == address) return &_slots[slot].second;
            if (!_slots[slot].first) return nullptr;
        }
    }

private:
    std::size_t _slotOf(const void* address) const {
        // Fibonacci hashing; the low bits of an address are alignment.
        return std::size_t((std::uintptr_t(address) >> 4) * 0x9E3779B97F4A7C15ull >> 24) & _mask;
    }

    std::vector<std::pair<const void*, V>> _slots;
    std::size_t _mask = 0;
};

}  // namespace detail

class FolderTreeIndex {
public:
    // Lays the tree out in the cache, which carries over the texts of unchanged credentials; the
    // cache then serves this index alone. Given the index the cache served until now, the
    // credentials it held (the very same element objects) are paired by address, and copies at
    // the same position that share their texts are paired too, without a look at their texts.
    // With textsLater, the cache's texts follow in its finishLayout().
    FolderTreeIndex(std::shared_ptr<const FolderTree> tree, SearchTextCache& texts,
                    const FolderTreeIndex* former = nullptr,
                    bool textsLater = false);
    FolderTreeIndex(const FolderTreeIndex&) = delete;
    FolderTreeIndex& operator=(const FolderTreeIndex&) = delete;

    const std::shared_ptr<const FolderTree>& tree() const { return _tree; }
    // Serves from now on with these texts, laid out for this tree as the former ones were
    // (they were moved there).
    void useTexts(SearchTextCache& texts) { _texts = &texts; }

    // The tree narrowed by a search text already normalised (normaliseSearch) and not empty, as
    // FolderTree::formatAndApplySearch narrows it; the tree itself when the search keeps all of it.
    std::shared_ptr<const FolderTree> search(const QString& normalised, const CredentialFilter& filter);

private:
    struct Node {
        const FolderTree* tree;
        std::uint32_t parent;        // the root is its own parent
        std::uint32_t end;           // past the last node below
        std::uint32_t firstElement;  // the node's own credentials: [firstElement, endElement)
        std::uint32_t endElement;
    };
    // What a search does to the credentials of a node it keeps.
    enum class Keep : unsigned char { all, matching, none };

    // For each element, the position of the very same element (or of one sharing its texts at
    // the same position) in the former index's layout.
    std::vector<std::size_t> _sameAs(const FolderTreeIndex& former,
                                     const std::vector<const CredentialElementState*>& elements) const;
    const QString& _nodeName(std::uint32_t node) const { return _nodes[node].tree->searchableName(); }
    void _searchPlain(const QString& text, bool narrowing);
    void _searchPath(const QString& search);
    bool _keepsEverything() const;
    std::unique_ptr<FolderTree> _narrowedTree();

    std::shared_ptr<const FolderTree> _tree;
    SearchTextCache* _texts;
    std::vector<Node> _nodes;
    std::vector<const std::shared_ptr<const CredentialElementState>*> _elements;
    std::vector<std::uint32_t> _elementNode;
    // The outcome of the current search, reused from one search to the next.
    std::vector<unsigned char> _removed;  // by node: left out with everything below
    std::vector<Keep> _keep;              // by node
    std::vector<unsigned char> _kept;     // by credential, for the nodes that keep the matching ones
    // The previous search without a path and the credentials it kept, in order.
    QString _previousText;
    CredentialFilter _previousFilter;
    std::vector<std::uint32_t> _previousKept;
    bool _hasPrevious = false;
    // The cache's layout made for this index.
    std::uint64_t _layout = 0;
};

}  // namespace kelvaro
