// The frame, its toasts and the document viewer, as the screenshot program shows them. The common
// dialogs are shot from the composed program, over the pages they come over.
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

std::unique_ptr<App> window(Observable<LoadingState>** loadingOut = nullptr) {
    return screenshotWindow(loadingOut);
}

template <typename D>
std::unique_ptr<QWidget> withDialog(D* dialog) {
    auto app = window();
    app->navigator().dialogs().show(dialog);
    return app;
}

QByteArray samplePdf() {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    QPainter painter(&writer);
    painter.setFont(QFont(QStringLiteral("Noto Sans"), 24));
    painter.drawText(60, 100, QStringLiteral("Kelvaro"));
    painter.setFont(QFont(QStringLiteral("Noto Sans"), 11));
    for (int i = 0; i < 30; ++i)
        painter.drawText(60, 150 + i * 18, QStringLiteral("Article %1. Lorem ipsum dolor sit amet.").arg(i + 1));
    painter.end();
    return buffer.data();
}

const ScreenshotRegistration frame(QStringLiteral("frame"), [] { return window(); });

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

const ScreenshotRegistration pdfFailed(QStringLiteral("document-failed"), [] {
    auto app = window();
    app->navigator().push(new PDFView(
        QUrl(QStringLiteral("https://example.org/tos.pdf")), [] { return qtTrId("pdf_view_terms_title"); },
        [](QUrl) -> QCoro::Task<std::optional<QByteArray>> { co_return std::nullopt; }));
    return app;
});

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
