/*
 * Declares three pages that share one shape: a view model holding the state and the rules, the
 * widgets showing it, a render method and a slot for the main action. The accessors hand out the
 * widgets and the view model, which stay owned by the page. State should be changed through the
 * view model's setters, because a setText on a field does not reach it.
 */
#pragma once
// The pages of a new trusted contact: naming the contact and generating the invitation (its
// second page is NewContactQRScreen), typing a contact's code, and choosing the inviter's name.

#include "gui/frame/navigator.h"
#include "gui/pages/contacts/new_contact_view_models.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvaro {

class PhysicalDataTransferCodeInput;

class NewContactScreen final : public Page {
    Q_OBJECT
public:
    explicit NewContactScreen(NewContactViewModel::Dependencies dependencies, QWidget* parent = nullptr);

    NewContactViewModel& viewModel() { return *_viewModel; }
    QLineEdit* contactNameField() const { return _contactName; }
    QLineEdit* myNameField() const { return _myName; }
    QLabel* nameError() const { return _error; }
    QPushButton* nextButton() const { return _next; }

private:
    void _render();
    // Serves the button and the return key in both fields; the trailing underscore keeps it apart
    // from the button _next.
    void _next_();

    // Created with the page as its QObject parent, so it is deleted with the page.
    NewContactViewModel* _viewModel;
    QLineEdit* _contactName;
    QLineEdit* _myName;
    QLabel* _error;
    QPushButton* _next;
};

class NewContactScanScreen final : public Page {
    Q_OBJECT
public:
    explicit NewContactScanScreen(NewContactScanViewModel::Dependencies dependencies, QWidget* parent = nullptr);

    NewContactScanViewModel& viewModel() { return *_viewModel; }
    PhysicalDataTransferCodeInput* codeInput() const { return _code; }
    // Defined in the .cpp because it calls into the code input, which is only forward-declared
    // here.
    QLineEdit* codeField() const;
    QLabel* codeError() const;
    QPushButton* scanButton() const;
    QPushButton* validateButton() const { return _validate; }

private:
    void _render();
    void _validate_();

    NewContactScanViewModel* _viewModel;
    PhysicalDataTransferCodeInput* _code;
    QPushButton* _validate;
};

class NewContactSetNameScreen final : public Page {
    Q_OBJECT
public:
    explicit NewContactSetNameScreen(NewContactSetNameViewModel::Dependencies dependencies, QWidget* parent = nullptr);

    NewContactSetNameViewModel& viewModel() { return *_viewModel; }
    QLineEdit* nameField() const { return _name; }
    QLabel* nameError() const { return _error; }
    QPushButton* validateButton() const { return _validate; }

private:
    void _render();
    // Takes the name as the view model holds it, not as the field shows it.
    void _validate_();

    NewContactSetNameViewModel* _viewModel;
    QLineEdit* _name;
    QLabel* _error;
    QPushButton* _validate;
};

}  // namespace kelvaro
