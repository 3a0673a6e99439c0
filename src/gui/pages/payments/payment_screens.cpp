/*
 * Builds the two forms and places each on a page wired to its view-models. Typing goes through
 * _pushTexts into the form's view-model; its changed() brings texts, messages and the state of
 * "Save" back through _render. Valid texts go on to the page's view-model, whose changed()
 * hostForm turns into the form's enabled state. A field is known by its position in _fields, so
 * the addField calls, the text arrays, _pushTexts and the header's accessors must keep one order.
 * The constructors set the texts first, then install the formatters, then connect the signals.
 */
#include "gui/pages/payments/payment_screens.h"

#include "business_logic/services/helpers/regexp.h"
#include "gui/controls/formatters.h"
#include "gui/controls/icons.h"
#include "gui/pages/vault_list/page_chrome.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace kelvaro {

namespace {

// QChar::isDigit() also accepts the digits of other scripts; this range keeps 0 to 9 alone.
bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The first argument is ignored: the result depends on the new text alone, so pasted letters are
// dropped just like typed ones.
TextFormatter digitsFilter() {
    return [](const TextValue&, const TextValue& value) { return filterCharacters(value, isAsciiDigit); };
}

// The text is put together at each call, so it follows the translation in use then. Only the
// pointer is captured: id must outlive the label, as the string literals passed here do.
TextFn optionalLabel(const char* id) {
    return [id] { return qtTrId(id) + QStringLiteral(" (") + qtTrId("payment_optional") + QLatin1Char(')'); };
}

// Enter in field `index`: on to the next field in next-field mode, else submit.
template <class Form>
void onReturn(Form& form, std::vector<LabelledField>& fields, bool nextFieldMode, int index) {
    // With the six card fields, index 4 gives 5 < 6 and moves to the postal code; index 5 gives 6
    // < 6, which is false, and submits. Outside next-field mode any field submits.
    if (nextFieldMode && index + 1 < int(fields.size())) {
        fields[std::size_t(index) + 1].field->setFocus();
        return;
    }
    form.submit();
}

}  // namespace

// ---- credit card ----

CreditCardForm::CreditCardForm(CreditCardFormViewModel* viewModel, bool nextFieldMode, QWidget* parent)
    : QWidget(parent), _viewModel(viewModel), _nextFieldMode(nextFieldMode) {
    // _save is handed to formFrame here and assigned nowhere else in the class, so this has to
    // come before _wire and _render, which dereference it.
    QVBoxLayout* column = formFrame(this, _save);
    _fields.push_back(addField(
        column, [] { return qtTrId("payment_card_title_label"); },
        TextFn([] { return qtTrId("payment_card_title_hint"); })));
    _fields.push_back(addField(
        column, [] { return qtTrId("payment_card_number_label"); },
        TextFn([] { return QStringLiteral("1234 5678 9123 4567"); })));
    _fields.push_back(addField(
        column, [] { return qtTrId("payment_card_name_label"); },
        TextFn([] { return qtTrId("payment_card_name_hint"); })));
    // Adds fields 3 and 4, so it has to stay between the name (2) and the postal code (5).
    _buildExpiryAndCvv(column);
    _fields.push_back(addField(
        column, [] { return qtTrId("payment_card_postal_code_label"); }, std::nullopt));
    column->addStretch();

    // The stored texts go in first: the formatters start from them and format only what is typed.
    const auto& t = _viewModel->texts();
    // Copies, in the order of _fields, with one entry per field: a field added above needs its
    // text here too, or the loop reads past the end of the array.
    const QString initial[] = {t.cardTitle, t.cardNumber, t.nameOnCard, t.expiryDate, t.cvv, t.postalCode};
    for (std::size_t i = 0; i < _fields.size(); ++i) _fields[i].field->setText(initial[i]);
    _installFormatters();
    // Connected only now: earlier, each setText above would have pushed a half-filled form into
    // the view-model.
    _wire();
    // Brings in the messages and the enabled state, which the steps above do not set.
    _render();
}

