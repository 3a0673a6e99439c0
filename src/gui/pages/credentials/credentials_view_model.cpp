/*
 * Turns the tree states, folded folders and selection into a flat vector of rows and one view
 * state, and passes user actions back to those states. A change in a watched state goes through
 * _schedule, which merges a burst of changes into one refresh. That refresh fills _state before
 * _buildRows runs, since _row reads the expanded key from it, and the difference between old and
 * new rows decides which row signal is sent. Folding, searching, filtering and selecting come back
 * through this loop, while expanding a credential is applied at once because its key lives in
 * _state.
 */
#include "gui/pages/credentials/credentials_view_model.h"

#include "business_logic/business_state/element_states/connector_account_state.h"
#include "business_logic/business_state/element_states/internet_account_state.h"
#include "business_logic/business_state/element_states/secure_code_state.h"

#include <QMetaObject>
#include <QSet>

#include <algorithm>
#include <functional>

namespace kelvaro {

// The element is compared as a pointer, so equal content held in two objects makes the rows
// unequal. A field left out of this comparison would change without _buildRows reporting the row.
bool CredentialRow::operator==(const CredentialRow& o) const {
    return element == o.element && key == o.key && depth == o.depth && isFolder == o.isFolder && folded == o.folded &&
           contentBelow == o.contentBelow && guidesBelow == o.guidesBelow && forcedUnfolded == o.forcedUnfolded &&
           level == o.level && accessesButton == o.accessesButton && folderMenu == o.folderMenu &&
           expanded == o.expanded && shield == o.shield && strength == o.strength && sharedMark == o.sharedMark &&
           credentialMenu == o.credentialMenu && checkBox == o.checkBox && checked == o.checked &&
           recipients == o.recipients;
}

void joinTreeRows(std::vector<CredentialRow>& rows) {
    // From the last row up: a row at depth d ends the runs of levels d and deeper, and is itself
    // a later child for the line of level d - 1.
    constexpr int kLevels = 64;
    // Bit i is set while a row further down is a child of the folder at depth i. For depths 0, 1,
    // 2, 1 read from the bottom: the last row gets 0 and sets bit 0, the row at depth 2 gets 1 and
    // adds bit 1, the row above it masks bit 1 away and gets 1, and the root gets 0.
    std::uint64_t laterChild = 0;
    for (std::size_t i = rows.size(); i-- > 0;) {
        CredentialRow& row = rows[i];
        // The clamp keeps the shifts below within the 64 bits of the mask; deeper rows share the
        // last level.
        const int depth = std::clamp(row.depth, 0, kLevels);
        row.contentBelow = i + 1 < rows.size() && row.isFolder && !row.folded && rows[i + 1].depth > row.depth;
        // Keeps bits 0 to depth - 1. Depth 64 has its own case because shifting a 64-bit value by
        // 64 is undefined in C++.
        const std::uint64_t above = depth == kLevels ? ~std::uint64_t(0) : (std::uint64_t(1) << depth) - 1;
        row.guidesBelow = laterChild & above;
        laterChild &= above;
        if (depth > 0) laterChild |= std::uint64_t(1) << (depth - 1);
    }
}

// The count leaves the user out: 1 recipient gives the badge, 2 give "+1" and 5 give "+4". An
// unknown count is not treated as zero, which would show the badge too early.
AccessesLook accessesLook(AccessLevel level, std::optional<int> recipients) {
    AccessesLook look;
    if (level != AccessLevel::OwnerAccess || !recipients) return look;
    look.badge = *recipients <= 1;
    if (*recipients >= 2) look.count = QStringLiteral("+") + QString::number(*recipients - 1);
    return look;
}

QString accessesToolTip(AccessLevel level) {
    return level == AccessLevel::OwnerAccess ? qtTrId("credential_accesses_manage") : qtTrId("credential_accesses_see");
}

namespace {

// Compares what two state objects of one element hold, for elements rebuilt without a real change.
// The kinds are compared first because the static casts below rely on both objects having the same
// type. A content field added to one of these kinds has to be compared here as well, or an
// expanded tile would keep showing its old value.
bool sameContent(const CredentialElementState& a, const CredentialElementState& b) {
    if (a.kind() != b.kind() || a.id != b.id || a.name != b.name || a.parentID != b.parentID ||
        a.isOneElementSharedVault != b.isOneElementSharedVault)
        return false;
    switch (a.kind()) {
        case CredentialKind::internetAccount: {
            const auto& x = static_cast<const InternetAccountState&>(a);
            const auto& y = static_cast<const InternetAccountState&>(b);
            return x.urls == y.urls && x.login == y.login && x.password == y.password && x.note == y.note &&
                   x.totp == y.totp;
        }
        case CredentialKind::secureCode: {
            const auto& x = static_cast<const SecureCodeState&>(a);
            const auto& y = static_cast<const SecureCodeState&>(b);
            return x.code == y.code && x.note == y.note;
        }
        case CredentialKind::connectorAccount: {
            const auto& x = static_cast<const ConnectorAccountState&>(a);
            const auto& y = static_cast<const ConnectorAccountState&>(b);
            return x.url == y.url && x.login == y.login && x.password == y.password && x.note == y.note &&
                   x.accountData == y.accountData;
        }
        case CredentialKind::folder:
            break;  // a folder has no tile
    }
    return false;
}

}  // namespace

// The strength and level are compared apart from the element because they come from the row, not
// from the element's state. The same pointer settles the matter without comparing fields;
// sameContent decides for two different objects.
bool sameTile(const CredentialRow& shown, const CredentialRow& next) {
    if (!shown.element || !next.element || !(shown.key == next.key) || shown.level != next.level ||
        shown.strength != next.strength)
        return false;
    return shown.element == next.element || sameContent(*shown.element, *next.element);
}

CredentialsViewModel::CredentialsViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), _d(std::move(dependencies)) {
    // The queued call has this object as its context, so Qt drops it if the view-model is
    // destroyed first. A function supplied by the caller gives no such promise, which is why
    // _schedule also carries the _alive flag.
    if (!_d.later) {
        _d.later = [this](std::function<void()> work) {
            QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
        };
    }
    // The notified value is ignored: refresh reads every state again, so the order in which the
    // states change does not matter.
    auto schedule = [this](const auto&) { _schedule(); };
    _subscriptions.push_back(_d.trees->filteredCredentials.subscribe(schedule));
    _subscriptions.push_back(_d.trees->searchState.subscribe(schedule));
    _subscriptions.push_back(_d.trees->credentialFilterState.subscribe(schedule));
    _subscriptions.push_back(_d.listStates->foldedFolders.valueNotifier.subscribe(schedule));
    _subscriptions.push_back(_d.listStates->selectedCredentials.valueNotifier.subscribe(schedule));
    if (_d.accounts) {
        _subscriptions.push_back(_d.accounts->subscribe([this] {
            // The index points into the old list's entries, so it is dropped at once rather than
            // in the delayed refresh. The next refresh finds it empty and builds it again.
            _strengths.reset();
            _schedule();
        }));
    }
    // Gives the first state and rows before the constructor returns, without waiting for the event
    // loop.
    refresh();
}

