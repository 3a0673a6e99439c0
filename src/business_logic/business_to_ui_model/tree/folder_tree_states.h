#pragma once
// The search texts, the credential filter and the trees and rows built from them: the
// credential list (filtered and searched), the folder picker (folders only, searchable by
// name) and the payment list (searched by title). A fold republishes every list: a tree then
// stays as it is when nothing it shows changed, follows the new elements when none moved, and is
// built anew only when something moved; the rows derived from it follow the same way.

#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/business_to_ui_model/tree/credential_filter.h"
#include "business_logic/business_to_ui_model/tree/folder_tree.h"
#include "business_logic/business_to_ui_model/tree/folder_tree_index.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kelvaro {

using PaymentList = std::vector<std::shared_ptr<const PaymentElement>>;

class FolderTreeStates {
public:
    // A tree laid flat on a worker with the search texts of its credentials.
    struct PreparedTexts {
        std::shared_ptr<const FolderTree> tree;
        std::unique_ptr<SearchTextCache> texts;
        std::unique_ptr<FolderTreeIndex> index;
    };
    using PreparedTextsPtr = std::shared_ptr<PreparedTexts>;
    // Runs work away from the UI thread, then done on the UI thread (QtConcurrent's pool by
    // default; tests run the work when they choose).
    using TextLauncher = std::function<void(std::function<void()> work, std::function<void()> done)>;
    // What a worker prepares from and into; emptied when the vault locks, so no decrypted value
    // waits there for the UI thread.
    struct TextJob;
    // The workers that hold a job's values at the moment, across jobs.
    struct TextWorkers;

    // Addresses that a search cannot read go to the device's reporter (required:
    // std::invalid_argument without one).
    FolderTreeStates(StateRoots& roots, VaultListStates& lists, std::shared_ptr<ErrorReporter> reporter);
    FolderTreeStates(const FolderTreeStates&) = delete;
    FolderTreeStates& operator=(const FolderTreeStates&) = delete;

private:
    // What a tree is built from. The cascade recomputes the trees after any vault's change;
    // when nothing they are built from has changed, the published tree stays, and with it
    // every screen that shows it.
    struct ShownElements {
        FolderStateList folders;
        InternetAccountList internetAccounts;
        SecureCodeList secureCodes;
        ConnectorAccountList connectorAccounts;
    };

public:
    // What shows a vault just opened, made ahead by the worker that folded the vault, from the
    // lists of its state while they are fresh in that worker's memory: the account list, the
    // elements the trees show, the whole tree, and the rows and search order taken from it.
    // The first publication of a large vault then takes them rather than copying, placing and
    // sorting every element on the UI thread.
    struct TreeMadeAhead {
        // The state the lists were taken from: once it is gone, the tree can match nothing.
        std::weak_ptr<const void> source;
        std::shared_ptr<const ShownElements> elements;
        QString rootName;
        std::shared_ptr<const FolderTree> tree;
        // The tree's credentials in the order their search texts are made in.
        std::vector<const CredentialElementState*> credentialsInOrder;
        // The folder picker's rows: those of the tree, and those shown without a search.
        FolderRows folderRows;
        FolderRows unsearchedFolderRows;
        // Offered to the lists with the tree.
        std::optional<VaultListStates::AccountsMadeAhead> accounts;
    };
    // On any thread; the root's name is read on the UI thread and passed in.
    static TreeMadeAhead makeTreeAhead(std::weak_ptr<const void> source, FolderStateList folders,
                                       const InternetAccountStates& internetAccounts, SecureCodeList secureCodes,
                                       ConnectorAccountList connectorAccounts, QString rootName);
    // On the UI thread, before the state it was made from is published (the vault need not be
    // the current one yet). The whole tree is taken from it when the lists show exactly those
    // elements under that root name. It is kept until then, until its state is gone, until
    // another is offered or until it is forgotten.
    void offerTree(TreeMadeAhead made);
    // A vault locks: no tree made ahead holds its elements any longer.
    void forgetTreeAhead();

private:
    struct TreeInputs {
        // The elements shown when the inputs were taken, shared rather than copied for each tree.
        std::shared_ptr<const ShownElements> elements;
        CredentialFilter filter;
        QString search;
        QString rootName;
        const FolderStateList& folders() const { return elements->folders; }
        const InternetAccountList& internetAccounts() const { return elements->internetAccounts; }
        const SecureCodeList& secureCodes() const { return elements->secureCodes; }
        const ConnectorAccountList& connectorAccounts() const { return elements->connectorAccounts; }
    };
    TreeInputs _treeInputs(const CredentialFilter& filter, const QString& search) const;
    // Whether the inputs' elements are the lists' current ones (compared in place: a keystroke
    // copies no list), folders that read the same counting as the same (a fold makes them anew).
    bool _sameElements(const TreeInputs& inputs) const;
    std::shared_ptr<const FolderTree> _build(const TreeInputs& inputs);
    // The tree of the inputs, made from the tree of the former ones when only what it neither
    // places nor sorts by changed (a password, strengths arriving): no build and no sort then.
    // built, when given, is set when the tree was built anew (other folders, or elements placed
    // elsewhere) rather than followed from the former one.
    std::shared_ptr<const FolderTree> _buildFrom(const TreeInputs* former,
                                                 const std::shared_ptr<const FolderTree>& formerTree,
                                                 const TreeInputs& inputs, bool* built = nullptr);
    std::shared_ptr<const FolderTree> _computeFilteredCredentials();
    // The sorted tree of the current elements under the filter, built once for them.
    std::shared_ptr<const FolderTree> _filteredTree(const CredentialFilter& filter);
    void _forgetElements();
    // The search texts of a tree shown without a search are prepared on workers, so that the
    // first keystroke finds them ready; one job at a time, for the latest tree when it ends.
    // The job is cut in pieces that several workers take; a keystroke that comes before it ends
    // takes the pieces no worker has started and waits only for those under way.
    void _prepareTextsAway(const CredentialFilter& filter);
    void _adoptTexts(const PreparedTextsPtr& prepared);
    // For a keystroke on the tree: ends the job on its way for these fields, if any, and uses its texts.
    void _awaitTexts(const std::shared_ptr<const FolderTree>& tree, const CredentialFilter& filter);
    void _installTexts(const PreparedTextsPtr& prepared, const std::shared_ptr<const FolderTree>& tree);
    void _dropTextJob();
    void _clearTexts();

