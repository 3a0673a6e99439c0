// The credit-card and IBAN forms' checks and readings: which texts are refused with which
// message, how a two-digit expiry year is placed, what the stories receive, and the row of the
// expiry date and the CVV.
#include "gui/pages/payments/payment_forms.h"

#include "business_logic/business_state/element_states/payment_element.h"
#include "gui/pages/payments/payment_screen_view_models.h"
#include "gui/pages/payments/payment_screens.h"
#include "gui/qstring_printer.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace kelvaro {
namespace {
namespace payment_forms_test {

// Both forms' tables expect this same text, so rewording the message in only one form breaks that
// form's rows.
const QString kRequired = QStringLiteral("This field is required");
const QString kCardLength = QStringLiteral("Card number should contain between 12 and 19 digits.");
const QString kFormat = QStringLiteral("Invalid format");

// The starting point of the card cases: sixteen digits, a three-digit CVV and an empty postal
// code, which must raise no error. The texts are positional, in the order title, number, name,
// expiry, CVV, postal code. Each call builds a new value, so a case can alter its copy without
// touching the next one.
CreditCardFormTexts validCard() {
    return {"Visa", "4970 1012 3456 7890", "M DOE JOHN", "12/28", "123", ""};
}

TEST(CreditCardFormChecks, RefusesEachFieldWithItsMessage) {
    struct Case {
        const char* what;
        std::function<void(CreditCardFormTexts&)> change;
        std::function<std::optional<QString>(const CreditCardFormErrors&)> field;
        // Null means the altered text is still accepted, and then the whole form must be free of
        // errors.
        std::optional<QString> expected;
    };
    const auto number = [](const CreditCardFormErrors& e) { return e.cardNumber; };
    const auto expiry = [](const CreditCardFormErrors& e) { return e.expiryDate; };
    const auto cvv = [](const CreditCardFormErrors& e) { return e.cvv; };
    // Digits are counted without their separators: "1234 5678 901" holds 4 + 4 + 3 = 11 and is
    // refused, while 12 and 19 are the accepted ends of the range. The expiry is judged by its
    // form alone, so "01/99" passes although 2026 would read it as 1999. An empty CVV passes, but
    // one or two digits do not.
    const std::vector<Case> cases = {
        {"empty title", [](auto& t) { t.cardTitle.clear(); }, [](const auto& e) { return e.cardTitle; }, kRequired},
        {"empty name", [](auto& t) { t.nameOnCard.clear(); }, [](const auto& e) { return e.nameOnCard; }, kRequired},
        {"empty number", [](auto& t) { t.cardNumber.clear(); }, number, kRequired},
        {"11 digits", [](auto& t) { t.cardNumber = "1234 5678 901"; }, number, kCardLength},
        {"20 digits pasted with other characters", [](auto& t) { t.cardNumber = "1234-5678-9012-3456-7890"; }, number,
         kCardLength},
        {"12 digits with spaces", [](auto& t) { t.cardNumber = "1234 5678 9012"; }, number, std::nullopt},
        {"19 digits", [](auto& t) { t.cardNumber = "1234 5678 9012 3456 789"; }, number, std::nullopt},
        {"empty expiry", [](auto& t) { t.expiryDate.clear(); }, expiry, kRequired},
        {"month 13", [](auto& t) { t.expiryDate = "13/30"; }, expiry, kFormat},
        {"month 00", [](auto& t) { t.expiryDate = "00/30"; }, expiry, kFormat},
        {"month and slash only", [](auto& t) { t.expiryDate = "1/"; }, expiry, kFormat},
        {"month 01", [](auto& t) { t.expiryDate = "01/99"; }, expiry, std::nullopt},
        {"CVV of one digit", [](auto& t) { t.cvv = "1"; }, cvv, kFormat},
        {"CVV of two digits", [](auto& t) { t.cvv = "12"; }, cvv, kFormat},
        {"empty CVV", [](auto& t) { t.cvv.clear(); }, cvv, std::nullopt},
        {"CVV of four digits", [](auto& t) { t.cvv = "1234"; }, cvv, std::nullopt},
    };
    // Shown first because the rows rest on it: an error already in the unaltered card would be
    // blamed on whichever field a row changes.
    EXPECT_FALSE(validateCreditCardForm(validCard()).any());
    for (const auto& c : cases) {
        CreditCardFormTexts texts = validCard();
        c.change(texts);
        const auto errors = validateCreditCardForm(texts);
        EXPECT_EQ(c.field(errors), c.expected) << c.what;
        // Catches what the field's own check cannot: an error raised on another field by the same
        // change, or an error that any() leaves out.
        EXPECT_EQ(errors.any(), c.expected.has_value()) << c.what;
    }
}

// The year is what counts, not the day: every day of a year reads a two-digit year alike.
TEST(CreditCardFormChecks, PlacesTwoDigitYearsWithinEightyYearsBackAndTwentyAhead) {
    struct Case {
        DateTime today;
        const char* text;
        std::optional<DateTime> expected;
    };
    const DateTime lateIn2026 = DateTime::local(2026, 12, 15, 10, 30);
    const DateTime newYear2026 = DateTime::local(2026, 1, 1, 0, 0);
    const DateTime midsummer2026 = DateTime::local(2026, 6, 30, 23, 59);
    // This moment and the next are one minute apart, yet the window moves by a year between them:
    // "01/00" reads as 2000 from the first and as 2100 from the second.
    const DateTime endOf2079 = DateTime::local(2079, 12, 31, 23, 59);
    const DateTime newYear2080 = DateTime::local(2080, 1, 1, 0, 0);
    const DateTime in2099 = DateTime::local(2099, 3, 10, 8, 0);
    // From year Y the window runs from Y - 80 to Y + 20. In 2026 that is 1946 to 2046, so 46 gives
    // 2046 and 47 falls back to 1947; in 2099 it is 2019 to 2119, so 19 gives 2119 and 20 gives
    // 2020. An accepted text becomes the first day of its month, and a text without the slash
    // gives null.
    const std::vector<Case> cases = {
        {lateIn2026, "12/46", DateTime::local(2046, 12, 1)},
        {lateIn2026, "01/47", DateTime::local(1947, 1, 1)},
        {lateIn2026, "03/28", DateTime::local(2028, 3, 1)},
        {lateIn2026, "12/99", DateTime::local(1999, 12, 1)},
        {lateIn2026, "01/00", DateTime::local(2000, 1, 1)},
        {lateIn2026, "13/28", std::nullopt},
        {lateIn2026, "1228", std::nullopt},
        // Before December: the whole expiry is later than today's date 20 years on, its year is not.
        {newYear2026, "12/46", DateTime::local(2046, 12, 1)},
        {midsummer2026, "12/46", DateTime::local(2046, 12, 1)},
        {midsummer2026, "07/46", DateTime::local(2046, 7, 1)},
        {newYear2026, "01/47", DateTime::local(1947, 1, 1)},
        {newYear2026, "02/46", DateTime::local(2046, 2, 1)},
        // Where the window's two ends share their digits, the later year.
        {endOf2079, "12/99", DateTime::local(2099, 12, 1)},
        {endOf2079, "01/00", DateTime::local(2000, 1, 1)},
        {newYear2080, "01/00", DateTime::local(2100, 1, 1)},
        {newYear2080, "01/01", DateTime::local(2001, 1, 1)},
        // Over the century's turn.
        {in2099, "05/19", DateTime::local(2119, 5, 1)},
        {in2099, "05/20", DateTime::local(2020, 5, 1)},
        {in2099, "05/99", DateTime::local(2099, 5, 1)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readExpiryDate(c.text, c.today), c.expected) << c.text << " in " << c.today.year();
}

TEST(CreditCardFormChecks, HandsTheStoriesTheFieldsAsShownAndTheExpiryAsADate) {
    // Today's date is passed in, so the two-digit year does not depend on the day the test runs.
    // The card number keeps its spaces here, unlike the IBAN further down.
    const auto values = creditCardValues(validCard(), DateTime::local(2026, 12, 15));
    EXPECT_EQ(values.cardNumber, "4970 1012 3456 7890");
    EXPECT_EQ(values.expiryDate, DateTime::local(2028, 12, 1));
    EXPECT_EQ(values.cvv, std::optional<QString>("123"));

    // The edition page opens with the stored digits, ungrouped, and the expiry as MM/yy.
    const CreditCardState card({.id = "c1",
                                .cardTitle = "Visa",
                                .cardNumber = "4970101234567890",
                                .nameOnCard = "M DOE",
                                .expiryDate = DateTime::local(2031, 4, 1),
                                .cvv = std::nullopt,
                                .postalCode = "75001"});
    // A card stored without a CVV opens with an empty text, which the validator accepts, so that
    // field does not block saving the card again.
    EXPECT_EQ(creditCardFormTexts(&card),
              (CreditCardFormTexts{"Visa", "4970101234567890", "M DOE", "04/31", "", "75001"}));
}

// The expiry date and the CVV share a row: a message under either one must not move the other.
TEST(CreditCardFormLayout, KeepsExpiryAndCvvInLineWhateverMessageShowsUnderThem) {
    struct Case {
        const char* what;
        QString expiry;
        QString cvv;
    };
    // A message under the left field only, under the right only, then under both, since either
    // side could push the other down.
    const std::vector<Case> cases = {
        {"expiry in a wrong form", "13/30", "123"},
        {"CVV in a wrong form", "12/30", "1"},
        {"both wrong", "", "12"},
    };
    for (const auto& c : cases) {
        CreditCardFormTexts texts = validCard();
        texts.expiryDate = c.expiry;
        texts.cvv = c.cvv;
        auto* viewModel = new CreditCardFormViewModel(texts, [](CreditCardFormTexts) {});
        CreditCardForm form(viewModel, false);
        // The form needs the view-model at construction, so it can be made a child only
        // afterwards. From then on the form deletes it when it goes out of scope at the end of
        // each pass.
        viewModel->setParent(&form);
        form.resize(700, 700);
        // isVisible() is true only for a widget whose ancestors are shown, so the check on the
        // messages needs the form on screen.
        form.show();
        viewModel->submit();
        // Lets the layout make room for the new messages; positions read before this could still
        // be those of the form without errors.
        QApplication::processEvents();
        // Without a visible message the two fields would line up trivially and the row would prove
        // nothing.
        ASSERT_TRUE(form.expiry().error->isVisible() || form.cvv().error->isVisible()) << c.what;
        // The two fields may sit in different parents, so their heights are compared in the form's
        // own coordinates.
        const auto top = [&](QWidget* w) { return w->mapTo(&form, QPoint()).y(); };
        EXPECT_EQ(top(form.expiry().field), top(form.cvv().field)) << c.what;
        EXPECT_EQ(top(form.expiry().field->parentWidget()), top(form.cvv().field->parentWidget())) << c.what;
    }
}

TEST(IbanFormChecks, RefusesWithTheValidatorsReasonAndStoresWithoutSpaces) {
    struct Case {
        const char* what;
        IbanFormTexts texts;
        // Compared as a whole, in the order title, IBAN, BIC, so a row also proves that the other
        // fields raise nothing.
        IbanFormErrors expected;
    };
    const QString valid = "FR76 3000 6000 0112 3456 7890 189";
    // The refused numbers each depart from the valid one in a single way. The number one digit
    // short fails the control key too, yet the length message is expected, so the length must be
    // judged first. An empty BIC is accepted, and a trailing blank does not count against one.
    const std::vector<Case> cases = {
        {"valid, spaced", {"Bank", valid, "", ""}, {}},
        {"valid, no spaces", {"Bank", "FR7630006000011234567890189", "", ""}, {}},
        {"lower case",
         {"Bank", "fr7630006000011234567890189", "", ""},
         {std::nullopt, "Invalid characters", std::nullopt}},
        {"unknown country",
         {"Bank", "QQ7630006000011234567890189", "", ""},
         {std::nullopt, "This country code is not supported", std::nullopt}},
        {"one digit short",
         {"Bank", "FR763000600001123456789018", "", ""},
         {std::nullopt, "Not the right length for this country code", std::nullopt}},
        {"one wrong digit",
         {"Bank", "FR7630006000011234567890188", "", ""},
         {std::nullopt, "Invalid IBAN (control key)", std::nullopt}},
        {"empty title and IBAN", {"", "", "", ""}, {kRequired, kRequired, std::nullopt}},
        {"BIC with a trailing blank", {"Bank", valid, "BNPAFRPP ", ""}, {}},
        {"BIC of another form", {"Bank", valid, "12", ""}, {std::nullopt, std::nullopt, "Invalid BIC"}},
    };
    for (const auto& c : cases) EXPECT_EQ(validateIbanForm(c.texts), c.expected) << c.what;

    // Blanks are removed inside the BIC as well as around it, while the holder's name keeps its
    // own.
    const IbanValues values = ibanValues({"Bank", valid, " BNPA FRPP ", "M DOE"});
    EXPECT_EQ(values.ibanNumber, "FR7630006000011234567890189");
    EXPECT_EQ(values.bic, "BNPAFRPP");
    EXPECT_EQ(values.holderName, "M DOE");
    EXPECT_EQ(values.ibanTitle, "Bank");
}

}  // namespace payment_forms_test
}  // namespace
}  // namespace kelvaro