CredentialsViewModel::~CredentialsViewModel() {
    *_alive = false;
}

// Several calls before the work runs lead to a single refresh. A direct refresh in the meantime
// clears _pending, and the queued work then does nothing.
void CredentialsViewModel::_schedule() {
    if (_pending) return;
    _pending = true;
    // The flag is captured by value as a shared pointer, so it outlives the view-model. It must be
    // tested before _pending, which is a member and can't be read once the object is gone.
    _d.later([this, alive = _alive] {
        if (*alive && _pending) refresh();
    });
}

int CredentialsViewModel::indexOf(const CredentialKey& key) const {
    for (int i = 0; i < int(_rows.size()); ++i)
        if (_rows[i].key == key) return i;
    return -1;
}

// Builds a vector sorted by account address for the binary search in _strengthOf. The vector is
// created even without an account list, so that _strengthOf can dereference the optional after
// this call.
void CredentialsViewModel::_indexStrengths() {
    _strengths.emplace();
    if (!_d.accounts) return;
    const InternetAccountList& accounts = _d.accounts->value();
    _strengths->reserve(std::size_t(
        std::count_if(accounts.begin(), accounts.end(), [](const auto& shown) { return shown.strength.has_value(); })));
    for (const ShownInternetAccount& shown : accounts)
        if (shown.strength) _strengths->emplace_back(shown.account.get(), &*shown.strength);
    // std::less gives pointers to unrelated objects a total order, which the plain operator does
    // not guarantee. The search in _strengthOf must use the same order.
    std::sort(_strengths->begin(), _strengths->end(),
              [](const auto& a, const auto& b) { return std::less<>()(a.first, b.first); });
}

