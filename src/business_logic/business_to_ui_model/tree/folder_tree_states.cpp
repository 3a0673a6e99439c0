#include "business_logic/business_to_ui_model/tree/folder_tree_states.h"

#include "business_logic/services/helpers/search.h"
#include "foundation/background_threads.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QMetaObject>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace kelvaro {

namespace {

// The search texts' own workers, which give way to the UI thread: at the moment a vault shows,
// the weighing of its strengths takes every core for a while, and a keystroke may come any time.
QThreadPool& textPool() {
    static QThreadPool* const pool = newBackgroundPool();
    return *pool;
}

void launchOnWorkers(std::function<void()> work, std::function<void()> done) {
    auto* watcher = new QFutureWatcher<void>();
    QObject::connect(watcher, &QFutureWatcher<void>::finished, watcher, [watcher, done = std::move(done)] {
        done();
        watcher->deleteLater();
    });
    watcher->setFuture(runGivingWay(textPool(), std::move(work)));
}

// From this many credentials on, a change of the vault shown reaches the trees, and then the
// search index, each in a turn of the loop of its own.
constexpr std::size_t kShownInTurnsFrom = 2000;

// Freeing the former index of a large vault, with the tree that only it still holds, takes
// milliseconds: a worker lets it go. Safe as the tree and its elements are immutable.
void releaseAway(std::unique_ptr<FolderTreeIndex> index) {
    if (index) releaseOnWorker(std::move(index));
}

// Elements per piece of a job: several pieces for every worker and the UI thread, so that a
// keystroke waits for short ones only; not so few elements that claiming costs more than making.
std::size_t textPieceSize(std::size_t credentials, int workers) {
    const std::size_t pieces = std::size_t(workers + 1) * 8;
    return std::clamp<std::size_t>(credentials / pieces, 32, 256);
}

// The folder picker's rows: the folders alone, in name order.
FolderRows folderPickerRowsOf(std::unique_ptr<FolderTree> tree) {
    sortFolderTree(*tree);
    FolderRows rows;
    tree->reduceToFlatFoldersList(rows, 0);
    return rows;
}

FolderRows unsearchedFolderPickerRows(const FolderStateList& folders, const QString& rootName) {
    return folderPickerRowsOf(buildUnsortedFolderTree({}, CredentialFilter::none(), folders, {}, {}, rootName));
}

// Searched: an empty search keeps every folder.
FolderRows folderPickerRows(const FolderStateList& folders, const QString& search, const QString& rootName,
                            std::shared_ptr<ErrorReporter> reporter) {
    std::unique_ptr<FolderTree> tree = buildUnsortedFolderTree({}, CredentialFilter::none(), folders, {}, {}, rootName);
    tree->formatAndApplySearch(search, CredentialFilter::searchInAllFolders(), std::move(reporter));
    return folderPickerRowsOf(std::move(tree));
}

// The tree's credentials in the order of its index: depth first, a node's own credentials
// before its sub-folders, these in order.
std::vector<const CredentialElementState*> credentialsInOrder(const FolderTree& root) {
    std::vector<const CredentialElementState*> elements;
    std::vector<const FolderTree*> pending{&root};
    while (!pending.empty()) {
        const FolderTree* node = pending.back();
        pending.pop_back();
        for (const auto& element : node->credentials) elements.push_back(element.get());
        for (auto sub = node->subfolders.rbegin(); sub != node->subfolders.rend(); ++sub) pending.push_back(sub->get());
    }
    return elements;
}

SearchTextCache::Fields searchedFields(const CredentialFilter& filter) {
    return {filter.searchInCredentialNames, filter.searchInUrlOrigins, filter.searchInLogins, filter.searchInNotes};
}

}  // namespace

