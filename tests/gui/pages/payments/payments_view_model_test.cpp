// The payments tab's logic without widgets: which body shows, the one open tile across list
// changes, the add menu, the tile menus' edition and deletion, and the tile contents' masks
// and copies.
#include "gui/pages/payments/payments_view_model.h"
#include "gui/pages/payments/payment_tile_content.h"

#include "gui/controls/buttons.h"

#include "gui/gui_test_support.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {
namespace payments_view_model_test {

std::shared_ptr<const CreditCardState> card(const QString& id, const QString& title,
                                            std::optional<QString> cvv = "123") {
    return std::make_shared<const CreditCardState>(CreditCardState::Fields{.id = id,
                                                                           .cardTitle = title,
                                                                           .cardNumber = "4970101234567890",
                                                                           .nameOnCard = "M DOE",
                                                                           .expiryDate = DateTime::local(2028, 3, 1),
                                                                           .cvv = std::move(cvv),
                                                                           .postalCode = ""});
}

std::shared_ptr<const IbanState> iban(const QString& id, const QString& title, QString bic = "", QString holder = "") {
    return std::make_shared<const IbanState>(IbanState::Fields{.id = id,
                                                               .ibanTitle = title,
                                                               .ibanNumber = "FR7630006000011234567890189",
                                                               .bic = std::move(bic),
                                                               .holderName = std::move(holder)});
}

struct Fixture {
    Observable<std::vector<PaymentPtr>> filtered{{}};
    Observable<QString> search{QString()};
    Observable<std::optional<CurrentVault>> vault{CurrentVault{1, false}};
    std::vector<QString> pushed;
    std::vector<QString> successes;
    std::vector<QString> errors;
    std::vector<QString> deleted;
    bool confirmAnswer = true;
    bool deletionFails = false;