    StateRoots& _roots;
    VaultListStates& _lists;
    std::shared_ptr<ErrorReporter> _reporter;
    // The elements the trees show: the lists' own, except while a change of a large vault that
    // the trees already show waits for the next turn of the loop, so that the lists and the
    // trees of one change are not made in one task. A search or a filter set meanwhile takes the
    // new elements first.
    std::shared_ptr<const ShownElements> _shown = std::make_shared<const ShownElements>();
    std::optional<CurrentVault> _shownVault;
    bool _releasePending = false;
    bool _releasing = false;
    // What a vault just opened shows, made ahead (declared before the notifiers below: they
    // read it when they are first computed, as they are made).
    std::optional<TreeMadeAhead> _treeAhead;
    // Changed to show the lists' elements now; the trees follow _shownElements.
    CascadeValueNotifier<int> _elementReleases;
    CascadeValueNotifier<std::uint64_t> _shownElements;
    std::uint64_t _computeShownElements();
    void _releaseElements();
    // The search index of a large vault's new tree, made in a turn of its own when no search
    // needs it at once.
    bool _warmingPending = false;
    void _warmTexts();
    std::optional<TreeInputs> _filteredInputs;
    std::optional<TreeInputs> _rootInputs;
    // The tree made ahead for exactly these inputs, if one was offered.
    std::shared_ptr<const FolderTree> _takeTreeAhead(const TreeInputs& inputs);
    // What was made ahead with the tree taken, each part until it is used or the tree is no
    // longer the whole tree. The tree holds the credentials its parts point to; of the elements,
    // only the folders are kept (to tell whether the picker's rows still hold), so the account
    // list they were made with goes once the strengths arrive.
    struct MadeWithTree {
        std::shared_ptr<const FolderTree> tree;
        FolderStateList folders;
        QString rootName;
        std::optional<std::vector<const CredentialElementState*>> credentialsInOrder;
        std::optional<FolderRows> folderRows;
        std::optional<FolderRows> unsearchedFolderRows;
    };
    std::optional<MadeWithTree> _madeWithTree;
    // The folder picker's rows made ahead, while they are shown.
    std::shared_ptr<const FolderRows> _pickerRowsMadeAhead;
    // The tree of the current elements under a filter other than none (the whole tree serves none).
    std::optional<CredentialFilter> _filteredTreeFilter;
    std::shared_ptr<const FolderTree> _filteredTreeValue;
    // The filtered tree of the elements just replaced, kept while the new one is made.
    std::optional<TreeInputs> _formerFilteredInputs;
    std::shared_ptr<const FolderTree> _formerFilteredTree;
    // The credentials' search texts, laid out for the tree being searched and carried over to
    // the next one; emptied as soon as no vault's elements are listed.
    SearchTextCache _searchTexts{_reporter};
    // The tree being searched, laid flat once for all the keystrokes on it.
    std::unique_ptr<FolderTreeIndex> _searchIndex;
    // The tree the credential list shows now (before a search narrows it).
    std::shared_ptr<const FolderTree> _shownTree;
    // The search that made the credential list's tree from the index's tree, if it did.
    std::optional<std::pair<QString, CredentialFilter>> _lastSearch;
    // Counts the whole trees built anew; a tree followed from the former one has its folders,
    // in the same places, holding as many elements. The folder picker's rows are made for one.
    std::uint64_t _rootShape = 0;
    std::uint64_t _flatFoldersShape = std::uint64_t(-1);
    // What the folder picker's search rows were made from.
    struct PickerInputs {
        FolderStateList folders;
        QString search;
        QString rootName;
    };
    std::optional<PickerInputs> _pickerInputs;
    TextLauncher _textLauncher;
    // The job on its way, if any.
    std::shared_ptr<TextJob> _textJob;
    std::shared_ptr<TextWorkers> _textWorkers;
    // Tells the workers' results whether this object still exists.
    std::shared_ptr<int> _alive = std::make_shared<int>(0);

public:
    // Process-wide: they outlive a vault switch (a vault's lock clears the filter and the search).
    CascadeValueNotifier<QString> searchState;
    CascadeValueNotifier<QString> folderSearchState;
    CascadeValueNotifier<QString> paymentSearchQueryState;
    CascadeValueNotifier<CredentialFilter> credentialFilterState;

