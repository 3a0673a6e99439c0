#pragma once
// The pages' copies and links in a test: nothing reaches the desktop.

#include "business_logic/services/helpers/url_launcher.h"
#include "business_logic/stories/elements/element_stories.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <memory>

namespace kelvaro::testing {

// A launcher that opens nothing and keeps what it was asked to open.
class RecordingUrlLauncher final : public UrlLauncher {
public:
    QCoro::Task<void> openUrl(QUrl url) override {
        opened.append(std::move(url));
        co_return;
    }
    QList<QUrl> opened;
};

// The pages' copies and links for a test: what the test leaves empty is filled with a form
// that reaches nothing outside (copies kept, addresses recorded, no site asking for HTTP basic
// authentication, the secure clipboard on).
inline ElementStoryServices completeElementServices(ElementStoryServices services) {
    if (!services.shouldUseSecureClipboard) services.shouldUseSecureClipboard = [] { return true; };
    if (!services.copy) {
        auto copies = std::make_shared<QStringList>();
        services.copy = [copies](QString text, bool, bool) -> QCoro::Task<void> {
            copies->append(std::move(text));
            co_return;
        };
    }
    if (!services.urlLauncher) services.urlLauncher = std::make_shared<RecordingUrlLauncher>();
    if (!services.isHttpBasicUrl) services.isHttpBasicUrl = [](QUrl) -> QCoro::Task<bool> { co_return false; };
    return services;
}

}  // namespace kelvaro::testing
