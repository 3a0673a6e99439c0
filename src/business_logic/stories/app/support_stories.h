#pragma once
// Reaching the support team (the installation's context and the local logs, by a prefilled
// e-mail or by copying) and opening the product's web pages.

#include "business_logic/external_models/perso_server/device_metadata.h"
#include "business_logic/stories/elements/element_stories.h"
#include "foundation/observable.h"

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace kelvaro {

class DeviceIndicators;
class ErrorReporter;
class StoryEnvironment;
class UrlLauncher;

class SupportStories {
public:
    // Logs longer than this stay out of the mail link (the placeholder asks the user to paste
    // them): the default is the program's, a build may lower it for its mail handler.
    static constexpr qsizetype kDefaultMaxLogsInMail = 5'000'000;

    struct Dependencies {
        std::function<QCoro::Task<DeviceMetadata>()> deviceMetadata;
        std::function<QCoro::Task<QString>()> deviceUuid;
        // The current personal vault's synchronisation id; none for a pro vault or no vault.
        std::function<std::optional<QString>()> currentPersoVaultSyncId;
        QString appVersion;
        // Every local log file, newest first.
        std::function<QCoro::Task<QString>()> readLogs;
        // The device's copy story (storyCopyToClipboard with the open vault's secure-clipboard
        // setting): it calls back, and reports its own failures under its own name.
        std::function<QCoro::Task<void>(std::optional<QString> text, bool isSensitive, PlainCallbacks cb)>
            copyToClipboard;
        std::shared_ptr<UrlLauncher> urlLauncher;
        QString supportEmail;
        QString webSiteHost;
        qsizetype maxLogsInMail = kDefaultMaxLogsInMail;
        // The install type the support text names when the program does not run as the store
        // package: how this build was installed (a build setting, "source" or "deb" for
        // instance); empty: the installer's, "msi".
        QString installType;
        // The loader the stories show and the reporter they log and report to: the device's.
        std::shared_ptr<DeviceIndicators> indicators;
        std::shared_ptr<ErrorReporter> reporter;
    };
    using BodyBuilder = std::function<QString(const QString& context, const QString& logs)>;

    explicit SupportStories(Dependencies dependencies);

    // currentVaultSupportInfo.
    Observable<QString>& currentVaultSupportInfo() { return _supportInfo; }
    const QString& supportEmail() const { return _d.supportEmail; }

    QCoro::Task<void> storyFetchRequiredSupportInfo(std::function<void()> onError);
    QCoro::Task<void> storyCopyLogsToClipboard(std::function<void()> onError, std::function<void()> onSuccess);
    QCoro::Task<void> storyOpenPrefilledEmail(QString logsPlaceholder, BodyBuilder bodyBuilder, QString subject,
                                              std::function<void()> onError, std::function<void()> onNoMail);
    QCoro::Task<void> storyOpenUrl(QString url);
    void storyOpenReleaseNotes();

    // "mailto:" + address + "?subject=" + subject + "&body=" + body, both percent-encoded.
    static QUrl mailLink(const QString& address, const QString& subject, const QString& body);

private:
    StoryEnvironment _device() const;

    Dependencies _d;
    Observable<QString> _supportInfo{QString()};
};

}  // namespace kelvaro
