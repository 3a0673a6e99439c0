#pragma once
// The first step of adding a pro vault: finding the company's pro server from a set-up URL
// (typed, scanned or preset by the administrator), reading its configuration, and checking
// with the personal server that it is a registered pro server.

#include "business_logic/external_models/vault_list/pro_vault_config.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace kelvaro {

class DeviceEnvironment;
class ProServerNotFoundException;

// Each called at most once, and only one of them per run.
struct CreateProVaultCallbacks {
    std::function<void(const ProServerNotFoundException&)> onServerNotFound;
    std::function<void()> onDnsLookupFailure;
    std::function<void()> onUnregisteredServer;
    std::function<void()> onError;
    std::function<void(ProVaultConfig bankConfig, QString url)> onSuccess;
    // Only for the pre-configured set-up.
    std::function<void()> onNoPreconfiguredUrl;
};

// The text shown while the server of that company is checked.
using LoaderMessageBuilder = std::function<QString(const QString& bankName)>;

QCoro::Task<void> storyCreateProVaultWithUrl(std::shared_ptr<DeviceEnvironment> environment,
                                             LoaderMessageBuilder loaderMessage, QString setupUrl,
                                             CreateProVaultCallbacks callbacks);
QCoro::Task<void> storyCreateProVaultWithPreconfig(std::shared_ptr<DeviceEnvironment> environment,
                                                   LoaderMessageBuilder loaderMessage,
                                                   CreateProVaultCallbacks callbacks);

}  // namespace kelvaro
