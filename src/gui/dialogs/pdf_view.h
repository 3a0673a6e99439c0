#pragma once
// The in-app reader of the legal documents: downloads the PDF of the current language and
// shows it one whole page at a time, the pages following each other horizontally, with previous
// and next buttons; a failed download offers "Retry". Each attempt has a number; the answer of an older attempt is
// dropped.

#include "gui/frame/navigator.h"
#include "gui/l10n/retranslate.h"

#include <QByteArray>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QStackedLayout;
class QToolButton;

namespace kelvaro {

class PdfPages;
class PdfPagesView;

class PDFView final : public Page {
    Q_OBJECT
public:
    // The body of the document, or nothing; a transport failure throws.
    using Downloader = std::function<QCoro::Task<std::optional<QByteArray>>(QUrl url)>;
    enum class Status { loading, failed, shown };

    PDFView(QUrl url, TextFn title, Downloader downloader = {}, QWidget* parent = nullptr);
    ~PDFView() override;

    Status status() const { return _status; }
    int attempt() const { return _attempt; }
    int pageCount() const;
    int currentPageIndex() const { return _page; }
    QPushButton* retryButton() const { return _retry; }
    QToolButton* closeButton() const { return _close; }

    void retry();
    void showPage(int index);

signals:
    void statusChanged(Status status);

private:
    static QCoro::Task<void> _download(QPointer<PDFView> self, int attempt, QUrl url, Downloader downloader);
    void _setStatus(Status status);
    void _open(const QByteArray& bytes);

    QUrl _url;
    Downloader _downloader;
    int _attempt = 0;
    int _page = 0;
    Status _status = Status::loading;
    QStackedLayout* _states;
    QPushButton* _retry;
    QToolButton* _close;
    // The document shown, none before one is loaded or after a failure.
    std::shared_ptr<PdfPages> _document;
    PdfPagesView* _view;
};

// Push the reader on the terms of service or the privacy policy of the current language.
void openTOS(Navigator& navigator);
void openPrivacyPolicy(Navigator& navigator);

}  // namespace kelvaro