// Looks for this very object, not for an equal id: a state object that the account list does not
// hold has no strength here. _strengths must be filled first, as refresh does.
const DetailedStrength* CredentialsViewModel::_strengthOf(const InternetAccountState& account) const {
    const auto found = std::lower_bound(
        _strengths->begin(), _strengths->end(), &account,
        [](const auto& entry, const InternetAccountState* wanted) { return std::less<>()(entry.first, wanted); });
    return found != _strengths->end() && found->first == &account ? found->second : nullptr;
}

void CredentialsViewModel::refresh() {
    // Cleared at the start so that a change made by a slot during this refresh can schedule
    // another one.
    _pending = false;
    if (!_strengths) _indexStrengths();
    const auto tree = _d.trees->filteredCredentials.value();
    // Starts from the current state to carry over the expanded key, and the shield counts when no
    // accountCount is given.
    CredentialsViewState next = _state;
    next.search = _d.trees->searchState.value();
    next.filter = _d.trees->credentialFilterState.value();
    next.hasFilters = next.filter.hasFilters();
    next.clearVisible = !next.search.isEmpty() || next.hasFilters;
    next.selectionActive = _d.listStates->selectedCredentials.valueNotifier.value().has_value();

    // A missing tree counts as an empty one. The search and filters then tell a vault with nothing
    // to list from one where nothing matches.
    const bool emptyTree = !tree || tree->listItemCount() == 0;
    if (!emptyTree)
        next.body = CredentialsBody::list;
    else
        next.body = next.clearVisible ? CredentialsBody::noMatch : CredentialsBody::empty;

    if (_d.accountCount) {
        next.shield = {_d.accountCount(AggStrength::red), _d.accountCount(AggStrength::orange),
                       _d.accountCount(AggStrength::green)};
    }
    next.showStatistics = tree && tree->hasAtLeastOnePassword() && next.shield.total() > 0;

    const QStringList& folded = _d.listStates->foldedFolders.valueNotifier.value();
    const QStringList folderIds = tree ? tree->allSubFolderIds() : QStringList();
    // Exactly one folder id hides the control. Otherwise the sizes are compared: with 4 ids, 4
    // folded folders offer expandAll and 3 offer collapseAll. Without a tree and with nothing
    // folded, 0 equals 0 and gives expandAll.
    if (folderIds.size() == 1)
        next.bulkFolding = BulkFolding::hidden;
    else if (folded.size() == folderIds.size())
        next.bulkFolding = BulkFolding::expandAll;
    else
        next.bulkFolding = BulkFolding::collapseAll;

    // The expanded credential stays expanded while it is listed, whatever the rebuilds.
    _state = next;
    // _state has to be stored by now, because the rows are built from its search and expanded key.
    if (tree)
        _buildRows(*tree);
    else if (!_rows.empty()) {
        _rows.clear();
        emit rowsChanged();
    }
    // Checked against the new rows, so it must follow their building. A credential that left the
    // list, for instance inside a folder just folded, does not reopen when it comes back.
    if (_state.expanded && indexOf(*_state.expanded) < 0) _state.expanded.reset();
    emit changed();
}

