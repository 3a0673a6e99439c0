#include "business_logic/business_to_ui_model/tree/folder_tree.h"
#include "business_logic/business_to_ui_model/tree/folder_tree_index.h"

#include "business_logic/services/helpers/search.h"

#include <algorithm>
#include <optional>

namespace kelvaro {

namespace {

const QLatin1Char kSlash('/');

}  // namespace

QString normaliseSearch(const QString& search) {
    // The path separators survive the normalisation, which would drop them.
    QStringList pieces = search.split(kSlash);
    for (QString& piece : pieces) piece = prepareForSearchMatch(piece);
    return pieces.join(kSlash);
}

void FolderTree::formatAndApplySearch(const QString& search, const CredentialFilter& filter,
                                      std::shared_ptr<ErrorReporter> reporter) {
    const QString normalised = normaliseSearch(search);
    if (normalised.isEmpty()) return;
    // The content moves to a stand-in for the time of the search, then the narrowed content
    // comes back.
    auto source = std::make_shared<FolderTree>(id, name, parentID, isSharedVault);
    source->credentials = std::move(credentials);
    source->subfolders = std::move(subfolders);
    SearchTextCache texts(std::move(reporter));
    std::shared_ptr<const FolderTree> narrowed = FolderTreeIndex(source, texts).search(normalised, filter);
    // Either the stand-in itself or a tree that nobody else holds.
    auto& result = const_cast<FolderTree&>(*narrowed);
    credentials = std::move(result.credentials);
    subfolders = std::move(result.subfolders);
}

// --- the flat index ---

FolderTreeIndex::FolderTreeIndex(std::shared_ptr<const FolderTree> tree, SearchTextCache& texts,
                                 const FolderTreeIndex* former, bool textsLater)
    : _tree(std::move(tree)), _texts(&texts) {
    if (former) {  // a tree much like it
        _nodes.reserve(former->_nodes.size());
        _elements.reserve(former->_elements.size());
        _elementNode.reserve(former->_elements.size());
    }
    // Depth first, sub-folders in order, without recursion: another user of a shared vault
    // decides how deep the tree is.
    std::vector<std::pair<const FolderTree*, std::uint32_t>> pending{{_tree.get(), 0}};
    while (!pending.empty()) {
        const auto [node, parent] = pending.back();
        pending.pop_back();
        const auto index = std::uint32_t(_nodes.size());
        const auto first = std::uint32_t(_elements.size());
        for (const auto& element : node->credentials) {
            _elements.push_back(&element);
            _elementNode.push_back(index);
        }
        _nodes.push_back({node, index == 0 ? 0 : parent, index + 1, first, std::uint32_t(_elements.size())});
        for (auto sub = node->subfolders.rbegin(); sub != node->subfolders.rend(); ++sub)
            pending.emplace_back(sub->get(), index);
    }
    // Every node comes after its ancestors: backwards, a node's end is final when its parent takes it.
    for (std::size_t i = _nodes.size() - 1; i > 0; --i) {
        Node& parent = _nodes[_nodes[i].parent];
        parent.end = std::max(parent.end, _nodes[i].end);
    }
    std::vector<const CredentialElementState*> elements;
    elements.reserve(_elements.size());
    for (const auto* element : _elements) elements.push_back(element->get());
    std::vector<std::size_t> sameAs = former ? _sameAs(*former, elements) : std::vector<std::size_t>{};
    // The tree keeps its elements alive for as long as the texts read them.
    _texts->layOut(std::move(elements), _tree, sameAs, textsLater);
    _layout = _texts->layout();
}

std::vector<std::size_t> FolderTreeIndex::_sameAs(const FolderTreeIndex& former,
                                                  const std::vector<const CredentialElementState*>& elements) const {
    // Only while the cache still holds the former index's layout; the former index holds its
    // tree, so none of its elements is freed and its address taken by a new one meanwhile.
    if (former._texts != _texts || former._layout != _texts->layout()) return {};
    std::vector<std::size_t> sameAs(elements.size(), SearchTextCache::kNotLaidOut);
    std::optional<detail::AddressTable<std::size_t>> formerPositions;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        // The very same element, or a copy of the one there that shares its texts.
        if (i < former._elements.size() && (former._elements[i]->get() == elements[i] ||
                                            SearchTextCache::sharesTexts(**former._elements[i], *elements[i]))) {
            sameAs[i] = i;
            continue;
        }
        // A creation, a deletion or a move shifts what follows: the rest is found by address.
        if (!formerPositions) {
            formerPositions.emplace(former._elements.size());
            for (std::size_t j = 0; j < former._elements.size(); ++j)
                formerPositions->insert(former._elements[j]->get(), j);
        }
        if (const std::size_t* found = formerPositions->find(elements[i])) sameAs[i] = *found;
    }
    return sameAs;
}

