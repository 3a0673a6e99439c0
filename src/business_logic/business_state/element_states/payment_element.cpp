/*
 * Builds the immutable card and IBAN rows and formats their numbers for display. A card number is
 * reduced to digits when it comes from a DTO, and the display forms are computed from it on
 * demand, in groups of four. The masked form is derived from the grouped one, so a change to the
 * grouping also changes what is hidden.
 */
#include "business_logic/business_state/element_states/payment_element.h"

#include "business_logic/external_models/elements/credit_card_dto.h"
#include "business_logic/external_models/elements/element_record_support.h"
#include "business_logic/external_models/elements/iban_dto.h"
#include "business_logic/services/helpers/string_extension.h"

namespace kelvaro {

using element_records::TextForm;

PaymentElement::PaymentElement(QString id) : id(std::move(id)) {}
PaymentElement::~PaymentElement() = default;

QString groupByFour(const QString& text) {
    QString grouped;
    // Room for one space per full group, which is one more than needed when the length is a
    // multiple of four: 16 characters reserve 20 and use 19.
    grouped.reserve(text.size() + text.size() / 4);
    for (qsizetype i = 0; i < text.size(); ++i) {
        grouped.append(text.at(i));
        // The second condition prevents a trailing space. With one, the split in
        // hideAllButLastGroup would end in an empty group and mask every character of a 16-digit
        // number.
        if ((i + 1) % 4 == 0 && i + 1 < text.size()) grouped.append(QLatin1Char(' '));
    }
    return grouped;
}

QString hideAllButLastGroup(const QString& text) {
    // Splitting an empty text still gives one empty group, so last() below has something to return
    // and the result is empty.
    const QStringList groups = groupByFour(text).split(QLatin1Char(' '));
    QString hidden;
    // The mask has four stars per group and the last group keeps its own length: 123456789012345
    // has 15 digits and becomes "**** **** **** 345".
    for (qsizetype i = 0; i + 1 < groups.size(); ++i) hidden.append(QStringLiteral("**** "));
    return hidden + groups.last();
}

CreditCardState::CreditCardState(Fields f)
    : PaymentElement(std::move(f.id)),
      cardTitle(std::move(f.cardTitle)),
      cardNumber(std::move(f.cardNumber)),
      nameOnCard(std::move(f.nameOnCard)),
      expiryDate(f.expiryDate),
      cvv(std::move(f.cvv)),
      postalCode(std::move(f.postalCode)) {}

// The digits are filtered here and not in the constructor, so code that fills Fields directly must
// pass digits only. A separator left in the number would count as a character and shift the
// groups.
std::shared_ptr<const CreditCardState> CreditCardState::fromDTO(const CreditCardDTO& dto) {
    return std::make_shared<const CreditCardState>(Fields{.id = dto.id,
                                                          .cardTitle = dto.cardTitle,
                                                          .cardNumber = removeNonNumericCharacters(dto.cardNumber),
                                                          .nameOnCard = dto.nameOnCard,
                                                          .expiryDate = dto.expiryDate,
                                                          .cvv = dto.cvv,
                                                          .postalCode = dto.postalCode});
}

QString CreditCardState::formattedCardNumber() const {
    return groupByFour(cardNumber);
}

QString CreditCardState::formattedHiddenCardNumber() const {
    return hideAllButLastGroup(cardNumber);
}

QString CreditCardState::toString() const {
    return TextForm("CreditCardState")
        .field("id", id)
        .field("cardTitle", cardTitle)
        .secret("cardNumber")
        .field("nameOnCard", nameOnCard)
        .field("expiryDate", expiryDate)
        .secret("cvv")
        .field("postalCode", postalCode)
        .done();
}

IbanState::IbanState(Fields f)
    : PaymentElement(std::move(f.id)),
      ibanTitle(std::move(f.ibanTitle)),
      ibanNumber(std::move(f.ibanNumber)),
      bic(std::move(f.bic)),
      holderName(std::move(f.holderName)) {}

// The IBAN number is copied unfiltered, since its letters are part of it.
std::shared_ptr<const IbanState> IbanState::fromDTO(const IbanDTO& dto) {
    return std::make_shared<const IbanState>(Fields{.id = dto.id,
                                                    .ibanTitle = dto.ibanTitle,
                                                    .ibanNumber = dto.ibanNumber,
                                                    .bic = dto.bic,
                                                    .holderName = dto.holderName});
}

QString IbanState::prettyIbanNumber() const {
    return groupByFour(ibanNumber);
}

// ibanTextForm is not given the number, so the text cannot contain it.
QString IbanState::toString() const {
    return ibanTextForm("IbanState", id, ibanTitle, bic, holderName);
}

}  // namespace kelvaro
