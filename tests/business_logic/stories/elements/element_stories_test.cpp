// The element stories on both engines, over the fake servers: creation, edition, deletion,
// password history and restore.
#include "business_logic/stories/elements/element_stories.h"
#include "business_logic/business_state/element_states/internet_account_state.h"
#include "business_logic/business_state/element_states/payment_element.h"
#include "business_logic/business_state/element_states/secure_code_state.h"
#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/external_models/elements/password_history_entry.h"
#include "business_logic/stories/elements/element_value_limit.h"
#include "business_logic/stories/engine_test_support.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_test_support.h"
#include "support/recording_error_reporter.h"

#include <gtest/gtest.h>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

// A personal vault, open and current.
struct PersoBench {
    SimulatedNetwork network;
    SimulatedDevice device{network};
    std::shared_ptr<PersoVaultOrchestrator> vault;

    PersoBench() {
        vault = device.createVault("Perso", QStringLiteral("pw-1"));
        runTask(vault->synchro().launchDeviceSynchro());
        device.env->roots->setCurrentVault(vault->publicDescription().index, false);
    }
    std::shared_ptr<DeviceEnvironment> env() { return device.env; }
    void lock() { vault->lock(); }
    void offline() {
        network.transport.dropConnection(RequestTarget::under(QUrl(SimulatedNetwork::kPersoServerOrigin)), 1 << 20);
    }
    void online() { network.transport.clearFaults(); }
    bool allSent() const { return vault->rawContent() && vault->rawContent()->eventQueue.empty(); }
    std::vector<KelvaroEvent> queued() const {
        return vault->rawContent() ? vault->rawContent()->eventQueue : std::vector<KelvaroEvent>{};
    }
};

// A pro vault, open and current.
struct ProBench {
    ProNetwork net;
    ProDevice laptop{net, QStringLiteral("laptop")};
    std::shared_ptr<ProVaultOrchestrator> vault = laptop.setUpNewUser(kAlice);

    ProBench() { laptop.device.env->roots->setCurrentVault(vault->publicDescription().index, true); }
    std::shared_ptr<DeviceEnvironment> env() { return laptop.device.env; }
    void lock() { runTask(vault->lock()); }
    void offline() { net.unreachable(); }
    void online() { net.reachable(); }
    bool allSent() const { return vault->pendingEvents().empty(); }
    std::vector<KelvaroEvent> queued() const {
        std::vector<KelvaroEvent> events;
        for (const auto& pending : vault->pendingEvents()) events.push_back(pending.event);
        return events;
    }
};

struct Outcome {
    int errors = 0;
    int successes = 0;
    std::optional<bool> hasChange;
    int editsQueued = 0;

    AddElementCallbacks add() {
        return {[this] { ++errors; }, [this] { ++successes; }};
    }
    EditElementCallbacks edit() {
        return {[this] { ++errors; },
                [this](bool changed) {
                    ++successes;
                    hasChange = changed;
                },
                [this] { ++editsQueued; }};
    }
    PlainCallbacks plain() {
        return {[this] { ++successes; }, [this] { ++errors; }};
    }
};

bool idle(const DeviceEnvironment& device) {
    return !device.indicators->loadingStateNotifier().value().loading;
}

template <typename Bench>
class ElementStories : public ::testing::Test {
protected:
    void SetUp() override {
        reporter.shareWith(bench.env()->reporter);
        bench.env()->indicators->syncLoaderSuccess();
    }
    VaultListStates& lists() { return *bench.env()->vaultListStates; }

    std::shared_ptr<const CreditCardState> onlyCard() {
        const auto cards = lists().creditCardListState.value();
        return cards.size() == 1 ? cards.front() : nullptr;
    }
    // The card numbers of the card creations and number editions still queued, in order.
    QStringList queuedCardNumbers() const {
        QStringList numbers;
        for (const auto& event : bench.queued()) {
            if (const auto* created = std::get_if<CreditCardCreationEvent>(&event.variant()))
                numbers << created->cardNumber;
            if (const auto* edited = std::get_if<CreditCardNumberEditionEvent>(&event.variant()))
                numbers << edited->cardNumber;
        }
        return numbers;
    }
    std::shared_ptr<const InternetAccountState> accountNamed(const QString& name) {
        for (const auto& a : lists().internetAccountListState.value())
            if (a->name == name) return a.account;
        return nullptr;
    }