FolderTreeStates::FolderTreeStates(StateRoots& roots, VaultListStates& lists, std::shared_ptr<ErrorReporter> reporter)
    : _roots(roots),
      _lists(lists),
      _reporter(reporter ? std::move(reporter) : throw std::invalid_argument("FolderTreeStates: no reporter")),
      _elementReleases(0, roots.currentVault.registry()),
      _shownElements([this] { return _computeShownElements(); },
                     {roots.currentVault.cascadeIdx(), lists.folderListState.cascadeIdx(),
                      lists.internetAccountListState.cascadeIdx(), lists.secureCodeListState.cascadeIdx(),
                      lists.connectorAccountListState.cascadeIdx(), _elementReleases.cascadeIdx()},
                     0, roots.currentVault.registry()),
      searchState(QString(), roots.currentVault.registry()),
      folderSearchState(QString(), roots.currentVault.registry()),
      paymentSearchQueryState(QString(), roots.currentVault.registry()),
      credentialFilterState(CredentialFilter::none(), roots.currentVault.registry()),
      rootFolderTreeState(
          [this]() -> std::shared_ptr<const FolderTree> {
              // Compared in place: a fold that kept every element copies no list.
              if (_treeAhead && _treeAhead->source.expired()) _treeAhead.reset();
              if (_rootInputs && _sameElements(*_rootInputs)) return rootFolderTreeState.value();
              TreeInputs inputs = _treeInputs(CredentialFilter::none(), QString());
              bool built = false;
              std::shared_ptr<const FolderTree> tree = _takeTreeAhead(inputs);
              if (tree)
                  built = true;
              else
                  tree = _buildFrom(_rootInputs ? &*_rootInputs : nullptr, rootFolderTreeState.value(), inputs, &built);
              if (built) ++_rootShape;
              _rootInputs = std::move(inputs);
              if (_madeWithTree && _madeWithTree->tree != tree) _madeWithTree.reset();
              return tree;
          },
          // The filter is not used, but a change of it rebuilds the tree as the credential list's does.
          {roots.currentVault.cascadeIdx(), _shownElements.cascadeIdx(), credentialFilterState.cascadeIdx()},
          FolderTree::initRoot(), roots.currentVault.registry()),
      filteredCredentials(
          [this] { return _computeFilteredCredentials(); },
          {roots.currentVault.cascadeIdx(), _shownElements.cascadeIdx(), credentialFilterState.cascadeIdx(),
           searchState.cascadeIdx(), rootFolderTreeState.cascadeIdx()},
          FolderTree::initRoot(), roots.currentVault.registry()),
      flatFolderListState(
          [this] {
              // The same folders holding as many elements as before: the rows would read the same.
              if (_flatFoldersShape == _rootShape) return flatFolderListState.value();
              FolderRows rows;
              if (_madeWithTree && _madeWithTree->folderRows && _madeWithTree->tree == rootFolderTreeState.value())
                  rows = *std::exchange(_madeWithTree->folderRows, std::nullopt);
              else
                  rootFolderTreeState.value()->reduceToFlatFoldersList(rows, 0);
              _flatFoldersShape = _rootShape;
              return rows;
          },
          {roots.currentVault.cascadeIdx(), rootFolderTreeState.cascadeIdx()}, FolderRows{},
          roots.currentVault.registry()),
      flatFilteredFolderListState(
          [this] {
              // Folders only: a fold that left them as they were changes nothing here.
              const FolderStateList& folders = _shown->folders;
              const QString& search = folderSearchState.value();
              if (_pickerInputs && _pickerInputs->search == search && _pickerInputs->rootName == rootFolderName() &&
                  sameFolderPlaces(_pickerInputs->folders, folders))
                  return flatFilteredFolderListState.value();
              // The rows made ahead were shown until now: they go on a worker once this turn of
              // the loop has let go of them here.
              if (_pickerRowsMadeAhead)
                  QTimer::singleShot(0,
                                     [held = std::exchange(_pickerRowsMadeAhead, nullptr)] { releaseOnWorker(held); });
              if (search.isEmpty() && _madeWithTree && _madeWithTree->unsearchedFolderRows &&
                  _madeWithTree->rootName == rootFolderName() && _madeWithTree->folders == folders) {
                  _pickerInputs = PickerInputs{folders, search, rootFolderName()};
                  // Shown as a copy: the worker's rows, made in its heap, are let go by a worker.
                  _pickerRowsMadeAhead = std::make_shared<const FolderRows>(
                      *std::exchange(_madeWithTree->unsearchedFolderRows, std::nullopt));
                  return *_pickerRowsMadeAhead;
              }
              FolderRows rows = folderPickerRows(folders, search, rootFolderName(), _reporter);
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
          PaymentList{}, roots.currentVault.registry()) {
    flatFolderListState.letReplacedGoOnWorker();
    flatFilteredFolderListState.letReplacedGoOnWorker();
}

FolderTreeStates::TreeInputs FolderTreeStates::_treeInputs(const CredentialFilter& filter,
                                                           const QString& search) const {
    return {_shown, filter, search, rootFolderName()};
}

bool FolderTreeStates::_sameElements(const TreeInputs& inputs) const {
    const ShownElements& shown = *_shown;
    return (inputs.elements == _shown ||
            (inputs.internetAccounts() == shown.internetAccounts && inputs.secureCodes() == shown.secureCodes &&
             inputs.connectorAccounts() == shown.connectorAccounts &&
             sameFolderPlaces(inputs.folders(), shown.folders))) &&
           inputs.rootName == rootFolderName();
}

std::uint64_t FolderTreeStates::_computeShownElements() {
    const auto& vault = _roots.currentVault.value();
    const FolderStateList& folders = _lists.folderListState.value();
    const InternetAccountList& accounts = _lists.internetAccountListState.value();
    const SecureCodeList& codes = _lists.secureCodeListState.value();
    const ConnectorAccountList& connectors = _lists.connectorAccountListState.value();
    const bool same = accounts == _shown->internetAccounts && codes == _shown->secureCodes &&
                      connectors == _shown->connectorAccounts && folders == _shown->folders;
    if (same && _shownVault == vault) return _shownElements.value();
    const bool shown =
        !_shown->internetAccounts.empty() || !_shown->secureCodes.empty() || !_shown->connectorAccounts.empty();
    const bool large = accounts.size() + codes.size() + connectors.size() >= kShownInTurnsFrom;
    if (!_releasing && large && shown && _shownVault == vault) {
        if (!_releasePending) {
            _releasePending = true;
            QTimer::singleShot(0, [this, alive = std::weak_ptr<int>(_alive)] {
                if (alive.lock()) _releaseElements();
            });
        }
        return _shownElements.value();
    }
    _releasePending = false;
    // The lists of a vault just opened, as the worker that made its tree took them: not copied again.
    if (_treeAhead && !_treeAhead->source.expired() && _treeAhead->elements->internetAccounts == accounts &&
        _treeAhead->elements->secureCodes == codes && _treeAhead->elements->connectorAccounts == connectors &&
        _treeAhead->elements->folders == folders)
        _shown = _treeAhead->elements;
    else
        _shown = std::make_shared<const ShownElements>(ShownElements{folders, accounts, codes, connectors});
    _shownVault = vault;
    return _shownElements.value() + 1;
}

void FolderTreeStates::_releaseElements() {
    if (!_releasePending) return;
    _releasing = true;
    _elementReleases.setValue(_elementReleases.value() + 1);
    _releasing = false;
}

void FolderTreeStates::_warmTexts() {
    _warmingPending = false;
    if (!_shownTree || _searchTexts.size() == 0) return;
    if (!_searchIndex || _searchIndex->tree() != _shownTree) {
        // The index in this turn, its texts in the next (or at the keystroke that needs them
        // first): a large vault's two would make one long task together.
        releaseAway(std::exchange(
            _searchIndex, std::make_unique<FolderTreeIndex>(_shownTree, _searchTexts, _searchIndex.get(), true)));
        if (!_searchTexts.layoutFinished())
            QTimer::singleShot(0, [this, alive = std::weak_ptr<int>(_alive)] {
                if (alive.lock()) _searchTexts.finishLayout();
            });
    }
    _prepareTextsAway(credentialFilterState.value());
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
        if (_filteredInputs->internetAccounts().empty() && _filteredInputs->secureCodes().empty() &&
            _filteredInputs->connectorAccounts().empty()) {
            releaseAway(std::move(_searchIndex));
            _clearTexts();
        }
    }
    const QString normalised = normaliseSearch(search);
    // Nothing to filter or search: the whole tree, which is built from the same lists.
    const std::shared_ptr<const FolderTree> tree =
        filter == CredentialFilter::none() ? rootFolderTreeState.value() : _filteredTree(filter);
    // A keystroke ends the texts' job on its way rather than making all the texts again.
    if (!normalised.isEmpty()) _awaitTexts(tree, filter);
    // Once the vault has been searched, the texts follow each change of its elements at once,
    // while the new states are fresh in memory, rather than at the next keystroke.
    const bool keepTextsWarm = !sameElements && _searchTexts.size() > 0;
    // Without a search, a large vault's index follows in a turn of its own; until then the
    // former index stays, to carry its texts over.
    const bool warmLater = keepTextsWarm && normalised.isEmpty() && _searchTexts.size() >= kShownInTurnsFrom;
    const bool wantsIndex = !normalised.isEmpty() || (keepTextsWarm && !warmLater);
    // A fold that left the tree as it was (every element kept) keeps its index and texts.
    if (!_searchIndex || _searchIndex->tree() != tree) {
        _lastSearch.reset();
        if (wantsIndex)
            releaseAway(
                std::exchange(_searchIndex, std::make_unique<FolderTreeIndex>(tree, _searchTexts, _searchIndex.get())));
        else if (!sameElements && !warmLater)
            _searchIndex.reset();  // it holds elements the lists no longer show
    }
    _formerFilteredInputs.reset();
    _formerFilteredTree.reset();
    const bool listed = !_filteredInputs->internetAccounts().empty() || !_filteredInputs->secureCodes().empty() ||
                        !_filteredInputs->connectorAccounts().empty();
    _shownTree = listed ? tree : nullptr;
    if (normalised.isEmpty()) {
        _lastSearch.reset();
        if (warmLater && listed) {
            if (!_warmingPending) {
                _warmingPending = true;
                QTimer::singleShot(0, [this, alive = std::weak_ptr<int>(_alive)] {
                    if (alive.lock() && _warmingPending) _warmTexts();
                });
            }
            return tree;
        }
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

struct FolderTreeStates::TextWorkers {
    std::mutex mutex;
    std::condition_variable released;
    int holding = 0;
};

struct FolderTreeStates::TextJob {
    // What the workers share: the tree, which keeps its elements alive, and the pieces made
    // from its elements.
    struct Underway {
        std::shared_ptr<const FolderTree> tree;
        // Held alone, it keeps nothing alive: one who only waits for it holds no decrypted value.
        std::shared_ptr<SearchTextPreparation> pieces;
    };

    SearchTextCache::Fields fields;
    // Where the texts laid out report what they cannot read (from the UI thread, once taken).
    std::shared_ptr<ErrorReporter> reporter;
    std::shared_ptr<FolderTreeStates::TextWorkers> workers;
    // Workers started on the pieces beside the first one or a keystroke, once (none when a test
    // runs the work), and whether they may work yet.
    int helpers = 0;
    bool helpersLaunched = false;
    bool helpersLetGo = false;
    std::mutex mutex;
    std::condition_variable changed;
    // What the job prepares from; none once the job is dropped or taken.
    std::shared_ptr<const FolderTree> tree;
    std::shared_ptr<Underway> underway;
    // The tree's index and texts laid out (the first made is kept), and whether someone makes them.
    PreparedTextsPtr laidOut;
    bool layingOut = false;
};

namespace {

using TextJob = FolderTreeStates::TextJob;

FolderTreeStates::PreparedTextsPtr layOutTexts(const std::shared_ptr<const FolderTree>& tree,
                                               std::shared_ptr<ErrorReporter> reporter) {
    auto prepared = std::make_shared<FolderTreeStates::PreparedTexts>();
    prepared->tree = tree;
    prepared->texts = std::make_unique<SearchTextCache>(std::move(reporter));
    prepared->texts->deferReports();
    prepared->index = std::make_unique<FolderTreeIndex>(tree, *prepared->texts);
    return prepared;
}

// Keeps the first layout made for the job.
void keepLayout(TextJob& job, FolderTreeStates::PreparedTextsPtr laidOut) {
    const std::lock_guard lock(job.mutex);
    if (job.tree && !job.laidOut) job.laidOut = std::move(laidOut);
    job.changed.notify_all();
}

void releaseTextJob(TextJob& job) {
    const std::lock_guard lock(job.mutex);
    job.tree.reset();
    job.laidOut.reset();
    // The workers end the piece they are making and begin no other.
    if (job.underway) job.underway->pieces->cancel();
    job.underway.reset();
    job.changed.notify_all();
}

// Counts a worker that holds a job's values, for as long as it lives.
class Holding {
public:
    explicit Holding(FolderTreeStates::TextWorkers& workers) : _workers(workers) {
        const std::lock_guard lock(_workers.mutex);
        ++_workers.holding;
    }
    ~Holding() {
        const std::lock_guard lock(_workers.mutex);
        --_workers.holding;
        _workers.released.notify_all();
    }
    Holding(const Holding&) = delete;
    Holding& operator=(const Holding&) = delete;

private:
    FolderTreeStates::TextWorkers& _workers;
};

// Longest a helper waits to be let go: a turn of the loop that never comes (the program
// quitting) holds its thread no longer.
constexpr std::chrono::milliseconds kHelpersLetGoAfter{100};

// A worker beside the first: once let go, makes pieces none has claimed, holding the job's
// values only while it does.
void helpTextJob(const std::shared_ptr<TextJob>& job) {
    {
        std::unique_lock lock(job->mutex);
        job->changed.wait_for(lock, kHelpersLetGoAfter, [&] { return job->helpersLetGo || !job->tree; });
        if (!job->tree) return;
    }
    const Holding holding(*job->workers);
    std::shared_ptr<TextJob::Underway> underway;
    {
        const std::lock_guard lock(job->mutex);
        underway = job->underway;
    }
    if (underway) underway->pieces->help();
}

// Starts the helpers, once: by the first worker, so that the UI thread does not start their
// threads (milliseconds for a thread per core the first time), or by a keystroke that came first.
void launchHelpers(const std::shared_ptr<TextJob>& job, std::size_t pieces) {
    {
        const std::lock_guard lock(job->mutex);
        if (job->helpersLaunched) return;
        job->helpersLaunched = true;
    }
    for (int i = 0; i < std::min(job->helpers, int(pieces) - 1); ++i)
        textPool().start([job] {
            giveWayToTheUiThread();
            helpTextJob(job);
        });
}

void letHelpersGo(TextJob& job) {
    const std::lock_guard lock(job.mutex);
    job.helpersLetGo = true;
    job.changed.notify_all();
}

// The first worker: lays the texts out unless someone does, makes pieces none has claimed, and
// returns once everything is made or the job is dropped.
void workOnTextJob(const std::shared_ptr<TextJob>& job) {
    std::shared_ptr<SearchTextPreparation> pieces;
    {
        const Holding holding(*job->workers);
        std::shared_ptr<TextJob::Underway> underway;
        bool layOut = false;
        {
            const std::lock_guard lock(job->mutex);
            if (!job->tree) return;
            underway = job->underway;
            layOut = !job->layingOut;
            job->layingOut = true;
        }
        launchHelpers(job, underway->pieces->pieceCount());
        if (layOut) keepLayout(*job, layOutTexts(underway->tree, job->reporter));
        underway->pieces->help();
        pieces = underway->pieces;
    }
    // The pieces others make are waited for without holding the tree.
    pieces->waitMade();
    std::unique_lock lock(job->mutex);
    job->changed.wait(lock, [&] { return job->laidOut || !job->tree; });
}

// On the UI thread: the job's texts laid into its layout; none when the job was dropped.
FolderTreeStates::PreparedTextsPtr takeTextJob(TextJob& job) {
    FolderTreeStates::PreparedTextsPtr laidOut;
    std::shared_ptr<TextJob::Underway> underway;
    {
        const std::lock_guard lock(job.mutex);
        laidOut = job.laidOut;
        underway = job.underway;
    }
    // Else laid out only: a search prepares the texts itself.
    if (laidOut) underway->pieces->layInto(*laidOut->texts);
    releaseTextJob(job);
    return laidOut;
}

// On the UI thread, for a keystroke: whatever is not made yet, made here rather than waited
// for (a worker that the system holds back never holds the keystroke back), then taken.
FolderTreeStates::PreparedTextsPtr finishTextJob(const std::shared_ptr<TextJob>& job) {
    std::shared_ptr<TextJob::Underway> underway;
    bool layOut = false;
    {
        const std::lock_guard lock(job->mutex);
        if (!job->tree) return nullptr;
        underway = job->underway;
        layOut = !job->laidOut;
        job->layingOut = true;
    }
    letHelpersGo(*job);
    launchHelpers(job, underway->pieces->pieceCount());
    if (layOut) keepLayout(*job, layOutTexts(underway->tree, job->reporter));
    underway->pieces->makeRest();
    return takeTextJob(*job);
}

}  // namespace

void FolderTreeStates::_prepareTextsAway(const CredentialFilter& filter) {
    if (_textJob || !_shownTree) return;
    const SearchTextCache::Fields fields = searchedFields(filter);
    if (_searchIndex && _searchIndex->tree() == _shownTree && _searchTexts.preparedFor(fields)) return;
    const int helpers = _textLauncher ? 0 : textPool().maxThreadCount() - 1;
    auto job = std::make_shared<TextJob>();
    job->fields = fields;
    job->reporter = _reporter;
    job->helpers = helpers;
    if (!_textWorkers) _textWorkers = std::make_shared<TextWorkers>();
    job->workers = _textWorkers;
    job->tree = _shownTree;
    job->underway = std::make_shared<TextJob::Underway>();
    job->underway->tree = _shownTree;
    std::vector<const CredentialElementState*> elements;
    if (_madeWithTree && _madeWithTree->credentialsInOrder && _madeWithTree->tree == _shownTree)
        elements = *std::exchange(_madeWithTree->credentialsInOrder, std::nullopt);
    else
        elements = credentialsInOrder(*_shownTree);
    const std::size_t pieceSize = textPieceSize(elements.size(), helpers);
    job->underway->pieces = std::make_shared<SearchTextPreparation>(std::move(elements), fields, pieceSize);
    _textJob = job;
    std::function<void()> work = [job] { workOnTextJob(job); };
    std::function<void()> done = [this, alive = std::weak_ptr<int>(_alive), job] {
        // Dropped: this object is gone, the texts were emptied since (the vault locked), or a
        // keystroke took the job.
        if (alive.expired() || _textJob != job) {
            releaseTextJob(*job);
            return;
        }
        _textJob.reset();
        if (const PreparedTextsPtr prepared = takeTextJob(*job)) _adoptTexts(prepared);
    };
    if (_textLauncher) {
        _textLauncher(std::move(work), std::move(done));
        return;
    }
    launchOnWorkers(std::move(work), std::move(done));
    // The others work once the publication that asked for the texts has the cores no more; a
    // keystroke that comes first lets them go itself.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [job] { letHelpersGo(*job); }, Qt::QueuedConnection);
}

void FolderTreeStates::_awaitTexts(const std::shared_ptr<const FolderTree>& tree, const CredentialFilter& filter) {
    if (!_textJob || _textJob->fields != searchedFields(filter)) return;
    if (_searchIndex && _searchIndex->tree() == tree && _searchTexts.preparedFor(_textJob->fields)) return;
    const std::shared_ptr<TextJob> job = std::move(_textJob);
    if (const PreparedTextsPtr prepared = finishTextJob(job)) _installTexts(prepared, tree);
}

void FolderTreeStates::_dropTextJob() {
    if (!_textJob) return;
    releaseTextJob(*_textJob);
    _textJob.reset();
}

void FolderTreeStates::_adoptTexts(const PreparedTextsPtr& prepared) {
    if (!_shownTree) return;
    const CredentialFilter& filter = credentialFilterState.value();
    // A keystroke came first and prepared what it needed.
    if (_searchIndex && _searchIndex->tree() == _shownTree && _searchTexts.preparedFor(searchedFields(filter))) return;
    _installTexts(prepared, _shownTree);
    // Mostly new elements or other fields since: another round.
    _prepareTextsAway(filter);
}

void FolderTreeStates::_installTexts(const PreparedTextsPtr& prepared, const std::shared_ptr<const FolderTree>& tree) {
    _searchTexts = std::move(*prepared->texts);
    _searchTexts.reportDeferred();
    prepared->index->useTexts(_searchTexts);
    if (prepared->tree == tree) {
        _searchIndex = std::move(prepared->index);
    } else {
        // The list changed while the workers ran (a fold): the texts serve
        // as those of unchanged elements, paired with the prepared index's as after a fold.
        _searchIndex = std::make_unique<FolderTreeIndex>(tree, _searchTexts, prepared->index.get());
        prepared->index.reset();
    }
}

void FolderTreeStates::_clearTexts() {
    _searchTexts.clear();
    _dropTextJob();
    // The workers still at it end the piece they make (none begins another): no decrypted
    // value outlives the lock in their hands.
    if (!_textWorkers) return;
    std::unique_lock lock(_textWorkers->mutex);
    _textWorkers->released.wait(lock, [this] { return _textWorkers->holding == 0; });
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
                rebindFolderTree(formerTree, inputs.filter, former->folders(), inputs.folders(),
                                 former->connectorAccounts(), inputs.connectorAccounts(), former->internetAccounts(),
                                 inputs.internetAccounts(), former->secureCodes(), inputs.secureCodes()))
            return tree;
    }
    if (built) *built = true;
    return _build(inputs);
}