    // Everything of the current vault, whatever the filter.
    CascadeValueNotifier<std::shared_ptr<const FolderTree>> rootFolderTreeState;
    // The credential list's tree: filtered, then searched. Without a filter or a search it is
    // the whole tree itself, built once.
    CascadeValueNotifier<std::shared_ptr<const FolderTree>> filteredCredentials;
    // The folder picker's rows: the root, then every folder.
    CascadeValueNotifier<FolderRows> flatFolderListState;
    // The same narrowed by the folder picker's search on folder names.
    CascadeValueNotifier<FolderRows> flatFilteredFolderListState;
    // Cards then IBANs whose title holds the payment search, folded as the credential search.
    CascadeValueNotifier<PaymentList> filteredPaymentListState;

    void setSearch(const QString& text) {
        _releaseElements();
        searchState.setValue(text);
    }
    void setFolderSearch(const QString& text) { folderSearchState.setValue(text); }
    void storySetPaymentSearchQuery(const QString& text) { paymentSearchQueryState.setValue(text); }
    void resetFilter() {
        _releaseElements();
        credentialFilterState.setValue(CredentialFilter::none());
    }
    // Sets the given fields with their exclusions; the others keep their value.
    void setFilter(const CredentialFilterChange& change) {
        _releaseElements();
        credentialFilterState.setValue(applyFilterChange(credentialFilterState.value(), change));
    }

    // Search texts prepared on a worker: tests run the work when they choose.
    void setTextLauncher(TextLauncher launcher) { _textLauncher = std::move(launcher); }
    // Credentials whose search texts are kept.
    std::size_t searchTextCount() const { return _searchTexts.size(); }
};

// The rows of the credential list for the tree, with the folded folders (ignored while a
// search is under way, so that every match shows).
FolderRows credentialListRows(const FolderTree& tree, const QString& search, const QStringList& foldedFolderIds);

// The payment elements whose title holds the query, both folded for a search: cards first.
PaymentList filterPayments(const CreditCardList& cards, const IbanList& ibans, const QString& query);

}  // namespace kelvaro
