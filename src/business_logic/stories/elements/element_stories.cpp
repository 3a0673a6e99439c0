#include "business_logic/stories/elements/element_stories.h"
#include "business_logic/stories/elements/element_story_support.h"

#include "business_logic/business_state/element_states/connector_account_state.h"
#include "business_logic/business_state/element_states/internet_account_state.h"
#include "business_logic/business_state/element_states/payment_element.h"
#include "business_logic/business_state/element_states/secure_code_state.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/external_models/connector/deletion_status.h"
#include "business_logic/external_models/elements/password_history_entry.h"
#include "business_logic/platform_and_web_services/platform_channel/secure_clipboard.h"
#include "business_logic/platform_and_web_services/transport/proxied_request.h"
#include "business_logic/services/helpers/http_basic.h"
#include "business_logic/services/helpers/safe_uri.h"
#include "business_logic/services/helpers/string_compare.h"
#include "business_logic/services/helpers/url_launcher.h"
#include "business_logic/stories/access_policy.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_wiring.h"

#include <stdexcept>

namespace kelvaro {

using namespace element_stories;


// --- creation: the orchestrator queues, synchronises and rebuilds by itself ---

QCoro::Task<void> storyAddInternetAccount(std::shared_ptr<DeviceEnvironment> environment, NewInternetAccount values,
                                          AddElementCallbacks cb) {
    co_await runStory(
        {.name = QStringLiteral("storyAddInternetAccount"), .sync = true},
        [&](StoryScope& scope) -> QCoro::Task<void> {
            const auto current = requireCurrent(*environment);
            const QStringList urls = validUrls(values.urls);
            auto create = onVault(*environment, current, [&](auto& vault) {
                return vault.createInternetAccount(values.name, values.login, values.password, values.note, urls,
                                                   values.totp, values.parentID);
            });
            co_await std::move(create);
            scope.finish();
            call(cb.onSuccess);
        },
        plainError(cb.onError));
}

QCoro::Task<void> storyAddSecureCode(std::shared_ptr<DeviceEnvironment> environment, NewSecureCode values,
                                     AddElementCallbacks cb) {
    co_await runStory(
        {.name = QStringLiteral("storyAddSecureCode"), .sync = true},
        [&](StoryScope& scope) -> QCoro::Task<void> {
            const auto current = requireCurrent(*environment);
            auto create = onVault(*environment, current, [&](auto& vault) {
                return vault.createSecureCode(values.name, values.code, values.note, values.parentID);
            });
            co_await std::move(create);
            scope.finish();
            call(cb.onSuccess);
        },
        plainError(cb.onError));
}

QCoro::Task<void> storyAddCreditCard(std::shared_ptr<DeviceEnvironment> environment, CreditCardValues values,
                                     AddElementCallbacks cb) {
    co_await runStory(
        {.name = QStringLiteral("storyAddCreditCard"), .sync = true},
        [&](StoryScope& scope) -> QCoro::Task<void> {
            const auto current = requireCurrent(*environment);
            auto create = onVault(*environment, current, [&](auto& vault) {
                return vault.createCreditCard(values.cardTitle, values.cardNumber, values.nameOnCard,
                                              values.expiryDate, values.postalCode, values.cvv);
            });
            co_await std::move(create);
            scope.finish();
            call(cb.onSuccess);
        },
        plainError(cb.onError));
}

QCoro::Task<void> storyAddIban(std::shared_ptr<DeviceEnvironment> environment, IbanValues values,
                               AddElementCallbacks cb) {
    co_await runStory(
        {.name = QStringLiteral("storyAddIban"), .sync = true},
        [&](StoryScope& scope) -> QCoro::Task<void> {
            const auto current = requireCurrent(*environment);
            auto create = onVault(*environment, current, [&](auto& vault) {
                return vault.createIban(values.ibanTitle, values.ibanNumber, values.bic, values.holderName);
            });
            co_await std::move(create);
            scope.finish();
            call(cb.onSuccess);
        },
        plainError(cb.onError));
}

// --- edition ---

QCoro::Task<void> storyEditInternetAccount(std::shared_ptr<DeviceEnvironment> environment, QString id,
                                           InternetAccountValues values, EditElementCallbacks cb) {
    co_await runStory(
        startQuiet("storyEditInternetAccount"),
        [&](StoryScope& scope) -> QCoro::Task<void> {
            const auto stored = environment->vaultListStates->findInternetAccount(id);
            if (!stored) {
                call(cb.onError);  // the look-up has reported the missing id
                co_return;
            }
            beginWork(scope);
            const auto current = requireCurrent(*environment);
            bool hasChange = false;
            const auto edit = [&](auto work) -> QCoro::Task<void> {
                auto task = onVault(*environment, current, std::move(work));
                co_await std::move(task);
                hasChange = true;
            };
            if (values.name != stored->name) {
                auto t = edit([&](auto& vault) { return vault.editInternetAccountName(id, values.name); });
                co_await std::move(t);
            }
            if (values.login != stored->login) {
                auto t = edit([&](auto& vault) { return vault.editInternetAccountLogin(id, values.login); });
                co_await std::move(t);
            }
            if (values.password != stored->password) {
                auto t = edit([&](auto& vault) { return vault.editInternetAccountPassword(id, values.password); });
                co_await std::move(t);
            }
            const QStringList urls = validUrls(values.urls);
            if (!sameLists(urls, stored->urls)) {
                auto t = edit([&](auto& vault) { return vault.editInternetAccountUrls(id, urls); });
                co_await std::move(t);
            }
            if (values.note != stored->note) {
                auto t = edit([&](auto& vault) { return vault.editInternetAccountNote(id, values.note); });
                co_await std::move(t);
            }
            // By value: a form handing back an equal copy of the secret changes nothing.
            if (values.totp != stored->totp) {
                auto t = edit([&](auto& vault) { return vault.editInternetAccountTotp(id, values.totp); });
                co_await std::move(t);
            }
            call(cb.beforeSync);
            if (hasChange) {
                auto sync = fullSynchro(*environment, current);
                co_await std::move(sync);
            }
            scope.finish();
            if (cb.onSuccess) cb.onSuccess(hasChange);
        },
        plainError(cb.onError));
}

QCoro::Task<void> storyEditSecureCode(std::shared_ptr<DeviceEnvironment> environment, QString id,
                                      SecureCodeValues values, EditElementCallbacks cb) {
    co_await runStory(
        startQuiet("storyEditSecureCode"),
        [&](StoryScope& scope) -> QCoro::Task<void> {
            const auto stored = environment->vaultListStates->findSecureCode(id);
            if (!stored) {
                call(cb.onError);
                co_return;
            }
            beginWork(scope);
            const auto current = requireCurrent(*environment);
            bool hasChange = false;
            const auto edit = [&](auto work) -> QCoro::Task<void> {
                auto task = onVault(*environment, current, std::move(work));
                co_await std::move(task);
                hasChange = true;
            };
            if (values.name != stored->name) {
                auto t = edit([&](auto& vault) { return vault.editSecureCodeName(id, values.name); });
                co_await std::move(t);
            }
            if (values.code != stored->code) {
                auto t = edit([&](auto& vault) { return vault.editSecureCodeCode(id, values.code); });
                co_await std::move(t);
            }
            if (values.note != stored->note) {
                auto t = edit([&](auto& vault) { return vault.editSecureCodeNote(id, values.note); });
                co_await std::move(t);
            }
            if (hasChange) {
                auto sync = fullSynchro(*environment, current);
                co_await std::move(sync);
            }
            scope.finish();
            if (cb.onSuccess) cb.onSuccess(hasChange);
        },
        plainError(cb.onError));
}

QCoro::Task<void> storyEditCreditCard(std::shared_ptr<DeviceEnvironment> environment, QString id,
                                      CreditCardValues values, EditElementCallbacks cb) {
    co_await runStory(
        {.name = QStringLiteral("storyEditCreditCard"), .sync = true},
        [&](StoryScope& scope) -> QCoro::Task<void> {
            const auto current = requireCurrent(*environment);
            const auto stored = uniqueIn(environment->vaultListStates->creditCardListState.value(), id,
                                         "No credit card with id ", "Several credit cards with same ID ");
            bool hasChange = false;
            const auto edit = [&](auto work) -> QCoro::Task<void> {
                auto task = onVault(*environment, current, std::move(work));
                co_await std::move(task);
                hasChange = true;
            };
            if (values.cardTitle != stored->cardTitle) {
                auto t = edit([&](auto& vault) { return vault.editCreditCardTitle(id, values.cardTitle); });
                co_await std::move(t);
            }
            if (values.cardNumber != stored->cardNumber) {
                auto t = edit([&](auto& vault) { return vault.editCreditCardNumber(id, values.cardNumber); });
                co_await std::move(t);
            }
            if (values.nameOnCard != stored->nameOnCard) {
                auto t = edit([&](auto& vault) { return vault.editCreditCardNameOnCard(id, values.nameOnCard); });
                co_await std::move(t);
            }
            // The same instant and the same kind (UTC or local).
            if (!(values.expiryDate == stored->expiryDate)) {
                auto t = edit([&](auto& vault) { return vault.editCreditCardExpiryDate(id, values.expiryDate); });
                co_await std::move(t);
            }
            if (values.cvv != stored->cvv) {
                auto t = edit([&](auto& vault) { return vault.editCreditCardCVV(id, values.cvv); });
                co_await std::move(t);
            }
            if (values.postalCode != stored->postalCode) {
                auto t = edit([&](auto& vault) { return vault.editCreditCardPostalCode(id, values.postalCode); });
                co_await std::move(t);
            }
            if (hasChange) {
                auto sync = vaultSynchroThenRefresh(*environment, current);
                co_await std::move(sync);
            }
            scope.finish();
            if (cb.onSuccess) cb.onSuccess(hasChange);
        },
        plainError(cb.onError));
}

QCoro::Task<void> storyEditIban(std::shared_ptr<DeviceEnvironment> environment, QString id, IbanValues values,
                                EditElementCallbacks cb) {
    co_await runStory(
        {.name = QStringLiteral("storyEditIban"), .sync = true},
        [&](StoryScope& scope) -> QCoro::Task<void> {
            const auto current = requireCurrent(*environment);
            const auto stored = uniqueIn(environment->vaultListStates->ibanListState.value(), id,
                                         "No iban with id ", "Several ibans with same ID ");
            bool hasChange = false;
            const auto edit = [&](auto work) -> QCoro::Task<void> {
                auto task = onVault(*environment, current, std::move(work));
                co_await std::move(task);
                hasChange = true;
            };
            if (values.bic != stored->bic) {
                auto t = edit([&](auto& vault) { return vault.editIbanBic(id, values.bic); });
                co_await std::move(t);
            }
            if (values.holderName != stored->holderName) {
                auto t = edit([&](auto& vault) { return vault.editIbanHolderName(id, values.holderName); });
                co_await std::move(t);
            }
            if (values.ibanNumber != stored->ibanNumber) {
                auto t = edit([&](auto& vault) { return vault.editIbanNumber(id, values.ibanNumber); });
                co_await std::move(t);
            }
            if (values.ibanTitle != stored->ibanTitle) {
                auto t = edit([&](auto& vault) { return vault.editIbanTitle(id, values.ibanTitle); });
                co_await std::move(t);
            }
            if (hasChange) {
                auto sync = vaultSynchroThenRefresh(*environment, current);
                co_await std::move(sync);
            }
            scope.finish();
            if (cb.onSuccess) cb.onSuccess(hasChange);
        },
        plainError(cb.onError));
}

}  // namespace kelvaro
