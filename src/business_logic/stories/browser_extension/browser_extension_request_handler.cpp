/*
 * Answers the JSON requests of a browser extension about the vaults of one device. A request
 * enters at handleBrowserExtensionMessages, which finds its function by name in a table, restarts
 * the autolock delay of the unlocked vaults, awaits the function and turns an exception into a
 * fixed error reply. The functions look the vault up anew for each request, check the member's
 * rights where a password is copied or an account is written, and pass changes to the Pro or
 * personal orchestrator. They share the handler's strength cache, which fills the vault list, asks
 * the extensions to refresh when new results come and is cleared once no vault is unlocked.
 */
#include "business_logic/stories/browser_extension/browser_extension_request_handler.h"

#include "business_logic/business_state/element_states/vault_tree_for_be.h"
#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_state/vault_list/vault_list_orchestrator.h"
#include "business_logic/business_to_ui_model/lists/account_strength_cache.h"
#include "business_logic/platform_and_web_services/platform_channel/secure_clipboard.h"
#include "business_logic/services/helpers/http_basic.h"
#include "business_logic/services/helpers/safe_uri.h"
#include "business_logic/services/password/kelvaro_password_generator.h"
#include "business_logic/stories/auth/unlock_callbacks.h"
#include "business_logic/stories/browser_extension/browser_extension_vaults.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/elements/element_value_limit.h"
#include "business_logic/stories/otp/totp_stories.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_wiring.h"
#include "foundation/error_reporting.h"
#include "foundation/json_io.h"
#include "foundation/report_to.h"

#include <map>
#include <stdexcept>
#include <string_view>

namespace kelvaro {

namespace {

const QString kStoryName = QStringLiteral("handleBrowserExtensionMessages");
// Used twice by createAccountInVault: as the element on which the right to add is checked and as
// the place given to the creation. Both must name the same place, or the right checked would not
// be the one used.
const QString kRoot = QStringLiteral("0_0");

// A request the handler cannot serve. The text is fixed: it is reported and never quotes the
// request.
class RequestFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An error is an ordinary reply with one "error" text, returned like a success, so whoever awaits
// the handler gets an object and no exception for it.
boost::json::object errorReply(const char* error) {
    boost::json::object reply;
    reply["error"] = error;
    return reply;
}

boost::json::object successReply(bool success) {
    boost::json::object reply;
    reply["success"] = success;
    return reply;
}

// The device's loader, hidden at the end of the request only when the request showed it: another
// story's loader stays up. A device that is already gone shows nothing.
class RequestLoader {
public:
    // Shares ownership of the indicators, so the destructor can still hide the loader at the end
    // of the request. A null pointer is accepted and makes show() do nothing.
    explicit RequestLoader(std::shared_ptr<DeviceIndicators> indicators) : _indicators(std::move(indicators)) {}
    RequestLoader(const RequestLoader&) = delete;
    RequestLoader& operator=(const RequestLoader&) = delete;
    ~RequestLoader() {
        if (_shown) _indicators->hideLoader();
    }
    // A second call does nothing, so one request shows the loader once and hides it once. The flag
    // is raised before showLoader, so the destructor hides the loader even if that call throws.
    void show() {
        if (_shown || !_indicators) return;
        _shown = true;
        _indicators->showLoader();
    }

private:
    std::shared_ptr<DeviceIndicators> _indicators;
    bool _shown = false;
};

// Turns the weak reference into one that keeps the device alive as long as the caller holds it. A
// device that is gone becomes a RequestFailure, which the extension sees as "contract_error".
std::shared_ptr<DeviceEnvironment> requireEnvironment(const std::weak_ptr<DeviceEnvironment>& weak) {
    auto environment = weak.lock();
    if (!environment) throw RequestFailure("The device is gone.");
    return environment;
}

// For requests that cannot be answered without the vault's content. The writing requests call find
// themselves, because for them a vault that is not found is answered with success and not with a
// failure.
UnlockedVaultForBE requireUnlockedVault(const DeviceEnvironment& environment, std::int64_t vaultId) {
    auto vault = UnlockedVaultForBE::find(environment, vaultId);
    if (!vault) throw RequestFailure("No vault with this id.");
    return std::move(*vault);
}

std::shared_ptr<const InternetAccountState> requireAccount(const UnlockedVaultForBE& vault, const QString& accountId) {
    auto account = vault.account(accountId);
    if (!account) throw RequestFailure("No account with this id in the vault.");
    return account;
}

// Runs an event method of whichever orchestrator holds the vault (both kinds share its name).
template <typename F>
QCoro::Task<void> onOrchestrator(const UnlockedVaultForBE& vault, F call) {
    // The vault comes by reference, so the caller must keep it alive until the task ends; the
    // callers here await it in the scope that owns the vault. The callable is copied into this
    // frame, but what it captured by reference still belongs to the caller.
    if (vault.pro()) {
        auto pro = vault.pro();
        co_await call(pro->elements());
    } else {
        auto perso = vault.perso();
        co_await call(perso->elements());
    }
}

// What an extension writes into an account must fit what the synchronisation carries: a longer
// value would be queued and never sent, holding back every change after it.
void requireValuesFit(std::initializer_list<QStringView> values, const QStringList& more = {}) {
    if (!fitElementValueLimit(values, more)) throw RequestFailure("A value is longer than an element may hold.");
}

// Goes through the vault list and touches only vaults that are unlocked now. A Pro description is
// looked up among the Pro vaults only; one without an orchestrator is skipped and is not searched
// for among the personal vaults.
void restartAutolockTimers(const DeviceEnvironment& environment) {
    for (const auto& description : environment.vaultListOrchestrator->value()) {
        const std::int64_t index = vaultIndexOf(description);
        if (std::holds_alternative<ProVaultPublicDescription>(description)) {
            if (auto pro = proVaultOrchestrator(environment, index); pro && pro->isUnlocked())
                pro->resetAutolockDelay();
        } else if (auto perso = environment.personalVault(index); perso && perso->isUnlocked()) {
            perso->resetAutolockDelay();
        }
    }
}

bool anyVaultUnlocked(const DeviceEnvironment& environment) {
    for (const auto& description : environment.vaultListOrchestrator->value())
        if (UnlockedVaultForBE::find(environment, vaultIndexOf(description))) return true;
    return false;
}

// The refresh hook is optional: a device that has set none simply sends no refresh.
void refreshExtensions(const DeviceEnvironment& environment) {
    if (environment.browserExtensionRefresh) environment.browserExtensionRefresh();
}

}  // namespace

// Each request kind: the request object in, the reply out; a failure becomes "contract_error".
struct BrowserExtensionRequestHandler::Requests {
    using Self = std::shared_ptr<BrowserExtensionRequestHandler>;
    using Reply = QCoro::Task<boost::json::object>;
    using Serve = Reply (*)(Self self, boost::json::object request, RequestLoader& loader);

