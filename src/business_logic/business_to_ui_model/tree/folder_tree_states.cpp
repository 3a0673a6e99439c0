#include "business_logic/business_to_ui_model/tree/folder_tree_states.h"

#include "business_logic/services/helpers/search.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <QtConcurrent/qtconcurrenttask.h>

#include <mutex>
#include <stdexcept>

namespace kelvaro {

namespace {

void launchOnWorkers(std::function<void()> work, std::function<void()> done) {
    auto* watcher = new QFutureWatcher<void>();
    QObject::connect(watcher, &QFutureWatcher<void>::finished, watcher, [watcher, done = std::move(done)] {
        done();
        watcher->deleteLater();
    });
    // Ahead of the strength batches queued at the same publication: a keystroke may come any time.
    watcher->setFuture(QtConcurrent::task(std::move(work)).withPriority(1).spawn());
}

SearchTextCache::Fields searchedFields(const CredentialFilter& filter) {
    return {filter.searchInCredentialNames, filter.searchInUrlOrigins, filter.searchInLogins, filter.searchInNotes};
}

}  // namespace

FolderTreeStates::FolderTreeStates(StateRoots& roots, VaultListStates& lists)
    : _lists(lists),
      searchState(QString(), roots.currentVault.registry()),
      folderSearchState(QString(), roots.currentVault.registry()),
      paymentSearchQueryState(QString(), roots.currentVault.registry()),
      credentialFilterState(CredentialFilter::none(), roots.currentVault.registry()),
      rootFolderTreeState(
          [this]() -> std::shared_ptr<const FolderTree> {
              // Compared in place: a fold that kept every element copies no list.
              if (_rootInputs && _sameElements(*_rootInputs)) return rootFolderTreeState.value();
              TreeInputs inputs = _treeInputs(CredentialFilter::none(), QString());
              bool built = false;
              std::shared_ptr<const FolderTree> tree =
                  _buildFrom(_rootInputs ? &*_rootInputs : nullptr, rootFolderTreeState.value(), inputs, &built);
              if (built) ++_rootShape;
              _rootInputs = std::move(inputs);
              return tree;
          },
          // The filter is not used, but a change of it rebuilds the tree as the credential list's does.
          {roots.currentVault.cascadeIdx(), lists.folderListState.cascadeIdx(),
           lists.internetAccountListState.cascadeIdx(), lists.secureCodeListState.cascadeIdx(),
           lists.connectorAccountListState.cascadeIdx(), credentialFilterState.cascadeIdx()},
          FolderTree::initRoot(), roots.currentVault.registry()),
      filteredCredentials([this] { return _computeFilteredCredentials(); },
                          {roots.currentVault.cascadeIdx(), lists.folderListState.cascadeIdx(),
                           lists.internetAccountListState.cascadeIdx(), lists.secureCodeListState.cascadeIdx(),
                           lists.connectorAccountListState.cascadeIdx(), credentialFilterState.cascadeIdx(),
                           searchState.cascadeIdx(), rootFolderTreeState.cascadeIdx()},
                          FolderTree::initRoot(), roots.currentVault.registry()),
      flatFolderListState(
          [this] {
              // The same folders holding as many elements as before: the rows would read the same.
              if (_flatFoldersShape == _rootShape) return flatFolderListState.value();
              FolderRows rows;
              rootFolderTreeState.value()->reduceToFlatFoldersList(rows, 0);
              _flatFoldersShape = _rootShape;
              return rows;
          },
          {roots.currentVault.cascadeIdx(), rootFolderTreeState.cascadeIdx()}, FolderRows{},
          roots.currentVault.registry()),
      flatFilteredFolderListState(
          [this] {
              // Folders only: a fold that left them as they were changes nothing here.
              const FolderStateList& folders = _lists.folderListState.value();
              const QString& search = folderSearchState.value();
              if (_pickerInputs && _pickerInputs->search == search && _pickerInputs->rootName == rootFolderName() &&
                  sameFolderPlaces(_pickerInputs->folders, folders))
                  return flatFilteredFolderListState.value();
              std::unique_ptr<FolderTree> tree = buildUnsortedFolderTree({}, CredentialFilter::none(), folders, {}, {});
              tree->formatAndApplySearch(search, CredentialFilter::searchInAllFolders());
              sortFolderTree(*tree);
              FolderRows rows;
              tree->reduceToFlatFoldersList(rows, 0);
              _pickerInputs = PickerInputs{folders, search, rootFolderName()};
              return rows;
          },
          {roots.currentVault.cascadeIdx(), rootFolderTreeState.cascadeIdx(), folderSearchState.cascadeIdx()},
          FolderRows{}, roots.currentVault.registry()),
      filteredPaymentListState(
          [this] {
              return filterPayments(_lists.creditCardListState.value(), _lists.ibanListState.value(),
                                    paymentSearchQueryState.value());
          },
          {lists.creditCardListState.cascadeIdx(), lists.ibanListState.cascadeIdx(),
           paymentSearchQueryState.cascadeIdx()},
          PaymentList{}, roots.currentVault.registry()) {}

FolderTreeStates::TreeInputs FolderTreeStates::_treeInputs(const CredentialFilter& filter,
                                                           const QString& search) const {
    return {_lists.folderListState.value(),
            _lists.internetAccountListState.value(),
            _lists.secureCodeListState.value(),
            _lists.connectorAccountListState.value(),
            filter,
            search,
            rootFolderName()};
}

bool FolderTreeStates::_sameElements(const TreeInputs& inputs) const {
    return inputs.internetAccounts == _lists.internetAccountListState.value() &&
           inputs.secureCodes == _lists.secureCodeListState.value() &&
           inputs.connectorAccounts == _lists.connectorAccountListState.value() &&
           sameFolderPlaces(inputs.folders, _lists.folderListState.value()) && inputs.rootName == rootFolderName();
}

void FolderTreeStates::_forgetElements() {
    _filteredTreeFilter.reset();
    _filteredTreeValue.reset();
}

std::shared_ptr<const FolderTree> FolderTreeStates::_computeFilteredCredentials() {
    const CredentialFilter& filter = credentialFilterState.value();
    const QString& search = searchState.value();
    const bool sameElements = _filteredInputs && _sameElements(*_filteredInputs);
    if (sameElements && _filteredInputs->filter == filter && _filteredInputs->search == search)
        return filteredCredentials.value();
    if (sameElements) {
        _filteredInputs->filter = filter;
        _filteredInputs->search = search;
    } else {
        if (_filteredTreeFilter && _filteredInputs) {
            _formerFilteredInputs = std::move(_filteredInputs);
            _formerFilteredInputs->filter = *_filteredTreeFilter;
            _formerFilteredTree = _filteredTreeValue;
        }
        _filteredInputs = _treeInputs(filter, search);
        _forgetElements();
        if (_filteredInputs->internetAccounts.empty() && _filteredInputs->secureCodes.empty() &&
            _filteredInputs->connectorAccounts.empty()) {
            _searchIndex.reset();
            _clearTexts();
        }
    }
    const QString normalised = normaliseSearch(search);
    // Nothing to filter or search: the whole tree, which is built from the same lists.
    const std::shared_ptr<const FolderTree> tree =
        filter == CredentialFilter::none() ? rootFolderTreeState.value() : _filteredTree(filter);
    // Once the vault has been searched, the texts follow each change of its elements at once,
    // while the new states are fresh in memory, rather than at the next keystroke.
    const bool keepTextsWarm = !sameElements && _searchTexts.size() > 0;
    const bool wantsIndex = !normalised.isEmpty() || keepTextsWarm;
    // A fold that left the tree as it was (every element kept) keeps its index and texts.
    if (!_searchIndex || _searchIndex->tree() != tree) {
        _lastSearch.reset();
        if (wantsIndex)
            _searchIndex = std::make_unique<FolderTreeIndex>(tree, _searchTexts, _searchIndex.get());
        else if (!sameElements)
            _searchIndex.reset();  // it holds elements the lists no longer show
    }
    _formerFilteredInputs.reset();
    _formerFilteredTree.reset();
    const bool listed = !_filteredInputs->internetAccounts.empty() || !_filteredInputs->secureCodes.empty() ||
                        !_filteredInputs->connectorAccounts.empty();
    _shownTree = listed ? tree : nullptr;
    if (normalised.isEmpty()) {
        _lastSearch.reset();
        _prepareTextsAway(filter);
        return tree;
    }
    // The same search on the same tree (a fold that changed nothing it shows): the same rows.
    if (_lastSearch && _lastSearch->first == normalised && _lastSearch->second == filter)
        return filteredCredentials.value();
    std::shared_ptr<const FolderTree> narrowed = _searchIndex->search(normalised, filter);
    _lastSearch.emplace(normalised, filter);
    return narrowed;
}

struct FolderTreeStates::TextJob {
    std::mutex mutex;
    std::shared_ptr<const FolderTree> tree;
    PreparedTextsPtr result;
};

void FolderTreeStates::_prepareTextsAway(const CredentialFilter& filter) {
    if (_textJob || !_shownTree) return;
    const SearchTextCache::Fields fields = searchedFields(filter);
    if (_searchIndex && _searchIndex->tree() == _shownTree && _searchTexts.preparedFor(fields)) return;
    auto job = std::make_shared<TextJob>();
    job->tree = _shownTree;
    _textJob = job;
    // The worker reads nothing but the tree, which no one changes, and prepares texts of its own.
    std::function<void()> work = [job, fields] {
        std::shared_ptr<const FolderTree> tree;
        {
            const std::lock_guard lock(job->mutex);
            tree = job->tree;
        }
        if (!tree) return;
        auto prepared = std::make_shared<PreparedTexts>();
        prepared->tree = tree;
        prepared->texts = std::make_unique<SearchTextCache>();
        prepared->texts->deferReports();
        prepared->index = std::make_unique<FolderTreeIndex>(tree, *prepared->texts);
        prepared->texts->prepare(fields);
        const std::lock_guard lock(job->mutex);
        if (job->tree) job->result = std::move(prepared);
    };
    std::function<void()> done = [this, alive = std::weak_ptr<int>(_alive), job] {
        PreparedTextsPtr prepared;
        {
            const std::lock_guard lock(job->mutex);
            prepared = std::move(job->result);
            job->tree.reset();
        }
        // Dropped: this object is gone, or the texts were emptied since (the vault locked).
        if (alive.expired() || _textJob != job) return;
        _textJob.reset();
        if (prepared) _adoptTexts(prepared);
    };
    if (_textLauncher)
        _textLauncher(std::move(work), std::move(done));
    else
        launchOnWorkers(std::move(work), std::move(done));
}

void FolderTreeStates::_dropTextJob() {
    if (!_textJob) return;
    {
        const std::lock_guard lock(_textJob->mutex);
        _textJob->tree.reset();
        _textJob->result.reset();
    }
    _textJob.reset();
}

void FolderTreeStates::_adoptTexts(const PreparedTextsPtr& prepared) {
    if (!_shownTree) return;
    const CredentialFilter& filter = credentialFilterState.value();
    // A keystroke came first and prepared what it needed.
    if (_searchIndex && _searchIndex->tree() == _shownTree && _searchTexts.preparedFor(searchedFields(filter)))
        return;
    _searchTexts = std::move(*prepared->texts);
    _searchTexts.reportDeferred();
    if (prepared->tree == _shownTree) {
        prepared->index->useTexts(_searchTexts);
        _searchIndex = std::move(prepared->index);
    } else {
        // The list changed while the worker ran: the texts serve only as those of unchanged
        // elements, each checked against its element as after a fold.
        prepared->index.reset();
        _searchIndex = std::make_unique<FolderTreeIndex>(_shownTree, _searchTexts);
    }
    // Mostly new elements or other fields since: another round.
    _prepareTextsAway(filter);
}

void FolderTreeStates::_clearTexts() {
    _searchTexts.clear();
    _dropTextJob();
}

std::shared_ptr<const FolderTree> FolderTreeStates::_filteredTree(const CredentialFilter& filter) {
    if (_filteredTreeFilter != filter) {
        _filteredTreeValue = _buildFrom(_formerFilteredInputs ? &*_formerFilteredInputs : nullptr, _formerFilteredTree,
                                        *_filteredInputs);
        _filteredTreeFilter = filter;
    }
    return _filteredTreeValue;
}

std::shared_ptr<const FolderTree> FolderTreeStates::_buildFrom(const TreeInputs* former,
                                                                const std::shared_ptr<const FolderTree>& formerTree,
                                                                const TreeInputs& inputs, bool* built) {
    if (former && formerTree && former->filter == inputs.filter && former->rootName == inputs.rootName) {
        if (std::shared_ptr<const FolderTree> tree =
                rebindFolderTree(formerTree, inputs.filter, former->folders, inputs.folders,
                                 former->connectorAccounts, inputs.connectorAccounts, former->internetAccounts,
                                 inputs.internetAccounts, former->secureCodes, inputs.secureCodes))
            return tree;
    }
    if (built) *built = true;
    return _build(inputs);
}

std::shared_ptr<const FolderTree> FolderTreeStates::_build(const TreeInputs& inputs) {
    return buildFilteredFolderTree(inputs.connectorAccounts, inputs.filter, inputs.folders, inputs.internetAccounts,
                                   inputs.secureCodes);
}

FolderRows credentialListRows(const FolderTree& tree, const QString& search, const QStringList& foldedFolderIds) {
    if (!search.isEmpty()) return tree.getFlatListOfFoldersAndItems({});
    return tree.getFlatListOfFoldersAndItems(QSet<QString>(foldedFolderIds.begin(), foldedFolderIds.end()));
}

PaymentList filterPayments(const CreditCardList& cards, const IbanList& ibans, const QString& query) {
    // Folded as the credential search folds, so "societe" finds "Société" here too.
    const QString wanted = prepareForSearchMatch(query);
    PaymentList result;
    for (const auto& card : cards)
        if (prepareForSearchMatch(card->name()).contains(wanted)) result.push_back(card);
    for (const auto& iban : ibans)
        if (prepareForSearchMatch(iban->name()).contains(wanted)) result.push_back(iban);
    return result;
}

namespace {
FolderTreeStates* gProduction = nullptr;
}

// The device environment of the program installs its own (engine code receives its own).
FolderTreeStates& folderTreeStates() {
    if (!gProduction) throw std::logic_error("folderTreeStates is read before the device environment exists");
    return *gProduction;
}

void installProductionFolderTreeStates(FolderTreeStates* instance) {
    gProduction = instance;
}

void setSearch(const QString& text) {
    folderTreeStates().setSearch(text);
}
void setFolderSearch(const QString& text) {
    folderTreeStates().setFolderSearch(text);
}
void storySetPaymentSearchQuery(const QString& text) {
    folderTreeStates().storySetPaymentSearchQuery(text);
}
void resetFilter() {
    folderTreeStates().resetFilter();
}
void setFilter(const CredentialFilterChange& change) {
    folderTreeStates().setFilter(change);
}

}  // namespace kelvaro
