#include "business_logic/stories/pro_vault/setup/pro_server_discovery.h"

#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/platform_and_web_services/persistors/gpo_configuration_persistor.h"
#include "business_logic/platform_and_web_services/perso_api/kelvaro_api.h"
#include "business_logic/platform_and_web_services/pro_api/kelvaro_pro_api.h"
#include "business_logic/services/helpers/gpo_configuration.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/pro_vault/setup/pro_setup_services.h"
#include "business_logic/stories/setup/pro_setup_story.h"
#include "foundation/error_reporting.h"
#include "foundation/exceptions/exceptions.h"

#include <QUrl>

namespace kelvaro {

namespace {

const QString kUrlStory = QStringLiteral("storyCreateProVaultWithUrl");
const QString kPreconfigStory = QStringLiteral("storyCreateProVaultWithPreconfig");

void report(const DeviceEnvironment& environment, const QString& story, std::exception_ptr error) {
    QString stack = stackTraceOf(error);
    if (stack.isEmpty()) stack = currentStackTrace();
    environment.reporter->reportException(stack, story, std::move(error));
}

void call(const std::function<void()>& callback) {
    if (callback) callback();
}

enum class Outcome { found, notFound, dnsFailure, socketFailure, unregistered, failed };

}  // namespace

QCoro::Task<void> storyCreateProVaultWithUrl(std::shared_ptr<DeviceEnvironment> environment,
                                             LoaderMessageBuilder loaderMessage, QString setupUrl,
                                             CreateProVaultCallbacks callbacks) {
    auto personalApi = environment->api;
    std::exception_ptr notFound;
    std::exception_ptr failure;
    Outcome outcome = Outcome::failed;
    ProConfigResponse answer;
    QString url;
    // A server that moved is followed to its new address, a bounded number of times.
    for (int hops = 0;; ++hops) {
        environment->reporter->addLog(kUrlStory);
        showLoader();
        bool readConfig = false;
        try {
            url = ProSetupStory::extractServerUrlFromSetupUrl(setupUrl);
            if (hops > kMaxProServerRedirects) throw ProServerMoveRefused("too many server moves");
            if (hops > 0 && !isAcceptableProServerUrl(url))
                throw ProServerMoveRefused("a server move to an unsafe address");
            answer = co_await KelvaroProApi::getProConfig(url);
            readConfig = true;
        } catch (const ProServerNotFoundException&) {
            notFound = std::current_exception();
            outcome = Outcome::notFound;
        } catch (const HttpTransportException& error) {
            outcome = error.error.startsWith(QLatin1String("Failed host lookup")) ? Outcome::dnsFailure
                                                                                  : Outcome::socketFailure;
        } catch (...) {
            failure = std::current_exception();
        }
        if (!readConfig) break;
        if (answer.newUrl && !answer.newUrl->isEmpty() && !sameProServerUrl(*answer.newUrl, url)) {
            setupUrl = *answer.newUrl;
            continue;
        }
        showLoader(loaderMessage ? loaderMessage(answer.bankName) : QString());
        try {
            outcome = co_await personalApi->checkIsPro(url) ? Outcome::found : Outcome::unregistered;
        } catch (...) {
            failure = std::current_exception();
        }
        break;
    }
    hideLoader();
    switch (outcome) {
        case Outcome::found:
            if (callbacks.onSuccess)
                callbacks.onSuccess(ProVaultConfig{answer.bankName, answer.preventUpdatePopup}, url);
            co_return;
        case Outcome::notFound:
            try {
                std::rethrow_exception(notFound);
            } catch (const ProServerNotFoundException& error) {
                if (callbacks.onServerNotFound) callbacks.onServerNotFound(error);
            }
            co_return;
        case Outcome::dnsFailure:
            call(callbacks.onDnsLookupFailure);
            co_return;
        case Outcome::socketFailure:
            call(callbacks.onError);
            co_return;
        case Outcome::unregistered:
            call(callbacks.onUnregisteredServer);
            co_return;
        case Outcome::failed:
            break;
    }
    if (failure) report(*environment, kUrlStory, failure);
    call(callbacks.onError);
}

QCoro::Task<void> storyCreateProVaultWithPreconfig(std::shared_ptr<DeviceEnvironment> environment,
                                                   LoaderMessageBuilder loaderMessage,
                                                   CreateProVaultCallbacks callbacks) {
    environment->reporter->addLog(kPreconfigStory);
    std::exception_ptr failure;
    std::optional<QString> preset;
    try {
        auto persistor = environment->gpoConfigurationPersistor;
        auto reporter = environment->reporter;
        const GpoConfiguration configuration([persistor] { return persistor->get(); },
                                             [reporter](const QString& line) { reporter->addLog(line); });
        preset = (co_await configuration.get()).proConfigUrl;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        hideLoader();
        report(*environment, kPreconfigStory, failure);
        call(callbacks.onError);
        co_return;
    }
    if (!preset) {
        call(callbacks.onNoPreconfiguredUrl);
        co_return;
    }
    co_await storyCreateProVaultWithUrl(environment, std::move(loaderMessage), *preset, std::move(callbacks));
}

}  // namespace kelvaro