    ScopedRecordingReporter reporter;
    Bench bench;
};

using Engines = ::testing::Types<PersoBench, ProBench>;
TYPED_TEST_SUITE(ElementStories, Engines);

const DateTime kExpiry = DateTime::utc(2029, 4, 30);

TYPED_TEST(ElementStories, CreationsReachTheVaultAndItsListsByThemselves) {
    Outcome o;
    runTask(storyAddInternetAccount(
        this->bench.env(), {"Mail", "me", "pw-1", std::nullopt, "0_0", std::nullopt, {"https://mail.test", "https://"}},
        o.add()));
    runTask(storyAddSecureCode(this->bench.env(), {"Door", "1234", QStringLiteral("back door"), "0_0"}, o.add()));
    runTask(
        storyAddCreditCard(this->bench.env(), {"Visa", "4111 1111 1111 1111", "Me", kExpiry, "123", "75001"}, o.add()));
    runTask(storyAddIban(this->bench.env(), {"Bank", "FR7630006000011234567890189", "AGRIFRPP", "Me"}, o.add()));
    EXPECT_EQ(o.successes, 4);
    EXPECT_EQ(o.errors, 0);
    EXPECT_TRUE(idle(*this->bench.env()));
    EXPECT_EQ(this->bench.env()->indicators->synchronizationState().value(), SyncState::success);

    const auto account = this->accountNamed("Mail");
    ASSERT_TRUE(account);
    EXPECT_EQ(account->urls, QStringList{"https://mail.test"});  // the empty field's placeholder is dropped
    EXPECT_EQ(this->lists().secureCodeListState.value().size(), 1u);
    ASSERT_TRUE(this->onlyCard());
    EXPECT_EQ(this->onlyCard()->expiryDate, kExpiry);
    EXPECT_EQ(this->lists().ibanListState.value().size(), 1u);
    EXPECT_TRUE(this->reporter->reports.empty());
}

TYPED_TEST(ElementStories, ACreationFailsWithoutAVaultOrAnOpenOne) {
    Outcome o;
    this->bench.lock();
    QCoreApplication::processEvents();
    runTask(storyAddIban(this->bench.env(), {"Bank", "FR76", "BIC", "Me"}, o.add()));
    EXPECT_EQ(o.errors, 1);

    this->bench.env()->roots->currentVault.setValue(std::nullopt);
    runTask(storyAddSecureCode(this->bench.env(), {"Door", "1234", std::nullopt, "0_0"}, o.add()));
    EXPECT_EQ(o.errors, 2);
    EXPECT_EQ(o.successes, 0);
    EXPECT_TRUE(idle(*this->bench.env()));
    EXPECT_EQ(this->bench.env()->indicators->synchronizationState().value(), SyncState::failure);
    ASSERT_EQ(this->reporter->reports.size(), 2u);
    EXPECT_EQ(this->reporter->reports[0].storyName, "storyAddIban");
    EXPECT_EQ(this->reporter->reports[1].storyName, "storyAddSecureCode");
}

