/*
 * Turns a card or an IBAN into an ordered list of entries and tracks which of them are currently
 * hidden. The constructor builds the list once, with one flag per entry beside it, so the same
 * index addresses both. A change of a flag emits changed, and valueShown then picks the clear or
 * the masked text. Copying ignores the flag and goes through the injected copy story, which
 * reports back by toast.
 */
#include "gui/pages/payments/payment_tile_view_model.h"

#include "gui/values/text_formatters.h"

namespace kelvaro {

namespace {

// March 2027 gives "03/27": both parts are padded to two digits and the remainder drops the
// century.
QString monthYear(const DateTime& date) {
    return QStringLiteral("%1/%2")
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year() % 100, 2, 10, QLatin1Char('0'));
}

}  // namespace

std::vector<PaymentEntry> paymentEntries(const PaymentElement& element) {
    return visitPayment(
        element,
        [](const CreditCardState& card) {
            std::vector<PaymentEntry> entries;
            // What is copied is the stored number, not the formatted text on display.
            entries.push_back({PaymentEntryKind::cardNumber, card.formattedCardNumber(),
                               card.formattedHiddenCardNumber(), card.cardNumber});
            const QString expiry = monthYear(card.expiryDate);
            entries.push_back({PaymentEntryKind::expiryDate, expiry, QStringLiteral("**/**"), expiry});
            if (card.cvv && !card.cvv->isEmpty())
                entries.push_back({PaymentEntryKind::cvv, *card.cvv, hideCharacters(*card.cvv), *card.cvv});
            return entries;
        },
        [](const IbanState& iban) {
            std::vector<PaymentEntry> entries;
            const QString pretty = iban.prettyIbanNumber();
            entries.push_back({PaymentEntryKind::ibanNumber, pretty, hideCharacters(pretty), iban.ibanNumber});
            // The empty hidden text marks the entry as never masked, so the BIC, like the holder
            // below, is readable from the start.
            if (!iban.bic.isEmpty()) entries.push_back({PaymentEntryKind::bic, iban.bic, QString(), iban.bic});
            if (!iban.holderName.isEmpty())
                entries.push_back({PaymentEntryKind::holderName, iban.holderName, QString(), iban.holderName});
            return entries;
        });
}

QString paymentEntryLabel(PaymentEntryKind kind) {
    switch (kind) {
        case PaymentEntryKind::cardNumber:
            return qtTrId("payment_card_number_label");
        case PaymentEntryKind::expiryDate:
            return qtTrId("payment_card_expiry_label");
        case PaymentEntryKind::cvv:
            return qtTrId("payment_cvv");
        case PaymentEntryKind::ibanNumber:
            return QStringLiteral("IBAN");
        case PaymentEntryKind::bic:
            return qtTrId("payment_bic");
        case PaymentEntryKind::holderName:
            return qtTrId("payment_holder_label");
    }
    return {};
}

QString paymentEntryEyeLabel(PaymentEntryKind kind) {
    const QString label = paymentEntryLabel(kind);
    return kind == PaymentEntryKind::ibanNumber ? label : label.toLower();
}

PaymentTileViewModel::PaymentTileViewModel(std::shared_ptr<const PaymentElement> element,
                                           PaymentTileDependencies dependencies, QObject* parent)
    : QObject(parent), _element(std::move(element)), _d(std::move(dependencies)) {
    _entries = paymentEntries(*_element);
    for (std::size_t i = 0; i < _entries.size(); ++i) {
        // Entries that are never masked get a flag too, false from the start, which keeps the
        // indexes of the two vectors equal.
        _hidden.push_back(std::make_unique<Observable<bool>>(_entries[i].masked()));
        _subscriptions.push_back(_hidden.back()->subscribe([this] { emit changed(); }));
    }
}

QString PaymentTileViewModel::valueShown(std::size_t index) const {
    const PaymentEntry& entry = _entries.at(index);
    // masked() is asked first, so a flag set on a BIC or a holder cannot blank its value with the
    // empty hidden text.
    return entry.masked() && _hidden.at(index)->value() ? entry.hidden : entry.shown;
}

QCoro::Task<void> PaymentTileViewModel::copy(std::size_t index) {
    if (!_d.copy || index >= _entries.size()) co_return;
    const PaymentEntry entry = _entries[index];
    PlainCallbacks callbacks;
    // The callbacks hold copies of the toast function and the kind, not this, so they do not
    // depend on the tile still existing when the story ends.
    callbacks.onSuccess = [toast = _d.infoToast, kind = entry.kind] {
        if (toast) toast(qtTrId("clipboard_button_copied").arg(paymentEntryLabel(kind)));
    };
    callbacks.onError = [toast = _d.errorToast] {
        if (toast) toast(qtTrId("clipboard_button_failed"));
    };
    // The true marks the text as sensitive for every entry, the BIC and the holder included.
    auto story = _d.copy(entry.copied, true, std::move(callbacks));
    co_await std::move(story);
}

}  // namespace kelvaro
