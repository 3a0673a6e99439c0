/*
 * Turns the shared folder tree state into rows for a picker and handles the choice of one. A
 * change of the filtered list rebuilds the rows, while a change of the search text only emits
 * changed. Search edits go to the tree state, which supplies the filtered list, so nothing is
 * filtered here.
 */
#include "gui/pages/credentials/folder_picker_view_model.h"

namespace kelvaro {

FolderPickerViewModel::FolderPickerViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), _d(std::move(dependencies)) {
    _subscriptions.push_back(_d.trees->flatFilteredFolderListState.subscribe([this](const auto&) { _build(); }));
    _subscriptions.push_back(_d.trees->folderSearchState.subscribe([this](const auto&) { emit changed(); }));
    _build();
}

FolderPickerViewModel::~FolderPickerViewModel() {
    *_alive = false;
}

const QString& FolderPickerViewModel::search() const {
    return _d.trees->folderSearchState.value();
}

void FolderPickerViewModel::_build() {
    _rows.clear();
    for (const auto& item : _d.trees->flatFilteredFolderListState.value()) {
        CredentialRow row;
        row.element = item.element;
        row.key = credentialKeyOf(*item.element);
        row.depth = item.depth;
        row.isFolder = true;
        _rows.push_back(std::move(row));
    }
    // Every folder of the picker is open: the line under its chevron joins the sub-folders that follow.
    joinTreeRows(_rows);
    emit rowsChanged();
}

QCoro::Task<void> FolderPickerViewModel::onTapped(CredentialKey key) {
    FolderRowPtr folder;
    for (const auto& row : _rows)
        if (row.key == key) folder = std::dynamic_pointer_cast<const FolderForDisplay>(row.element);
    // An unknown key, a row that is not a folder and a barred folder all end here, before any
    // question is asked.
    if (!folder || _d.unusable.contains(folder->id)) co_return;
    // The view model may be destroyed while the question is open, so the flag and the callback are
    // copied into the coroutine and members are read again only after the flag is checked.
    auto alive = _alive;
    auto confirm = _d.confirm;
    const QString name = folder->name;
    auto ask = confirm([name] { return qtTrId("pick_folder").arg(name); });
    const bool ok = co_await std::move(ask);
    if (!ok || !*alive) co_return;
    if (_d.isShown && !_d.isShown()) co_return;
    if (_d.onChosen) _d.onChosen(folder);
}

void FolderPickerViewModel::onSearch(const QString& text) {
    _d.trees->setFolderSearch(text);
}

void FolderPickerViewModel::onClear() {
    _d.trees->setFolderSearch(QString());
}

}  // namespace kelvaro
