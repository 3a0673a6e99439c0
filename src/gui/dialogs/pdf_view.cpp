/*
 * Downloads a PDF and shows one of three screens: loading, failure with a retry button, or the
 * document. retry() starts each download, the first one included, under a new attempt number, and
 * _download() delivers its bytes only if the view still exists and that number is still current.
 * _open() then turns the bytes into a document shared with the page view, and _setStatus()
 * switches the screen. The page number is kept both here and in the page view, which reports its
 * own moves back.
 */
#include "gui/dialogs/pdf_view.h"

#include "business_logic/platform_and_web_services/transport/proxied_request.h"
#include "business_logic/services/export/document_codecs.h"
#include "business_logic/services/helpers/legal_documents.h"
#include "foundation/async.h"
#include "gui/controls/buttons.h"
#include "gui/controls/icons.h"
#include "gui/controls/loader.h"
#include "gui/dialogs/pdf_pages_view.h"
#include "gui/l10n/localization.h"
#include "gui/pages/vault_list/page_chrome.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvaro {

PDFView::PDFView(QUrl url, TextFn title, Downloader downloader, QWidget* parent)
    : Page(parent), _url(std::move(url)), _downloader(std::move(downloader)) {
    if (!_downloader) _downloader = [](QUrl u) { return ProxiedRequest::getBytes(std::move(u)); };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Bar: the title and one close button, no back arrow.
    _close = addAppBar(column, this, std::move(title), AppBarExit::close).exit;
    bindToolTip(_close, [] { return qtTrId("pdf_view_close"); });

    auto* body = new QWidget(this);
    // _setStatus() uses the numeric value of a Status as an index into this stack, so the order in
    // which the three screens are added must match the enum.
    _states = new QStackedLayout(body);
    column->addWidget(body, 1);

    // Loading.
    auto* loading = new QWidget(body);
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addStretch();
    loadingColumn->addWidget(new Loader(KelvaroColors::primary, loading), 0, Qt::AlignHCenter);
    loadingColumn->addStretch();
    _states->addWidget(loading);

    // Failure.
    auto* failed = new QWidget(body);
    auto* failedColumn = new QVBoxLayout(failed);
    failedColumn->setSpacing(16);
    failedColumn->addStretch();
    auto* errorIcon = new QLabel(failed);
    errorIcon->setPixmap(iconPixmap(IconName::error, KelvaroColors::error, 48, 2));
    failedColumn->addWidget(errorIcon, 0, Qt::AlignHCenter);
    auto* failedText = new QLabel(failed);
    failedText->setAlignment(Qt::AlignCenter);
    bindText(failedText, [] { return qtTrId("pdf_view_download_failed"); });
    failedColumn->addWidget(failedText);
    // A raised button: the program's filled one.
    _retry = new QPushButton(failed);
    bindText(_retry, [] { return qtTrId("pdf_view_retry"); });
    connect(_retry, &QPushButton::clicked, this, [this] { retry(); });
    failedColumn->addWidget(_retry, 0, Qt::AlignHCenter);
    failedColumn->addStretch();
    _states->addWidget(failed);

    // The document, one page at a time between two round buttons.
    auto* shown = new QWidget(body);
    auto* shownRow = new QHBoxLayout(shown);
    // The buttons need no check at the ends: showPage() ignores an index outside the document,
    // such as -1 from the first page.
    shownRow->addWidget(new BigIconButton(
        IconName::chevronLeft, [this] { showPage(_page - 1); }, shown));
    _view = new PdfPagesView(shown);
    // The wheel turns pages inside the view without passing through showPage() here. Without this
    // the buttons would count from an outdated page.
    connect(_view, &PdfPagesView::currentPageChanged, this, [this](int index) { _page = index; });
    shownRow->addWidget(_view, 1);
    shownRow->addWidget(new BigIconButton(
        IconName::chevronRight, [this] { showPage(_page + 1); }, shown));
    _states->addWidget(shown);

    // Comes last because it switches the stack and may lead to _open(), which needs the page view.
    retry();
}

PDFView::~PDFView() = default;

int PDFView::pageCount() const {
    // The count is 0 until a document is open, which makes showPage() refuse every index before
    // then.
    return _document ? _document->pageCount() : 0;
}

void PDFView::retry() {
    // Makes any download still running outdated. If attempt 1 finishes after attempt 2 has
    // started, its result is dropped, whether it succeeded or failed.
    ++_attempt;
    _setStatus(Status::loading);
    detach(_download(this, _attempt, _url, _downloader), QStringLiteral("PDFView.download"));
}

void PDFView::showPage(int index) {
    if (index < 0 || index >= pageCount()) return;
    _page = index;
    _view->showPage(index);
}

// The coroutine can outlive the view, so it works on its own copies and reaches the view only
// through the QPointer, which becomes null when the view is destroyed.
QCoro::Task<void> PDFView::_download(QPointer<PDFView> self, int attempt, QUrl url, Downloader downloader) {
    std::optional<QByteArray> bytes;
    try {
        bytes = co_await downloader(std::move(url));
    } catch (...) {
        // Any failure becomes the retry screen; nothing is reported.
        bytes.reset();
    }
    // Must stay after the await and before any use of self, since the view may have gone or
    // started over in the meantime.
    if (!self || self->_attempt != attempt) co_return;
    // An empty reply counts as a failure, just like an exception.
    if (bytes && !bytes->isEmpty())
        self->_open(*bytes);
    else
        self->_setStatus(Status::failed);
}

void PDFView::_open(const QByteArray& bytes) {
    _document.reset();
    _document = documentCodecs().openPdf(bytes);
    // Bytes that arrived but don't open as a PDF lead to the same retry screen as a failed
    // download.
    if (!_document) {
        _setStatus(Status::failed);
        return;
    }
    // Reset by hand, because setDocument() goes to the first page without emitting
    // currentPageChanged.
    _page = 0;
    _view->setDocument(_document);
    _setStatus(Status::shown);
}

void PDFView::_setStatus(Status status) {
    _status = status;
    _states->setCurrentIndex(static_cast<int>(status));
    emit statusChanged(status);
}

void openTOS(Navigator& navigator) {
    // The address is settled for the language in use at this moment, and a retry asks for the same
    // one. The title is a function and can still follow a later change.
    navigator.push(new PDFView(QUrl(getTermsOfServiceUrl(localeName(currentLanguage()))),
                               [] { return qtTrId("pdf_view_terms_title"); }));
}

void openPrivacyPolicy(Navigator& navigator) {
    navigator.push(new PDFView(QUrl(getPrivacyPolicyUrl(localeName(currentLanguage()))),
                               [] { return qtTrId("pdf_view_privacy_title"); }));
}

}  // namespace kelvaro
