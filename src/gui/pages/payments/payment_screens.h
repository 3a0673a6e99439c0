/*
 * Declares a form widget for each kind of element and a page class that hosts it. A page creates
 * its own view-model, the form's view-model and the form, all as its children; its creation and
 * edition subclasses differ only in whether they pass an id. The forms keep their fields in a
 * vector filled once by the constructor, and the accessors read it by fixed position. Data is held
 * by the view-models, which the widgets write to and redraw from.
 */
#pragma once
// The credit-card and IBAN forms as widgets and the four pages that host them: "New credit
// card", "Credit card edition", "New IBAN" and "IBAN edition".

#include "gui/frame/navigator.h"
#include "gui/pages/payments/form_fields.h"
#include "gui/pages/payments/payment_screen_view_models.h"

#include <QWidget>

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kelvaro {

// Shows and edits the texts of a view-model it does not own: the pointer must not be null and has
// to stay valid as long as the form is used.
class CreditCardForm final : public QWidget {
    Q_OBJECT
public:
    // In next-field mode (creation) Enter moves on to the next field; otherwise it submits.
    CreditCardForm(CreditCardFormViewModel* viewModel, bool nextFieldMode, QWidget* parent = nullptr);

    CreditCardFormViewModel& viewModel() { return *_viewModel; }
    // The indices of these accessors follow the order in which the constructor adds the fields, 0
    // for the title to 5 for the postal code. A field inserted in between shifts all those after
    // it.
    const LabelledField& title() const { return _fields[0]; }
    const LabelledField& number() const { return _fields[1]; }
    const LabelledField& name() const { return _fields[2]; }
    const LabelledField& expiry() const { return _fields[3]; }
    const LabelledField& cvv() const { return _fields[4]; }
    // Gives the bare line edit, since this field never shows a message.
    QLineEdit* postalCode() const { return _fields[5].field; }
    QPushButton* saveButton() const { return _save; }

private:
    void _buildExpiryAndCvv(QVBoxLayout* column);
    void _installFormatters();
    void _wire();
    // Runs at the end of the constructor and at each changed() of the view-model; it must cope
    // with being called when nothing differs.
    void _render();
    void _pushTexts();
    void _onReturn(int index);

    CreditCardFormViewModel* _viewModel;
    // Fixed at construction: it tells Enter whether to move on or to submit.
    bool _nextFieldMode;
    std::vector<LabelledField> _fields;
    QPushButton* _save;
};

class IbanForm final : public QWidget {
    Q_OBJECT
public:
    // nextFieldMode works as in CreditCardForm; with four fields, Enter on index 3 submits.
    IbanForm(IbanFormViewModel* viewModel, bool nextFieldMode, QWidget* parent = nullptr);

    IbanFormViewModel& viewModel() { return *_viewModel; }
    const LabelledField& title() const { return _fields[0]; }
    const LabelledField& number() const { return _fields[1]; }
    const LabelledField& bic() const { return _fields[2]; }
    // Bare line edit as for the postal code: optional and without a message.
    QLineEdit* holderName() const { return _fields[3].field; }
    QPushButton* saveButton() const { return _save; }

private:
    void _render();
    void _pushTexts();
    void _onReturn(int index);

    IbanFormViewModel* _viewModel;
    bool _nextFieldMode;
    // In the order title, number, BIC, holder, which the accessors above rely on.
    std::vector<LabelledField> _fields;
    QPushButton* _save;
};

// The protected constructor leaves creating pages to the two subclasses, so a page is made
// explicitly as a creation or an edition.
class CreditCardScreen : public Page {
    Q_OBJECT
public:
    PaymentScreenViewModel& viewModel() { return *_viewModel; }
    CreditCardForm* form() const { return _form; }

protected:
    CreditCardScreen(PaymentScreenDependencies dependencies, std::optional<QString> id, QWidget* parent);

private:
    // Both are children of the screen and set once in the constructor, so Qt frees them and the
    // accessors can dereference them at any time after it.
    PaymentScreenViewModel* _viewModel;
    CreditCardForm* _form;
};

class CreditCardCreationScreen final : public CreditCardScreen {
    Q_OBJECT
public:
    explicit CreditCardCreationScreen(PaymentScreenDependencies dependencies, QWidget* parent = nullptr);
};

class CreditCardEditionScreen final : public CreditCardScreen {
    Q_OBJECT
public:
    // Takes a plain QString, so an edition cannot be opened without an id.
    CreditCardEditionScreen(PaymentScreenDependencies dependencies, QString id, QWidget* parent = nullptr);
};

class IbanScreen : public Page {
    Q_OBJECT
public:
    PaymentScreenViewModel& viewModel() { return *_viewModel; }
    IbanForm* form() const { return _form; }

protected:
    // An id that is absent means creation; a present one means edition, even if its element can no
    // longer be read.
    IbanScreen(PaymentScreenDependencies dependencies, std::optional<QString> id, QWidget* parent);

private:
    PaymentScreenViewModel* _viewModel;
    IbanForm* _form;
};

class IbanCreationScreen final : public IbanScreen {
    Q_OBJECT
public:
    explicit IbanCreationScreen(PaymentScreenDependencies dependencies, QWidget* parent = nullptr);
};

class IbanEditionScreen final : public IbanScreen {
    Q_OBJECT
public:
    IbanEditionScreen(PaymentScreenDependencies dependencies, QString id, QWidget* parent = nullptr);
};

}  // namespace kelvaro
