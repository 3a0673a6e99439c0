/*
 * Builds the questions of the credential pages and opens them on the dialog host found from an
 * anchor widget. credentialDialogsFor packs them as callables; each one asks for the anchor when
 * it is used and passes it to a coroutine, which finds the host, opens the dialog and returns the
 * answer. When there is no host, each coroutine ends with the answer that changes nothing: false,
 * none, or a plain return.
 */
#include "gui/pages/credentials/credential_dialogs.h"

#include "gui/controls/panels.h"
#include "gui/frame/dialog_host.h"
#include "gui/pages/credentials/folder_picker.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvaro {

// Each button ends the dialog with its own value, so an answer of false means the keep button was
// pressed, which differs from no answer at all.
ForcedDeletionDialog::ForcedDeletionDialog(QWidget* parent) : AlertDialog<bool>(parent) {
    auto* text = new QLabel(this);
    text->setWordWrap(true);
    KelvaroThemeData::setRole(text, "body");
    bindText(text, [] { return qtTrId("connector_deletion_failed_text"); });
    frame().content()->addWidget(text);
    frame().content()->addWidget(dialogWarningTile([] { return qtTrId("connector_deletion_failed_warning"); }, this));
    // The upper-casing sits inside the text function, so it is applied to whichever translation is
    // looked up.
    _force = frame().addButton([] { return qtTrId("connector_deletion_force").toUpper(); }, "danger",
                               [this] { finish(true); });
    _keep = frame().addButton([] { return qtTrId("connector_deletion_keep").toUpper(); }, "text",
                              [this] { finish(false); });
    // A fixed colour that does not follow the theme.
    _keep->setStyleSheet(QStringLiteral("color: #00ABA9;"));
}

namespace {

// A QPointer turns null once its widget is destroyed, so a vanished anchor gives no host. Callers
// must test the result before using it.
DialogHost* hostOf(const QPointer<QWidget>& anchor) {
    return anchor ? DialogHost::of(anchor) : nullptr;
}

// The task runs at once up to its first suspension, so the host is found and used before control
// returns to the event loop. The other coroutines below rely on the same order.
QCoro::Task<bool> confirmIn(QPointer<QWidget> anchor, TextFn message) {
    auto* host = hostOf(anchor);
    if (!host) co_return false;
    auto ask = showConfirmationDialog(
        *host, [] { return qtTrId("dialog_cancel"); }, std::move(message), [] { return qtTrId("dialog_ok"); });
    co_return co_await std::move(ask);
}

QCoro::Task<bool> confirmDeletionIn(QPointer<QWidget> anchor, TextFn message, std::optional<TextFn> title) {
    auto* host = hostOf(anchor);
    if (!host) co_return false;
    auto ask = showDeletionConfirmationDialog(*host, std::move(message), std::move(title));
    co_return co_await std::move(ask);
}

QCoro::Task<std::optional<QString>> editTextIn(QPointer<QWidget> anchor, TextFn label, QString initial) {
    auto* host = hostOf(anchor);
    if (!host) co_return std::nullopt;
    auto ask = showTextEditionDialog(*host, std::move(label), std::move(initial));
    co_return co_await std::move(ask);
}

QCoro::Task<void> informIn(QPointer<QWidget> anchor, TextFn message, TextFn title) {
    auto* host = hostOf(anchor);
    if (!host) co_return;
    auto shown = showInformationDialog(*host, std::move(message), std::move(title));
    co_await std::move(shown);
}

QCoro::Task<std::optional<bool>> askForcedDeletionIn(QPointer<QWidget> anchor) {
    auto* host = hostOf(anchor);
    // forceOnlyOnExplicitAnswer reads this as no, so the item is kept.
    if (!host) co_return std::nullopt;
    auto ask = host->open<bool>(new ForcedDeletionDialog());
    co_return co_await std::move(ask);
}

QCoro::Task<std::optional<FolderRowPtr>> pickFolderIn(QPointer<QWidget> anchor, FolderTreeStates* trees,
                                                      QSet<QString> excluded) {
    auto* host = hostOf(anchor);
    // The picker also needs the folder trees; without them the result is the same as for a closed
    // dialog.
    if (!host || !trees) co_return std::nullopt;
    auto pick = showFolderPicker(*host, *trees, std::move(excluded));
    co_return co_await std::move(pick);
}

QCoro::Task<std::optional<FolderCreation>> createFolderIn(QPointer<QWidget> anchor, FolderTreeStates* trees,
                                                          bool withParent) {
    auto* host = hostOf(anchor);
    if (!host) co_return std::nullopt;
    FolderPickerFactory picker;
    // The factory stays empty unless a parent is wanted and there are trees to choose from.
    if (withParent && trees) {
        // Runs when the dialog builds its field, so it captures by value. The trees are a plain
        // pointer and must outlive the dialog. The folder list is read at that moment, and the
        // nested picker excludes no folder.
        picker = [anchor, trees](QWidget* parent) -> FolderPickerField* {
            return new FolderPickerFormField(
                trees->flatFolderListState.value(), [anchor, trees] { return pickFolderIn(anchor, trees, {}); },
                parent);
        };
    }
    auto ask = showFolderCreationDialog(*host, std::move(picker));
    co_return co_await std::move(ask);
}

}  // namespace

// The anchor is a function, not a widget, so the same struct goes on working when the page is
// shown in another window.
CredentialDialogs credentialDialogsFor(std::function<QWidget*()> anchor, FolderTreeStates* trees,
                                       std::function<QSet<QString>(const std::vector<CredentialPtr>&)> unusable) {
    CredentialDialogs d;
    d.confirm = [anchor](TextFn message) { return confirmIn(anchor(), std::move(message)); };
    d.confirmDeletion = [anchor](TextFn message, std::optional<TextFn> title) {
        return confirmDeletionIn(anchor(), std::move(message), std::move(title));
    };
    d.editText = [anchor](TextFn label, QString initial) {
        return editTextIn(anchor(), std::move(label), std::move(initial));
    };
    d.inform = [anchor](TextFn message, TextFn title) {
        return informIn(anchor(), std::move(message), std::move(title));
    };
    d.askForcedDeletion = [anchor] { return askForcedDeletionIn(anchor()); };
    d.pickFolder = [anchor, trees, unusable](std::vector<CredentialPtr> elements) {
        // Worked out afresh for each pick. With no elements, or no function to judge them, nothing
        // is excluded.
        QSet<QString> excluded = unusable && !elements.empty() ? unusable(elements) : QSet<QString>();
        return pickFolderIn(anchor(), trees, std::move(excluded));
    };
    d.createFolder = [anchor, trees](bool withParent) { return createFolderIn(anchor(), trees, withParent); };
    return d;
}

}  // namespace kelvaro