// Builds one row from a tree item. Folders return early, leaving the credential fields at their
// defaults, so that a folder never has a check box or a shield. The guide lines and contentBelow
// depend on neighbouring rows and are set later by joinTreeRows.
CredentialRow CredentialsViewModel::_row(const CredentialElementWithDepthAndFoldState& item,
                                         const CredentialSelectionList& selection) {
    CredentialRow row;
    row.element = item.element;
    const CredentialElementState& element = *item.element;
    row.key = credentialKeyOf(element);
    row.depth = item.depth;
    row.forcedUnfolded = item.isForcedUnfolded;
    const bool shared = element.isShared();
    // The level is asked for shared elements alone; the others belong to the user, which is also
    // the fallback when no accessLevel is given.
    row.level = shared && _d.accessLevel ? _d.accessLevel(element.id) : AccessLevel::OwnerAccess;
    if (element.kind() == CredentialKind::folder) {
        const auto& folder = static_cast<const FolderState&>(element);
        row.isFolder = true;
        row.folded = item.isFolded;
        row.accessesButton = folder.isSharedVault && _d.accessesOffered && _d.accessesOffered();
        if (row.accessesButton) row.recipients = _recipientsOf(element.id);
        // A shared vault's own folder has its menu at every level, while a folder inside one needs
        // a level that may change content.
        if (!shared || folder.isSharedVault || changesContent(row.level))
            row.folderMenu =
                folder.isSharedVault ? FolderMenuKind::sharedFolderMenuButton : FolderMenuKind::folderMenuButton;
        // The entries are asked for the ordinary menu alone; the shared folder's menu stays
        // whatever its content.
        if (row.folderMenu == FolderMenuKind::folderMenuButton && _d.folderMenuHasEntries &&
            !_d.folderMenuHasEntries(static_cast<const FolderForDisplay&>(element), row.level))
            row.folderMenu = FolderMenuKind::none;
        return row;
    }
    row.expanded = item.isForcedUnfolded || (_state.expanded && *_state.expanded == row.key);
    if (element.kind() == CredentialKind::internetAccount) {
        const auto& account = static_cast<const InternetAccountState&>(element);
        if (account.hasPassword()) {
            if (const DetailedStrength* strength = _strengthOf(account)) row.strength = *strength;
            // A password whose strength is not in the index shows the unknown shield, whereas an
            // account without password has no shield at all.
            row.shield = row.strength ? row.strength->aggStrength : AggStrength::unknown;
        }
    }
    row.sharedMark = shared && !element.isOneElementSharedVault;
    // A credential shared alone keeps its accesses button during a multiple selection too.
    if (element.isOneElementSharedVault) {
        row.accessesButton = _d.accessesOffered && _d.accessesOffered();
        if (row.accessesButton) row.recipients = _recipientsOf(element.id);
    }
    // Menus and check boxes exclude each other. A selection that exists but is empty still counts
    // as a multiple selection.
    if (!selection) {
        if (element.isOneElementSharedVault) {
            row.credentialMenu = CredentialMenuKind::sharedCredentialActionMenu;
        } else if (!shared || changesContent(row.level))
            row.credentialMenu = CredentialMenuKind::credentialActionMenu;
        if (row.credentialMenu == CredentialMenuKind::credentialActionMenu && _d.credentialMenuHasEntries &&
            !_d.credentialMenuHasEntries(element, row.level))
            row.credentialMenu = CredentialMenuKind::none;
    } else if (changesContent(row.level) || element.isOneElementSharedVault) {
        row.checkBox = true;
        row.checked = isSelectedByKey(element, selection);
    }
    return row;
}

void CredentialsViewModel::_buildRows(const FolderTree& tree) {
    const FolderRows items =
        credentialListRows(tree, _state.search, _d.listStates->foldedFolders.valueNotifier.value());
    const auto& selection = _d.listStates->selectedCredentials.valueNotifier.value();
    std::vector<CredentialRow> next;
    next.reserve(items.size());
    for (const auto& item : items) next.push_back(_row(item, selection));
    joinTreeRows(next);

    // The shape is the count, order and identity of the elements. If it holds, the indexes
    // gathered in changedRows fit the old and the new rows alike; once it breaks, the loop stops
    // and they are ignored.
    bool sameShape = next.size() == _rows.size();
    std::vector<int> changedRows;
    for (std::size_t i = 0; sameShape && i < next.size(); ++i) {
        // The tile of an expanded account shows its strength: made again when that changes.
        if (next[i].element != _rows[i].element || !(next[i].key == _rows[i].key) ||
            (next[i].expanded && next[i].strength != _rows[i].strength))
            sameShape = false;
        else if (!(next[i] == _rows[i]))
            changedRows.push_back(int(i));
    }
    // The rows are replaced before the signals, so that a slot calling rows() sees the new ones,
    // and before _dropUnlistedCounts, which reads them.
    _rows = std::move(next);
    _dropUnlistedCounts();
    if (!sameShape)
        emit rowsChanged();
    else if (!changedRows.empty())
        emit rowsUpdated(changedRows);
}