    // Built once, at the first request, and constant afterwards, so iterators into it stay valid
    // across waits. The keys view string literals, which live as long as the program. A new
    // request kind needs its function and an entry here; without the entry it is answered as
    // unknown.
    static const std::map<std::string_view, Serve>& table() {
        static const std::map<std::string_view, Serve> serves{
            {"ping", &ping},
            {"unlockVault", &unlockVault},
            {"lockVault", &lockVault},
            {"getVaultListContent", &getVaultListContent},
            {"getAccountCredentials", &getAccountCredentials},
            {"copyPassword", &copyPassword},
            {"getAccountTotp", &getAccountTotp},
            {"getHttpBasicAuthenticatedUrl", &getHttpBasicAuthenticatedUrl},
            {"generateStrongPassword", &generateStrongPassword},
            {"createAccountInVault", &createAccountInVault},
            {"updateAccountInVault", &updateAccountInVault},
            {"addUrlToAccount", &addUrlToAccount},
        };
        return serves;
    }

    // Reads nothing from the request, yet it is not free of effects: before it runs, the
    // dispatcher has required the device and restarted the autolock delays.
    static Reply ping(Self, boost::json::object, RequestLoader&) {
        boost::json::object reply;
        reply["pong"] = true;
        co_return reply;
    }

