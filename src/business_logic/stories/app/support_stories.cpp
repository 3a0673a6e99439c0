/*
 * Gathers device facts into one support text, mails or copies the local logs, and opens web pages,
 * running each job as a named story through runStory. The text built by
 * storyFetchRequiredSupportInfo stays in _supportInfo, and storyOpenPrefilledEmail reads it from
 * there, so the fetch must have succeeded first if the mail is to carry any context. Log reading,
 * clipboard, launcher and device data come in through the injected dependencies, and the stories
 * share the same indicators and reporter.
 */
#include "business_logic/stories/app/support_stories.h"

#include "business_logic/external_models/server_records/install_type.h"
#include "business_logic/services/helpers/url_launcher.h"
#include "business_logic/stories/story_scope.h"
#include "foundation/async.h"
#include "foundation/error_reporting.h"

#include <QUrlQuery>

namespace kelvaro {

namespace {

// Invoking an empty std::function throws std::bad_function_call, so a callback the caller left out
// is skipped.
void call(const std::function<void()>& callback) {
    if (callback) callback();
}

}  // namespace

SupportStories::SupportStories(Dependencies dependencies) : _d(std::move(dependencies)) {}

QUrl SupportStories::mailLink(const QString& address, const QString& subject, const QString& body) {
    // Percent-encoded as URI components: "&", "=", "#" and "+" in the text cannot end the
    // subject or the body early.
    const auto component = [](const QString& text) {
        // Qt encodes the UTF-8 bytes, so "A & é" becomes "A%20%26%20%C3%A9"; the result is plain
        // ASCII, which is why fromLatin1 loses nothing. The second argument lists punctuation that
        // stays literal.
        return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("-_.!~*'()")));
    };
    // The address goes in unencoded, so it must already be valid in a URL. StrictMode makes Qt
    // reject a malformed link instead of repairing it.
    return QUrl(QStringLiteral("mailto:") + address + QStringLiteral("?subject=") + component(subject) +
                    QStringLiteral("&body=") + component(body),
                QUrl::StrictMode);
}

StoryEnvironment SupportStories::_device() const {
    return StoryEnvironment(_d.indicators, _d.reporter);
}

// The text is published in one step at the end: if the metadata or the UUID cannot be had, the
// exception leaves the body first and _supportInfo keeps its previous value.
QCoro::Task<void> SupportStories::storyFetchRequiredSupportInfo(std::function<void()> onError) {
    auto story = runStory(
        {.name = QStringLiteral("storyFetchRequiredSupportInfo"),
         .tag = QStringLiteral("storyGetRequiredSupportInfo"),
         .loader = false,
         .callBackBeforeReport = true,
         .environment = _device()},
        [this](StoryScope&) -> QCoro::Task<void> {
            auto metadataTask = _d.deviceMetadata();
            const DeviceMetadata metadata = co_await std::move(metadataTask);
            auto uuidTask = _d.deviceUuid();
            const QString uuid = co_await std::move(uuidTask);
            const std::optional<QString> syncId =
                _d.currentPersoVaultSyncId ? _d.currentPersoVaultSyncId() : std::nullopt;
            // A store package is named as such whatever the build setting says. Otherwise a
            // non-empty setting wins: with "deb" configured and a non-store metadata type the text
            // says "deb", and with an empty setting it says the metadata type's name.
            const QString installType = metadata.installType == InstallType::store || _d.installType.isEmpty()
                                            ? toName(metadata.installType)
                                            : _d.installType;
            _supportInfo.setValue(QStringLiteral("Device type: ") + metadata.deviceType + QStringLiteral("\nOS: ") +
                                  metadata.osFamily + QStringLiteral("\nOS Version: ") + metadata.osNameAndVersion +
                                  QStringLiteral("\nInstall type: ") + installType +
                                  QStringLiteral("\nKelvaro version: ") + _d.appVersion +
                                  QStringLiteral("\nDevice UUID: ") + uuid + QStringLiteral("\nVault sync id: ") +
                                  syncId.value_or(QStringLiteral("N/A")));
        },
        withoutFailure(std::move(onError)));
    co_await std::move(story);
}