// Expiry date and CVV side by side, both at the top of the row: a message under one of them
// makes the row taller without moving the other.
void CreditCardForm::_buildExpiryAndCvv(QVBoxLayout* column) {
    auto* row = new QHBoxLayout();
    row->setSpacing(16);
    // The row joins the column before it gets its boxes, so it already belongs to the form's
    // layout when they are added.
    column->addLayout(row);
    const auto addColumn = [&](TextFn label, TextFn hint) {
        auto* box = new QWidget(column->parentWidget());
        auto* boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(0, 0, 0, 0);
        boxColumn->setSpacing(0);
        // Label, field and message share one box, so a message appears under its own field. The
        // two calls below fix the positions: expiry is 3, CVV is 4.
        _fields.push_back(addField(boxColumn, std::move(label), std::move(hint)));
        // Equal stretch gives both boxes the same share of the width.
        row->addWidget(box, 1, Qt::AlignTop);
    };
    addColumn([] { return qtTrId("payment_card_expiry_label"); }, [] { return QStringLiteral("MM/YY"); });
    addColumn([] { return qtTrId("payment_cvv"); }, [] { return QStringLiteral("123"); });
}

// Digits only in the number and the CVV, the number in groups of four, the name in capitals, the
// expiry date as MM/YY.
void CreditCardForm::_installFormatters() {
    QLineEdit* number = _fields[1].field;
    number->setInputMethodHints(Qt::ImhDigitsOnly);
    // The limit counts the blanks too: 19 digits in groups of four need 4 blanks, and 19 + 4 = 23.
    number->setMaxLength(23);
    // The digit filter comes first because it drops blanks as well: run after the grouping, it
    // would take the groups apart again.
    installFormatters(number, {digitsFilter(), blankSpaceEveryFourDigitsFormatter});
    installFormatters(_fields[2].field, {upperCaseTextFormatter});
    QLineEdit* expiry = _fields[3].field;
    expiry->setInputMethodHints(Qt::ImhDate);
    // MM/YY is five characters, the slash included.
    expiry->setMaxLength(5);
    installFormatters(expiry, {[](const TextValue&, const TextValue& value) {
                                   // The pattern is tried on one character at a time, so it
                                   // decides which characters may stay, not whether the date is
                                   // right; that is left to the validation at submit.
                                   return filterCharacters(
                                       value, [](QChar c) { return expiryDatePattern().match(QString(c)).hasMatch(); });
                               },
                               expiryDateTextFormatter});
    QLineEdit* cvv = _fields[4].field;
    cvv->setInputMethodHints(Qt::ImhDigitsOnly);
    cvv->setMaxLength(5);
    installFormatters(cvv, {digitsFilter()});
}

void CreditCardForm::_wire() {
    for (int i = 0; i < int(_fields.size()); ++i) {
        // Any change pushes all six texts, so the view-model is up to date whenever submit() runs.
        connect(_fields[std::size_t(i)].field, &QLineEdit::textChanged, this, [this] { _pushTexts(); });
        // The postal code always submits.
        connect(_fields[std::size_t(i)].field, &QLineEdit::returnPressed, this, [this, i] { _onReturn(i); });
    }
    connect(_save, &QPushButton::clicked, this, [this] { _viewModel->submit(); });
    connect(_viewModel, &CreditCardFormViewModel::changed, this, &CreditCardForm::_render);
}

void CreditCardForm::_pushTexts() {
    // setTexts emits no changed(), so typing does not come back as a _render, and the messages of
    // the last submit stay until the next one. The values are positional and must follow the order
    // of CreditCardFormTexts.
    _viewModel->setTexts({_fields[0].field->text(), _fields[1].field->text(), _fields[2].field->text(),
                          _fields[3].field->text(), _fields[4].field->text(), _fields[5].field->text()});
}

void CreditCardForm::_onReturn(int index) {
    onReturn(*_viewModel, _fields, _nextFieldMode, index);
}