// A value longer than the synchronisation can carry is refused before anything is queued, by
// creations and editions alike, as the user's error.
TYPED_TEST(ElementStories, AValueTooLongToSendIsRefusedBeforeAnythingIsQueued) {
    const QString tooLong(kMaxElementValueLength + 1, QChar('n'));
    Outcome created;
    runTask(storyAddInternetAccount(this->bench.env(), {"Mail", "me", "pw-1", "short", "0_0", std::nullopt, {}},
                                    created.add()));
    ASSERT_EQ(created.successes, 1);
    const QString id = this->accountNamed("Mail")->id;
    this->reporter->reports.clear();

    Outcome o;
    runTask(
        storyAddInternetAccount(this->bench.env(), {"Huge", "me", "pw", tooLong, "0_0", std::nullopt, {}}, o.add()));
    runTask(storyAddSecureCode(this->bench.env(), {"Door", tooLong, std::nullopt, "0_0"}, o.add()));
    // The edition is refused before its work starts: the indicator shows the failure all the same.
    this->bench.env()->indicators->syncLoaderSuccess();
    runTask(
        storyEditInternetAccount(this->bench.env(), id, {"Mail", "me", "pw-1", tooLong, std::nullopt, {}}, o.edit()));
    EXPECT_EQ(o.errors, 3);
    EXPECT_EQ(o.successes, 0);
    EXPECT_EQ(this->accountNamed("Huge"), nullptr);
    EXPECT_EQ(this->accountNamed("Mail")->note.value_or(QString()), "short");
    EXPECT_TRUE(this->bench.allSent());
    // The user's own data: logged as such, never sent.
    ASSERT_EQ(this->reporter->reports.size(), 3u);
    for (const auto& report : this->reporter->reports) EXPECT_TRUE(isUserException(report.error));
    EXPECT_EQ(this->bench.env()->indicators->synchronizationState().value(), SyncState::failure);

    // At the limit it goes, and reaches the server.
    const QString longest(kMaxElementValueLength, QChar('n'));
    runTask(
        storyEditInternetAccount(this->bench.env(), id, {"Mail", "me", "pw-1", longest, std::nullopt, {}}, o.edit()));
    EXPECT_EQ(o.successes, 1);
    EXPECT_EQ(this->accountNamed("Mail")->note.value_or(QString()), longest);
    EXPECT_TRUE(this->bench.allSent());
}

TYPED_TEST(ElementStories, ACreationStandsWhenTheSynchronisationAfterItFails) {
    Outcome o;
    this->bench.offline();
    runTask(storyAddInternetAccount(this->bench.env(), {"Mail", "me", "pw-1", std::nullopt, "0_0", std::nullopt, {}},
                                    o.add()));
    runTask(storyAddIban(this->bench.env(), {"Bank", "FR7630006000011234567890189", "AGRIFRPP", "Me"}, o.add()));
    // Saved here: the form closes, the indicator shows the failed synchronisation.
    EXPECT_EQ(o.successes, 2);
    EXPECT_EQ(o.errors, 0);
    EXPECT_TRUE(idle(*this->bench.env()));
    EXPECT_EQ(this->bench.env()->indicators->synchronizationState().value(), SyncState::failure);
    EXPECT_TRUE(this->accountNamed("Mail"));
    EXPECT_EQ(this->lists().ibanListState.value().size(), 1u);
    QStringList tags;
    for (const auto& r : this->reporter->reports) tags << r.storyName;
    EXPECT_TRUE(tags.contains("storyAddInternetAccount")) << tags.join(", ").toStdString();

    // Back online, the next synchronisation sends each element once.
    this->bench.online();
    runTask(storyAddSecureCode(this->bench.env(), {"Door", "1234", std::nullopt, "0_0"}, o.add()));
    EXPECT_EQ(this->bench.env()->indicators->synchronizationState().value(), SyncState::success);
    EXPECT_TRUE(this->bench.allSent());
    int mails = 0;
    for (const auto& a : this->lists().internetAccountListState.value()) mails += a->name == "Mail";
    EXPECT_EQ(mails, 1);
}