    static Reply unlockVault(Self self, boost::json::object request, RequestLoader&) {
        // Read before the flag is raised, so that an id that cannot be read leaves the flag as it
        // was.
        const std::int64_t vaultId = json::readStrictInt(request, "vaultId");
        // Tested and set before any wait: two requests arriving together start one unlock.
        auto environment = requireEnvironment(self->_environment);
        // The second request gets an empty reply at once and does not wait for the first unlock.
        // If that one succeeds, the extensions learn of it through the refresh below.
        if (environment->vaultUnlockInProgress) co_return boost::json::object{};
        environment->vaultUnlockInProgress = true;
        auto unlock = self->_ports.onUnlockVaultBrowserRequest;
        bool unlocked = false;
        // A failure is kept until the flag is lowered, then thrown again. Leaving with the flag
        // still up would make every later unlock request return empty without unlocking anything.
        std::exception_ptr failure;
        try {
            unlocked = co_await unlock(vaultId);
        } catch (...) {
            failure = std::current_exception();
        }
        environment->vaultUnlockInProgress = false;
        if (failure) std::rethrow_exception(failure);
        // Answered, so that the extension does not wait for an unlock that will not come.
        if (!unlocked) co_return errorReply("cancelled");
        refreshExtensions(*environment);
        co_return boost::json::object{};
    }

    // The refresh comes after the lock has been awaited, so that the extensions ask for the list
    // once the vault is locked. If the lock throws, no refresh is sent.
    static Reply lockVault(Self self, boost::json::object request, RequestLoader&) {
        const std::int64_t vaultId = json::readStrictInt(request, "vaultId");
        auto lock = self->_ports.onLockVaultBrowserRequest;
        co_await lock(vaultId);
        refreshExtensions(*requireEnvironment(self->_environment));
        co_return boost::json::object{};
    }

    static Reply getVaultListContent(Self self, boost::json::object, RequestLoader&) {
        auto environment = requireEnvironment(self->_environment);
        auto content = vaultListContentForBE(*environment, *self->_strengths);
        // With nothing left to weigh, the list is complete and goes out without a wait.
        if (self->_strengths->weighing() == 0) co_return content;
        // The strengths of a vault just opened are on their way: the answer carries them when
        // they come within the bound.
        const auto timers = environment->timers;
        environment.reset();
        // Looks again after each short sleep and stops as soon as nothing is being weighed. The
        // bound adds up the sleeps asked for, not the time measured, so a late timer can make the
        // real wait longer.
        for (auto waited = std::chrono::milliseconds(0);
             self->_strengths->weighing() > 0 && waited < BrowserExtensionRequestHandler::kStrengthsWait;
             waited += BrowserExtensionRequestHandler::kStrengthsLook)
            co_await timers->sleep(BrowserExtensionRequestHandler::kStrengthsLook);
        environment = requireEnvironment(self->_environment);
        // Built again and not reused, so it carries the strengths that arrived and the vaults as
        // they stand after the wait. Strengths that come later still reach the extensions, through
        // the refresh set up in create.
        co_return vaultListContentForBE(*environment, *self->_strengths);
    }

    // The vault and the account of a request that reads a secret of the account. Every level,
    // blind included, has its secrets filled in by the extension: that is what blind access is.
    struct SecretOf {
        UnlockedVaultForBE vault;
        std::shared_ptr<const InternetAccountState> account;
    };
    // Common start of the requests that read an account's login, password or TOTP. It checks no
    // access level itself, so a caller with a stricter rule, such as copyPassword, must call
    // requireAccess on the returned vault.
    static SecretOf secretOf(const Self& self, const boost::json::object& request) {
        const std::int64_t vaultId = json::readStrictInt(request, "vaultId");
        const QString accountId = json::readString(request, "accountId");
        const auto environment = requireEnvironment(self->_environment);
        auto vault = requireUnlockedVault(*environment, vaultId);
        auto account = requireAccount(vault, accountId);
        return {std::move(vault), std::move(account)};
    }

    static Reply getAccountCredentials(Self self, boost::json::object request, RequestLoader&) {
        const auto found = secretOf(self, request);
        // Uses the same cache as the vault list, so both answers draw their strengths from one
        // place.
        const DetailedStrength strength = self->_strengths->strengthNow(*found.account, 0);
        boost::json::object reply;
        reply["login"] = json::stringValue(found.account->login);
        reply["password"] = json::stringValue(found.account->password);
        reply["passwordShield"] = json::stringValue(passwordShieldWord(strength.aggStrength));
        co_return reply;
    }