QCoro::Task<void> SupportStories::storyCopyLogsToClipboard(std::function<void()> onError,
                                                           std::function<void()> onSuccess) {
    auto story = runStory(
        {.name = QStringLiteral("storyCopyLogsToClipboard"), .callBackBeforeReport = true, .environment = _device()},
        [this, onSuccess, onError](StoryScope& scope) -> QCoro::Task<void> {
            auto read = _d.readLogs();
            const QString logs = co_await std::move(read);
            // The logs are passed as sensitive text. Success is announced by the copy story
            // through onSuccess, not here.
            auto copy = _d.copyToClipboard(logs, true, PlainCallbacks{onSuccess, onError});
            co_await std::move(copy);
            scope.finish();
        },
        withoutFailure(std::move(onError)));
    co_await std::move(story);
}

QCoro::Task<void> SupportStories::storyOpenPrefilledEmail(QString logsPlaceholder, BodyBuilder bodyBuilder,
                                                          QString subject, std::function<void()> onError,
                                                          std::function<void()> onNoMail) {
    // No mail application is the user's to hear of (the no-mail callback); any other failure is reported.
    const StoryOptions options{.name = QStringLiteral("storyOpenPrefilledEmail"), .environment = _device()};
    auto story = runStory(
        options,
        [this, logsPlaceholder, bodyBuilder, subject, onNoMail](StoryScope& scope) -> QCoro::Task<void> {
            // Still the empty initial string when no fetch has succeeded; the body builder then
            // gets an empty context.
            const QString context = _supportInfo.value();
            QString logs;
            std::exception_ptr unread;
            try {
                auto read = _d.readLogs();
                logs = co_await std::move(read);
            } catch (...) {
                unread = std::current_exception();
            }
            // Unreadable logs do not stop the mail: the failure is reported, and the emptied
            // string steers the code below to the placeholder.
            if (unread) {
                scope.report(unread);
                logs.clear();
            }
            // Turns any launcher exception into false, so that a refused link can be followed by a
            // shorter one. As a coroutine lambda it reads its captured this through the closure,
            // which must therefore outlive both awaits; it does, as a local of this body.
            const auto tryOpen = [this](QUrl link) -> QCoro::Task<bool> {
                try {
                    auto open = _d.urlLauncher->openUrl(std::move(link));
                    co_await std::move(open);
                    co_return true;
                } catch (...) {
                    co_return false;
                }
            };
            // The limit is inclusive and counts UTF-16 units before percent-encoding: with a limit
            // of 1000, logs of 1000 units are tried and logs of 1001 go straight to the
            // placeholder.
            if (!logs.isEmpty() && logs.size() <= _d.maxLogsInMail) {
                auto first = tryOpen(mailLink(_d.supportEmail, subject, bodyBuilder(context, logs)));
                if (co_await std::move(first)) co_return;
            }
            auto second = tryOpen(mailLink(_d.supportEmail, subject, bodyBuilder(context, logsPlaceholder)));
            const bool opened = co_await std::move(second);
            scope.finish();
            // Reached with false once the placeholder link has failed too, whatever the launcher's
            // reason was.
            if (!opened) call(onNoMail);
        },
        withoutFailure(std::move(onError)));
    co_await std::move(story);
}

QCoro::Task<void> SupportStories::storyOpenUrl(QString url) {
    auto story =
        runStory({.name = QStringLiteral("storyOpenUrl"), .log = false, .loader = false, .environment = _device()},
                 [this, url](StoryScope&) -> QCoro::Task<void> {
                     auto open = serviceOpenUrl(*_d.urlLauncher, url);
                     co_await std::move(open);
                 });
    co_await std::move(story);
}

void SupportStories::storyOpenReleaseNotes() {
    // The host is inserted as it stands, so it must come without a scheme or a trailing slash.
    const QString url = QStringLiteral("https://") + _d.webSiteHost + QStringLiteral("/resources/release-notes/app");
    // The caller gets no task to await, and the body captures this, so the object has to stay
    // alive while the story runs.
    detach(
        runStory(
            {.name = QStringLiteral("storyOpenReleaseNotes"), .log = false, .loader = false, .environment = _device()},
            [this, url](StoryScope&) -> QCoro::Task<void> {
                auto open = serviceOpenUrl(*_d.urlLauncher, url);
                co_await std::move(open);
            }),
        QStringLiteral("storyOpenReleaseNotes"));
}

}  // namespace kelvaro
