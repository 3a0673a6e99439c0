#pragma once
// The entries of an expanded payment tile (a card's number, expiry date and CVV; an IBAN's
// number, BIC and holder), the masked ones hidden each time the tile is built and revealed one
// by one, each copied as a secret through the copy story.

#include "business_logic/business_state/element_states/payment_element.h"
#include "business_logic/stories/elements/element_stories.h"
#include "foundation/observable.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelvaro {

enum class PaymentEntryKind { cardNumber, expiryDate, cvv, ibanNumber, bic, holderName };

struct PaymentEntry {
    PaymentEntryKind kind;
    QString shown;   // in clear
    QString hidden;  // while masked; empty for an entry never masked
    QString copied;
    bool masked() const { return !hidden.isEmpty(); }
};

// The entries of an element in their order (a card without CVV has no CVV entry, an IBAN
// without BIC or holder has none of them).
std::vector<PaymentEntry> paymentEntries(const PaymentElement& element);

// The entry's label, as the card, the copy button and the toast name it.
QString paymentEntryLabel(PaymentEntryKind kind);
// The label of an entry's eye button: the card's labels in lower case, "IBAN" as it is written.
QString paymentEntryEyeLabel(PaymentEntryKind kind);

struct PaymentTileDependencies {
    // storyCopyToClipboard with the device's services.
    std::function<QCoro::Task<void>(std::optional<QString> text, bool isSensitive, PlainCallbacks cb)> copy;
    std::function<void(QString)> infoToast;
    std::function<void(QString)> errorToast;
};

class PaymentTileViewModel final : public QObject {
    Q_OBJECT
public:
    PaymentTileViewModel(std::shared_ptr<const PaymentElement> element, PaymentTileDependencies dependencies,
                         QObject* parent = nullptr);

    const std::vector<PaymentEntry>& entries() const { return _entries; }
    // Each masked entry's own flag, true at first.
    Observable<bool>& hidden(std::size_t index) { return *_hidden[index]; }
    QString valueShown(std::size_t index) const;

    QCoro::Task<void> copy(std::size_t index);

signals:
    void changed();

private:
    std::shared_ptr<const PaymentElement> _element;
    PaymentTileDependencies _d;
    std::vector<PaymentEntry> _entries;
    std::vector<std::unique_ptr<Observable<bool>>> _hidden;
    std::vector<Subscription> _subscriptions;
};

}  // namespace kelvaro