    static Reply copyPassword(Self self, boost::json::object request, RequestLoader&) {
        const auto found = secretOf(self, request);
        // A copy leaves the extension's hands: a blind member's passwords are never copied.
        found.vault.requireAccess(found.account->id, SharedVaultOperation::showSecrets);
        // Kept in this frame, so the text stays valid while the copy is awaited.
        const QString password = found.account->password;
        // The screens' own copy function takes precedence when it was given; create does not
        // require it, and without it the secure clipboard is used. Either way the reply is empty:
        // the password does not go back to the extension.
        auto copy = self->_ports.copySensitiveText;
        if (copy)
            co_await copy(password);
        else
            co_await SecureClipboard::set(password, true, true);
        co_return boost::json::object{};
    }

    static Reply getAccountTotp(Self self, boost::json::object request, RequestLoader&) {
        const auto found = secretOf(self, request);
        // An account without TOTP is a failure and not an empty code, so the extension receives
        // "contract_error".
        if (!found.account->totp) throw RequestFailure("No TOTP in account.");
        const auto environment = requireEnvironment(self->_environment);
        boost::json::object reply;
        // The reply carries the current code and the seconds left, both worked out from the
        // device's clock. The TOTP secret itself is not sent.
        reply["totp"] = json::stringValue(
            TotpStories::generateTotp(*found.account->totp, *environment->reporter, *environment->clock));
        reply["remainingSeconds"] = TotpStories::remainingTotpSeconds(found.account->totp, *environment->clock);
        co_return reply;
    }

    // The reply is itself a secret: the address returned is built from the account's login and
    // password.
    static Reply getHttpBasicAuthenticatedUrl(Self self, boost::json::object request, RequestLoader&) {
        const QString url = json::readString(request, "url");
        const auto found = secretOf(self, request);
        boost::json::object reply;
        reply["authenticatedUrl"] =
            json::stringValue(buildHttpBasicUrlString(url, found.account->login, found.account->password));
        co_return reply;
    }

    // Only draws a password: nothing is stored and no vault is needed. The extension saves it, if
    // at all, with a later create or update request.
    static Reply generateStrongPassword(Self, boost::json::object, RequestLoader&) {
        boost::json::object reply;
        reply["generatedPassword"] =
            json::stringValue(KelvaroPasswordGenerator::generateRandomPassword(kGeneratedPasswordLength));
        co_return reply;
    }

    static Reply createAccountInVault(Self self, boost::json::object request, RequestLoader& loader) {
        const std::int64_t vaultId = json::readStrictInt(request, "vaultId");
        const std::optional<QString> url = json::readOptString(request, "url");
        const std::optional<QString> login = json::readOptString(request, "login");
        const std::optional<QString> password = json::readOptString(request, "password");
        // A missing address is read as an empty one and is not refused here.
        const SafeUri address = parseUnsafeUri(url.value_or(QString()));
        loader.show();
        const auto environment = requireEnvironment(self->_environment);
        // A vault that is locked or gone changes nothing; the extension is still told it went well.
        const auto vault = UnlockedVaultForBE::find(*environment, vaultId);
        if (!vault) co_return successReply(true);
        vault->requireAccess(kRoot, SharedVaultOperation::addElement);
        // Both kinds judge the address as it was read, the one the new account would hold: the
        // text as typed ("shop.example/cart", " https://...") has no origin of its own.
        const bool exists =
            vault->pro() ? vault->pro()->hasExistingSameAccount(address.toString(), login, password)
                         : vault->perso()->accountChecks().hasExistingSameAccount(address.url(), login, password);
        // An account that already exists is left as it is and the reply is still a success, so
        // sending the same request again after it was saved adds no duplicate.
        if (!exists) {
            const QString name = address.host();
            const QStringList urls{getSafeOrigin(address)};
            // Checked before the creation starts, so a value that is too long creates nothing. The
            // views may point at the temporaries of value_or, because these live until the end of
            // this statement.
            requireValuesFit({name, login.value_or(QString()), password.value_or(QString())}, urls);
            // Generic because the two kinds of vault have orchestrators of different types. It
            // captures this frame's locals by reference, so the task it starts must be awaited
            // before they go out of scope, as is done just below.
            const auto create = [&](auto& orchestrator) {
                return orchestrator.createInternetAccount(name, login.value_or(QString()), password.value_or(QString()),
                                                          std::nullopt, urls, std::nullopt, kRoot);
            };
            auto created = onOrchestrator(*vault, create);
            co_await std::move(created);
        }
        co_return successReply(true);
    }