std::optional<int> CredentialsViewModel::_recipientsOf(const QString& elementId) {
    if (!_d.recipientCount) return std::nullopt;
    // The first request for an id subscribes to its count, and later builds reuse that
    // subscription. A null answer is not stored, so the next build asks again.
    auto found = _counts.find(elementId);
    if (found == _counts.end()) {
        FollowedCount followed;
        followed.count = _d.recipientCount(elementId);
        if (!followed.count) return std::nullopt;
        followed.subscription = followed.count->subscribe([this] { _schedule(); });
        found = _counts.emplace(elementId, std::move(followed)).first;
    }
    return found->second.count->value();
}

void CredentialsViewModel::_dropUnlistedCounts() {
    if (_counts.empty()) return;
    QSet<QString> listed;
    for (const CredentialRow& row : _rows)
        if (row.accessesButton && row.element) listed.insert(row.element->id);
    // erase returns the following iterator, so the loop goes on without touching the erased entry.
    for (auto it = _counts.begin(); it != _counts.end();)
        it = listed.contains(it->first) ? std::next(it) : _counts.erase(it);
}

// Works on the rows last built; a key no longer among them is ignored, as is a row held open by
// the tree. A folder is only switched in foldedFolders, and its row follows with the next refresh.
void CredentialsViewModel::onRowTapped(const CredentialKey& key) {
    const int index = indexOf(key);
    if (index < 0) return;
    CredentialRow& row = _rows[index];
    if (row.forcedUnfolded) return;
    if (row.isFolder) {
        _d.listStates->foldedFolders.switchFolderState(key.id);
        return;
    }
    // At most two rows change. With row 2 expanded, a tap on row 5 touches 5 and 2, and a second
    // tap on row 5 touches 5 alone.
    std::vector<int> touched{index};
    if (_state.expanded && *_state.expanded == key) {
        _state.expanded.reset();
    } else {
        if (_state.expanded) {
            const int previous = indexOf(*_state.expanded);
            if (previous >= 0) touched.push_back(previous);
        }
        _state.expanded = key;
    }
    for (int i : touched)
        _rows[i].expanded = _rows[i].forcedUnfolded || (_state.expanded && *_state.expanded == _rows[i].key);
    emit rowsUpdated(touched);
    emit changed();
}

void CredentialsViewModel::onBulkFoldingPressed() {
    const auto tree = _d.trees->filteredCredentials.value();
    // The action follows the control as last shown, while the tree is read now, so collapsing
    // covers its current folders.
    switch (_state.bulkFolding) {
        case BulkFolding::hidden:
            return;
        case BulkFolding::expandAll:
            _d.listStates->foldedFolders.bulkSetFoldingState({});
            return;
        case BulkFolding::collapseAll:
            _d.listStates->foldedFolders.bulkSetFoldingState(tree ? tree->allSubFolderIds() : QStringList());
            return;
    }
}

void CredentialsViewModel::onSearch(const QString& text) {
    _d.trees->setSearch(text);
}

// Changes two states, yet with the queued default the rows are rebuilt once.
void CredentialsViewModel::onClear() {
    _d.trees->setSearch(QString());
    _d.trees->resetFilter();
}

void CredentialsViewModel::onFilterChanged(const CredentialFilterChange& change) {
    _d.trees->setFilter(change);
}

void CredentialsViewModel::onResetFilter() {
    _d.trees->resetFilter();
}

void CredentialsViewModel::onSelectionToggled(const CredentialKey& key, bool selected) {
    const int index = indexOf(key);
    if (index < 0) return;
    auto& selection = _d.listStates->selectedCredentials;
    if (selected) {
        // Rebuilt states of one element are different objects, so the test goes by key; a pointer
        // test could select the same credential twice.
        if (!isSelectedByKey(*_rows[index].element, selection.valueNotifier.value()))
            selection.select(_rows[index].element);
    } else {
        unselectByKey(selection, *_rows[index].element);
    }
}

}  // namespace kelvaro
