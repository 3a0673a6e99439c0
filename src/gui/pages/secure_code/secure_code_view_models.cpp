/*
 * Holds the form's values and errors, and runs the story that saves them. The form's submit
 * validates and passes a copy of the values to its callback; the page's submit then picks creation
 * or edition by whether it has an id. Both emit changed when their state moves, and the page's
 * switch is meant to be passed on to the form through setEnabled.
 */
#include "gui/pages/secure_code/secure_code_view_models.h"

#include "business_logic/business_to_ui_model/tree/folder_tree.h"
#include "business_logic/stories/elements/element_value_limit.h"
#include "foundation/async.h"
#include "gui/l10n/exception_translations.h"

#include <QLocale>

#include <QPointer>

namespace kelvaro {

SecureCodeFormViewModel::SecureCodeFormViewModel(const SecureCodeState* code,
                                                 std::function<void(SecureCodeFormValues)> onValid, QObject* parent)
    : QObject(parent), _onValid(std::move(onValid)) {
    _values.folderId = kRootFolderIdText;
    if (!code) return;
    _values.name = code->name;
    _values.code = code->code;
    _values.note = code->note.value_or(QString());
    _values.folderId = code->parentID;
    // A missing note and an empty one are treated alike: both start hidden.
    _noteShown = !_values.note.isEmpty();
}

void SecureCodeFormViewModel::setFolder(const QString& id) {
    if (id == _values.folderId) return;
    _values.folderId = id;
    emit changed();
}

void SecureCodeFormViewModel::showNote() {
    if (_noteShown) return;
    _noteShown = true;
    emit changed();
}

void SecureCodeFormViewModel::setEnabled(bool enabled) {
    if (enabled == _enabled) return;
    _enabled = enabled;
    emit changed();
}

void SecureCodeFormViewModel::submit() {
    if (!_enabled) return;
    // A value longer than the synchronisation can carry would never reach the server.
    const auto tooLong = [](const QString& text) -> std::optional<QString> {
        if (fitsElementValueLimit(text)) return std::nullopt;
        return qtTrId("element_value_too_long").arg(QLocale().toString(qlonglong(kMaxElementValueLength)));
    };
    const auto required = [&tooLong](const QString& text) -> std::optional<QString> {
        if (text.isEmpty()) return qtTrId("dialog_field_required");
        return tooLong(text);
    };
    // Each field gets one error at most, as emptiness is tested before length. The note may be
    // empty but has the same limit. A title of one space passes, since only a text without
    // characters counts as empty.
    _errors = {required(_values.name), required(_values.code), tooLong(_values.note)};
    // Emitted even without errors, so that messages from an earlier attempt disappear, and before
    // _onValid, which may lead to the page closing.
    emit changed();
    if (!_errors.any() && _onValid) _onValid(_values);
}

SecureCodeScreenViewModel::SecureCodeScreenViewModel(SecureCodeScreenDependencies dependencies,
                                                     std::optional<QString> id, QObject* parent)
    : QObject(parent), _d(std::move(dependencies)), _id(std::move(id)) {}

void SecureCodeScreenViewModel::_setSubmitEnabled(bool enabled) {
    if (enabled == _submitEnabled) return;
    _submitEnabled = enabled;
    emit changed();
}

void SecureCodeScreenViewModel::submit(SecureCodeFormValues values) {
    if (!_submitEnabled) return;
    // Switched off before the story starts, so a second submit is dropped and an error reported at
    // once still ends with Save on. Success leaves it off, as the page is then left.
    _setSubmitEnabled(false);
    // The reactions may come after the page has gone: the page is held weakly.
    QPointer<SecureCodeScreenViewModel> self(this);
    auto onError = [self, error = _d.errorToast] {
        if (error) error(genericErrorText());
        if (self) self->_setSubmitEnabled(true);
    };
    const auto success = _d.successToast;
    const auto back = _d.backToVaultScreen;
    if (!_id) {
        AddElementCallbacks cb;
        cb.onError = onError;
        cb.onSuccess = [success, back] {
            if (success) success(qtTrId("secure_code_created"));
            if (back) back();
        };
        if (_d.storyAddSecureCode)
            detach(_d.storyAddSecureCode({values.name, values.code, values.note, values.folderId}, std::move(cb)),
                   QStringLiteral("storyAddSecureCode"));
        return;
    }
    EditElementCallbacks cb;
    cb.onError = onError;
    // Saving unchanged values goes back without a toast.
    cb.onSuccess = [success, back](bool hasChange) {
        if (hasChange && success) success(qtTrId("secure_code_edited"));
        if (back) back();
    };
    // A code is moved through the credential menus, not here: the folder is not used.
    if (_d.storyEditSecureCode)
        detach(_d.storyEditSecureCode(*_id, {values.name, values.code, values.note}, std::move(cb)),
               QStringLiteral("storyEditSecureCode"));
}

}  // namespace kelvaro