    static Reply updateAccountInVault(Self self, boost::json::object request, RequestLoader& loader) {
        const std::int64_t vaultId = json::readStrictInt(request, "vaultId");
        const QString accountId = json::readString(request, "accountId");
        // A missing value and an empty one both mean "leave unchanged". This request therefore
        // cannot clear a login or a password.
        const QString newLogin = json::readOptString(request, "newLogin").value_or(QString());
        const QString newPassword = json::readOptString(request, "newPassword").value_or(QString());
        loader.show();
        const auto environment = requireEnvironment(self->_environment);
        const auto vault = UnlockedVaultForBE::find(*environment, vaultId);
        if (!vault) co_return successReply(true);
        vault->requireAccess(accountId, SharedVaultOperation::editElement);
        // Both values are checked before either edit: a password that is too long must not be
        // refused after the login was already changed.
        requireValuesFit({newLogin, newPassword});
        if (!newLogin.isEmpty()) {
            const auto edit = [&](auto& orchestrator) {
                return orchestrator.editInternetAccountLogin(accountId, newLogin, true);
            };
            auto edited = onOrchestrator(*vault, edit);
            co_await std::move(edited);
        }
        // Starts only once the login edit has ended, and runs on its own when only a password was
        // sent. With neither value the account is untouched and the reply is still a success.
        if (!newPassword.isEmpty()) {
            const auto edit = [&](auto& orchestrator) {
                return orchestrator.editInternetAccountPassword(accountId, newPassword, true);
            };
            auto edited = onOrchestrator(*vault, edit);
            co_await std::move(edited);
        }
        co_return successReply(true);
    }

