/*
 * Connects the connector-account pages and the tile to a real device and window. The shared set of
 * functions forwards to the stories, toasts, navigator and login suggestions; the creation page
 * adds the vault's e-mail and a test of whether it is still on top. The closures hold shared
 * pointers to the environment, and those that open partner pages also hold the launcher, so both
 * live as long as the closures do.
 */
#include "gui/pages/connector_account/connector_account_wiring.h"

#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "foundation/async.h"
#include "gui/frame/navigator.h"
#include "gui/notifications/kelvaro_notifications.h"
#include "gui/pages/connector_account/connector_account_screens.h"

#include <QPointer>

namespace kelvaro {

ConnectorPageDependencies connectorPageDependencies(std::shared_ptr<DeviceEnvironment> environment,
                                                    WindowServices window, std::shared_ptr<UrlLauncher> urlLauncher,
                                                    std::function<void()> backToVaultScreen) {
    const auto env = std::move(environment);
    ConnectorPageDependencies d;
    d.storyCreate = [env, urlLauncher](QString title, QString buttonId, QStringList values,
                                       std::vector<ButtonFieldDeclaration> fields, QString url,
                                       ConnectorStories::CreateCallbacks cb) {
        return ConnectorStories::onCreateConnectorAccount(env, urlLauncher, std::move(title), std::move(buttonId),
                                                          std::move(values), std::move(fields), std::move(url),
                                                          std::move(cb));
    };
    d.storyEdit = [env](std::vector<ImmutableJsonObject> entries, QString title, QString note, QStringList emails,
                        std::shared_ptr<const ConnectorAccountState> account, ConnectorStories::EditCallbacks cb) {
        return ConnectorStories::onEditConnectorAccount(env, std::move(entries), std::move(title), std::move(note),
                                                        std::move(emails), std::move(account), std::move(cb));
    };
    // The toasts and the navigator are looked up at the time of each call, through a copy of the
    // window services.
    d.successToast = [window](QString text) { window.toasts().success(text); };
    d.errorToast = [window](QString text) { window.toasts().error(text); };
    d.backToVaultScreen = std::move(backToVaultScreen);
    d.loginSuggestions = [env](const QString& typed) {
        return env->vaultListStates->useLoginSuggestions(typed, nullptr);
    };
    d.closePage = [window] {
        // The window may have no navigator, in which case nothing closes.
        if (auto* navigator = window.navigator()) navigator->pop();
    };
    // isShown is left unset because it needs a page to ask about. The creation model treats an
    // unset one as shown.
    return d;
}

Page* makeCreateConnectorAccountScreen(std::shared_ptr<DeviceEnvironment> environment, WindowServices window,
                                       std::shared_ptr<UrlLauncher> urlLauncher, QString url, QString buttonId,
                                       std::vector<ButtonFieldDeclaration> fields,
                                       std::function<void()> backToVaultScreen) {
    ConnectorCreationInputs inputs{std::move(url), std::move(buttonId), std::move(fields), std::nullopt};
    // Kept in a local because pro points into it. Without a description, or for a vault that is
    // not a pro one, vaultEmail stays empty and the e-mail fields start blank.
    const auto description = environment->vaultListStates->currentVaultDescriptionState.value();
    if (description)
        if (const auto* pro = std::get_if<ProVaultPublicDescription>(&*description)) inputs.vaultEmail = pro->email;
    const QString vaultName = environment->vaultListStates->currentVaultNameState.value();
    ConnectorPageDependencies d =
        connectorPageDependencies(environment, window, std::move(urlLauncher), std::move(backToVaultScreen));
    // Only a page still on top goes back on success.
    auto shown = std::make_shared<QPointer<Page>>();
    // The page does not exist yet, so the closure shares a QPointer that is filled in after
    // construction. The QPointer turns null when the page is destroyed, and testing it first stops
    // a null page from matching a null currentPage().
    d.isShown = [shown, window] { return *shown && window.navigator() && window.navigator()->currentPage() == *shown; };
    // Created without a parent, so the caller has to give the page an owner.
    auto* page = new CreateConnectorAccountScreen(std::move(inputs), std::move(d), vaultName);
    *shown = page;
    return page;
}

QWidget* makeConnectorAccountTile(std::shared_ptr<DeviceEnvironment> environment, WindowServices window,
                                  std::shared_ptr<UrlLauncher> urlLauncher,
                                  std::shared_ptr<const ConnectorAccountState> account, QWidget* parent) {
    // The closure takes its own copy of the account pointer before the original is moved into the
    // tile below. A press therefore signs in with the login, password and URL of the state the
    // tile was built from.
    auto connect = [environment, urlLauncher, account, window] {
        detach(ConnectorStories::connect(environment, urlLauncher, account->login, account->password, account->url,
                                         [window](QString errorText) {
                                             window.toasts().error(
                                                 qtTrId("connector_account_connect_error").arg(errorText));
                                         }),
               QStringLiteral("ConnectorStories.connect"));
    };
    return new ConnectorAccountTile(std::move(account), std::move(connect), parent);
}

}  // namespace kelvaro