FolderTreeStates::TreeMadeAhead FolderTreeStates::makeTreeAhead(
    std::weak_ptr<const void> source, FolderStateList folders, const InternetAccountStates& internetAccountStates,
    SecureCodeList secureCodes, ConnectorAccountList connectorAccounts, QString rootName) {
    TreeMadeAhead made;
    // Shown without strength: none is known yet.
    InternetAccountList internetAccounts(internetAccountStates.begin(), internetAccountStates.end());
    made.tree = buildFilteredFolderTree(connectorAccounts, CredentialFilter::none(), folders, internetAccounts,
                                        secureCodes, rootName);
    made.credentialsInOrder = credentialsInOrder(*made.tree);
    made.tree->reduceToFlatFoldersList(made.folderRows, 0);
    made.unsearchedFolderRows = unsearchedFolderPickerRows(folders, rootName);
    // Made last: what of it goes once the strengths arrive (the accounts waiting and queued)
    // then lies at the top of this thread's heap, which gives it back when it goes, rather than
    // between what the tree keeps. The list's first value is the one the tree shows.
    made.accounts =
        VaultListStates::makeAccountsAhead(source, internetAccountStates, internetAccounts, connectorAccounts);
    made.source = std::move(source);
    made.elements = std::make_shared<const ShownElements>(ShownElements{
        std::move(folders), std::move(internetAccounts), std::move(secureCodes), std::move(connectorAccounts)});
    made.rootName = std::move(rootName);
    return made;
}

