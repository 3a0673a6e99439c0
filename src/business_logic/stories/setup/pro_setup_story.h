#pragma once
// Enrolling this device with a company's pro server for one e-mail address, as the set-up
// pages drive it: the set-up links, the e-mail step, its confirmation and the resending of
// the confirmation e-mail. The engine (ProVaultSetup) does the work.

#include "business_logic/external_models/vault_list/pro_vault_config.h"
#include "business_logic/stories/story_scope.h"

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace kelvaro {

class DeviceEnvironment;

// The product's web application and main web site, whose "/pro-setup" pages carry set-up links.
inline constexpr const char* kProSetupWebAppHost = "app.kelvaro.com";
inline constexpr const char* kProSetupMainWebHost = "www.kelvaro.com";

struct ProSetupSubmitEmailCallbacks {
    // The device is authorised (or already had this vault): the vault list opens it.
    std::function<void()> openVault;
    // The server waits for the e-mailed code or an administrator: the confirmation page.
    std::function<void(std::int64_t vaultIndex)> needsConfirmation;
    std::function<void(StoryFailure)> onError;
    std::function<void()> onUnexpectedError;
};

struct ProValidateEmailCallbacks {
    std::function<void()> onSuccess;
    // The server revoked the device: the vault is then removed from this device.
    std::function<void(StoryFailure)> revoked;
    std::function<void(StoryFailure)> onError;
    std::function<void()> onUnexpectedError;
};

struct ProResendEmailCallbacks {
    std::function<void()> emailSent;
    std::function<void(StoryFailure)> onError;
    std::function<void()> onUnexpectedError;
};

class ProSetupStory {
public:
    // "kelvaro://pro-setup?url=…", or "https://<web app host>/pro-setup?url=…".
    static bool isProSetupLink(const QUrl& link, const QString& webAppHost);
    // Hands the link's "url" to onLinkParseSuccess (the pro vault creation page); without a
    // "url", reports and does nothing.
    static QCoro::Task<void> handleProSetupLink(std::shared_ptr<DeviceEnvironment> environment, QUrl link,
                                                std::function<void(QString serverUrl)> onLinkParseSuccess);
    // The "url" of a set-up link (the web site's pages too), else the text trimmed.
    static QString extractServerUrlFromSetupUrl(const QString& text);
    // The address with the path "/1" when it has none; std::invalid_argument when unparsable.
    static QUrl _serverUriWithDefaultBankId(const QString& serverUrl);

    // The e-mail step: the device's access request for the address on that server. E-mails
    // are compared without case, so the same account typed differently is one vault.
    static QCoro::Task<void> proSetupSubmitEmail(std::shared_ptr<DeviceEnvironment> environment, ProVaultConfig config,
                                                 QString email, QString serverUrl, ProSetupSubmitEmailCallbacks cb);
    static QCoro::Task<void> onValidateEmail(std::shared_ptr<DeviceEnvironment> environment, QString validationCode,
                                             std::int64_t vaultIndex, ProValidateEmailCallbacks cb);
    static QCoro::Task<void> onResendEmail(std::shared_ptr<DeviceEnvironment> environment, std::int64_t vaultIndex,
                                           ProResendEmailCallbacks cb);
    // The server URL of the registered pro vault of that index (std::out_of_range otherwise).
    static QString getProSetupUrl(const DeviceEnvironment& environment, std::int64_t vaultIndex);
};

}  // namespace kelvaro