std::shared_ptr<const FolderTree> FolderTreeIndex::search(const QString& normalised, const CredentialFilter& filter) {
    _texts->prepare(
        {filter.searchInCredentialNames, filter.searchInUrlOrigins, filter.searchInLogins, filter.searchInNotes});
    const bool plain = !normalised.contains(kSlash);
    if (plain) {
        // Whatever a text finds, a shorter piece of it finds too.
        const bool narrowing = _hasPrevious && _previousFilter == filter && normalised.contains(_previousText);
        _searchPlain(normalised, narrowing);
    } else {
        _searchPath(normalised);
    }
    std::shared_ptr<const FolderTree> narrowed;
    if (_keepsEverything()) {
        narrowed = _tree;
        _previousKept.resize(_elements.size());
        for (std::uint32_t e = 0; e < _elements.size(); ++e) _previousKept[e] = e;
    } else {
        narrowed = _narrowedTree();
    }
    _hasPrevious = plain;
    if (plain) {
        _previousText = normalised;
        _previousFilter = filter;
    }
    return narrowed;
}

// Without a path: a folder whose name holds the text keeps everything in it; elsewhere the
// matching credentials stay, with the folders that lead to them.
void FolderTreeIndex::_searchPlain(const QString& text, bool narrowing) {
    const std::size_t nodeCount = _nodes.size();
    _keep.assign(nodeCount, Keep::matching);
    for (std::size_t n = 1; n < nodeCount; ++n)
        if (_keep[_nodes[n].parent] == Keep::all || _nodeName(std::uint32_t(n)).contains(text)) _keep[n] = Keep::all;

    _kept.assign(_elements.size(), 0);
    const QByteArray utf8 = text.toUtf8();
    const std::string_view sought(utf8.constData(), std::size_t(utf8.size()));
    if (narrowing) {
        for (const std::uint32_t e : _previousKept)
            if (_keep[_elementNode[e]] == Keep::matching) _kept[e] = _texts->matches(e, sought);
    } else {
        // One sweep of all the texts; the credentials of folders kept whole are marked too, unread.
        _texts->forEachMatch(sought, [&](std::size_t e) { _kept[e] = 1; });
    }

    // A folder stays when its content is kept whole or something is left below it; the root always.
    _removed.assign(nodeCount, 1);
    _removed[0] = 0;
    for (std::size_t n = nodeCount - 1; n > 0; --n) {
        const Node& node = _nodes[n];
        if (_removed[n]) {
            const bool stays =
                _keep[n] == Keep::all || std::any_of(_kept.begin() + node.firstElement, _kept.begin() + node.endElement,
                                                     [](unsigned char kept) { return kept != 0; });
            if (!stays) continue;
            _removed[n] = 0;
        }
        _removed[node.parent] = 0;
    }
}

