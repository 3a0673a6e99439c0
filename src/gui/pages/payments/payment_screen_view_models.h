#pragma once
// The credit-card and IBAN forms and the pages that host them, without widgets: each form
// holds its texts and messages and hands valid values to its page, which runs the creation or
// edition story, keeps "Save" disabled while it runs, says how it went and goes back to the
// vault screen.

#include "business_logic/business_state/element_states/payment_element.h"
#include "business_logic/stories/elements/element_stories.h"
#include "foundation/clock.h"
#include "gui/pages/payments/payment_forms.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace kelvaro {

class CreditCardFormViewModel final : public QObject {
    Q_OBJECT
public:
    CreditCardFormViewModel(CreditCardFormTexts initial, std::function<void(CreditCardFormTexts)> onValid,
                            QObject* parent = nullptr);

    const CreditCardFormTexts& texts() const { return _texts; }
    const CreditCardFormErrors& errors() const { return _errors; }
    bool enabled() const { return _enabled; }

    void setTexts(CreditCardFormTexts texts) { _texts = std::move(texts); }
    void setEnabled(bool enabled);
    // Nothing while disabled; otherwise the messages, or the texts handed on when valid.
    void submit();

signals:
    void changed();

private:
    CreditCardFormTexts _texts;
    CreditCardFormErrors _errors;
    std::function<void(CreditCardFormTexts)> _onValid;
    bool _enabled = true;
};

class IbanFormViewModel final : public QObject {
    Q_OBJECT
public:
    IbanFormViewModel(IbanFormTexts initial, std::function<void(IbanFormTexts)> onValid, QObject* parent = nullptr);

    const IbanFormTexts& texts() const { return _texts; }
    const IbanFormErrors& errors() const { return _errors; }
    bool enabled() const { return _enabled; }

    void setTexts(IbanFormTexts texts) { _texts = std::move(texts); }
    void setEnabled(bool enabled);
    void submit();

signals:
    void changed();

private:
    IbanFormTexts _texts;
    IbanFormErrors _errors;
    std::function<void(IbanFormTexts)> _onValid;
    bool _enabled = true;
};

struct PaymentScreenDependencies {
    std::function<QCoro::Task<void>(CreditCardValues, AddElementCallbacks)> storyAddCreditCard;
    std::function<QCoro::Task<void>(QString id, CreditCardValues, EditElementCallbacks)> storyEditCreditCard;
    std::function<QCoro::Task<void>(IbanValues, AddElementCallbacks)> storyAddIban;
    std::function<QCoro::Task<void>(QString id, IbanValues, EditElementCallbacks)> storyEditIban;
    std::function<std::shared_ptr<const CreditCardState>(const QString& id)> creditCard;
    std::function<std::shared_ptr<const IbanState>(const QString& id)> iban;
    // The device's clock: today, for the century of a two-digit expiry year. Required for the
    // card pages.
    std::shared_ptr<const Clock> clock;
    std::function<void(QString)> successToast;
    std::function<void(QString)> errorToast;
    // Closes every page above the vault screen.
    std::function<void()> backToVaultScreen;
};

// One page: creation without an id, edition of the element with that id.
class PaymentScreenViewModel final : public QObject {
    Q_OBJECT
public:
    PaymentScreenViewModel(PaymentScreenDependencies dependencies, PaymentKind kind, std::optional<QString> id,
                           QObject* parent = nullptr);

    PaymentKind kind() const { return _kind; }
    bool isCreation() const { return !_id.has_value(); }
    bool submitEnabled() const { return _submitEnabled; }

    // The values of a valid form; nothing while a story runs.
    void submitCreditCard(CreditCardFormTexts texts);
    void submitIban(IbanFormTexts texts);

signals:
    void changed();

private:
    void _setSubmitEnabled(bool enabled);
    AddElementCallbacks _addCallbacks(QString createdText);
    EditElementCallbacks _editCallbacks(QString savedText);

    PaymentScreenDependencies _d;
    PaymentKind _kind;
    std::optional<QString> _id;
    bool _submitEnabled = true;
};

}  // namespace kelvaro
