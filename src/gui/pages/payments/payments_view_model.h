#pragma once
// The payments tab without widgets: what its body shows (the safety hint in a personal vault,
// then the list, the "first element" button or the no-match text), the one expanded tile, the
// add menu's open state, the search, and the tile menus' edition and deletion.

#include "business_logic/business_state/element_states/payment_element.h"
#include "business_logic/business_state/state_roots/current_vault.h"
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

using PaymentPtr = std::shared_ptr<const PaymentElement>;

enum class PaymentsBody { empty, list, noMatch };
// The entries of a tile's menu, in their order.
enum class PaymentAction { edit, delete_ };

struct PaymentsViewState {
    bool showSafetyHint = false;
    PaymentsBody body = PaymentsBody::empty;
    std::vector<PaymentPtr> rows;
    std::optional<QString> expandedId;
    QString search;
    bool clearVisible = false;
    bool operator==(const PaymentsViewState&) const = default;
};

class PaymentsViewModel final : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        // Required: the filtered list, the search text and the current vault.
        Observable<std::vector<PaymentPtr>>* filtered = nullptr;
        Observable<QString>* search = nullptr;
        Observable<std::optional<CurrentVault>>* currentVault = nullptr;
        std::function<void(const QString&)> setSearch;
        std::function<QCoro::Task<void>(PaymentPtr, DeletePaymentSecretCallbacks)> storyDeletePaymentSecret;
        // "Delete this item?": true only for "Delete".
        std::function<QCoro::Task<bool>()> confirmDeletion;
        std::function<void()> pushCreditCardCreation;
        std::function<void()> pushIbanCreation;
        std::function<void(QString id)> pushCreditCardEdition;
        std::function<void(QString id)> pushIbanEdition;
        std::function<void(QString)> successToast;
        std::function<void(QString)> errorToast;
    };

    explicit PaymentsViewModel(Dependencies dependencies, QObject* parent = nullptr);

    const PaymentsViewState& state() const { return _state; }
    // Shared by the "first element" button and the footer.
    Observable<bool>& addMenuOpen() { return _addMenuOpen; }

    void onTileTapped(const QString& id);
    void onSearch(const QString& text);
    void onClear();
    void onAddFirstElement() { _addMenuOpen.setValue(true); }
    void onAddCreditCard();
    void onAddIban();
    QCoro::Task<void> runAction(PaymentAction action, PaymentPtr element);

signals:
    void changed();

private:
    void _recompute();

    Dependencies _d;
    PaymentsViewState _state;
    Observable<bool> _addMenuOpen{false};
    std::vector<Subscription> _subscriptions;
};

}  // namespace kelvaro