void FolderTreeStates::offerTree(TreeMadeAhead made) {
    if (made.accounts) _lists.offerAccounts(std::move(*std::exchange(made.accounts, std::nullopt)));
    _treeAhead = std::move(made);
}

void FolderTreeStates::forgetTreeAhead() {
    _lists.forgetAccountsAhead();
    _treeAhead.reset();
    _madeWithTree.reset();
}

std::shared_ptr<const FolderTree> FolderTreeStates::_takeTreeAhead(const TreeInputs& inputs) {
    // The very elements, compared by address: any fold since makes others.
    if (!_treeAhead || !inputs.search.isEmpty() || inputs.filter != CredentialFilter::none() ||
        _treeAhead->rootName != inputs.rootName)
        return nullptr;
    const ShownElements& made = *_treeAhead->elements;
    if (_treeAhead->elements != inputs.elements &&
        (made.folders != inputs.folders() || made.internetAccounts != inputs.internetAccounts() ||
         made.secureCodes != inputs.secureCodes() || made.connectorAccounts != inputs.connectorAccounts()))
        return nullptr;
    TreeMadeAhead taken = std::move(*_treeAhead);
    _treeAhead.reset();
    _madeWithTree = MadeWithTree{taken.tree,
                                 taken.elements->folders,
                                 std::move(taken.rootName),
                                 std::move(taken.credentialsInOrder),
                                 std::move(taken.folderRows),
                                 std::move(taken.unsearchedFolderRows)};
    return taken.tree;
}

std::shared_ptr<const FolderTree> FolderTreeStates::_build(const TreeInputs& inputs) {
    return buildFilteredFolderTree(inputs.connectorAccounts(), inputs.filter, inputs.folders(),
                                   inputs.internetAccounts(), inputs.secureCodes());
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

}  // namespace kelvaro
