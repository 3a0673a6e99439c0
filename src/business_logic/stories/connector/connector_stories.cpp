/*
 * Runs the connector flows between a partner site, the user's vault and the external browser:
 * following a partner's link, creating an account from typed values, editing a stored account and
 * signing in again. Each story hands its body to runStory together with a handler for failures the
 * body lets out; the body drives loader and sync state through its StoryScope. A story that
 * touches a vault fixes its target once, as an index with its pro flag, and keeps that pair to the
 * end. Where both partner and vault must change, the partner goes first, since its answer decides
 * what is stored.
 */
#include "business_logic/stories/connector/connector_stories.h"

#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/business_to_ui_model/tree/folder_tree_states.h"
#include "business_logic/external_models/connector/shared_field_structure.h"
#include "business_logic/platform_and_web_services/connector_api/connector_api.h"
#include "business_logic/platform_and_web_services/perso_api/kelvaro_api.h"
#include "business_logic/services/helpers/string_compare.h"
#include "business_logic/services/helpers/string_extension.h"
#include "business_logic/services/helpers/url_launcher.h"
#include "business_logic/services/password/kelvaro_password_generator.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_wiring.h"
#include "foundation/error_reporting.h"
#include "foundation/json_io.h"
#include "foundation/report_to.h"

#include <boost/json.hpp>

#include <QUrlQuery>

#include <stdexcept>