void CreditCardForm::_render() {
    const auto& t = _viewModel->texts();
    // Copied on purpose: writing a field can fire textChanged and so _pushTexts, which replaces
    // the very texts that t refers to while the loop is still running.
    const QString texts[] = {t.cardTitle, t.cardNumber, t.nameOnCard, t.expiryDate, t.cvv, t.postalCode};
    // After typing, field and view-model already agree; a plain setText would still throw the
    // cursor to the end.
    for (std::size_t i = 0; i < _fields.size(); ++i) setTextIfChanged(_fields[i].field, texts[i]);
    const auto& e = _viewModel->errors();
    showError(_fields[0], e.cardTitle);
    showError(_fields[1], e.cardNumber);
    showError(_fields[2], e.nameOnCard);
    showError(_fields[3], e.expiryDate);
    showError(_fields[4], e.cvv);
    // No message is read for the postal code, so its error label stays hidden.
    _fields[5].error->setVisible(false);
    _save->setEnabled(_viewModel->enabled());
}

// ---- IBAN ----

IbanForm::IbanForm(IbanFormViewModel* viewModel, bool nextFieldMode, QWidget* parent)
    : QWidget(parent), _viewModel(viewModel), _nextFieldMode(nextFieldMode) {
    // As in the card form, this comes before any use of _save. The order below is title 0, number
    // 1, BIC 2, holder 3.
    QVBoxLayout* column = formFrame(this, _save);
    _fields.push_back(addField(
        column, [] { return qtTrId("payment_iban_title_label"); },
        TextFn([] { return qtTrId("payment_iban_title_hint"); })));
    _fields.push_back(addField(
        column, [] { return QStringLiteral("IBAN"); },
        TextFn([] { return QStringLiteral("FR00 1234 5678 9012 3456 789 012"); })));
    _fields.push_back(addField(column, optionalLabel("payment_bic"), std::nullopt));
    _fields.push_back(addField(column, optionalLabel("payment_holder_label"), std::nullopt));
    column->addStretch();

    const auto& t = _viewModel->texts();
    const QString initial[] = {t.ibanTitle, t.ibanNumber, t.bic, t.holderName};
    for (std::size_t i = 0; i < _fields.size(); ++i) _fields[i].field->setText(initial[i]);
    // Capitals are asked of the keyboard, not forced: a lower-case IBAN is refused with its reason.
    _fields[1].field->setInputMethodHints(Qt::ImhUppercaseOnly);
    _fields[2].field->setInputMethodHints(Qt::ImhUppercaseOnly);
    // The one formatter of this form. It is installed after the stored name was set, as in the
    // card form.
    installFormatters(_fields[3].field, {upperCaseTextFormatter});

    // Connected after the initial texts for the same reason as in the card form; Enter on the
    // holder, the last field, submits in both modes.
    for (int i = 0; i < int(_fields.size()); ++i) {
        connect(_fields[std::size_t(i)].field, &QLineEdit::textChanged, this, [this] { _pushTexts(); });
        connect(_fields[std::size_t(i)].field, &QLineEdit::returnPressed, this, [this, i] { _onReturn(i); });
    }
    connect(_save, &QPushButton::clicked, this, [this] { _viewModel->submit(); });
    connect(_viewModel, &IbanFormViewModel::changed, this, &IbanForm::_render);
    _render();
}

void IbanForm::_pushTexts() {
    // Positional, in the order of IbanFormTexts; like the card form's, it triggers no _render.
    _viewModel->setTexts(
        {_fields[0].field->text(), _fields[1].field->text(), _fields[2].field->text(), _fields[3].field->text()});
}

void IbanForm::_onReturn(int index) {
    onReturn(*_viewModel, _fields, _nextFieldMode, index);
}

void IbanForm::_render() {
    const auto& t = _viewModel->texts();
    // Copied because a field written below can lead back to _pushTexts while the loop runs.
    const QString texts[] = {t.ibanTitle, t.ibanNumber, t.bic, t.holderName};
    for (std::size_t i = 0; i < _fields.size(); ++i) setTextIfChanged(_fields[i].field, texts[i]);
    const auto& e = _viewModel->errors();
    showError(_fields[0], e.ibanTitle);
    showError(_fields[1], e.ibanNumber);
    showError(_fields[2], e.bic);
    // The holder name has no message to show.
    _fields[3].error->setVisible(false);
    _save->setEnabled(_viewModel->enabled());
}

// ---- pages ----

