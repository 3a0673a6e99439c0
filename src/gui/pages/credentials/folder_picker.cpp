/*
 * Shows the vault's folders in a dialog and hands the chosen one back through a coroutine, and
 * provides the form field that displays the choice. FolderList joins a view-model to a list and a
 * search footer: taps and searches go down to the view-model, and its signals reload the list or
 * update the footer. showFolderPicker supplies the tree, the unusable folders and the
 * confirmation, then waits for the dialog's answer. The form field runs whatever picker it was
 * given and falls back to the root folder when no choice comes back.
 */
#include "gui/pages/credentials/folder_picker.h"

#include "foundation/async.h"
#include "gui/controls/panels.h"
#include "gui/controls/search_footer.h"
#include "gui/pages/credentials/credential_list_widget.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvaro {

namespace {

// A host that no longer exists counts as a refusal, so nothing is chosen without an explicit yes.
// The parameters are taken by value because a coroutine may still need them after its caller has
// moved on.
QCoro::Task<bool> confirmPick(QPointer<DialogHost> host, TextFn message) {
    if (!host) co_return false;
    auto ask = showConfirmationDialog(
        *host, [] { return qtTrId("dialog_cancel"); }, std::move(message), [] { return qtTrId("dialog_ok"); });
    co_return co_await std::move(ask);
}

}  // namespace

// ---- dialog ----

