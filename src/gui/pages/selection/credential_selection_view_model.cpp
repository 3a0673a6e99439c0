/*
 * Turns changes of the shared selection into the small state the app bar draws, and turns the
 * bar's commands into changes of that selection or into runs of the move and delete stories. The
 * commands do not write the state: they act on the list states, whose notifier leads to
 * _recompute, and that emits changed when something differs. The stories receive the selection
 * object together with callbacks wrapping the dialogs, toasts and grouped notification. These
 * callbacks capture copies of the ports and not the view-model.
 */
#include "gui/pages/selection/credential_selection_view_model.h"

#include "foundation/async.h"
#include "gui/l10n/exception_translations.h"
#include "gui/notifications/kelvaro_notifications.h"

namespace kelvaro {

namespace {

// The picker answers none when closed; the story takes a null folder for that.
QCoro::Task<FolderRowPtr> pickFolderOrNull(
    std::function<QCoro::Task<std::optional<FolderRowPtr>>(std::vector<CredentialPtr>)> pick,
    CredentialElements elements) {
    // Calling an empty std::function throws, so a missing dialog is treated like a picker closed
    // without a choice.
    if (!pick) co_return FolderRowPtr{};
    // pick is a by-value parameter and so lives in this coroutine's frame until the answer
    // arrives. That matters when the function behind it is a coroutine lambda that still reads its
    // captures after suspending.
    auto ask = pick(std::move(elements));
    const std::optional<FolderRowPtr> chosen = co_await std::move(ask);
    co_return chosen ? *chosen : FolderRowPtr{};
}

QCoro::Task<bool> confirmOrRefuse(std::function<QCoro::Task<bool>(TextFn, std::optional<TextFn>)> confirm,
                                  TextFn message) {
    // With nobody to ask, the answer is no, so a missing dialog never counts as consent to delete.
    if (!confirm) co_return false;
    auto ask = confirm(std::move(message), std::nullopt);
    co_return co_await std::move(ask);
}

}  // namespace

CredentialSelectionViewModel::CredentialSelectionViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), _d(std::move(dependencies)) {
    _subscription = _d.listStates->selectedCredentials.valueNotifier.subscribe([this] { _recompute(); });
    // Covers a selection that already exists when the bar is built; until this call the state
    // holds its defaults.
    _recompute();
}

CredentialSelectionViewModel::~CredentialSelectionViewModel() {
    *_alive = false;
}

// Folders are refused whatever the level. An element that is not shared, or is marked
// isOneElementSharedVault, passes without a look at the level; the other shared ones pass only
// when changesContent accepts it.
bool CredentialSelectionViewModel::isSelectable(const CredentialElementState& element, AccessLevel level) {
    if (element.kind() == CredentialKind::folder) return false;
    return !element.isShared() || element.isOneElementSharedVault || changesContent(level);
}

// Uses the aliasing constructor of shared_ptr: the result points at the member but shares
// ownership of the whole CredentialListStates, so a story may hold it longer than the bar exists.
std::shared_ptr<CredentialSelectionState> CredentialSelectionViewModel::_selection() const {
    // The stories reset the selection the list shows: the same object, kept alive by the states.
    return std::shared_ptr<CredentialSelectionState>(_d.listStates, &_d.listStates->selectedCredentials);
}

void CredentialSelectionViewModel::_recompute() {
    const auto& selection = _d.listStates->selectedCredentials.valueNotifier.value();
    SelectionAppBarState next;
    // Follows whether a selection exists at all, not how many credentials are in it.
    next.active = selection.has_value();
    next.count = nbSelected(selection);
    next.unselectAllEnabled = next.count > 0;
    next.moveEnabled = next.count > 0;
    // The notifier may report changes that leave these four fields alone, and those need no
    // redraw. The new state is stored before the signal because the bar reads state() while
    // handling it.
    if (next == _state) return;
    _state = next;
    emit changed();
}

void CredentialSelectionViewModel::onClose() {
    _d.listStates->selectedCredentials.reset();
}

void CredentialSelectionViewModel::onUnselectAll() {
    if (_state.count > 0) _d.listStates->selectedCredentials.unselectAll();
}