    static Reply addUrlToAccount(Self self, boost::json::object request, RequestLoader& loader) {
        const std::optional<std::int64_t> vaultId = json::readOptStrictInt(request, "vaultId");
        const std::optional<QString> url = json::readOptString(request, "url");
        const std::optional<QString> accountId = json::readOptString(request, "accountId");
        // An incomplete request is answered with success false, before the loader is shown or a
        // vault is looked up. An account id that is present but empty passes this test.
        if (!url || url->isEmpty() || !accountId || !vaultId) co_return successReply(false);
        loader.show();
        const auto environment = requireEnvironment(self->_environment);
        const auto vault = UnlockedVaultForBE::find(*environment, *vaultId);
        if (!vault) co_return successReply(true);
        vault->requireAccess(*accountId, SharedVaultOperation::editElement);
        // The address without its query, then without its fragment.
        QString cut = url->section(QLatin1Char('?'), 0, 0);
        cut = cut.section(QLatin1Char('#'), 0, 0);
        // Measured after the cuts, so a long query does not cause the refusal of an address that
        // is stored without it.
        requireValuesFit({cut});
        const auto add = [&](auto& orchestrator) { return orchestrator.addInternetAccountUrl(*accountId, cut); };
        auto added = onOrchestrator(*vault, add);
        co_await std::move(added);
        co_return successReply(true);
    }
};

// The only way to build a handler, as the Private tag closes the constructor to others. It refuses
// a missing device or missing lock and unlock functions at once, so the requests can call those
// without testing them.
std::shared_ptr<BrowserExtensionRequestHandler> BrowserExtensionRequestHandler::create(
    std::shared_ptr<DeviceEnvironment> environment, BrowserUIEvents ports,
    std::shared_ptr<AccountStrengthCache> strengths) {
    if (!environment) throw std::invalid_argument("BrowserExtensionRequestHandler: no device environment");
    if (!ports.onUnlockVaultBrowserRequest || !ports.onLockVaultBrowserRequest)
        throw std::invalid_argument("BrowserExtensionRequestHandler: the screens' lock and unlock are required");
    // The caller may pass a cache it shares with other code; otherwise the handler gets one of its
    // own.
    if (!strengths) strengths = std::make_shared<AccountStrengthCache>(environment->reporter);
    auto handler = std::make_shared<BrowserExtensionRequestHandler>(Private{}, environment, std::move(ports),
                                                                    std::move(strengths));
    // Strengths weighed after a vault list was sent: the extensions ask for it again.
    std::weak_ptr<DeviceEnvironment> weak = environment;
    // The callback holds the device weakly, so the cache does not keep it alive. It does not refer
    // to the handler either.
    handler->_strengths->setOnResults([weak] {
        if (const auto held = weak.lock()) refreshExtensions(*held);
    });
    std::weak_ptr<AccountStrengthCache> cache = handler->_strengths;
    // Runs on each change of the vaults' state, but clears only when the last unlocked vault has
    // closed: with two open, locking one keeps the strengths, including those of the vault just
    // locked. Holding the device and the cache weakly keeps the subscription from prolonging their
    // lives.
    handler->_lockWatch = environment->roots->vaultStateUpdateCounter.subscribe([weak, cache] {
        const auto held = weak.lock();
        const auto strengths = cache.lock();
        if (held && strengths && !anyVaultUnlocked(*held)) strengths->clear();
    });
    return handler;
}

// The device is held weakly but its reporter strongly, so that a request arriving after the device
// is gone can still have its failure reported.
BrowserExtensionRequestHandler::BrowserExtensionRequestHandler(Private, std::shared_ptr<DeviceEnvironment> environment,
                                                               BrowserUIEvents ports,
                                                               std::shared_ptr<AccountStrengthCache> strengths)
    : _environment(environment),
      _reporter(environment->reporter),
      _ports(std::move(ports)),
      _strengths(std::move(strengths)) {}

// A cache passed in by the caller can outlive the handler, so the callback is taken off it here.
BrowserExtensionRequestHandler::~BrowserExtensionRequestHandler() {
    _strengths->setOnResults({});
}

QCoro::Task<boost::json::object> BrowserExtensionRequestHandler::handleBrowserExtensionMessages(
    boost::json::object request) {
    // Answered before anything else: no log entry, no loader and no restart of the autolock
    // delays.
    if (!request.contains("request")) co_return errorReply("missing_request");
    // Keeps the handler alive across the waits, even if its owner lets go of it. This requires a
    // handler owned by a shared_ptr, which create ensures.
    auto self = shared_from_this();
    // Held in this frame until the reply is made, so a device present at the start stays alive
    // during the whole request. If it is already gone, the loader gets null and requireEnvironment
    // below raises the failure.
    const auto device = _environment.lock();
    RequestLoader loader(device ? device->indicators : nullptr);
    std::exception_ptr failure;
    try {
        const auto& serves = Requests::table();
        const auto* name = request.at("request").if_string();
        // The view points into the request, so the lookup must come before the request is moved
        // away. The iterator points into the static table and stays valid after that.
        const auto serve = name ? serves.find(std::string_view(name->data(), name->size())) : serves.end();
        const auto environment = requireEnvironment(_environment);
        // Only the names of the protocol reach the log: the request's text is the sender's.
        environment->reporter->addLog(kStoryName + QLatin1Char(' ') +
                                      (serve != serves.end()
                                           ? QString::fromLatin1(serve->first.data(), qsizetype(serve->first.size()))
                                           : QStringLiteral("<unknown>")));
        // Any request is the user's activity in every unlocked vault.
        restartAutolockTimers(*environment);
        // Placed after the log entry and the restart of the delays, so a malformed name counts as
        // activity too. With "request" set to 5 the reply is "contract_error" and the failure is
        // reported; an unlisted text gets its own reply and no report.
        if (name == nullptr) throw RequestFailure("The request name is not a text.");
        if (serve == serves.end()) co_return errorReply("unknwown_request");
        // Awaited here and not handed on, so that what the function throws, even after a wait,
        // lands in the catch below, and so that the loader it refers to outlives it.
        co_return co_await serve->second(self, std::move(request), loader);
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached only through the catch, since the other paths have returned. The details go to the
    // reporter and the extension gets one fixed word, so it cannot tell one failure from another.
    reportTo(*_reporter, kStoryName, failure);
    co_return errorReply("contract_error");
}

// The returned function owns the handler, so the server that keeps it keeps the handler alive.
// Each call's coroutine holds its own reference as well and does not depend on this function
// object once started.
SocketServer::RequestHandler BrowserExtensionRequestHandler::asRequestHandler() {
    return [self = shared_from_this()](boost::json::object request) {
        return self->handleBrowserExtensionMessages(std::move(request));
    };
}

}  // namespace kelvaro
