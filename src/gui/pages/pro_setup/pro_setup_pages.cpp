/*
 * Builds the pro set-up pages by filling each view model's dependencies with closures over one
 * device environment and one window. The closures hold the environment weakly, so an open page
 * does not keep the device alive; each locks it anew when it runs. If the device is gone, a
 * closure that opens a page does nothing, and one that runs a page's story returns a task that
 * fails through missingDevice. Control passes from the address page to the e-mail page and on to
 * the code page, each pushed onto the navigator by the closure its predecessor was given.
 */
#include "gui/pages/pro_setup/pro_setup_pages.h"

#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/pro_vault/setup/pro_server_discovery.h"
#include "business_logic/stories/setup/pro_setup_story.h"
#include "foundation/exceptions/exceptions.h"
#include "gui/frame/navigator.h"
#include "gui/l10n/exception_translations.h"
#include "gui/notifications/kelvaro_notifications.h"
#include "gui/pages/pro_setup/pro_setup_screens.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace kelvaro {

namespace {

// The pages' reactions in the form the server check calls them.
CreateProVaultCallbacks checkCallbacks(CreateProVaultWithPreconfigCallbacks cb) {
    CreateProVaultCallbacks out;
    // The server check reports a typed exception while the pages take plain text, so the
    // translation happens here. The other callbacks already fit and are moved across as they are.
    out.onServerNotFound = [onNotFound = std::move(cb.onServerNotFound)](const ProServerNotFoundException& e) {
        if (onNotFound) onNotFound(KelvaroCoreExceptionTranslations::t(e));
    };
    out.onDnsLookupFailure = std::move(cb.onHostLookupFailed);
    out.onUnregisteredServer = std::move(cb.onServerNotRegistered);
    out.onError = std::move(cb.onOtherFailure);
    out.onSuccess = std::move(cb.onSuccess);
    out.onNoPreconfiguredUrl = std::move(cb.onNoPreset);
    return out;
}

// Adapts an optional text function to the loader's builder; without one the loader gets an empty
// string.
LoaderMessageBuilder loaderMessage(std::function<QString(QString)> text) {
    return [text = std::move(text)](const QString& company) { return text ? text(company) : QString(); };
}

// The co_return is never reached, but it makes this function a coroutine. The exception is
// therefore stored in the task and thrown where the caller awaits it; without co_return it would
// leave at the call itself.
QCoro::Task<void> missingDevice() {
    throw std::logic_error("the device of the pro set-up is gone");
    co_return;
}

}  // namespace

Page* createProVaultPage(std::shared_ptr<DeviceEnvironment> environment, WindowServices window,
                         std::optional<QString> url) {
    const std::weak_ptr<DeviceEnvironment> weak = environment;
    CreateProVaultViewModel::Dependencies deps;
    deps.url = std::move(url);
    // The locked reference is handed on to the story, so closing the page does not take the device
    // away from a check that still holds it.
    deps.storyCreateProVaultWithUrl = [weak](QString setupUrl, CreateProVaultWithPreconfigCallbacks cb) {
        auto held = weak.lock();
        if (!held) return missingDevice();
        // Copied before the call because the order in which arguments are evaluated is not fixed:
        // reading cb.loaderText beside std::move(cb) could find it already emptied.
        auto text = cb.loaderText;
        return storyCreateProVaultWithUrl(std::move(held), loaderMessage(std::move(text)), std::move(setupUrl),
                                          checkCallbacks(std::move(cb)));
    };
    deps.openProVaultEmailSetup = [weak, window](ProVaultConfig config, QString serverUrl) {
        if (auto held = weak.lock())
            window.push(proVaultEmailSetupPage(std::move(held), window, std::move(config), std::move(serverUrl)));
    };
    deps.back = [window] { window.pop(); };
    // Queued on the application object, the work runs in a later pass of the event loop, when the
    // page's constructor has returned and its signals are connected.
    deps.afterFrame = [](std::function<void()> work) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
    };
    return new CreateProVaultScreen(std::move(deps));
}

