#include "business_logic/stories/app/support_stories.h"

#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/external_models/server_records/install_type.h"
#include "business_logic/services/helpers/url_launcher.h"
#include "foundation/async.h"
#include "foundation/error_reporting.h"

#include <QUrlQuery>

namespace kelvaro {

namespace {

void call(const std::function<void()>& callback) {
    if (callback) callback();
}

}  // namespace

SupportStories::SupportStories(Dependencies dependencies) : _d(std::move(dependencies)) {}

QUrl SupportStories::mailLink(const QString& address, const QString& subject, const QString& body) {
    // Percent-encoded as URI components: "&", "=", "#" and "+" in the text cannot end the
    // subject or the body early.
    const auto component = [](const QString& text) {
        return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("-_.!~*'()")));
    };
    return QUrl(QStringLiteral("mailto:") + address + QStringLiteral("?subject=") + component(subject) +
                    QStringLiteral("&body=") + component(body),
                QUrl::StrictMode);
}

QCoro::Task<void> SupportStories::storyFetchRequiredSupportInfo(std::function<void()> onError) {
    addLog(QStringLiteral("storyFetchRequiredSupportInfo"));
    try {
        auto metadataTask = _d.deviceMetadata();
        const DeviceMetadata metadata = co_await std::move(metadataTask);
        auto uuidTask = _d.deviceUuid();
        const QString uuid = co_await std::move(uuidTask);
        const std::optional<QString> syncId = _d.currentPersoVaultSyncId ? _d.currentPersoVaultSyncId() : std::nullopt;
        const QString installType = metadata.installType == InstallType::store || _d.installType.isEmpty()
                                        ? toName(metadata.installType)
                                        : _d.installType;
        _supportInfo.setValue(QStringLiteral("Device type: ") + metadata.deviceType + QStringLiteral("\nOS: ") +
                              metadata.osFamily + QStringLiteral("\nOS Version: ") + metadata.osNameAndVersion +
                              QStringLiteral("\nInstall type: ") + installType + QStringLiteral("\nKelvaro version: ") +
                              _d.appVersion + QStringLiteral("\nDevice UUID: ") + uuid +
                              QStringLiteral("\nVault sync id: ") + syncId.value_or(QStringLiteral("N/A")));
    } catch (...) {
        call(onError);
        reportException(QStringLiteral("storyGetRequiredSupportInfo"), std::current_exception());
    }
}

QCoro::Task<void> SupportStories::storyCopyLogsToClipboard(std::function<void()> onError,
                                                           std::function<void()> onSuccess) {
    addLog(QStringLiteral("storyCopyLogsToClipboard"));
    showLoader();
    try {
        const QString logs = _d.readLogs();
        auto copy = _d.copySensitive(logs);
        co_await std::move(copy);
        hideLoader();
        call(onSuccess);
    } catch (...) {
        hideLoader();
        call(onError);
        reportException(QStringLiteral("storyCopyLogsToClipboard"), std::current_exception());
    }
}

QCoro::Task<void> SupportStories::storyOpenPrefilledEmail(QString logsPlaceholder, BodyBuilder bodyBuilder,
                                                          QString subject, std::function<void()> onError,
                                                          std::function<void()> onNoMail) {
    showLoader();
    addLog(QStringLiteral("storyOpenPrefilledEmail"));
    try {
        const QString context = _supportInfo.value();
        QString logs;
        try {
            logs = _d.readLogs();
        } catch (...) {
            reportException(QStringLiteral("storyOpenPrefilledEmail"), std::current_exception());
            logs.clear();
        }
        const auto tryOpen = [this](QUrl link) -> QCoro::Task<bool> {
            try {
                auto open = _d.urlLauncher->openUrl(std::move(link));
                co_await std::move(open);
                co_return true;
            } catch (...) {
                co_return false;
            }
        };
        if (!logs.isEmpty() && logs.size() <= _d.maxLogsInMail) {
            auto first = tryOpen(mailLink(_d.supportEmail, subject, bodyBuilder(context, logs)));
            if (co_await std::move(first)) {
                hideLoader();
                co_return;
            }
        }
        auto second = tryOpen(mailLink(_d.supportEmail, subject, bodyBuilder(context, logsPlaceholder)));
        const bool opened = co_await std::move(second);
        hideLoader();
        if (!opened) call(onNoMail);
    } catch (...) {
        hideLoader();
        call(onError);
    }
}

QCoro::Task<void> SupportStories::storyOpenUrl(QString url) {
    try {
        auto open = serviceOpenUrl(*_d.urlLauncher, url);
        co_await std::move(open);
    } catch (...) {
        reportException(QStringLiteral("storyOpenUrl"), std::current_exception());
    }
}

void SupportStories::storyOpenReleaseNotes() {
    try {
        const QString url =
            QStringLiteral("https://") + _d.webSiteHost + QStringLiteral("/resources/release-notes/app");
        detach(serviceOpenUrl(*_d.urlLauncher, url), QStringLiteral("storyOpenReleaseNotes"));
    } catch (...) {
        reportException(QStringLiteral("storyOpenReleaseNotes"), std::current_exception());
    }
}

}  // namespace kelvaro
