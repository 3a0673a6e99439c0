/*
 * Takes a device from a set-up link to an enrolled pro vault. The link functions recognise a
 * set-up address and draw the server's URL out of its "url" item; the e-mail step then sends that
 * URL to ProVaultSetup, which yields a vault index. When the server wants a confirmation, that
 * index is what the validation and resending steps work on. A vault that is ready is first stored
 * as the initial pro vault in the state roots, and only then is the screen told.
 */
#include "business_logic/stories/setup/pro_setup_story.h"

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_wiring.h"
#include "business_logic/stories/pro_vault/setup/pro_server_discovery.h"
#include "business_logic/stories/pro_vault/setup/pro_setup_services.h"
#include "business_logic/stories/pro_vault/setup/pro_vault_setup.h"
#include "business_logic/stories/setup/setup_story_support.h"
#include "business_logic/stories/setup/vault_removal_stories.h"
#include "foundation/exceptions/exceptions.h"

#include <QUrlQuery>

#include <stdexcept>
#include <utility>

namespace kelvaro {

namespace {

const QString kUrlKey = QStringLiteral("url");
const QString kProSetup = QStringLiteral("pro-setup");

// The path must be "/pro-setup" exactly: "/pro-setup/" or a longer path does not match. The hosts
// are alternatives, and one match is enough.
bool isHttpsPageOf(const QUrl& uri, std::initializer_list<QString> hosts) {
    if (uri.scheme() != QLatin1String("https") || uri.path() != QLatin1Char('/') + kProSetup) return false;
    // An empty host in the list is skipped, as it would otherwise equal the empty host of an
    // address that has none. Case is ignored because the caller's host may be written in capitals,
    // while QUrl holds its own in lower case.
    for (const QString& host : hosts)
        if (!host.isEmpty() && uri.host().compare(host, Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool isAppLink(const QUrl& uri) {
    return uri.scheme() == QLatin1String("kelvaro") && uri.host() == kProSetup;
}

}  // namespace

bool ProSetupStory::isProSetupLink(const QUrl& link, const QString& webAppHost) {
    return (isAppLink(link) || isHttpsPageOf(link, {webAppHost})) && QUrlQuery(link).hasQueryItem(kUrlKey);
}

QCoro::Task<void> ProSetupStory::handleProSetupLink(std::shared_ptr<DeviceEnvironment> environment, QUrl link,
                                                    std::function<void(QString serverUrl)> onLinkParseSuccess) {
    const QUrlQuery query(link);
    try {
        // Both checks throw instead of returning, so that a missing page and a missing "url" end
        // in the same report below. An exception from the callback is caught there too, and none
        // reaches the caller.
        if (!onLinkParseSuccess) throw std::logic_error("no pro set-up page given");
        if (!query.hasQueryItem(kUrlKey)) throw std::invalid_argument("the pro set-up link has no url");
        onLinkParseSuccess(query.queryItemValue(kUrlKey, QUrl::FullyDecoded));
    } catch (...) {
        reportStoryFailure(environment, QStringLiteral("handleProSetupLink"), std::current_exception(), {});
    }
    co_return;
}

QString ProSetupStory::extractServerUrlFromSetupUrl(const QString& text) {
    const QString trimmed = text.trimmed();
    const QUrl uri(trimmed, QUrl::TolerantMode);
    // QUrl counts an empty address as invalid, so blank text throws here and is not handed back as
    // an empty server address.
    if (!uri.isValid()) throw std::invalid_argument("the set-up address does not parse");
    const bool setupPage =
        isAppLink(uri) || isHttpsPageOf(uri, {QLatin1String(kProSetupWebAppHost), QLatin1String(kProSetupMainWebHost)});
    const QUrlQuery query(uri);
    // Text that is no set-up link is taken for the server address itself, as typed by the user.
    if (!setupPage || !query.hasQueryItem(kUrlKey)) return trimmed;
    // The web application encodes the address once more than the query's own decoding undoes.
    return QUrl::fromPercentEncoding(query.queryItemValue(kUrlKey, QUrl::FullyDecoded).trimmed().toUtf8());
}

QUrl ProSetupStory::_serverUriWithDefaultBankId(const QString& serverUrl) {
    return serverUriWithDefaultBankId(serverUrl);
}

QCoro::Task<void> ProSetupStory::proSetupSubmitEmail(std::shared_ptr<DeviceEnvironment> environment,
                                                     ProVaultConfig config, QString email, QString serverUrl,
                                                     ProSetupSubmitEmailCallbacks cb) {
    StoryBody body = [environment, config, email, serverUrl, &cb](StoryScope& scope) -> QCoro::Task<void> {
        // The vault keeps the address in the form every later comparison uses.
        const QString server = _serverUriWithDefaultBankId(serverUrl).toString();
        auto submission = ProVaultSetup::submitEmail(environment, config, email, server);
        const ProSetupSubmitResult result = co_await std::move(submission);
        scope.finish();
        // A vault already on this device opens without looking at the access result. Any result
        // other than authorized, for a new vault, leads to the confirmation page with the index
        // that onValidateEmail and onResendEmail need.
        if (result.alreadyPresent || result.access == DeviceAccessRequestResult::authorized) {
            environment->roots->setInitialProVaultIndex(result.vaultIndex);
            if (cb.openVault) cb.openVault();
        } else if (cb.needsConfirmation) {
            cb.needsConfirmation(result.vaultIndex);
        }
    };
    auto run = runStory({.name = QStringLiteral("ProSetupStory.proSetupSubmitEmail"),
                         .tag = QStringLiteral("proSetupSubmitEmail"),
                         .callBackBeforeReport = true,
                         .environment = environment},
                        std::move(body), splitStoryFailure(cb.onError, cb.onUnexpectedError));
    co_await std::move(run);
}

QCoro::Task<void> ProSetupStory::onValidateEmail(std::shared_ptr<DeviceEnvironment> environment, QString validationCode,
                                                 std::int64_t vaultIndex, ProValidateEmailCallbacks cb) {
    StoryBody body = [environment, validationCode, vaultIndex, &cb](StoryScope& scope) -> QCoro::Task<void> {
        // C++ allows no co_await inside a catch handler, and the removal below has to wait. The
        // handler therefore only keeps the exception, and the work is done after it. Exceptions of
        // other types pass through to the story's own failure handling.
        std::exception_ptr revoked;
        try {
            auto validation = ProVaultSetup::validateEmail(environment, vaultIndex, validationCode);
            co_await std::move(validation);
        } catch (const ProDeviceRevokedException&) {
            revoked = std::current_exception();
        }
        if (revoked) {
            // The screen is told before the removal starts, so it learns of the revocation even
            // when the removal then fails.
            if (cb.revoked) cb.revoked(storyFailureOf(revoked));
            std::exception_ptr removalFailure;
            // Caught here so that a failed removal does not also reach onError: the user would get
            // a second message for the same revocation.
            try {
                auto removal = subStoryRevokeAndDeleteProVault(environment, vaultIndex, false);
                co_await std::move(removal);
            } catch (...) {
                removalFailure = std::current_exception();
            }
            // The user was told of the revocation; a vault left behind is only reported.
            if (removalFailure) scope.report(removalFailure);
            co_return;
        }
        scope.finish();
        // Stored only after the validation has succeeded, and before onSuccess, which may lead to
        // a page that reads it.
        environment->roots->setInitialProVaultIndex(vaultIndex);
        if (cb.onSuccess) cb.onSuccess();
    };
    auto run = runStory({.name = QStringLiteral("ProSetupStory.onValidateEmail"),
                         .tag = QStringLiteral("onValidateEmail"),
                         .callBackBeforeReport = true,
                         .environment = environment},
                        std::move(body), splitStoryFailure(cb.onError, cb.onUnexpectedError));
    co_await std::move(run);
}

QCoro::Task<void> ProSetupStory::onResendEmail(std::shared_ptr<DeviceEnvironment> environment, std::int64_t vaultIndex,
                                               ProResendEmailCallbacks cb) {
    StoryBody body = [environment, vaultIndex, &cb](StoryScope& scope) -> QCoro::Task<void> {
        auto resend = ProVaultSetup::resendEmail(environment, vaultIndex);
        co_await std::move(resend);
        scope.finish();
        if (cb.emailSent) cb.emailSent();
    };
    auto run = runStory({.name = QStringLiteral("ProSetupStory.onResendEmail"),
                         .tag = QStringLiteral("onResendEmail"),
                         .callBackBeforeReport = true,
                         .environment = environment},
                        std::move(body), splitStoryFailure(cb.onError, cb.onUnexpectedError));
    co_await std::move(run);
}

QString ProSetupStory::getProSetupUrl(const DeviceEnvironment& environment, std::int64_t vaultIndex) {
    auto vault = proVaultOrchestrator(environment, vaultIndex);
    // An index that is not registered throws, so an empty result is never used to mean "no such
    // vault".
    if (!vault) throw std::out_of_range("no pro vault of that index on this device");
    return vault->publicDescription().serverUrl;
}

}  // namespace kelvaro