void CredentialSelectionViewModel::onSelectAll() {
    const auto tree = _d.filteredTree ? _d.filteredTree() : nullptr;
    // Without a tree the current selection stays as it is and is not replaced by an empty one.
    if (!tree) return;
    auto accessLevel = _d.accessLevel;
    CredentialList all = tree->allElementsWhere([&accessLevel](const CredentialElementState& element) {
        // The level is looked up for shared elements only; a personal one counts as owned without
        // a call.
        const AccessLevel level =
            element.isShared() && accessLevel ? accessLevel(element.id) : AccessLevel::OwnerAccess;
        return isSelectable(element, level);
    });
    _d.listStates->selectedCredentials.selectAll(std::move(all));
}

QCoro::Task<void> CredentialSelectionViewModel::onMove() {
    // The bar disables its move button at a count of 0, but this public method can be called
    // without the button and so checks again.
    if (_state.count == 0 || !_d.storyMoveSelected) co_return;
    auto alive = _alive;
    const auto toasts = _d.toasts;
    MoveSelectedCallbacks cb;
    cb.onError = [toasts] {
        if (toasts.error) toasts.error(qtTrId("selection_move_failed"));
    };
    cb.onSuccess = [toasts] {
        if (toasts.success) toasts.success(qtTrId("selection_moved"));
    };
    cb.pickFolder = [pick = _d.dialogs.pickFolder](CredentialElements elements) {
        return pickFolderOrNull(pick, std::move(elements));
    };
    auto story = _d.storyMoveSelected(_selection(), std::move(cb));
    co_await std::move(story);
}

QCoro::Task<void> CredentialSelectionViewModel::onDelete() {
    if (!_d.storyDeleteSelected) co_return;
    // Read once at the start, so the question keeps naming the number selected when deletion was
    // asked for, even if the selection changes while the story runs.
    const int count = _state.count;
    const auto toasts = _d.toasts;
    const auto dialogs = _d.dialogs;
    auto isShown = _d.isShown;
    DeleteSelectedCallbacks cb;
    cb.onHasTotp = [dialogs, isShown] {
        // Tested when the story calls back, not when it starts, since the bar may have gone in
        // between. A missing isShown counts as shown.
        if (!dialogs.inform || (isShown && !isShown())) return;
        detach(dialogs.inform([] { return qtTrId("credential_delete_forbidden_text"); },
                              [] { return qtTrId("credential_delete_forbidden_title"); }),
               QStringLiteral("selectionDeletionForbidden"));
    };
    cb.confirm = [confirm = dialogs.confirmDeletion, count] {
        // A count of 1 takes a text without a number, while 3 puts 3 into the prompt. Both lambdas
        // are wrapped in TextFn because they have different types and the conditional needs a
        // common one.
        TextFn message =
            count == 1 ? TextFn([] { return qtTrId("credential_delete_confirm"); })
                       : TextFn([count] { return qtTrId("vault_content_delete_multiple_items_prompt").arg(count); });
        return confirmOrRefuse(confirm, std::move(message));
    };
    cb.onNotAllowed = [toasts] {
        if (toasts.warning) toasts.warning(qtTrId("selection_delete_not_allowed"));
    };
    cb.onPartialFailure = [notify = _d.notifyMultiple](DeletionFailures failures) {
        if (!notify) return;
        std::vector<std::pair<QString, NotificationType>> lines;
        // The success line comes first, followed by one error line for each failure, so two
        // failures give three lines.
        lines.emplace_back(qtTrId("selection_deleted"), NotificationType::success);
        for (const auto& [element, failure] : failures) {
            // A null element yields an empty name. Passing both texts to one arg call fills the
            // placeholders in a single pass, so a name containing %2 is not mistaken for a
            // placeholder.
            lines.emplace_back(qtTrId("vault_content_delete_multiple_error")
                                   .arg(element ? element->name : QString(), errorText(failure.get())),
                               NotificationType::error);
        }
        notify(lines);
    };
    cb.onError = [toasts] {
        if (toasts.error) toasts.error(qtTrId("selection_delete_failed"));
    };
    auto story = _d.storyDeleteSelected(_selection(), std::move(cb));
    co_await std::move(story);
}

}  // namespace kelvaro