TYPED_TEST(ElementStories, AnEditionQueuesOnlyWhatChangedAndSynchronisesOnlyThen) {
    Outcome setUp;
    runTask(storyAddCreditCard(this->bench.env(), {"Visa", "4111111111111111", "Me", kExpiry, std::nullopt, "75001"},
                               setUp.add()));
    ASSERT_TRUE(this->onlyCard());
    const QString id = this->onlyCard()->id;

    // Unchanged values ask for no synchronisation: the story succeeds even with the server gone.
    this->bench.offline();
    Outcome same;
    runTask(storyEditCreditCard(this->bench.env(), id,
                                {"Visa", "4111111111111111", "Me", kExpiry, std::nullopt, "75001"}, same.edit()));
    EXPECT_EQ(same.hasChange, std::optional<bool>(false));
    EXPECT_EQ(this->bench.env()->indicators->synchronizationState().value(), SyncState::success);

    // The same wall time read as local time is another instant: a change, which cannot reach the
    // server now. The vault holds it and sends it later, so the edit is done; only the
    // synchronisation failed.
    Outcome offline;
    const DateTime local = DateTime::local(2029, 4, 30);
    runTask(storyEditCreditCard(this->bench.env(), id, {"Visa", "4111111111111111", "Me", local, std::nullopt, "75001"},
                                offline.edit()));
    EXPECT_EQ(offline.errors, 0);
    EXPECT_EQ(offline.hasChange, std::optional<bool>(true));
    EXPECT_EQ(this->onlyCard()->expiryDate, local);
    EXPECT_EQ(this->bench.env()->indicators->synchronizationState().value(), SyncState::failure);
    EXPECT_TRUE(idle(*this->bench.env()));
    ASSERT_FALSE(this->reporter->reports.empty());
    EXPECT_EQ(this->reporter->reports.back().storyName, "storyEditCreditCard");
    EXPECT_FALSE(this->bench.allSent());

    // The next synchronisation, once the server answers, sends it.
    this->bench.online();
    Outcome back;
    runTask(storyEditCreditCard(this->bench.env(), id,
                                {"Visa", "4111111111111111", "You", local, std::nullopt, "75001"}, back.edit()));
    EXPECT_EQ(back.errors, 0);
    EXPECT_TRUE(this->bench.allSent());
    EXPECT_EQ(this->bench.env()->indicators->synchronizationState().value(), SyncState::success);
}

TYPED_TEST(ElementStories, ACardNumberIsKeptAsItsDigitsHoweverItWasTyped) {
    // Offline, so that what the vault keeps stays in its queue to be read.
    this->bench.offline();
    Outcome added;
    runTask(storyAddCreditCard(this->bench.env(), {"Visa", "4111 1111 1111 1111", "Me", kExpiry, std::nullopt, "75001"},
                               added.add()));
    ASSERT_EQ(added.successes, 1);
    ASSERT_TRUE(this->onlyCard());
    const QString id = this->onlyCard()->id;

    // The form hands the stored number back in groups: nothing changed.
    Outcome regrouped;
    runTask(storyEditCreditCard(this->bench.env(), id,
                                {"Visa", "4111 1111 1111 1111", "Me", kExpiry, std::nullopt, "75001"},
                                regrouped.edit()));
    EXPECT_EQ(regrouped.hasChange, std::optional<bool>(false));

    Outcome renumbered;
    runTask(storyEditCreditCard(this->bench.env(), id,
                                {"Visa", "4000-0000 0000 0002", "Me", kExpiry, std::nullopt, "75001"},
                                renumbered.edit()));
    EXPECT_EQ(renumbered.hasChange, std::optional<bool>(true));
    EXPECT_EQ(this->queuedCardNumbers(), (QStringList{"4111111111111111", "4000000000000002"}));
    EXPECT_EQ(this->onlyCard()->cardNumber, "4000000000000002");
}

