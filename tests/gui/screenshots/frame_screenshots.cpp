// The frame and the common dialogs, as the screenshot program shows them.
#include "gui/dialogs/common_dialogs.h"
#include "gui/dialogs/pdf_view.h"
#include "gui/frame/app.h"
#include "gui/frame/navigator.h"
#include "gui/l10n/localization.h"
#include "gui/notifications/kelvaro_notifications.h"
#include "gui/screenshots/screenshot_registry.h"
#include "screenshot_window.h"

#include "business_logic/business_state/element_states/internet_account_state.h"
#include "support/fake_clock.h"

#include <QBuffer>
#include <QComboBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QTimer>

namespace kelvaro {
namespace {
namespace frame_screenshots {

// Registers the pictures of the main window, its loader and toasts, the common dialogs and the
// document page. Factories get their window from here, then show a dialog through withDialog, push
// a page on the navigator or raise toasts. A caller that must change the loading state afterwards
// passes loadingOut and receives the observable through it. Labels and questions go to the dialogs
// as functions, so the translation is looked up when a dialog asks for its text. The document
// pages load from lambdas that answer from memory.
std::unique_ptr<App> window(Observable<LoadingState>** loadingOut = nullptr) {
    return screenshotWindow(loadingOut);
}

// Builds the window only after the dialog, since the argument is evaluated first. A caller that
// still needs the dialog, as textEdition does, keeps its own pointer to it.
template <typename D>
std::unique_ptr<QWidget> withDialog(D* dialog) {
    auto app = window();
    app->navigator().dialogs().show(dialog);
    return app;
}

// Makes a one-page PDF in memory, so the document picture needs neither a file nor a network.
QByteArray samplePdf() {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dots per inch one painter unit is one PDF point. The 30 lines then run from y = 150 to
    // 150 + 29 * 18 = 672, which fits on the default A4 page, about 842 points high.
    writer.setResolution(72);
    QPainter painter(&writer);
    painter.setFont(QFont(QStringLiteral("Noto Sans"), 24));
    painter.drawText(60, 100, QStringLiteral("Kelvaro"));
    painter.setFont(QFont(QStringLiteral("Noto Sans"), 11));
    for (int i = 0; i < 30; ++i)
        painter.drawText(60, 150 + i * 18, QStringLiteral("Article %1. Lorem ipsum dolor sit amet.").arg(i + 1));
    // The writer completes the file only when painting ends. Without this call the bytes would be
    // copied before the painter's destructor runs, and the PDF would be cut short.
    painter.end();
    return buffer.data();
}

const ScreenshotRegistration frame(QStringLiteral("frame"), [] { return window(); });

// The deletion just confirmed: its story runs under the loader while the dialog is still there.
const ScreenshotRegistration frameLoading(QStringLiteral("frame-loader-over-dialog"), [] {
    // Filled by window below. The pointer is only borrowed, so nothing here deletes it.
    Observable<LoadingState>* loading = nullptr;
    auto app = window(&loading);
    ConfirmationOptions options;
    options.confirmRole = "danger";
    app->navigator().dialogs().show(new ConfirmationDialog([] { return qtTrId("dialog_cancel"); },
                                                           [] { return qtTrId("credential_delete_confirm"); },
                                                           [] { return qtTrId("dialog_delete"); }, options));
    // Set after the dialog is shown, so the loader appears over a dialog that is already there.
    loading->setValue({true, std::nullopt});
    return app;
});

const ScreenshotRegistration frameToasts(QStringLiteral("frame-toasts"), [] {
    auto app = window();
    // Stacked toasts stand 64 px apart: one-line texts, as the stacked callers give.
    app->windowServices().toasts().notifyWidgetMultiple(
        {{qtTrId("support_logs_copied"), NotificationType::success},
         {qtTrId("exception_expired_code"), NotificationType::error},
         {qtTrId("exception_pending_authorization"), NotificationType::warning},
         {qtTrId("sync_button_success"), NotificationType::info}});
    return app;
});

// A title, a warning and a question, as the revocation of a pro account's only device asks.
const ScreenshotRegistration confirmation(QStringLiteral("dialog-confirmation"), [] {
    ConfirmationOptions options;
    // arg puts the device name into the translated title, which needs a place marker for it in
    // each language.
    options.title = [] { return qtTrId("device_list_revoke_device_title").arg(QStringLiteral("Office PC")); };
    options.warningMessage = [] { return qtTrId("devices_pro_revoke_only_device"); };
    options.confirmRole = "danger";
    return withDialog(new ConfirmationDialog([] { return qtTrId("dialog_cancel"); },
                                             [] { return qtTrId("devices_pro_revoke_message"); },
                                             [] { return qtTrId("devices_revoke"); }, options));
});

// The same dialog with neither title nor warning, only the question and the role of the confirm
// button.
const ScreenshotRegistration deletion(QStringLiteral("dialog-deletion"), [] {
    ConfirmationOptions options;
    options.confirmRole = "danger";
    return withDialog(new ConfirmationDialog([] { return qtTrId("dialog_cancel"); },
                                             [] { return qtTrId("credential_delete_confirm"); },
                                             [] { return qtTrId("dialog_delete"); }, options));
});

const ScreenshotRegistration textEdition(QStringLiteral("dialog-text-edition"), [] {
    auto* dialog = new TextEditDialog([] { return qtTrId("folder_creation_dialog_name"); });
    auto app = withDialog(dialog);
    // "Save" on the empty field once the dialog is on screen: the required-field error.
    QTimer::singleShot(0, dialog, [dialog] { dialog->saveButton()->click(); });
    return app;
});

const ScreenshotRegistration folderCreation(QStringLiteral("dialog-folder-creation"),
                                            [] { return withDialog(new FolderCreationDialog()); });

// Two accounts with different identifiers, one whose login is an e-mail address and one with a
// plain name, to show both lengths in the list.
const ScreenshotRegistration accountPicker(QStringLiteral("dialog-account-picker"), [] {
    return withDialog(new InternetAccountPicker(
        {InternetAccountState::make(
             {.id = QStringLiteral("1"), .name = QStringLiteral("Mail"), .login = QStringLiteral("alice@example.com")}),
         InternetAccountState::make(
             {.id = QStringLiteral("2"), .name = QStringLiteral("Bank"), .login = QStringLiteral("alice")})}));
});

// The first function gives the body and the second the title, the reverse of their order on
// screen.
const ScreenshotRegistration information(QStringLiteral("dialog-information"), [] {
    return withDialog(new InformationDialog([] { return qtTrId("credential_delete_forbidden_text"); },
                                            [] { return qtTrId("credential_delete_forbidden_title"); }));
});

const ScreenshotRegistration url(QStringLiteral("dialog-url"), [] {
    return withDialog(new UrlDialog(QStringLiteral("https://pro.example.com/setup?company=acme")));
});

// The loader ignores the address and returns no bytes, which is how a failed download reaches the
// page. The coroutine ends without waiting, so the failure does not depend on a network.
const ScreenshotRegistration pdfFailed(QStringLiteral("document-failed"), [] {
    auto app = window();
    app->navigator().push(new PDFView(
        QUrl(QStringLiteral("https://example.org/tos.pdf")), [] { return qtTrId("pdf_view_terms_title"); },
        [](QUrl) -> QCoro::Task<std::optional<QByteArray>> { co_return std::nullopt; }));
    return app;
});

// Same page as in pdfFailed, but its loader returns the bytes of samplePdf, so the viewer has a
// real document to render.
const ScreenshotRegistration pdfShown(QStringLiteral("document"), [] {
    auto app = window();
    app->navigator().push(new PDFView(
        QUrl(QStringLiteral("https://example.org/privacy.pdf")), [] { return qtTrId("pdf_view_privacy_title"); },
        [](QUrl) -> QCoro::Task<std::optional<QByteArray>> { co_return samplePdf(); }));
    return app;
});

}  // namespace frame_screenshots
}  // namespace
}  // namespace kelvaro
