/*
 * Shows a payment element as a column of cards, one for each entry of its view-model. One index
 * ties together an entry, its hidden state, its copy action and its label in _values. When the
 * view-model emits changed(), _render writes every value again, masked or plain as valueShown
 * decides. The factory picks the subclass from the element's kind.
 */
#include "gui/pages/payments/payment_tile_content.h"

#include "foundation/async.h"
#include "gui/controls/buttons.h"
#include "gui/controls/formatters.h"
#include "gui/controls/panels.h"
#include "gui/pages/account_tile/card_parts.h"

#include <QPointer>
#include <QVBoxLayout>

namespace kelvaro {

PaymentTileContent::PaymentTileContent(std::shared_ptr<const PaymentElement> element,
                                       PaymentTileDependencies dependencies, QWidget* parent)
    : QWidget(parent) {
    _viewModel = new PaymentTileViewModel(std::move(element), std::move(dependencies), this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);
    // The copy actions hold the view-model weakly, so one that fires after it has gone does
    // nothing.
    QPointer<PaymentTileViewModel> vm(_viewModel);
    const auto& entries = _viewModel->entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Copied out so that the label functions below keep the kind itself and not a reference
        // into entries.
        const PaymentEntryKind kind = entries[i].kind;
        auto* subtitle = new CardSubtitle();
        // Shared by the copy button and the card itself, so a tap on either copies entry i.
        auto copy = [vm, i] {
            if (vm) detach(vm->copy(i), QStringLiteral("storyCopyToClipboard"));
        };
        TextFn label = [kind] { return paymentEntryLabel(kind); };
        std::vector<QWidget*> trailing;
        // Only masked entries get the eye, placed before the copy button; the others are readable
        // from the start.
        if (entries[i].masked())
            trailing.push_back(new ObscureTextButton(_viewModel->hidden(i), 20,
                                                     TextFn([kind] { return paymentEntryEyeLabel(kind); })));
        trailing.push_back(cardCopyButton(label, copy, nullptr));
        auto* card = new TileCard(cardTitle(label, nullptr), subtitle, copy, std::move(trailing), this);
        column->addWidget(card);
        _cards.push_back(card);
        // Pushed once per entry, unmasked ones included, so that index i in _values stays index i
        // in the view-model.
        _values.push_back(subtitle);
    }
    connect(_viewModel, &PaymentTileViewModel::changed, this, &PaymentTileContent::_render);
    // The labels were created without text; this first call fills them.
    _render();
}

CreditCardTileContent::CreditCardTileContent(std::shared_ptr<const PaymentElement> card,
                                             PaymentTileDependencies dependencies, QWidget* parent)
    : PaymentTileContent(std::move(card), std::move(dependencies), parent) {}

IbanTileContent::IbanTileContent(std::shared_ptr<const PaymentElement> iban, PaymentTileDependencies dependencies,
                                 QWidget* parent)
    : PaymentTileContent(std::move(iban), std::move(dependencies), parent) {}

PaymentTileContent* paymentTileContent(std::shared_ptr<const PaymentElement> element,
                                       PaymentTileDependencies dependencies, QWidget* parent) {
    // The kind is read before element is moved from, and element must not be null. Any kind other
    // than a credit card gets the IBAN content.
    if (element->kind() == PaymentKind::creditCard)
        return new CreditCardTileContent(std::move(element), std::move(dependencies), parent);
    return new IbanTileContent(std::move(element), std::move(dependencies), parent);
}

void PaymentTileContent::_render() {
    // Rewrites all the values, not just the one whose eye was pressed, because changed() does not
    // say which entry it concerns.
    for (std::size_t i = 0; i < _values.size(); ++i) _values[i]->setFullText(_viewModel->valueShown(i));
}

}  // namespace kelvaro