namespace kelvaro {

namespace {

// Used wherever a story makes up the partner password itself: the import by token and the account
// creation. The user never types these passwords, so the vault's copy is the one later sign-ins
// read.
constexpr int kPartnerPasswordLength = 18;

using ChosenVault = ConnectorStories::ChosenVault;

// The pointer must not be null, since rethrowing a null exception_ptr is undefined; callers test
// it first. Something thrown that is not a std::exception has no text of its own and gets the
// fixed one.
QString errorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

// Makes every callback passed through it optional: invoking an empty std::function would throw
// std::bad_function_call, and that would turn a finished story into a failed one.
template <class F, class... Args>
void call(const F& f, Args&&... args) {
    if (f) f(std::forward<Args>(args)...);
}

// Copies the index and the pro flag out of the observable, so the result does not follow a later
// change of the current vault. None while no vault is open.
std::optional<ChosenVault> currentVaultOf(const DeviceEnvironment& environment) {
    const auto current = environment.roots->currentVault.value();
    if (!current) return std::nullopt;
    return ChosenVault{current->index, current->isPro};
}

// For stories that cannot start without an open vault: throwing ends the body, so no caller has to
// test for none.
ChosenVault requireChosenVault(const DeviceEnvironment& environment) {
    const auto current = currentVaultOf(environment);
    if (!current) throw std::logic_error("no current vault");
    return *current;
}

// Personal and pro vaults are looked up by separate functions, so an index only has a meaning
// together with its isPro flag. A missing vault throws instead of giving a null pointer to
// dereference.
std::shared_ptr<PersoVaultOrchestrator> persoVault(const DeviceEnvironment& environment, std::int64_t index) {
    auto vault = environment.personalVault(index);
    if (!vault) throw std::logic_error("no personal vault at that index");
    return vault;
}

std::shared_ptr<ProVaultOrchestrator> proVault(const DeviceEnvironment& environment, std::int64_t index) {
    auto vault = proVaultOrchestrator(environment, index);
    if (!vault) throw std::logic_error("no pro vault at that index");
    return vault;
}

// The parameters are taken by value because a coroutine's frame keeps copies of those, while a
// reference could dangle after the first suspension. The local vault pointer likewise keeps the
// orchestrator alive until the synchronisation ends.
QCoro::Task<void> fullSynchro(std::shared_ptr<DeviceEnvironment> environment, ChosenVault target) {
    if (target.isPro) {
        auto vault = proVault(*environment, target.index);
        auto sync = vault->synchro().launchFullSynchro();
        co_await std::move(sync);
    } else {
        // The personal synchronisation reports its own failures and carries on.
        auto vault = persoVault(*environment, target.index);
        auto sync = vault->synchro().launchFullSynchro();
        co_await std::move(sync);
    }
}

// Gives one map per field, in the same order; an empty list gives an empty list.
JsonObjectList toMaps(const std::vector<SharedFieldStructure>& fields) {
    JsonObjectList maps;
    maps.reserve(fields.size());
    for (const auto& field : fields) maps.emplace_back(field.toMap());
    return maps;
}

// Runs a method of the vault's orchestrator, personal or pro (both have the connector methods).
template <class Call>
QCoro::Task<void> onChosenVault(std::shared_ptr<DeviceEnvironment> environment, ChosenVault target, Call call) {
    // The orchestrator is held while its method runs.
    if (target.isPro) {
        auto vault = proVault(*environment, target.index);
        // The callable is instantiated for both element types, which is why callers pass a lambda
        // taking auto&. A method used this way must exist with the same arguments on the personal
        // and the pro side.
        auto task = call(vault->elements());
        co_await std::move(task);
    } else {
        auto vault = persoVault(*environment, target.index);
        auto task = call(vault->elements());
        co_await std::move(task);
    }
}

QCoro::Task<void> storeConnectorAccount(std::shared_ptr<DeviceEnvironment> environment, ChosenVault target,
                                        QString name, QString url, QString userId, QString password,
                                        JsonObjectList data) {
    // The lambda may capture by reference: name, url and the rest live in this coroutine's frame,
    // which stays suspended until the store has ended.
    auto store = onChosenVault(environment, target, [&](auto& vault) {
        return vault.createConnectorAccount(name, url, userId, password, data);
    });
    co_await std::move(store);
}

// The partner's sign-in page in the external browser. Only a web address is opened: the
// address comes from the partner's answer and must not start another program.
QCoro::Task<void> openRedirection(std::shared_ptr<UrlLauncher> launcher, QString redirectionUri, QString userId,
                                  QString connectionToken) {
    const QUrl target(redirectionUri.trimmed());
    const QString scheme = target.scheme().toLower();
    // All three tests are needed. Text without a scheme fails the second, a file address fails it
    // too, and an http address that names no host passes the scheme test but fails the last.
    if (!target.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        target.host().isEmpty())
        throw std::runtime_error("The partner's redirection address is not a web address");
    if (!launcher) throw std::logic_error("no URL launcher installed");
    // The user id and the token travel as separate query parameters, so they are not pasted by
    // hand into the partner's address here.
    auto open = serviceOpenUrl(
        *launcher, redirectionUri.trimmed(),
        QueryParameters{{QStringLiteral("userId"), userId}, {QStringLiteral("connectionToken"), connectionToken}});
    co_await std::move(open);
}

// Signs in by two steps in a fixed order: the partner trades the credentials for a redirection
// address and a connection token, then the browser opens that address with the token. A failure of
// either step leaves through the awaiting caller. The task ends with the opening; nothing here
// hears whether the page accepted the token.
QCoro::Task<void> signIn(std::shared_ptr<UrlLauncher> launcher, QString url, QString userId, QString password,
                         std::optional<QString> buttonId, std::shared_ptr<ErrorReporter> reporter) {
    auto connect = connector_api::connect(url, userId, password, buttonId, std::move(reporter));
    const ConnectorConnectResult result = co_await std::move(connect);
    auto open = openRedirection(std::move(launcher), result.redirectionUri, userId, result.connectionToken);
    co_await std::move(open);
}

// The stored address of an e-mail field; none when the field holds none.
std::optional<QString> storedAddress(const SharedFieldStructure& field) {
    // The value is free-form JSON, so its shape is tested step by step: not an object, no address
    // key, or an address that is not a string all give none instead of an exception.
    if (!field.value.is_object()) return std::nullopt;
    const auto* address = field.value.get_object().if_contains("address");
    if (!address || !address->is_string()) return std::nullopt;
    const auto& s = address->get_string();
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

std::optional<QString> hostOf(const QString& url) {
    // Only the host is used, to propose a title: read the partner's address leniently.
    const QUrl parsed(url, QUrl::TolerantMode);
    // Text without a scheme is parsed as a path and has no host, so it gives none and the title
    // question is asked without a proposal.
    if (!parsed.isValid() || parsed.host().isEmpty()) return std::nullopt;
    return parsed.host();
}

// What the link story does once the vault is open and the loader shown.
QCoro::Task<void> linkStory(StoryScope& scope, std::shared_ptr<DeviceEnvironment> environment, ChosenVault target,
                            QUrl link, const ConnectorStories::LinkCallbacks& shell) {
    // Checked before any request goes out. From here the story takes one of three ways: a known
    // account signs in, a link with a token imports the account, and any other link leads to the
    // creation page.
    const QUrlQuery query(link);
    if (!query.hasQueryItem(QStringLiteral("url")) || !query.hasQueryItem(QStringLiteral("buttonId")))
        throw std::invalid_argument("The link lacks its url or buttonId");
    const QString url = query.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded);
    const QString buttonId = query.queryItemValue(QStringLiteral("buttonId"), QUrl::FullyDecoded);
    // A link without a token gives an empty string here, so an absent token and an empty one both
    // lead to the creation page.
    const QString connectionToken = query.queryItemValue(QStringLiteral("connectionToken"), QUrl::FullyDecoded);

    auto account = environment->vaultListStates->findConnectorAccount(url);
    if (!account) {
        // Perhaps created on another device and not yet here.
        auto sync = fullSynchro(environment, target);
        co_await std::move(sync);
        // Searched again because the first result predates the synchronisation. There is one retry
        // only: a second miss means the account does not exist.
        account = environment->vaultListStates->findConnectorAccount(url);
    }
    if (!account) {
        // Asked only when no account is stored, so a known account signs in without this check. A
        // negative answer is a normal outcome with its own callback, not a failure, and ends the
        // story before the button is looked up.
        auto check = environment->api->checkIsPartner(url);
        if (!co_await std::move(check)) {
            call(shell.onNotAPartnerError);
            scope.hideLoader();
            co_return;
        }
    }

    // Comes before the three ways part, so a failure here ends the story through the general error
    // callback whichever way it would have taken. Only the creation page reads the fields.
    auto fetch = connector_api::getConnectorButtonConfig(url, buttonId, environment->reporter);
    const ButtonConfig config = co_await std::move(fetch);

    if (account) {
        // Caught here so that the shell gets onConnectError with the failure's text; left
        // uncaught, it would reach the general onLinkStoryError instead.
        std::exception_ptr failure;
        try {
            auto sign =
                signIn(shell.urlLauncher, url, account->login, account->password, buttonId, environment->reporter);
            co_await std::move(sign);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            call(shell.onConnectError, errorText(failure));
            reportTo(*environment->reporter, QStringLiteral("ConnectorStories.handleConnectorLink"), failure);
        }
        scope.hideLoader();
        co_return;
    }

    if (!connectionToken.isEmpty()) {
        // Generated before the export because the partner receives it there; the very same value
        // must be stored below, or later sign-ins would send a wrong password.
        const QString newPassword = KelvaroPasswordGenerator::generateRandomPassword(kPartnerPasswordLength);
        // Filled inside the try block and read after it. Every path on which it stays empty has a
        // failure and returns, so the later dereferences hold.
        std::optional<ImportedAccountData> imported;
        std::exception_ptr failure;
        try {
            auto exportTask =
                connector_api::exportAccountWithToken(url, connectionToken, newPassword, environment->reporter);
            imported = co_await std::move(exportTask);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            reportTo(*environment->reporter, QStringLiteral("ConnectorStories.handleConnectorLink"), failure);
            call(shell.onImportDataError, errorText(failure));
            scope.hideLoader();
            co_return;
        }
        // The loader is taken down while the user answers the title question and put back for the
        // save.
        scope.hideLoader();
        auto ask = shell.onRequestAccountNameForAutoImport;
        if (!ask) co_return;
        auto question = ask(hostOf(url));
        const std::optional<QString> title = co_await std::move(question);
        // No title, or an empty one, means the user gave up: nothing is stored, and the loader is
        // already hidden.
        if (!title || title->isEmpty()) co_return;

        scope.showLoader();
        try {
            auto store = storeConnectorAccount(environment, target, *title, url, imported->userId, newPassword,
                                               toMaps(imported->userData));
            co_await std::move(store);
        } catch (...) {
            failure = std::current_exception();
        }
        // Can only come from the store: a failed export returned above, so the pointer was still
        // null when the save began.
        if (failure) {
            scope.hideLoader();
            reportTo(*environment->reporter, QStringLiteral("ConnectorStories.handleConnectorLink"), failure);
            call(shell.onAccountCreationError, errorText(failure));
            co_return;
        }
        call(shell.onAccountCreationSuccess, *title);
        // Set only after the save succeeded, so a failed one leaves the user's search as it was.
        environment->folderTreeStates->setSearch(*title);
        scope.hideLoader();
        co_return;
    }

    // A copy through the JSON form: the page owns its declarations.
    std::vector<ButtonFieldDeclaration> fields;
    fields.reserve(config.fields.size());
    for (const auto& field : config.fields) fields.push_back(ButtonFieldDeclaration::fromJson(field.toJson()));
    // Nothing is created yet. The values typed on the page come back through
    // onCreateConnectorAccount, which pairs them with these fields by position.
    call(shell.onGoToCreateConnectorAccount, url, buttonId, std::move(fields));
    scope.hideLoader();
}

}  // namespace

// Tests the host and the presence of both parameters; the scheme is not looked at, and the token
// is optional. A parameter that is present but empty still counts. linkStory repeats the parameter
// test, since handleConnectorLink can be called without this one.
bool ConnectorStories::isConnectorProcotolLink(const QUrl& link) {
    const QUrlQuery query(link);
    return link.host() == QLatin1String("protocol") && query.hasQueryItem(QStringLiteral("url")) &&
           query.hasQueryItem(QStringLiteral("buttonId"));
}

QCoro::Task<void> ConnectorStories::handleConnectorLink(std::shared_ptr<DeviceEnvironment> environment, QUrl link,
                                                        LinkCallbacks callbacks) {
    // Captures by reference: environment, link and callbacks are parameters of this coroutine,
    // whose frame waits on the run below until the body is done.
    StoryBody body = [&](StoryScope& scope) -> QCoro::Task<void> {
        std::optional<ChosenVault> target;
        std::exception_ptr choosing;
        try {
            // Thrown inside the try block so that a missing callback takes the same path as a
            // choice that fails.
            if (!callbacks.onRequestChooseVault) throw std::logic_error("no vault choice given");
            auto question = callbacks.onRequestChooseVault();
            target = co_await std::move(question);
        } catch (...) {
            choosing = std::current_exception();
        }
        // Nothing was asked of the partner yet: a failed vault choice is only reported.
        if (choosing) {
            scope.report(choosing);
            co_return;
        }
        // None means the user chose no vault. The loader is not shown yet, so there is nothing to
        // undo.
        if (!target) co_return;
        scope.showLoader();
        auto story = linkStory(scope, environment, *target, link, callbacks);
        co_await std::move(story);
    };
    // The loader starts off because the first step is a question to the user; the body shows it
    // once a vault is chosen.
    auto run =
        runStory({.name = QStringLiteral("handleConnectorLink"),
                  .tag = QStringLiteral("ConnectorStories.handleConnectorLink"),
                  .loader = false,
                  .environment = environment},
                 std::move(body), [&callbacks](StoryFailure failure) { call(callbacks.onLinkStoryError, failure); });
    co_await std::move(run);
}

QCoro::Task<void> ConnectorStories::onCreateConnectorAccount(std::shared_ptr<DeviceEnvironment> environment,
                                                             std::shared_ptr<UrlLauncher> urlLauncher, QString name,
                                                             QString buttonId, QStringList typedValues,
                                                             std::vector<ButtonFieldDeclaration> fields, QString url,
                                                             CreateCallbacks cb) {
    auto body = [environment, urlLauncher, name, buttonId, typedValues, fields, url,
                 cb](StoryScope& scope) -> QCoro::Task<void> {
        // Read before the first suspension: if the user switches vaults while the partner answers,
        // the account still goes where the creation began.
        const ChosenVault target = requireChosenVault(*environment);
        // Values and fields are paired by index. With two fields and one value the loop would read
        // past the list, so the mismatch is refused before the partner is asked for anything.
        if (typedValues.size() != qsizetype(fields.size()))
            throw std::invalid_argument("One typed value is needed per field");
        std::vector<SharedFieldStructure> data;
        data.reserve(fields.size());
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const QString& typed = typedValues[qsizetype(i)];
            SharedFieldStructure field{fields[i].type, fields[i].key, {}};
            // An e-mail needs the structured value that generateEmailValue builds; every other
            // type is sent as a plain JSON string.
            if (fields[i].type == RequestableField::email)
                field.value = generateEmailValue(typed);
            else
                field.value = json::stringValue(typed);
            data.push_back(std::move(field));
        }
        // The order is forced: the user id to store exists only in the partner's answer. Storing
        // before signing in also means that a failed sign-in still leaves the new credentials in
        // the vault.
        const QString password = KelvaroPasswordGenerator::generateRandomPassword(kPartnerPasswordLength);
        auto create = connector_api::createAccount(url, password, data, environment->reporter);
        const QString userId = co_await std::move(create);
        auto store = storeConnectorAccount(environment, target, name, url, userId, password, toMaps(data));
        co_await std::move(store);
        auto sign = signIn(urlLauncher, url, userId, password, buttonId, environment->reporter);
        co_await std::move(sign);
        environment->folderTreeStates->setSearch(name);
        scope.finish();
        call(cb.onSuccess);
    };
    auto run = runStory({.name = QStringLiteral("onCreateConnectorAccount"),
                         .tag = QStringLiteral("ConnectorStories.onCreateConnectorAccount"),
                         .loader = true,
                         .sync = true,
                         .environment = environment},
                        std::move(body), [cb](StoryFailure) { call(cb.onError); });
    co_await std::move(run);
}

