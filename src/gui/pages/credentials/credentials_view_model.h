#pragma once
// The logic of the credentials tab: the rows of the credential list (folders folded or not,
// one credential expanded), what the area shows (the list, the empty-vault text or "no match"),
// the password-strength bar, the bulk folding control, the search and the filters. It reads
// the tree states and the folded folders and never builds a tree itself.

#include "business_logic/business_to_ui_model/tree/credential_list_states.h"
#include "business_logic/business_to_ui_model/tree/folder_tree_states.h"
#include "business_logic/external_models/elements/access_level.h"
#include "business_logic/services/password/password_strength.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace kelvaro {

enum class CredentialsBody { empty, list, noMatch };
enum class BulkFolding { hidden, expandAll, collapseAll };
enum class FolderMenuKind { none, folderMenuButton, sharedFolderMenuButton };
enum class CredentialMenuKind { none, credentialActionMenu, sharedCredentialActionMenu };

struct ShieldCounts {
    int red = 0;
    int orange = 0;
    int green = 0;
    int total() const { return red + orange + green; }
    // Each segment's share of 100, integer-divided; a share of 0 takes no width.
    int share(int count) const { return total() == 0 ? 0 : count * 100 / total(); }
    bool operator==(const ShieldCounts&) const = default;
};

// One row of the list, with everything its tile shows.
struct CredentialRow {
    std::shared_ptr<const CredentialElementState> element;
    CredentialKey key;
    int depth = 0;
    bool isFolder = false;
    bool folded = false;
    bool forcedUnfolded = false;
    // An open folder whose next row lies deeper: the line under its chevron leads somewhere.
    bool contentBelow = false;
    // The guide lines at the row's left, one per level above it: bit i set when the line of the
    // folder at depth i goes on under this row to a later child of that folder.
    std::uint64_t guidesBelow = 0;
    AccessLevel level = AccessLevel::OwnerAccess;
    // Folders.
    bool accessesButton = false;  // a shared vault's own folder, or a credential shared alone
    // The number of recipients of that shared vault, the user included; none until known.
    std::optional<int> recipients;
    FolderMenuKind folderMenu = FolderMenuKind::none;
    // Credentials.
    bool expanded = false;
    std::optional<AggStrength> shield;  // none: no shield (no password, not an account)
    // An account's strength as the account list shows it, which its tile shows when expanded.
    std::optional<DetailedStrength> strength;
    bool sharedMark = false;  // inside a shared folder
    CredentialMenuKind credentialMenu = CredentialMenuKind::none;
    bool checkBox = false;  // during a multiple selection
    bool checked = false;

    bool operator==(const CredentialRow& other) const;
};

// What the accesses button shows beside its group icon. An owner alone in the shared vault sees
// an amber " ! " badge, an owner with others "+" and their number; the other levels, and an
// owner before the count is known, see the icon alone.
struct AccessesLook {
    bool badge = false;
    QString count;
    bool operator==(const AccessesLook&) const = default;
};
AccessesLook accessesLook(AccessLevel level, std::optional<int> recipients);
// Sets what joins the rows of a flat tree: each open folder's line under its chevron, and each
// row's guide lines, which run down to the last child of their folder and no further.
void joinTreeRows(std::vector<CredentialRow>& rows);
// "Manage access" to an owner, "See accesses" to the other levels.
QString accessesToolTip(AccessLevel level);

// Whether the expanded tile made for `shown` still shows `next` as it is: the same element by
// kind and id, with the same content, strength and access level. Rebuilt states of an unchanged
// element are new objects: the tile and what it holds (a password shown, a one-time code
// running) are kept for them.
bool sameTile(const CredentialRow& shown, const CredentialRow& next);

struct CredentialsViewState {
    CredentialsBody body = CredentialsBody::empty;
    bool showStatistics = false;
    ShieldCounts shield;
    BulkFolding bulkFolding = BulkFolding::expandAll;
    QString search;
    CredentialFilter filter;
    bool hasFilters = false;
    // The footer's clear button.
    bool clearVisible = false;
    bool selectionActive = false;
    std::optional<CredentialKey> expanded;
    bool operator==(const CredentialsViewState&) const = default;
};

class CredentialsViewModel final : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        FolderTreeStates* trees = nullptr;
        CredentialListStates* listStates = nullptr;
        // The user's level on an element (owner outside shared vaults).
        std::function<AccessLevel(const QString& elementId)> accessLevel;
        // Internet accounts with a password at that aggregate level, and the list they count,
        // which shows each account's strength.
        std::function<int(AggStrength)> accountCount;
        Observable<InternetAccountList>* accounts = nullptr;
        // Runs the work once the current cascade pass is over (queued on the event loop by
        // default), so that one change of several states builds the rows once.
        std::function<void(std::function<void()>)> later;
        // Whether a menu would offer anything (none: every menu does); a menu without entry
        // is not shown.
        std::function<bool(const CredentialElementState&, AccessLevel)> credentialMenuHasEntries;
        std::function<bool(const FolderForDisplay&, AccessLevel)> folderMenuHasEntries;
        // Whether the accesses page of a shared vault can be opened in the current vault (none: never).
        std::function<bool()> accessesOffered;
        // The number of recipients of the shared vault that holds an element, followed while its
        // row is listed (none: no number is shown).
        std::function<std::shared_ptr<Observable<std::optional<int>>>(const QString& elementId)> recipientCount;
    };

    explicit CredentialsViewModel(Dependencies dependencies, QObject* parent = nullptr);
    ~CredentialsViewModel() override;

    const CredentialsViewState& state() const { return _state; }
    const std::vector<CredentialRow>& rows() const { return _rows; }
    // The row of the element, or -1.
    int indexOf(const CredentialKey& key) const;

    // A tap on a credential's header or on a folder.
    void onRowTapped(const CredentialKey& key);
    void onBulkFoldingPressed();
    void onSearch(const QString& text);
    // The footer's clear button: no search, no filter.
    void onClear();
    void onFilterChanged(const CredentialFilterChange& change);
    void onResetFilter();
    void onSelectionToggled(const CredentialKey& key, bool selected);

    // Builds the state and rows now (the subscriptions do it after each change).
    void refresh();

signals:
    // Anything but the rows changed.
    void changed();
    // The rows changed; the list reloads them.
    void rowsChanged();
    // Only these rows changed (same count, same elements).
    void rowsUpdated(const std::vector<int>& indexes);

private:
    void _schedule();
    void _buildRows(const FolderTree& tree);
    CredentialRow _row(const CredentialElementWithDepthAndFoldState& item, const CredentialSelectionList& selection);
    // The strengths of the account list by account object, made again when the list changes:
    // sorted by address, two pointers an account weighed.
    void _indexStrengths();
    // None for an account the list shows without strength (or does not show).
    const DetailedStrength* _strengthOf(const InternetAccountState& account) const;

    // The count of a listed shared vault's row, followed; the rows made last say which stay.
    std::optional<int> _recipientsOf(const QString& elementId);
    void _dropUnlistedCounts();

    Dependencies _d;
    struct FollowedCount {
        std::shared_ptr<Observable<std::optional<int>>> count;
        Subscription subscription;
    };
    std::map<QString, FollowedCount> _counts;
    // Into the list's entries: dropped as soon as the list changes.
    std::optional<std::vector<std::pair<const InternetAccountState*, const DetailedStrength*>>> _strengths;
    CredentialsViewState _state;
    std::vector<CredentialRow> _rows;
    std::vector<Subscription> _subscriptions;
    bool _pending = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace kelvaro