FolderList::FolderList(FolderPickerViewModel::Dependencies dependencies, QWidget* parent)
    : Dialog<FolderRowPtr>(parent) {
    // A plain QWidget subclass needs this attribute to paint a style sheet background. The object
    // name limits the rule to the dialog itself, so that its children do not inherit the white
    // rounded box.
    setAttribute(Qt::WA_StyledBackground);
    setObjectName(QStringLiteral("folderPicker"));
    setStyleSheet(QStringLiteral("#folderPicker { background: white; border-radius: 8px; }"));
    // These two callbacks may be called after a wait, when the dialog could be gone; the QPointer
    // then reads as null. They are set before the view-model takes the dependencies and replace
    // whatever the caller put there.
    QPointer<FolderList> self(this);
    dependencies.isShown = [self] { return self && !self->isFinished(); };
    dependencies.onChosen = [self](FolderRowPtr folder) {
        if (self) self->finish(std::move(folder));
    };
    _viewModel = new FolderPickerViewModel(std::move(dependencies), this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(8);
    auto* title = new QLabel(this);
    title->setStyleSheet(QStringLiteral("color: #2C5384; font-size: 20px; font-weight: 600; padding: 0 24px;"));
    bindText(title, [] { return qtTrId("folder_picker_title"); });
    column->addWidget(title);

    CredentialListCallbacks callbacks;
    callbacks.isDisabled = [vm = _viewModel](const CredentialRow& row) { return vm->isDisabled(row); };
    callbacks.onTap = [vm = _viewModel](const CredentialRow& row) {
        // onTapped may have to wait for the confirmation, so it is started and left to run; the
        // list's callback returns without the result.
        detach(vm->onTapped(row.key), QStringLiteral("pickFolder"));
    };
    // The list gets the address of the view-model's own rows, not a copy, so a reload is enough to
    // show new ones.
    _list = new CredentialListView(&_viewModel->rows(), std::move(callbacks), true, this);
    column->addWidget(_list, 1);
    connect(_viewModel, &FolderPickerViewModel::rowsChanged, _list, &CredentialListView::reload);

    SearchFooter::Options footer;
    // The view-model may already hold a search when the dialog opens, so the field and its active
    // look both start from it.
    footer.initialText = _viewModel->search();
    footer.searchActive = !_viewModel->search().isEmpty();
    footer.onSearch = [vm = _viewModel](const QString& text) { vm->onSearch(text); };
    footer.onClear = [vm = _viewModel] { vm->onClear(); };
    _footer = new SearchFooter(std::move(footer), this);
    column->addWidget(_footer);
    connect(_viewModel, &FolderPickerViewModel::changed, _footer,
            [this] { _footer->setSearchActive(!_viewModel->search().isEmpty()); });

    // Closing without a choice, as every dialog's buttons do, at the bottom right.
    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(16, 0, 16, 12);
    buttons->addStretch();
    _cancel = new QPushButton(this);
    KelvaroThemeData::setRole(_cancel, "text");
    bindText(_cancel, [] { return qtTrId("dialog_cancel").toUpper(); });
    connect(_cancel, &QPushButton::clicked, this, [this] { cancel(); });
    buttons->addWidget(_cancel);
    column->addLayout(buttons);
}

QSize FolderList::sizeHint() const {
    // Bounded: a long tree scrolls inside rather than running to the window's lower edge.
    return {520, 520};
}

// The host and trees are references and must outlive the wait. isShown and onChosen are left unset
// here because the FolderList constructor fills them.
QCoro::Task<std::optional<FolderRowPtr>> showFolderPicker(DialogHost& host, FolderTreeStates& trees,
                                                          QSet<QString> unusable) {
    FolderPickerViewModel::Dependencies deps;
    deps.trees = &trees;
    deps.unusable = std::move(unusable);
    // The confirmation comes later, from a tap, so it holds a guarded pointer rather than the
    // reference.
    QPointer<DialogHost> hostRef(&host);
    deps.confirm = [hostRef](TextFn message) { return confirmPick(hostRef, std::move(message)); };
    auto* dialog = new FolderList(std::move(deps));
    auto answer = host.open<FolderRowPtr>(dialog);
    co_return co_await std::move(answer);
}

// ---- form field ----

FolderPickerFormField::FolderPickerFormField(FolderRows folders, Picker picker, QWidget* parent)
    : FolderPickerField(parent), _picker(std::move(picker)) {
    // Relies on the root being the first row. With no rows, or a first element that is not a
    // folder, _root stays null and the field starts blank with an empty folderId.
    if (!folders.empty()) _root = std::dynamic_pointer_cast<const FolderForDisplay>(folders.front().element);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* label = new QLabel(this);
    label->setStyleSheet(QStringLiteral("color: #2C5384; font-size: 12px;"));
    bindText(label, [] { return qtTrId("folder_picker_field_label"); });
    column->addWidget(label);
    auto* line = new QHBoxLayout();
    line->setContentsMargins(0, 4, 0, 4);
    _icon = new QLabel(this);
    _name = new QLabel(this);
    _name->setStyleSheet(QStringLiteral("color: #2C5384; font-size: 15px;"));
    line->addWidget(_icon);
    line->addWidget(_name, 1);
    column->addLayout(line);
    auto* underline = new QFrame(this);
    underline->setFixedHeight(1);
    underline->setStyleSheet(QStringLiteral("background: #2C5384;"));
    column->addWidget(underline);
    _show(_root);
}

// The one place that sets _folder, so the icon, the name and folderId() stay in step. Null blanks
// both labels.
void FolderPickerFormField::_show(FolderRowPtr folder) {
    _folder = std::move(folder);
    if (!_folder) {
        _name->clear();
        _icon->clear();
        return;
    }
    const FolderIconLook look = folderIconLook(_folder->id, _folder->isSharedVault, false);
    _icon->setPixmap(iconPixmap(look.icon, look.colour, 24));
    _name->setText(_folder->name);
}

// Each finished run emits folderChosen, even when the choice is the same as before. Without a
// picker the focus is still cleared, but nothing is emitted.
QCoro::Task<void> FolderPickerFormField::open() {
    if (auto* focused = QApplication::focusWidget()) focused->clearFocus();
    if (!_picker) co_return;
    QPointer<FolderPickerFormField> self(this);
    auto pick = _picker();
    const std::optional<FolderRowPtr> chosen = co_await std::move(pick);
    // The form may be closed while the picker is open; past this point members are used, so a
    // destroyed field ends here.
    if (!self) co_return;
    // Closed without a choice: back to the root folder.
    _show(chosen && *chosen ? *chosen : _root);
    emit folderChosen(folderId());
}

void FolderPickerFormField::mouseReleaseEvent(QMouseEvent* event) {
    // An event handler can't wait for the picker, so the task is detached and open() reports the
    // result through its signal.
    if (event->button() == Qt::LeftButton) detach(open(), QStringLiteral("FolderPickerFormField"));
}

}  // namespace kelvaro
