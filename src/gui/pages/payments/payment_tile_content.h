#pragma once
// The expanded body of a payment tile: one card per entry (a card's number, expiry date and
// CVV; an IBAN's number, BIC and holder), the masked ones hidden each time the body is built
// and revealed one by one, each copied as a secret through the copy story.

#include "gui/l10n/retranslate.h"
#include "gui/pages/payments/payment_tile_view_model.h"

#include <QObject>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelvaro {

class CardSubtitle;

class PaymentTileContent : public QWidget {
    Q_OBJECT
public:
    PaymentTileContent(std::shared_ptr<const PaymentElement> element, PaymentTileDependencies dependencies,
                       QWidget* parent = nullptr);

    PaymentTileViewModel& viewModel() { return *_viewModel; }
    // One card per entry, in order, with its value line.
    const std::vector<QWidget*>& cards() const { return _cards; }
    CardSubtitle* value(std::size_t index) const { return _values[index]; }

protected:
    void _render();

    PaymentTileViewModel* _viewModel;
    std::vector<QWidget*> _cards;
    std::vector<CardSubtitle*> _values;
};

// A card's body: its number, expiry date and CVV, each hidden until revealed.
class CreditCardTileContent final : public PaymentTileContent {
public:
    CreditCardTileContent(std::shared_ptr<const PaymentElement> card, PaymentTileDependencies dependencies,
                          QWidget* parent = nullptr);
};

// An IBAN's body: the IBAN, hidden until revealed, its BIC and its holder.
class IbanTileContent final : public PaymentTileContent {
public:
    IbanTileContent(std::shared_ptr<const PaymentElement> iban, PaymentTileDependencies dependencies,
                    QWidget* parent = nullptr);
};

// The body of a payment secret's tile, by its kind.
PaymentTileContent* paymentTileContent(std::shared_ptr<const PaymentElement> element,
                                       PaymentTileDependencies dependencies, QWidget* parent = nullptr);

}  // namespace kelvaro