Page* proVaultEmailSetupPage(std::shared_ptr<DeviceEnvironment> environment, WindowServices window,
                             ProVaultConfig config, QString url) {
    const std::weak_ptr<DeviceEnvironment> weak = environment;
    ProVaultEmailSetupViewModel::Dependencies deps;
    // The same configuration and address go to the view model and into the submit closure, so the
    // company shown is the one the e-mail is submitted to.
    deps.bankConfig = config;
    deps.url = url;
    deps.storyProSetupSubmitEmail = [weak, config, url](QString email, ProSetupSubmitEmailCallbacks cb) {
        auto held = weak.lock();
        if (!held) return missingDevice();
        return ProSetupStory::proSetupSubmitEmail(std::move(held), config, std::move(email), url, std::move(cb));
    };
    deps.popToRoot = [window] { window.popToRoot(); };
    deps.openEmailConfirmation = [weak, window](std::int64_t vaultIndex) {
        if (auto held = weak.lock()) window.push(emailConfirmationPage(std::move(held), window, vaultIndex));
    };
    deps.back = [window] { window.pop(); };
    return new ProVaultEmailSetupScreen(std::move(deps));
}

Page* emailConfirmationPage(std::shared_ptr<DeviceEnvironment> environment, WindowServices window,
                            std::int64_t vaultIndex) {
    const std::weak_ptr<DeviceEnvironment> weak = environment;
    EmailConfirmationViewModel::Dependencies deps;
    deps.vaultIndex = vaultIndex;
    // A null environment gives a null list; the view model then follows nothing and its company
    // and address lines stay empty.
    deps.vaultList = environment ? environment->vaultListOrchestrator.get() : nullptr;
    deps.storyValidateEmail = [weak, vaultIndex](QString code, ProValidateEmailCallbacks cb) {
        auto held = weak.lock();
        if (!held) return missingDevice();
        return ProSetupStory::onValidateEmail(std::move(held), std::move(code), vaultIndex, std::move(cb));
    };
    deps.storyResendEmail = [weak, vaultIndex](ProResendEmailCallbacks cb) {
        auto held = weak.lock();
        if (!held) return missingDevice();
        return ProSetupStory::onResendEmail(std::move(held), vaultIndex, std::move(cb));
    };
    deps.popToRoot = [window] { window.popToRoot(); };
    deps.errorToast = [window](QString text) { window.toasts().error(text); };
    deps.infoToast = [window](QString text) { window.toasts().info(text); };
    return new EmailConfirmationScreen(std::move(deps));
}

// The openers lock the device when a page is opened, not when they are set up. They may pass null
// on, which the page functions accept.
void useProSetupPages(ProgramPages::SetupPages& pages, std::shared_ptr<DeviceEnvironment> environment,
                      WindowServices window) {
    const std::weak_ptr<DeviceEnvironment> weak = environment;
    pages.storyCreateProVaultWithPreconfig = [weak](CreateProVaultWithPreconfigCallbacks cb) {
        auto held = weak.lock();
        if (!held) return missingDevice();
        auto text = cb.loaderText;
        return storyCreateProVaultWithPreconfig(std::move(held), loaderMessage(std::move(text)),
                                                checkCallbacks(std::move(cb)));
    };
    pages.createProVault = [weak, window]() -> Page* { return createProVaultPage(weak.lock(), window, std::nullopt); };
    pages.proVaultEmailSetup = [weak, window](ProVaultConfig config, QString serverUrl) -> Page* {
        return proVaultEmailSetupPage(weak.lock(), window, std::move(config), std::move(serverUrl));
    };
    pages.emailConfirmation = [weak, window](std::int64_t vaultIndex) -> Page* {
        return emailConfirmationPage(weak.lock(), window, vaultIndex);
    };
}

// The link story receives the device as it is when the link arrives. The device is locked again
// before the page is pushed, because it may have gone while the story ran. The page gets the
// server address and submits it by itself.
AppLinkHandlers::Handler proSetupLinkHandler(std::shared_ptr<DeviceEnvironment> environment, WindowServices window) {
    const std::weak_ptr<DeviceEnvironment> weak = environment;
    return [weak, window](QUrl link) {
        return ProSetupStory::handleProSetupLink(weak.lock(), std::move(link), [weak, window](QString serverUrl) {
            if (auto held = weak.lock()) window.push(createProVaultPage(std::move(held), window, std::move(serverUrl)));
        });
    };
}

}  // namespace kelvaro
