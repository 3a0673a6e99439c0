/*
 * Finds the server for a new pro vault, starting from a setup address or from the one preset in
 * the device's configuration. The preset story only reads that address and hands it to the address
 * story. That one asks the server for its configuration, follows moves from server to server, and
 * checks with the personal API that the last one is registered. It creates no vault itself: the
 * outcome goes to the caller's callbacks, with the configuration and final address on success.
 */
#include "business_logic/stories/pro_vault/setup/pro_server_discovery.h"

#include "business_logic/platform_and_web_services/persistors/gpo_configuration_persistor.h"
#include "business_logic/platform_and_web_services/perso_api/kelvaro_api.h"
#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api.h"
#include "business_logic/services/helpers/gpo_configuration.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/pro_vault/setup/pro_setup_services.h"
#include "business_logic/stories/setup/pro_setup_story.h"
#include "business_logic/stories/story_scope.h"
#include "foundation/error_reporting.h"
#include "foundation/exceptions/exceptions.h"

#include <QUrl>

namespace kelvaro {

namespace {

const QString kUrlStory = QStringLiteral("storyCreateProVaultWithUrl");
const QString kPreconfigStory = QStringLiteral("storyCreateProVaultWithPreconfig");

// Callbacks are optional, and calling an empty std::function would throw.
void call(const std::function<void()>& callback) {
    if (callback) callback();
}

}  // namespace

QCoro::Task<void> storyCreateProVaultWithUrl(std::shared_ptr<DeviceEnvironment> environment,
                                             LoaderMessageBuilder loaderMessage, QString setupUrl,
                                             CreateProVaultCallbacks callbacks) {
    // The captures belong to this closure, not to the coroutine's frame. body is a local of the
    // outer coroutine, so it lives until the story awaited at the end is done.
    const StoryBody body = [environment, loaderMessage, setupUrl, callbacks](StoryScope& scope) -> QCoro::Task<void> {
        auto personalApi = environment->api;
        QString nextUrl = setupUrl;
        // A server that moved is followed to its new address, a bounded number of times; each
        // address is a new start.
        for (int hops = 0;; ++hops) {
            if (hops > 0) scope.logName();
            scope.showLoader();
            QString url;
            ProConfigResponse answer;
            // A server that is not there, or not reached, is an answer for the user, not a failure.
            std::exception_ptr notFound;
            // Three states: unset when there was no transport error, true when the host name could
            // not be resolved, false for another transport error.
            std::optional<bool> hostLookupFailed;
            // Exceptions of other types leave the body and reach runStory, whose failure callback
            // leads to onError.
            try {
                url = ProSetupStory::extractServerUrlFromSetupUrl(nextUrl);
                // Round 0 is the starting address. With a limit of 3, rounds 1 to 3 follow moves
                // and round 4 throws before any request is sent.
                if (hops > kMaxProServerRedirects) throw ProServerMoveRefused("too many server moves");
                if (hops > 0 && !isAcceptableProServerUrl(url))
                    throw ProServerMoveRefused("a server move to an unsafe address");
                answer = co_await KelvaroProApi::getProConfig(url, environment->reporter);
            } catch (const ProServerNotFoundException&) {
                notFound = std::current_exception();
            } catch (const HttpTransportException& error) {
                // The cause is recognised by the text of the error alone. If that wording changes,
                // a failed lookup is reported through onError instead of onDnsLookupFailure.
                hostLookupFailed = error.error.startsWith(QLatin1String("Failed host lookup"));
            }
            if (notFound) {
                // The scope is finished before a callback runs, here and on the other paths below,
                // so the caller's next step does not start under this story's loader.
                scope.finish();
                try {
                    // Rethrown to get back the typed exception, which the callback receives by
                    // reference and which stays alive while the handler runs.
                    std::rethrow_exception(notFound);
                } catch (const ProServerNotFoundException& error) {
                    if (callbacks.onServerNotFound) callbacks.onServerNotFound(error);
                }
                co_return;
            }
            if (hostLookupFailed) {
                scope.finish();
                call(*hostLookupFailed ? callbacks.onDnsLookupFailure : callbacks.onError);
                co_return;
            }
            // An empty address, or the server's own, means it has not moved. Without the
            // comparison, a server naming itself would use up the rounds and be refused.
            if (answer.newUrl && !answer.newUrl->isEmpty() && !sameProServerUrl(*answer.newUrl, url)) {
                nextUrl = *answer.newUrl;
                continue;
            }
            // The company's name is known only now, so the loader is shown again with a message
            // built from it, or with an empty one when no builder was given.
            scope.showLoader(loaderMessage ? loaderMessage(answer.bankName) : QString());
            // Asked once, for the address at the end of the chain; servers that only pointed
            // elsewhere never get this far.
            const bool registered = co_await personalApi->checkIsPro(url);
            scope.finish();
            if (!registered) {
                call(callbacks.onUnregisteredServer);
            } else if (callbacks.onSuccess) {
                // Passes the address extracted in this round, which can differ from setupUrl after
                // a move.
                callbacks.onSuccess(ProVaultConfig{answer.bankName, answer.preventUpdatePopup}, url);
            }
            co_return;
        }
    };
    // The automatic loader is off because the body shows its own, with a message that changes on
    // the way.
    auto story = runStory({.name = kUrlStory, .log = true, .loader = false, .environment = environment}, body,
                          withoutFailure(callbacks.onError));
    co_await std::move(story);
}

QCoro::Task<void> storyCreateProVaultWithPreconfig(std::shared_ptr<DeviceEnvironment> environment,
                                                   LoaderMessageBuilder loaderMessage,
                                                   CreateProVaultCallbacks callbacks) {
    const StoryBody body = [environment, loaderMessage, callbacks](StoryScope&) -> QCoro::Task<void> {
        auto persistor = environment->gpoConfigurationPersistor;
        auto reporter = environment->reporter;
        // Both closures hold shared pointers of their own, so the persistor and the reporter
        // outlive the wait for the configuration.
        const GpoConfiguration configuration([persistor] { return persistor->get(); },
                                             [reporter](const QString& line) { reporter->addLog(line); });
        const std::optional<QString> preset = (co_await configuration.get()).proConfigUrl;
        // Only a missing value counts as no preset; a value that is present goes on to the address
        // story as it is.
        if (!preset) {
            call(callbacks.onNoPreconfiguredUrl);
            co_return;
        }
        // A story of its own, which ends every way by itself.
        co_await storyCreateProVaultWithUrl(environment, loaderMessage, *preset, callbacks);
    };
    auto story = runStory({.name = kPreconfigStory, .loader = false, .environment = environment}, body,
                          withoutFailure(callbacks.onError));
    co_await std::move(story);
}

}  // namespace kelvaro
