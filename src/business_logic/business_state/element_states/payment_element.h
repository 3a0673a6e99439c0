#pragma once
// The rows of the payment tab: credit cards and IBANs. Held as std::shared_ptr<const T> and
// compared by identity, like the credential states.

#include "foundation/date_time.h"
#include "foundation/overloaded.h"

#include <QString>

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace kelvaro {

struct CreditCardDTO;
struct IbanDTO;

enum class PaymentKind { creditCard, iban };
// Which picture a row shows; the pictures themselves belong to the payment screens.
enum class PaymentIcon { creditCard, digits };

class PaymentElement {
public:
    virtual ~PaymentElement();
    PaymentElement(const PaymentElement&) = delete;
    PaymentElement& operator=(const PaymentElement&) = delete;

    const QString id;

    virtual PaymentKind kind() const = 0;
    // The card's or the IBAN's title.
    virtual const QString& name() const = 0;
    PaymentIcon icon() const {
        return kind() == PaymentKind::creditCard ? PaymentIcon::creditCard : PaymentIcon::digits;
    }
    // Never shows a card number, a CVV or an IBAN number.
    virtual QString toString() const = 0;

protected:
    explicit PaymentElement(QString id);
};

class CreditCardState final : public PaymentElement {
public:
    struct Fields {
        QString id{};
        QString cardTitle{};
        QString cardNumber{};
        QString nameOnCard{};
        DateTime expiryDate{};
        std::optional<QString> cvv{};
        QString postalCode{};
    };
    explicit CreditCardState(Fields fields);

    // The number keeps only its decimal digits.
    static std::shared_ptr<const CreditCardState> fromDTO(const CreditCardDTO& dto);

    const QString cardTitle;
    const QString cardNumber;  // decimal digits only
    const QString nameOnCard;
    const DateTime expiryDate;
    const std::optional<QString> cvv;
    const QString postalCode;

    PaymentKind kind() const override { return PaymentKind::creditCard; }
    const QString& name() const override { return cardTitle; }

    // "1234 5678 9012 3456"
    QString formattedCardNumber() const;
    // "**** **** **** 3456"
    QString formattedHiddenCardNumber() const;

    QString toString() const override;
};

class IbanState final : public PaymentElement {
public:
    struct Fields {
        QString id{};
        QString ibanTitle{};
        QString ibanNumber{};
        QString bic{};
        QString holderName{};
    };
    explicit IbanState(Fields fields);

    static std::shared_ptr<const IbanState> fromDTO(const IbanDTO& dto);

    const QString ibanTitle;
    const QString ibanNumber;  // as stored
    const QString bic;
    const QString holderName;

    PaymentKind kind() const override { return PaymentKind::iban; }
    const QString& name() const override { return ibanTitle; }

    // Groups of four characters separated by one space.
    QString prettyIbanNumber() const;

    QString toString() const override;
};

// The characters in order, one space after every fourth unless it is the last.
QString groupByFour(const QString& text);
// Every group of groupByFour but the last written as "**** ", then the last group; four
// characters or fewer are shown whole.
QString hideAllButLastGroup(const QString& text);

// One handler per kind; a missing handler does not compile. The payment screens build a
// row's tile body through it.
template <class... F>
decltype(auto) visitPayment(const PaymentElement& element, F&&... handlers) {
    Overloaded<std::decay_t<F>...> set{std::forward<F>(handlers)...};
    static_assert(std::is_invocable_v<decltype(set)&, const CreditCardState&> &&
                      std::is_invocable_v<decltype(set)&, const IbanState&>,
                  "visitPayment needs one handler per payment kind");
    if (element.kind() == PaymentKind::creditCard) return set(static_cast<const CreditCardState&>(element));
    return set(static_cast<const IbanState&>(element));
}

}  // namespace kelvaro
