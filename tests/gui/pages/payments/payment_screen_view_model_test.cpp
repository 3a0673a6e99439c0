// The credit-card and IBAN pages' logic: "Save" stays off while the story runs and comes back
// only after a failure; the toast says what happened; success goes back to the vault screen.
#include "gui/pages/payments/payment_screen_view_models.h"

#include "gui/gui_test_support.h"
#include "gui/pages/pages_test_support.h"

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {
namespace payment_screen_view_model_test {

struct Story {
    enum Outcome { success, noChange, failure };
    Outcome outcome = success;
    Gate gate;
    int runs = 0;
};

// The story's end once the test lets it go.
QCoro::Task<void> finish(Story* story, std::function<void()> onError, std::function<void(bool)> onSuccess) {
    ++story->runs;
    co_await story->gate.wait();
    if (story->outcome == Story::failure)
        onError();
    else
        onSuccess(story->outcome == Story::success);
}

struct Fixture {
    Story story;
    std::vector<QString> successes;
    std::vector<QString> errors;
    int backs = 0;
    std::optional<CreditCardValues> card;
    std::optional<IbanValues> iban;
    // A day before December: the year of a card's expiry is placed by the year, not the date.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(DateTime::local(2026, 3, 10, 9, 0));

    PaymentScreenDependencies dependencies() {
        PaymentScreenDependencies d;
        d.storyAddCreditCard = [this](CreditCardValues v, AddElementCallbacks cb) {
            card = v;
            return finish(&story, cb.onError, [cb](bool) { cb.onSuccess(); });
        };
        d.storyEditCreditCard = [this](QString, CreditCardValues v, EditElementCallbacks cb) {
            card = v;
            return finish(&story, cb.onError, cb.onSuccess);
        };
        d.storyAddIban = [this](IbanValues v, AddElementCallbacks cb) {
            iban = v;
            return finish(&story, cb.onError, [cb](bool) { cb.onSuccess(); });
        };
        d.storyEditIban = [this](QString, IbanValues v, EditElementCallbacks cb) {
            iban = v;
            return finish(&story, cb.onError, cb.onSuccess);
        };
        d.clock = clock;
        d.successToast = [this](QString t) { successes.push_back(t); };
        d.errorToast = [this](QString t) { errors.push_back(t); };
        d.backToVaultScreen = [this] { ++backs; };
        return d;
    }
};

const CreditCardFormTexts kCard{"Visa", "4970 1012 3456 7890", "M DOE", "12/46", "", ""};
const IbanFormTexts kIban{"Bank", "FR76 3000 6000 0112 3456 7890 189", "", ""};

TEST(PaymentScreenViewModel, SaysHowEachSaveWentAndWhereItGoes) {
    struct Case {
        const char* what;
        PaymentKind kind;
        std::optional<QString> id;
        Story::Outcome outcome;
        std::vector<QString> successes;
        std::vector<QString> errors;
        int backs;
    };
    const std::vector<Case> cases = {
        {"card created", PaymentKind::creditCard, std::nullopt, Story::success, {"Credit card saved"}, {}, 1},
        {"card edited", PaymentKind::creditCard, "c1", Story::success, {"Credit card saved"}, {}, 1},
        {"card unchanged", PaymentKind::creditCard, "c1", Story::noChange, {}, {}, 1},
        {"card failed", PaymentKind::creditCard, std::nullopt, Story::failure, {}, {"An error occured."}, 0},
        {"IBAN created", PaymentKind::iban, std::nullopt, Story::success, {"IBAN created"}, {}, 1},
        {"IBAN edited", PaymentKind::iban, "i1", Story::success, {"IBAN saved"}, {}, 1},
        {"IBAN unchanged", PaymentKind::iban, "i1", Story::noChange, {}, {}, 1},
        {"IBAN edition failed", PaymentKind::iban, "i1", Story::failure, {}, {"An error occured."}, 0},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.story.outcome = c.outcome;
        PaymentScreenViewModel vm(f.dependencies(), c.kind, c.id);
        EXPECT_EQ(vm.isCreation(), !c.id.has_value());
        const auto submit = [&] {
            if (c.kind == PaymentKind::creditCard)
                vm.submitCreditCard(kCard);
            else
                vm.submitIban(kIban);
        };
        submit();
        EXPECT_FALSE(vm.submitEnabled()) << c.what;
        submit();  // a second press while the story runs does nothing
        f.story.gate.open = true;
        ASSERT_TRUE(spinUntil([&] { return f.backs > 0 || !f.errors.empty(); })) << c.what;
        EXPECT_EQ(f.story.runs, 1) << c.what;
        EXPECT_EQ(f.successes, c.successes) << c.what;
        EXPECT_EQ(f.errors, c.errors) << c.what;
        EXPECT_EQ(f.backs, c.backs) << c.what;
        // Only a failure lets the user try again.
        EXPECT_EQ(vm.submitEnabled(), c.outcome == Story::failure) << c.what;
    }
}

TEST(PaymentScreenViewModel, HandsTheStoriesTheValuesTheyStore) {
    Fixture f;
    f.story.gate.open = true;
    PaymentScreenViewModel cardPage(f.dependencies(), PaymentKind::creditCard, std::nullopt);
    cardPage.submitCreditCard(kCard);
    ASSERT_TRUE(spinUntil([&] { return f.card.has_value(); }));
    EXPECT_EQ(f.card->expiryDate, DateTime::local(2046, 12, 1));
    EXPECT_EQ(f.card->cvv, std::optional<QString>(""));

    PaymentScreenViewModel ibanPage(f.dependencies(), PaymentKind::iban, std::nullopt);
    ibanPage.submitIban(kIban);
    ASSERT_TRUE(spinUntil([&] { return f.iban.has_value(); }));
    EXPECT_EQ(f.iban->ibanNumber, "FR7630006000011234567890189");
}

}  // namespace payment_screen_view_model_test
}  // namespace
}  // namespace kelvaro::testing
