/*
 * Holds the state behind the creation and edition pages and turns a press of the button into a
 * story call. Each model fills its texts in the constructor, takes edits through setters, and in
 * submit() checks them, records the errors and emits changed(). When the checks pass it marks
 * itself busy and starts the injected story without waiting; the outcome comes back through
 * callbacks. Texts and errors are parallel lists that share one index per field or entry, so their
 * sizes and order must stay in step.
 */
#include "gui/pages/connector_account/connector_account_view_models.h"

#include "business_logic/services/helpers/regexp.h"
#include "foundation/async.h"
#include "gui/l10n/exception_translations.h"

#include <boost/json/object.hpp>

#include <QPointer>
#include <QUrl>

namespace kelvaro {

namespace {

// A text of spaces counts as filled in, since nothing is trimmed.
std::optional<QString> required(const QString& text) {
    if (text.isEmpty()) return qtTrId("dialog_field_required");
    return std::nullopt;
}

// Gives a text only when type is "email" and value is an object with a string address. Each kind
// is tested before it is read, because the as_ accessors need the matching kind.
std::optional<QString> addressOf(const ImmutableJsonObject& entry) {
    const auto& object = entry.get();
    const auto* type = object.if_contains("type");
    if (!type || !type->is_string() || type->as_string() != "email") return std::nullopt;
    const auto* value = object.if_contains("value");
    if (!value || !value->is_object()) return std::nullopt;
    const auto* address = value->as_object().if_contains("address");
    if (!address || !address->is_string()) return std::nullopt;
    return QString::fromUtf8(address->as_string().data(), qsizetype(address->as_string().size()));
}

QString keyOf(const ImmutableJsonObject& entry) {
    const auto* key = entry.get().if_contains("key");
    if (!key || !key->is_string()) return {};
    return QString::fromUtf8(key->as_string().data(), qsizetype(key->as_string().size()));
}

}  // namespace

// A text without a scheme parses as a relative path, so it is valid yet still gives an empty host.
QString connectorUrlHost(const QString& url) {
    // As the link story reads it: only the host is shown.
    const QUrl parsed(url, QUrl::TolerantMode);
    return parsed.isValid() ? parsed.host() : QString();
}

QString newsletterValue(bool ticked) {
    return ticked ? QStringLiteral("true") : QStringLiteral("false");
}

CreateConnectorAccountViewModel::CreateConnectorAccountViewModel(ConnectorCreationInputs inputs,
                                                                 ConnectorPageDependencies dependencies,
                                                                 QObject* parent)
    : QObject(parent), _inputs(std::move(inputs)), _d(std::move(dependencies)) {
    // When the link yields no host the title starts empty, and submit() refuses it until one is
    // typed.
    _title = connectorUrlHost(_inputs.url);
    // Adds exactly one text per declared field, in declaration order, because the story receives
    // values and fields as two lists.
    for (const auto& field : _inputs.fields) {
        if (field.type == RequestableField::newsletterConsent)
            _values << newsletterValue(false);
        else if (field.type == RequestableField::email)
            _values << _inputs.vaultEmail.value_or(QString());
        else
            _values << QString();
    }
    _fieldErrors.resize(_inputs.fields.size());
}

void CreateConnectorAccountViewModel::setValue(std::size_t index, const QString& text) {
    // Unchanged text emits nothing, so a listener that writes the same text back starts no further
    // round.
    if (_values[qsizetype(index)] == text) return;
    _values[qsizetype(index)] = text;
    emit changed();
}

QString CreateConnectorAccountViewModel::heading() const {
    return qtTrId("connector_account_create_heading") + QLatin1Char('\n') + _inputs.url;
}

bool CreateConnectorAccountViewModel::returnInLastFieldSubmits() const {
    // The empty test must come first: back() on an empty vector is undefined.
    return !_inputs.fields.empty() && _inputs.fields.back().type != RequestableField::newsletterConsent;
}

QStringList CreateConnectorAccountViewModel::loginSuggestions(std::size_t index) const {
    if (index >= _inputs.fields.size() || _inputs.fields[index].type != RequestableField::email || !_d.loginSuggestions)
        return {};
    return _d.loginSuggestions(_values[qsizetype(index)]);
}

void CreateConnectorAccountViewModel::toggleNewsletter(std::size_t index) {
    _values[qsizetype(index)] = newsletterValue(!newsletter(index));
    emit changed();
}

void CreateConnectorAccountViewModel::submit() {
    if (_busy) return;
    _titleError = required(_title);
    bool valid = !_titleError;
    for (std::size_t i = 0; i < _inputs.fields.size(); ++i) {
        const auto& field = _inputs.fields[i];
        // Clears the error of the previous press. A field that does not say whether it is
        // mandatory counts as optional, and a newsletter box can never fail.
        _fieldErrors[i] = std::nullopt;
        if (field.type != RequestableField::newsletterConsent && field.mandatory.value_or(false))
            _fieldErrors[i] = required(_values[qsizetype(i)]);
        // The loop goes on after a failure so that all errors appear at once: with field 0 empty
        // and mandatory and field 1 filled, only error 0 is set and valid stays false.
        valid = valid && !_fieldErrors[i];
    }
    emit changed();
    if (!valid || !_d.storyCreate) return;
    // Set before the story starts, so a second press returns at the top of submit(). Only onError
    // clears it; after a success the model stays busy.
    _busy = true;
    emit changed();
    QPointer<CreateConnectorAccountViewModel> self(this);
    ConnectorStories::CreateCallbacks cb;
    // The callbacks copy the functions they need because the model may be destroyed before the
    // story ends. The toast then still appears, while going back needs a living model and a page
    // still shown.
    cb.onSuccess = [self, toast = _d.successToast, back = _d.backToVaultScreen, shown = _d.isShown] {
        if (toast) toast(qtTrId("connector_account_created"));
        if (self && back && (!shown || shown())) back();
    };
    // The page stays with what was typed; another press creates another partner account.
    cb.onError = [self, toast = _d.errorToast] {
        if (toast) toast(qtTrId("connector_account_creation_error"));
        if (!self) return;
        self->_busy = false;
        emit self->changed();
    };
    // The story takes its texts and fields by value, so typing after the press does not alter what
    // is being created.
    detach(_d.storyCreate(_title, _inputs.buttonId, _values, _inputs.fields, _inputs.url, std::move(cb)),
           QStringLiteral("ConnectorStories.onCreateConnectorAccount"));
}

EditConnectorAccountViewModel::EditConnectorAccountViewModel(std::shared_ptr<const ConnectorAccountState> account,
                                                             ConnectorPageDependencies dependencies, QObject* parent)
    : QObject(parent), _account(std::move(account)), _d(std::move(dependencies)) {
    // Without an account the lists stay empty and submit() does nothing.
    if (!_account) return;
    _title = _account->name;
    _note = _account->note.value_or(QString());
    // Entries a partner handed over in another shape are kept as they are, not edited here.
    for (const auto& entry : _account->accountData) {
        // Entry and address are added together to keep their indexes equal. If the second of three
        // entries is not an e-mail, index 1 means the third one in both lists.
        if (const auto address = addressOf(entry)) {
            _entries.push_back(entry);
            _emails << *address;
        }
    }
    _emailErrors.resize(_entries.size());
}

QStringList EditConnectorAccountViewModel::emailLabels() const {
    QStringList labels;
    // An entry without a text key still adds an empty label, which keeps labels aligned with
    // emails().
    for (const auto& entry : _entries) labels << keyOf(entry);
    return labels;
}

void EditConnectorAccountViewModel::submit() {
    if (_busy || !_account) return;
    _titleError = required(_title);
    bool valid = !_titleError;
    for (std::size_t i = 0; i < _entries.size(); ++i) {
        const QString& email = _emails[qsizetype(i)];
        _emailErrors[i] = required(email);
        // The format is tested only on a non-empty address, so an empty one keeps the "required"
        // message.
        if (!_emailErrors[i] && !emailRegExp().match(email).hasMatch())
            _emailErrors[i] = qtTrId("payment_invalid_format");
        valid = valid && !_emailErrors[i];
    }
    emit changed();
    if (!valid || !_d.storyEdit) return;
    _busy = true;
    emit changed();
    QPointer<EditConnectorAccountViewModel> self(this);
    // Shared by both failure callbacks: it unlocks the page for another try, or does nothing once
    // the model is gone.
    const auto release = [self] {
        if (!self) return;
        self->_busy = false;
        emit self->changed();
    };
    ConnectorStories::EditCallbacks cb;
    // Nothing was changed, so the page closes without a success toast.
    cb.onNoChange = [close = _d.closePage] {
        if (close) close();
    };
    cb.onSuccess = [toast = _d.successToast, close = _d.closePage] {
        if (toast) toast(qtTrId("connector_account_edited"));
        if (close) close();
    };
    cb.onDataUpdateFailed = [toast = _d.errorToast, release](StoryFailure failure) {
        if (toast) toast(qtTrId("connector_account_update_data_error").arg(errorText(failure.get())));
        release();
    };
    // No failure detail arrives here, so an empty text takes its place in the message.
    cb.onError = [toast = _d.errorToast, release] {
        if (toast) toast(qtTrId("connector_account_update_data_error").arg(QString()));
        release();
    };
    detach(_d.storyEdit(_entries, _title, _note, _emails, _account, std::move(cb)),
           QStringLiteral("ConnectorStories.onEditConnectorAccount"));
}

}  // namespace kelvaro