// With a path ("a/b", "/a", "a/"), walked from the root as the text's pieces lead.
void FolderTreeIndex::_searchPath(const QString& search) {
    const std::size_t nodeCount = _nodes.size();
    _keep.assign(nodeCount, Keep::all);
    _removed.assign(nodeCount, 0);
    _kept.assign(_elements.size(), 0);

    auto forEachChild = [&](std::uint32_t n, const auto& f) {
        for (std::uint32_t c = n + 1; c < _nodes[n].end; c = _nodes[c].end) f(c);
    };
    auto keepMatching = [&](std::uint32_t n, const QString& text) {
        _keep[n] = Keep::matching;
        const QByteArray utf8 = text.toUtf8();
        const std::string_view sought(utf8.constData(), std::size_t(utf8.size()));
        for (std::uint32_t e = _nodes[n].firstElement; e < _nodes[n].endElement; ++e)
            _kept[e] = _texts->matches(e, sought);
    };
    auto keepSubfoldersNamed = [&](std::uint32_t n, const QString& text) {
        forEachChild(n, [&](std::uint32_t c) {
            if (!_nodeName(c).contains(text)) _removed[c] = 1;
        });
    };
    auto isEmpty = [&](std::uint32_t n) {
        const Node& node = _nodes[n];
        if (_keep[n] == Keep::all && node.firstElement != node.endElement) return false;
        if (_keep[n] == Keep::matching &&
            std::any_of(_kept.begin() + node.firstElement, _kept.begin() + node.endElement,
                        [](unsigned char kept) { return kept != 0; }))
            return false;
        bool empty = true;
        forEachChild(n, [&](std::uint32_t c) { empty = empty && _removed[c]; });
        return empty;
    };

    // The pieces of the path met on the way; every one holds a "/".
    std::vector<QString> texts{search};
    struct Step {
        std::uint32_t node;
        std::size_t text;
        bool prune;  // the second visit, once the sub-folders are searched
    };
    std::vector<Step> pending{{0, 0, false}};
    while (!pending.empty()) {
        const Step step = pending.back();
        pending.pop_back();
        const std::uint32_t n = step.node;
        const QString s = texts[step.text];

        if (step.prune) {
            // A sub-folder stays when its name matches or something is left in it.
            forEachChild(n, [&](std::uint32_t c) {
                if (!_removed[c] && !_nodeName(c).contains(s) && isEmpty(c)) _removed[c] = 1;
            });
            continue;
        }

        if (s.startsWith(kSlash)) {
            // A path anchored at this node.
            const qsizetype second = s.indexOf(kSlash, 1);
            if (second < 0) {
                const QString text = s.mid(1);
                if (text.isEmpty()) continue;
                keepMatching(n, text);
                keepSubfoldersNamed(n, text);  // kept whole
                continue;
            }
            _keep[n] = Keep::none;
            const QString folderPart = s.mid(1, second - 1);
            if (!folderPart.isEmpty()) keepSubfoldersNamed(n, folderPart);
            texts.push_back(s.mid(second));
            const std::size_t rest = texts.size() - 1;
            forEachChild(n, [&](std::uint32_t c) {
                if (!_removed[c]) pending.push_back({c, rest, false});
            });
            continue;
        }

        // "head/rest": the path may start in any folder below whose name holds head.
        _keep[n] = Keep::none;
        if (_nodes[n].end == n + 1) continue;
        pending.push_back({n, step.text, true});
        const qsizetype slash = s.indexOf(kSlash);
        const QString head = s.left(slash);
        texts.push_back(s.mid(slash));
        const std::size_t rest = texts.size() - 1;
        forEachChild(n, [&](std::uint32_t c) {
            pending.push_back({c, _nodeName(c).contains(head) ? rest : step.text, false});
        });
    }
}

bool FolderTreeIndex::_keepsEverything() const {
    for (std::size_t n = 0; n < _nodes.size(); ++n) {
        if (_removed[n]) return false;
        if (_keep[n] == Keep::none && _nodes[n].firstElement != _nodes[n].endElement) return false;
        if (_keep[n] == Keep::matching &&
            !std::all_of(_kept.begin() + _nodes[n].firstElement, _kept.begin() + _nodes[n].endElement,
                         [](unsigned char kept) { return kept != 0; }))
            return false;
    }
    return true;
}

std::unique_ptr<FolderTree> FolderTreeIndex::_narrowedTree() {
    const FolderTree& top = *_nodes[0].tree;
    auto root = std::make_unique<FolderTree>(top.id, top.name, top.parentID, top.isSharedVault);
    _previousKept.clear();
    std::vector<FolderTree*> made(_nodes.size(), nullptr);
    std::uint32_t n = 0;
    while (n < _nodes.size()) {
        const Node& node = _nodes[n];
        if (_removed[n]) {
            n = node.end;
            continue;
        }
        FolderTree* out = root.get();
        if (n > 0) {
            const FolderTree& source = *node.tree;
            auto& siblings = made[node.parent]->subfolders;
            siblings.push_back(
                std::make_unique<FolderTree>(source.id, source.name, source.parentID, source.isSharedVault));
            out = siblings.back().get();
        }
        made[n] = out;
        if (_keep[n] == Keep::all) {
            out->credentials = node.tree->credentials;
            for (std::uint32_t e = node.firstElement; e < node.endElement; ++e) _previousKept.push_back(e);
        } else if (_keep[n] == Keep::matching) {
            for (std::uint32_t e = node.firstElement; e < node.endElement; ++e) {
                if (!_kept[e]) continue;
                out->credentials.push_back(*_elements[e]);
                _previousKept.push_back(e);
            }
        }
        ++n;
    }
    return root;
}

}  // namespace kelvaro