namespace {

// Serves both screens: FormVm needs setEnabled(), FormWidget a title() field, which takes the
// focus when the page is shown.
template <class Screen, class FormVm, class FormWidget>
void hostForm(Screen* screen, PaymentScreenViewModel* page, FormVm* form, FormWidget* formWidget, TextFn title) {
    auto* column = new QVBoxLayout(screen);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    addAppBar(column, screen, std::move(title));  // back: the form is left unsaved
    column->addWidget(formWidget, 1);
    screen->addFocusWhenShown(formWidget->title().field);
    // The screen is the context object, so the connection ends with it; page and form are its
    // children. No first call is needed, as both view-models start enabled.
    QObject::connect(page, &PaymentScreenViewModel::changed, screen,
                     [page, form] { form->setEnabled(page->submitEnabled()); });
}

// The edition page shows the values read when it opened; a card gone meanwhile gives an
// empty form, which refuses to save.
std::shared_ptr<const CreditCardState> cardOf(const PaymentScreenDependencies& d, const std::optional<QString>& id) {
    // Null for a creation, which has no id, and when no reader was supplied.
    return id && d.creditCard ? d.creditCard(*id) : nullptr;
}
std::shared_ptr<const IbanState> ibanOf(const PaymentScreenDependencies& d, const std::optional<QString>& id) {
    return id && d.iban ? d.iban(*id) : nullptr;
}

}  // namespace

CreditCardScreen::CreditCardScreen(PaymentScreenDependencies dependencies, std::optional<QString> id, QWidget* parent)
    : Page(parent) {
    // Read while dependencies and id still hold their values: both are moved into the page's
    // view-model below.
    const auto card = cardOf(dependencies, id);
    const bool creation = !id.has_value();
    // Created before the form's view-model, whose callback goes through this member.
    _viewModel = new PaymentScreenViewModel(std::move(dependencies), PaymentKind::creditCard, std::move(id), this);
    auto* formVm = new CreditCardFormViewModel(
        creditCardFormTexts(card.get()),
        [this](CreditCardFormTexts texts) { _viewModel->submitCreditCard(std::move(texts)); }, this);
    // creation doubles as next-field mode: Enter walks through a new card but submits at once in
    // an edition.
    _form = new CreditCardForm(formVm, creation, this);
    hostForm(this, _viewModel, formVm, _form,
             creation ? TextFn([] { return qtTrId("payment_card_creation_title"); })
                      : TextFn([] { return qtTrId("payment_card_edition_title"); }));
}

// The missing id is what makes this a creation; it decides the title, the Enter mode and the
// story.
CreditCardCreationScreen::CreditCardCreationScreen(PaymentScreenDependencies dependencies, QWidget* parent)
    : CreditCardScreen(std::move(dependencies), std::nullopt, parent) {}

CreditCardEditionScreen::CreditCardEditionScreen(PaymentScreenDependencies dependencies, QString id, QWidget* parent)
    : CreditCardScreen(std::move(dependencies), std::move(id), parent) {}

IbanScreen::IbanScreen(PaymentScreenDependencies dependencies, std::optional<QString> id, QWidget* parent)
    : Page(parent) {
    // Same order as for the card: read the element first, then move its sources away.
    const auto iban = ibanOf(dependencies, id);
    const bool creation = !id.has_value();
    _viewModel = new PaymentScreenViewModel(std::move(dependencies), PaymentKind::iban, std::move(id), this);
    auto* formVm = new IbanFormViewModel(
        ibanFormTexts(iban.get()), [this](IbanFormTexts texts) { _viewModel->submitIban(std::move(texts)); }, this);
    // The form gets the screen as its parent, like both view-models, so Qt deletes all three with
    // the page.
    _form = new IbanForm(formVm, creation, this);
    hostForm(this, _viewModel, formVm, _form,
             creation ? TextFn([] { return qtTrId("payment_iban_creation_title"); })
                      : TextFn([] { return qtTrId("payment_iban_edition_title"); }));
}

IbanCreationScreen::IbanCreationScreen(PaymentScreenDependencies dependencies, QWidget* parent)
    : IbanScreen(std::move(dependencies), std::nullopt, parent) {}

IbanEditionScreen::IbanEditionScreen(PaymentScreenDependencies dependencies, QString id, QWidget* parent)
    : IbanScreen(std::move(dependencies), std::move(id), parent) {}

}  // namespace kelvaro