    PaymentsViewModel::Dependencies dependencies() {
        PaymentsViewModel::Dependencies d;
        d.filtered = &filtered;
        d.search = &search;
        d.currentVault = &vault;
        d.setSearch = [this](const QString& text) { search.setValue(text); };
        d.confirmDeletion = [this]() -> QCoro::Task<bool> { co_return confirmAnswer; };
        d.storyDeletePaymentSecret = [this](PaymentPtr element, DeletePaymentSecretCallbacks cb) -> QCoro::Task<void> {
            // As the story does: the confirmation first, nothing without it.
            const bool go = co_await cb.confirm();
            if (!go) co_return;
            if (deletionFails) {
                cb.onError();
                co_return;
            }
            deleted.push_back(element->id);
            cb.onSuccess();
        };
        d.pushCreditCardCreation = [this] { pushed.push_back("new card"); };
        d.pushIbanCreation = [this] { pushed.push_back("new iban"); };
        d.pushCreditCardEdition = [this](QString id) { pushed.push_back("card " + id); };
        d.pushIbanEdition = [this](QString id) { pushed.push_back("iban " + id); };
        d.successToast = [this](QString t) { successes.push_back(t); };
        d.errorToast = [this](QString t) { errors.push_back(t); };
        return d;
    }
};

TEST(PaymentsViewModel, ChoosesItsBodyFromTheListTheSearchAndTheVaultKind) {
    struct Case {
        const char* what;
        bool withElements;
        QString search;
        bool pro;
        PaymentsBody body;
        bool hint;
    };
    const std::vector<Case> cases = {
        {"empty personal vault", false, "", false, PaymentsBody::empty, true},
        {"search matching nothing", false, "zzz", false, PaymentsBody::noMatch, true},
        {"elements", true, "", false, PaymentsBody::list, true},
        {"empty pro vault", false, "", true, PaymentsBody::empty, false},
        {"pro vault with elements", true, "vis", true, PaymentsBody::list, false},
    };
    for (const auto& c : cases) {
        Fixture f;
        if (c.withElements) f.filtered.setValue({card("c1", "Visa")});
        f.search.setValue(c.search);
        f.vault.setValue(CurrentVault{2, c.pro});
        PaymentsViewModel vm(f.dependencies());
        EXPECT_EQ(vm.state().body, c.body) << c.what;
        EXPECT_EQ(vm.state().showSafetyHint, c.hint) << c.what;
        EXPECT_EQ(vm.state().clearVisible, !c.search.isEmpty()) << c.what;
    }
}

TEST(PaymentsViewModel, KeepsOneTileOpenWhileItIsListedAndForgetsItWithTheList) {
    Fixture f;
    const auto visa = card("c1", "Visa");
    const auto bank = iban("i1", "Bank");
    f.filtered.setValue({visa, bank});
    PaymentsViewModel vm(f.dependencies());
    vm.onTileTapped("c1");
    EXPECT_EQ(vm.state().expandedId, std::optional<QString>("c1"));
    vm.onTileTapped("i1");  // opening another closes the first
    EXPECT_EQ(vm.state().expandedId, std::optional<QString>("i1"));
    vm.onTileTapped("i1");  // tapping the open one closes it
    EXPECT_EQ(vm.state().expandedId, std::nullopt);

    vm.onTileTapped("i1");
    f.filtered.setValue({visa});                      // a search hides it: still remembered
    f.filtered.setValue({visa, iban("i1", "Bank")});  // back, in a new state: open again
    EXPECT_EQ(vm.state().expandedId, std::optional<QString>("i1"));
    f.filtered.setValue({});  // the empty state replaces the list: forgotten
    f.filtered.setValue({visa, bank});
    EXPECT_EQ(vm.state().expandedId, std::nullopt);
}

TEST(PaymentsViewModel, OpensTheAddMenuAndThePagesOfEachKind) {
    Fixture f;
    PaymentsViewModel vm(f.dependencies());
    vm.onAddFirstElement();
    EXPECT_TRUE(vm.addMenuOpen().value());
    vm.onAddCreditCard();
    EXPECT_FALSE(vm.addMenuOpen().value());
    vm.onAddIban();
    runTask(vm.runAction(PaymentAction::edit, card("c1", "Visa")));
    runTask(vm.runAction(PaymentAction::edit, iban("i1", "Bank")));
    EXPECT_EQ(f.pushed, (std::vector<QString>{"new card", "new iban", "card c1", "iban i1"}));

    vm.onSearch("Vi");
    EXPECT_EQ(f.search.value(), "Vi");
    vm.onClear();
    EXPECT_EQ(f.search.value(), "");
}

TEST(PaymentsViewModel, DeletesAfterConfirmationWithTheToastOfTheKind) {
    Fixture f;
    PaymentsViewModel vm(f.dependencies());
    f.confirmAnswer = false;
    runTask(vm.runAction(PaymentAction::delete_, card("c1", "Visa")));
    EXPECT_TRUE(f.deleted.empty());
    EXPECT_TRUE(f.successes.empty());
    EXPECT_TRUE(f.errors.empty());

    f.confirmAnswer = true;
    runTask(vm.runAction(PaymentAction::delete_, card("c1", "Visa")));
    runTask(vm.runAction(PaymentAction::delete_, iban("i1", "Bank")));
    EXPECT_EQ(f.deleted, (std::vector<QString>{"c1", "i1"}));
    EXPECT_EQ(f.successes, (std::vector<QString>{"Credit card deleted", "IBAN deleted"}));

    f.deletionFails = true;
    runTask(vm.runAction(PaymentAction::delete_, card("c2", "Amex")));
    EXPECT_EQ(f.errors, std::vector<QString>{"An error occured."});
}

TEST(PaymentTileContent, MasksEachSecretUntilRevealedAndCopiesTheStoredValue) {
    struct Case {
        const char* what;
        PaymentPtr element;
        std::vector<PaymentEntryKind> kinds;
        std::vector<QString> hidden;
        std::vector<QString> shown;
        std::vector<QString> copied;
    };
    const std::vector<Case> cases = {
        {"card with CVV",
         card("c1", "Visa"),
         {PaymentEntryKind::cardNumber, PaymentEntryKind::expiryDate, PaymentEntryKind::cvv},
         {"**** **** **** 7890", "**/**", "***"},
         {"4970 1012 3456 7890", "03/28", "123"},
         {"4970101234567890", "03/28", "123"}},
        {"card with an empty CVV",
         card("c2", "Visa", ""),
         {PaymentEntryKind::cardNumber, PaymentEntryKind::expiryDate},
         {"**** **** **** 7890", "**/**"},
         {"4970 1012 3456 7890", "03/28"},
         {"4970101234567890", "03/28"}},
        // As many stars as the grouped IBAN has characters, spaces included.
        {"IBAN alone",
         iban("i1", "Bank"),
         {PaymentEntryKind::ibanNumber},
         {QString(33, QLatin1Char('*'))},
         {"FR76 3000 6000 0112 3456 7890 189"},
         {"FR7630006000011234567890189"}},
        {"IBAN with BIC and holder",
         iban("i2", "Bank", "BNPAFRPP", "M DOE"),
         {PaymentEntryKind::ibanNumber, PaymentEntryKind::bic, PaymentEntryKind::holderName},
         {QString(33, QLatin1Char('*')), "BNPAFRPP", "M DOE"},
         {"FR76 3000 6000 0112 3456 7890 189", "BNPAFRPP", "M DOE"},
         {"FR7630006000011234567890189", "BNPAFRPP", "M DOE"}},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<QString, bool>> copies;
        std::vector<QString> infos;
        PaymentTileDependencies d;
        d.copy = [&copies](std::optional<QString> text, bool sensitive, PlainCallbacks cb) -> QCoro::Task<void> {
            copies.emplace_back(text.value_or(QString()), sensitive);
            cb.onSuccess();
            co_return;
        };
        d.infoToast = [&infos](QString t) { infos.push_back(t); };
        PaymentTileViewModel vm(c.element, d);
        ASSERT_EQ(vm.entries().size(), c.kinds.size()) << c.what;
        for (std::size_t i = 0; i < c.kinds.size(); ++i) {
            EXPECT_EQ(vm.entries()[i].kind, c.kinds[i]) << c.what;
            EXPECT_EQ(vm.valueShown(i), c.hidden[i]) << c.what << " " << i;
        }
        for (std::size_t i = 0; i < c.kinds.size(); ++i) {
            if (vm.entries()[i].masked()) vm.hidden(i).setValue(false);
            EXPECT_EQ(vm.valueShown(i), c.shown[i]) << c.what << " " << i;
            runTask(vm.copy(i));
            ASSERT_EQ(copies.size(), i + 1);
            EXPECT_EQ(copies.back(), std::make_pair(c.copied[i], true)) << c.what << " " << i;
        }
        // Each entry is revealed on its own.
        if (vm.entries().size() > 1 && vm.entries()[1].masked()) {
            vm.hidden(0).setValue(true);
            EXPECT_EQ(vm.valueShown(0), c.hidden[0]);
            EXPECT_EQ(vm.valueShown(1), c.shown[1]);
        }
    }
}

TEST(PaymentTileContent, NamesTheCopiedEntryInItsToast) {
    std::vector<QString> infos;
    std::vector<QString> errors;
    bool fail = false;
    PaymentTileDependencies d;
    d.copy = [&fail](std::optional<QString>, bool, PlainCallbacks cb) -> QCoro::Task<void> {
        if (fail)
            cb.onError();
        else
            cb.onSuccess();
        co_return;
    };
    d.infoToast = [&infos](QString t) { infos.push_back(t); };
    d.errorToast = [&errors](QString t) { errors.push_back(t); };
    PaymentTileViewModel vm(card("c1", "Visa"), d);
    for (std::size_t i = 0; i < 3; ++i) runTask(vm.copy(i));
    EXPECT_EQ(infos, (std::vector<QString>{"Card number copied to clipboard", "Expiry date (MM/YY) copied to clipboard",
                                           "CVV copied to clipboard"}));
    fail = true;
    runTask(vm.copy(0));
    EXPECT_EQ(errors, std::vector<QString>{"Could not copy content to clipboard."});
}

// The eye buttons name what they show: the card's entries in lower case, the IBAN as it is written.
TEST(PaymentTileContent, EyeButtonsNameTheirEntry) {
    const struct {
        PaymentPtr element;
        QStringList tooltips;
    } cases[] = {
        {card("c1", "Visa"), {"Show card number", "Show expiry date (mm/yy)", "Show cvv"}},
        {iban("i1", "Bank", "BNPAFRPP", "M DOE"), {"Show IBAN"}},
    };
    for (const auto& c : cases) {
        PaymentTileContent content(c.element, PaymentTileDependencies{});
        QStringList tooltips;
        for (auto* eye : content.findChildren<ObscureTextButton*>()) tooltips << eye->toolTip();
        EXPECT_EQ(tooltips, c.tooltips) << c.element->name().toStdString();
    }
}

}  // namespace payments_view_model_test
}  // namespace
}  // namespace kelvaro::testing