QCoro::Task<void> ConnectorStories::onEditConnectorAccount(std::shared_ptr<DeviceEnvironment> environment,
                                                           std::vector<ImmutableJsonObject> currentData,
                                                           QString newName, QString newNote, QStringList newEmails,
                                                           std::shared_ptr<const ConnectorAccountState> account,
                                                           EditCallbacks cb) {
    auto body = [environment, currentData, newName, newNote, newEmails, account,
                 cb](StoryScope& scope) -> QCoro::Task<void> {
        // Comes first because the comparisons below dereference the account.
        if (!account) throw std::invalid_argument("No account to edit");
        if (newEmails.size() != qsizetype(currentData.size()))
            throw std::invalid_argument("One e-mail is needed per field");
        std::vector<SharedFieldStructure> current;
        current.reserve(currentData.size());
        bool dataChanged = false;
        for (std::size_t i = 0; i < currentData.size(); ++i) {
            auto field = SharedFieldStructure::fromMap(currentData[i].get());
            // Only e-mails can be edited here: the update below rebuilds each field as an e-mail
            // value, which would overwrite a field of another type with the wrong shape.
            if (field.type != RequestableField::email)
                throw std::runtime_error(
                    ("Cannot extract email on field of type " + toString(field.type)).toStdString());
            // A field with no stored address differs from any text, even an empty one, so it
            // always counts as changed.
            if (storedAddress(field) != newEmails[qsizetype(i)]) dataChanged = true;
            current.push_back(std::move(field));
        }
        // Null and empty count as equal, so an account without a note and an untouched empty note
        // box give no change.
        const bool nameChanged = !areEqualOrBothEmptyOrNull(newName, account->name);
        const bool noteChanged = !areEqualOrBothEmptyOrNull(newNote, account->note);
        // Leaves before the loader and the sync are started, so there is nothing to finish.
        if (!dataChanged && !nameChanged && !noteChanged) {
            call(cb.onNoChange);
            co_return;
        }
        // Rebuilds the whole list, not just the changed fields: with three addresses of which one
        // changed, all three are sent to the partner and written to the vault.
        std::vector<SharedFieldStructure> updated;
        updated.reserve(current.size());
        for (std::size_t i = 0; i < current.size(); ++i)
            updated.push_back({current[i].type, current[i].key, generateEmailValue(newEmails[qsizetype(i)])});

        // Started by hand because the story is launched with both off; an edit that changes
        // nothing then shows no activity.
        scope.showLoader();
        scope.startSync();
        const ChosenVault target = requireChosenVault(*environment);
        if (dataChanged) {
            std::exception_ptr refused;
            try {
                // The partner goes first: if it refuses, the vault keeps the data the partner
                // still knows.
                auto update = connector_api::updateData(account->url, account->login, account->password, updated,
                                                        environment->reporter);
                co_await std::move(update);
                auto edit = onChosenVault(environment, target, [&](auto& vault) {
                    return vault.editConnectorAccountData(account->id, toMaps(updated));
                });
                co_await std::move(edit);
            } catch (const KelvaroException&) {
                refused = std::current_exception();
            }
            // Only a KelvaroException gets here; any other failure leaves the body and ends in
            // onError. A refusal also skips the name and note edits below, so a combined edit is
            // not half applied after it.
            if (refused) {
                scope.fail();
                call(cb.onDataUpdateFailed, storyFailureOf(refused));
                reportTo(*environment->reporter, QStringLiteral("onEditConnectorAccount"), refused);
                co_return;
            }
        }
        // The name and the note belong to the vault alone, so the partner is not told of them.
        if (nameChanged) {
            auto edit = onChosenVault(
                environment, target, [&](auto& vault) { return vault.editConnectorAccountName(account->id, newName); });
            co_await std::move(edit);
        }
        if (noteChanged) {
            auto edit = onChosenVault(
                environment, target, [&](auto& vault) { return vault.editConnectorAccountNote(account->id, newNote); });
            co_await std::move(edit);
        }
        // One synchronisation covers up to three edits, and success is announced only after it.
        auto sync = fullSynchro(environment, target);
        co_await std::move(sync);
        scope.finish();
        call(cb.onSuccess);
    };
    auto run = runStory({.name = QStringLiteral("onEditConnectorAccount"),
                         .tag = QStringLiteral("ConnectorStories.onEditConnectorAccount"),
                         .loader = false,
                         .sync = false,
                         .environment = environment},
                        std::move(body), [cb](StoryFailure) { call(cb.onError); });
    co_await std::move(run);
}

QCoro::Task<void> ConnectorStories::connect(std::shared_ptr<DeviceEnvironment> environment,
                                            std::shared_ptr<UrlLauncher> urlLauncher, QString userId, QString password,
                                            QString url, std::function<void(QString errorText)> onError) {
    // The failure's own text, which the screen shows after its prefix.
    QString failureText;
    // Writes failureText through a reference; the variable lives in the outer frame, so the
    // failure handler can read it after the body has ended.
    StoryBody body = [&](StoryScope&) -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            // No button: the partner opens its own default page.
            auto sign = signIn(urlLauncher, url, userId, password, std::nullopt, environment->reporter);
            co_await std::move(sign);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure) co_return;
        // Saved before rethrowing because the handler receives only a StoryFailure. The rethrow is
        // still needed: without it the run would count as a success and onError would not be
        // called.
        failureText = errorText(failure);
        std::rethrow_exception(failure);
    };
    auto run = runStory({.name = QStringLiteral("connect"),
                         .tag = QStringLiteral("ConnectorStories.connect"),
                         .log = false,
                         .environment = environment},
                        std::move(body), [&](StoryFailure) { call(onError, failureText); });
    co_await std::move(run);
}

}  // namespace kelvaro
