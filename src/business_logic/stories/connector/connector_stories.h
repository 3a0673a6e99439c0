#pragma once
// The stories around connector accounts, the accounts that a partner website creates and
// manages through its connector interface: following a partner's link, creating and editing
// such an account, and signing in at the partner. They never throw.

#include "business_logic/business_state/element_states/connector_account_state.h"
#include "business_logic/external_models/connector/button_config.h"
#include "business_logic/stories/story_scope.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelvaro {

class DeviceEnvironment;
class UrlLauncher;

class ConnectorStories {
public:
    // The vault the user chose (and opened) for a partner's link.
    struct ChosenVault {
        std::int64_t index = 0;
        bool isPro = false;
    };

    // The screens' reactions to a partner's link, and the launcher of the partner's pages.
    struct LinkCallbacks {
        // Lets the user choose and open a vault; none when the user leaves.
        std::function<QCoro::Task<std::optional<ChosenVault>>()> onRequestChooseVault;
        std::function<void()> onNotAPartnerError = {};
        // Given the host of the partner URL (none when it does not read): the typed title, or none.
        std::function<QCoro::Task<std::optional<QString>>(std::optional<QString> host)>
            onRequestAccountNameForAutoImport;
        std::function<void(QString errorText)> onImportDataError = {};
        std::function<void(QString errorText)> onAccountCreationError = {};
        std::function<void(QString title)> onAccountCreationSuccess = {};
        std::function<void(QString url, QString buttonId, std::vector<ButtonFieldDeclaration> fields)>
            onGoToCreateConnectorAccount;
        std::function<void(QString errorText)> onConnectError = {};
        std::function<void(StoryFailure)> onLinkStoryError = {};
        // Opens the partner's pages in the external browser.
        std::shared_ptr<UrlLauncher> urlLauncher;
    };
    // The link test of the application's link handler: host "protocol" with both "url" and
    // "buttonId" in the query, whatever the scheme.
    static bool isConnectorProcotolLink(const QUrl& link);

    // Signs in at the partner with the account of the link's url in a vault the user chooses,
    // imports the partner's account when the link carries a connection token, or opens the
    // creation page.
    static QCoro::Task<void> handleConnectorLink(std::shared_ptr<DeviceEnvironment> environment, QUrl link,
                                                 LinkCallbacks callbacks);

    struct CreateCallbacks {
        std::function<void()> onError = {};
        std::function<void()> onSuccess = {};
    };
    // The creation page's submission: typedValues holds the typed value of each field, in the
    // order of the declarations.
    static QCoro::Task<void> onCreateConnectorAccount(std::shared_ptr<DeviceEnvironment> environment,
                                                      std::shared_ptr<UrlLauncher> urlLauncher, QString name,
                                                      QString buttonId, QStringList typedValues,
                                                      std::vector<ButtonFieldDeclaration> fields, QString url,
                                                      CreateCallbacks cb);

    struct EditCallbacks {
        std::function<void()> onError = {};
        std::function<void()> onNoChange = {};
        std::function<void()> onSuccess = {};
        std::function<void(StoryFailure)> onDataUpdateFailed = {};
    };
    // The edition page's submission; only e-mail fields can be edited, newEmails holds the new
    // e-mail of each field of currentData, in order.
    static QCoro::Task<void> onEditConnectorAccount(std::shared_ptr<DeviceEnvironment> environment,
                                                    std::vector<ImmutableJsonObject> currentData, QString newName,
                                                    QString newNote, QStringList newEmails,
                                                    std::shared_ptr<const ConnectorAccountState> account,
                                                    EditCallbacks cb);

    // The tile's "connect" action.
    static QCoro::Task<void> connect(std::shared_ptr<DeviceEnvironment> environment,
                                     std::shared_ptr<UrlLauncher> urlLauncher, QString userId, QString password,
                                     QString url, std::function<void(QString errorText)> onError);
};

}  // namespace kelvaro