TYPED_TEST(ElementStories, EditedFieldsReachTheLists) {
    Outcome o;
    runTask(
        storyAddCreditCard(this->bench.env(), {"Visa", "4111111111111111", "Me", kExpiry, "123", "75001"}, o.add()));
    runTask(storyAddIban(this->bench.env(), {"Bank", "FR76", "BIC1", "Me"}, o.add()));
    runTask(storyAddSecureCode(this->bench.env(), {"Door", "1234", std::nullopt, "0_0"}, o.add()));
    const auto totp = TotpUrlDescriptor::fromSecret(QStringLiteral("JBSWY3DPEHPK3PXP"));
    runTask(storyAddInternetAccount(
        this->bench.env(), {"Mail", "me", "pw-1", std::nullopt, "0_0", totp, {"https://a.test", "https://b.test"}},
        o.add()));
    ASSERT_EQ(o.successes, 4);
    const QString cardId = this->onlyCard()->id;
    const QString ibanId = this->lists().ibanListState.value().front()->id;
    const QString codeId = this->lists().secureCodeListState.value().front()->id;
    const QString accountId = this->accountNamed("Mail")->id;

    Outcome card, iban, code, account, same;
    runTask(storyEditCreditCard(this->bench.env(), cardId, {"Visa", "4111111111111111", "Me", kExpiry, "123", "69001"},
                                card.edit()));
    runTask(storyEditIban(this->bench.env(), ibanId, {"Savings", "FR76", "BIC2", "Me"}, iban.edit()));
    runTask(storyEditSecureCode(this->bench.env(), codeId, {"Gate", "1234", QStringLiteral("new")}, code.edit()));
    // An equal copy of the secret is no change; reordered urls are, and the placeholder is not.
    runTask(storyEditInternetAccount(this->bench.env(), accountId,
                                     {"Mail",
                                      "me",
                                      "pw-1",
                                      std::nullopt,
                                      TotpUrlDescriptor::fromSecret("JBSWY3DPEHPK3PXP"),
                                      {"https://a.test", "https://b.test", "https://"}},
                                     same.edit()));
    runTask(storyEditInternetAccount(
        this->bench.env(), accountId,
        {"Mail", "me", "pw-1", std::nullopt, std::nullopt, {"https://b.test", "https://a.test"}}, account.edit()));
    for (const Outcome* each : {&card, &iban, &code, &account}) EXPECT_EQ(each->hasChange, std::optional<bool>(true));
    EXPECT_EQ(same.hasChange, std::optional<bool>(false));
    EXPECT_EQ(same.editsQueued, 1);  // called also when nothing changed
    EXPECT_EQ(account.editsQueued, 1);

    EXPECT_EQ(this->onlyCard()->postalCode, "69001");
    EXPECT_EQ(this->onlyCard()->cvv, std::optional<QString>("123"));
    const auto ibanNow = this->lists().ibanListState.value().front();
    EXPECT_EQ(ibanNow->ibanTitle, "Savings");
    EXPECT_EQ(ibanNow->bic, "BIC2");
    const auto codeNow = this->lists().secureCodeListState.value().front();
    EXPECT_EQ(codeNow->name, "Gate");
    EXPECT_EQ(codeNow->note, std::optional<QString>("new"));
    const auto accountNow = this->accountNamed("Mail");
    EXPECT_EQ(accountNow->urls, (QStringList{"https://b.test", "https://a.test"}));
    EXPECT_FALSE(accountNow->totp);
    EXPECT_TRUE(this->reporter->reports.empty());
}

TYPED_TEST(ElementStories, EditingWhatIsNotThereFails) {
    Outcome code, card;
    runTask(storyEditSecureCode(this->bench.env(), "77", {"Gate", "1", std::nullopt}, code.edit()));
    EXPECT_EQ(code.errors, 1);
    EXPECT_TRUE(idle(*this->bench.env()));

    const auto before = this->reporter->reports.size();
    runTask(storyEditCreditCard(this->bench.env(), "77", {"Visa", "1", "Me", kExpiry, std::nullopt, "1"}, card.edit()));
    EXPECT_EQ(card.errors, 1);
    EXPECT_TRUE(idle(*this->bench.env()));
    ASSERT_EQ(this->reporter->reports.size(), before + 1);
    EXPECT_EQ(this->reporter->reports.back().storyName, "storyEditCreditCard");
    EXPECT_TRUE(this->reporter->reports.back().text.contains("No credit card with id 77"));
}

TYPED_TEST(ElementStories, DeletionsAskFirstAndRefuseAccountsWithAOneTimePassword) {
    Outcome o;
    runTask(storyAddInternetAccount(
        this->bench.env(),
        {"Otp", "me", "pw", std::nullopt, "0_0", TotpUrlDescriptor::fromSecret("JBSWY3DPEHPK3PXP"), {}}, o.add()));
    runTask(storyAddInternetAccount(this->bench.env(), {"Mail", "me", "pw", std::nullopt, "0_0", std::nullopt, {}},
                                    o.add()));
    runTask(storyAddIban(this->bench.env(), {"Bank", "FR76", "BIC", "Me"}, o.add()));
    ASSERT_EQ(o.successes, 3);

    int asked = 0, refused = 0, deleted = 0, errors = 0;
    bool answer = false;
    auto callbacks = [&] {
        DeleteCredentialCallbacks cb;
        cb.confirm = [&]() -> QCoro::Task<bool> {
            ++asked;
            co_return answer;
        };
        cb.onHasTotp = [&] { ++refused; };
        cb.onSuccess = [&] { ++deleted; };
        cb.onError = [&] { ++errors; };
        return cb;
    };
    runTask(storyDeleteCredential(this->bench.env(), this->accountNamed("Otp"), callbacks()));
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(asked, 0);

    runTask(storyDeleteCredential(this->bench.env(), this->accountNamed("Mail"), callbacks()));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(this->accountNamed("Mail"));

    answer = true;
    runTask(storyDeleteCredential(this->bench.env(), this->accountNamed("Mail"), callbacks()));
    EXPECT_EQ(deleted, 1);
    EXPECT_FALSE(this->accountNamed("Mail"));
    EXPECT_TRUE(this->accountNamed("Otp"));

    int paymentDeleted = 0, paymentErrors = 0;
    const DeletePaymentSecretCallbacks payment{[]() -> QCoro::Task<bool> { co_return true; }, [&] { ++paymentDeleted; },
                                               [&] { ++paymentErrors; }};
    const auto iban = this->lists().ibanListState.value().front();
    // Offline the deletion is held and goes later: the secret leaves the list, the story is done.
    this->bench.offline();
    runTask(storyDeletePaymentSecret(this->bench.env(), iban, payment));
    EXPECT_EQ(paymentErrors, 0);
    EXPECT_EQ(paymentDeleted, 1);
    EXPECT_TRUE(this->lists().ibanListState.value().empty());
    EXPECT_FALSE(this->bench.allSent());
    EXPECT_EQ(this->bench.env()->indicators->synchronizationState().value(), SyncState::failure);
    EXPECT_EQ(this->reporter->reports.back().storyName, "storyDeletePaymentSecret");
    EXPECT_TRUE(idle(*this->bench.env()));
    EXPECT_EQ(errors, 0);
}

TYPED_TEST(ElementStories, ARestoredPasswordComesFromTheHistory) {
    Outcome o;
    runTask(storyAddInternetAccount(this->bench.env(), {"Mail", "me", "first", std::nullopt, "0_0", std::nullopt, {}},
                                    o.add()));
    const QString id = this->accountNamed("Mail")->id;
    Outcome edit;
    runTask(storyEditInternetAccount(this->bench.env(), id, {"Mail", "me", "second", std::nullopt, std::nullopt, {}},
                                     edit.edit()));
    const auto history = storyGetPasswordHistory(this->bench.env(), id);
    QStringList passwords;
    for (const auto& entry : history) passwords << entry.password;
    EXPECT_TRUE(passwords.contains("first"));

    Outcome restore;
    runTask(storyRestoreAccountPassword(this->bench.env(), id, "first", restore.plain()));
    EXPECT_EQ(restore.successes, 1);
    EXPECT_EQ(this->accountNamed("Mail")->password, "first");
    EXPECT_EQ(this->bench.env()->indicators->synchronizationState().value(), SyncState::success);

    this->bench.env()->roots->currentVault.setValue(std::nullopt);
    EXPECT_ANY_THROW(storyGetPasswordHistory(this->bench.env(), id));
}

}  // namespace
