/*
 * Holds the rules and the story calls of the three steps, along with the texts of the invitation.
 * Each view model stays quiet about errors until its first validation; from then on every edit
 * that changes the checked text is checked at once. Validation stores the error, emits changed()
 * and starts the story only when there is no error. What follows, a toast or the next page,
 * happens in the callbacks given to the story, which work on copied values and not on the view
 * model.
 */
#include "gui/pages/contacts/new_contact_view_models.h"

#include "business_logic/stories/trusted_contacts/contact_protocol_stories.h"
#include "gui/l10n/exception_translations.h"
#include "gui/pages/pairing/physical_data_transfer_code_input.h"

#include <QUrl>
#include <QUrlQuery>

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

namespace kelvaro {

namespace {

constexpr std::int64_t kMicrosPerMilli = 1000;

// The wall-clock milliseconds of the date as the server wrote it.
double wallMillis(const DateTime& date) {
    // The division comes before the conversion and drops what is below a millisecond: 1500999
    // microseconds give 1500.
    return static_cast<double>(date.wallMicros() / kMicrosPerMilli);
}

// No test given means no condition, so the next page opens.
bool stillThere(const std::function<bool()>& stillShown) {
    return !stillShown || stillShown();
}

}  // namespace

QString contactNameErrorText(ContactNameError error) {
    switch (error) {
        case ContactNameError::required:
            return qtTrId("dialog_field_required");
        case ContactNameError::taken:
            return qtTrId("contacts_name_taken");
    }
    return {};
}

// The order matters: an empty name is refused even if it was the initial one, and the initial name
// passes before the list, which may contain it, is searched. With Anna and Paul in the list and
// Anna as the initial name, Anna passes, Paul is taken and paul passes.
std::optional<ContactNameError> contactNameError(const QString& name, const ContactList& contacts,
                                                 const std::optional<QString>& initialName) {
    if (name.isEmpty()) return ContactNameError::required;
    if (initialName && name == *initialName) return std::nullopt;
    const bool taken =
        std::any_of(contacts.begin(), contacts.end(), [&](const ContactPtr& c) { return c && c->name == name; });
    if (taken) return ContactNameError::taken;
    return std::nullopt;
}

QString expiryDateText(const DateTime& expiry, Language language) {
    // The wall-clock value is read as if it were UTC, so the date is not moved by the device's
    // time zone.
    const QDateTime wall = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(wallMillis(expiry)), Qt::UTC);
    return formatShortDate(wall.date(), language);
}

QString expiryTimeText(const DateTime& expiry, Language language) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = language == Language::fr ? icu::Locale::getFrench() : icu::Locale::getUS();
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    const QDateTime wall = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(wallMillis(expiry)), Qt::UTC);
    const QString fallback = wall.time().toString(QStringLiteral("HH:mm"));
    if (U_FAILURE(status)) return fallback;
    // Turns the skeleton, hours from 0 to 23 and minutes, into the locale's own pattern. ICU calls
    // do nothing once status holds a failure, so the one test after the formatter covers both
    // steps.
    const auto pattern = generator->getBestPattern(icu::UnicodeString("Hm"), status);
    icu::SimpleDateFormat format(pattern, locale, status);
    if (U_FAILURE(status)) return fallback;
    // Without this the formatter would use the default zone, and an expiry of 14:05 would read
    // 16:05 on a device two hours ahead of UTC.
    format.setTimeZone(*icu::TimeZone::getGMT());
    icu::UnicodeString out;
    format.format(wallMillis(expiry), out);
    // Both sides are UTF-16, and QString copies the characters before out goes away. The length is
    // passed because the buffer need not end in a null.
    return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
}

QString contactMessageLink(const QString& webAppHost, const QString& myName, const QString& code) {
    // Percent-encoded like the program's own link: a name may hold "&" or "#".
    return QStringLiteral("https://") + webAppHost + QStringLiteral("/contact-protocol?name=") +
           QString::fromLatin1(QUrl::toPercentEncoding(myName)) + QStringLiteral("&code=") +
           QString::fromLatin1(QUrl::toPercentEncoding(code));
}

QString invitationMessage(const QString& link, const DateTime& expiry) {
    // One arg call with three values fills the markers in a single pass. Chained calls would
    // search the inserted link again, where an encoded comma, "%2C", reads as marker 2.
    return qtTrId("contacts_invitation_message").arg(link, expiryDateText(expiry), expiryTimeText(expiry));
}

// ---- first page ----

NewContactViewModel::NewContactViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), _d(std::move(dependencies)) {
    _state.contactName = _d.initialName.value_or(QString());
    _state.myName = _d.myName;
}

void NewContactViewModel::setContactName(const QString& text) {
    if (text == _state.contactName) return;
    _state.contactName = text;
    if (_validated)
        _state.nameError = contactNameError(text, _d.contacts ? _d.contacts() : ContactList{}, _d.initialName);
    emit changed();
}

void NewContactViewModel::setMyName(const QString& text) {
    if (text == _state.myName) return;
    _state.myName = text;
    emit changed();
}

// changed() is emitted before the test so that the page shows the error, or clears the old one,
// before the story starts.
QCoro::Task<void> NewContactViewModel::next(std::function<bool()> stillShown) {
    _validated = true;
    _state.nameError =
        contactNameError(_state.contactName, _d.contacts ? _d.contacts() : ContactList{}, _d.initialName);
    emit changed();
    if (_state.nameError || !_d.invite) co_return;
    // The fields can be edited while the story runs; the copies make the invitation page show the
    // names that were sent.
    const QString contactName = _state.contactName;
    const QString myName = _state.myName;
    ContactCodeCallbacks cb;
    cb.onSuccess = [contactName, myName, stillShown, open = _d.openInvitation](PhysicalDataTransferDTO transfer) {
        if (open && stillThere(stillShown))
            open({contactName, myName, transfer.physicalTransferCodes, transfer.expirationDate});
    };
    cb.onError = [toast = _d.errorToast](StoryFailure) {
        if (toast) toast(genericErrorText());
    };
    auto run = _d.invite(contactName, _d.initialName, myName, std::move(cb));
    co_await std::move(run);
}

// ---- scan page ----

NewContactScanViewModel::NewContactScanViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), _d(std::move(dependencies)) {}

void NewContactScanViewModel::_check() {
    _state.error = codeValidator(_state.code);
}

void NewContactScanViewModel::setCode(const QString& text) {
    if (text == _state.code) return;
    _state.code = text;
    if (_validated) _check();
    emit changed();
}

// A link the validator refuses leaves the field as it is. The code goes through setCode, so a
// repeated scan changes nothing and a new one is checked if validation has already happened.
void NewContactScanViewModel::onScanned(const QString& link) {
    if (!storyContactProtocolQRValidator(link)) return;
    setCode(QUrlQuery(QUrl(link)).queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded));
}

QCoro::Task<void> NewContactScanViewModel::validate(std::function<bool()> stillShown) {
    _validated = true;
    _check();
    emit changed();
    if (_state.error || !_d.retrieve) co_return;
    // Keeps the text as a function and calls it when the story reports, so the message is in the
    // language current at that moment.
    const auto toast = [errorToast = _d.errorToast](TextFn text) {
        return [errorToast, text] {
            if (errorToast) errorToast(text());
        };
    };
    RetrieveContactNameCallbacks cb;
    cb.onSuccess = [stillShown, open = _d.openSetName](TrustedContactData data) {
        if (open && stillThere(stillShown)) open(std::move(data));
    };
    cb.onInvitationRevoked = toast([] { return qtTrId("contacts_invitation_cancelled"); });
    cb.onSelfInvitation = toast([] { return qtTrId("contacts_self_invitation"); });
    cb.onError = toast([] { return qtTrId("contacts_invalid_code"); });
    auto run = _d.retrieve(_state.code, std::move(cb));
    co_await std::move(run);
}

// ---- name page ----

NewContactSetNameViewModel::NewContactSetNameViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), _d(std::move(dependencies)) {
    // Only a suggestion: the checks below pass no initial name, so it is refused like any other
    // when a contact already has it.
    _state.name = _d.data.name;
}

void NewContactSetNameViewModel::setName(const QString& text) {
    if (text == _state.name) return;
    _state.name = text;
    if (_validated) _state.nameError = contactNameError(text, _d.contacts ? _d.contacts() : ContactList{});
    emit changed();
}

QCoro::Task<void> NewContactSetNameViewModel::validate() {
    _validated = true;
    _state.nameError = contactNameError(_state.name, _d.contacts ? _d.contacts() : ContactList{});
    emit changed();
    if (_state.nameError || !_d.accept) co_return;
    const QString name = _state.name;
    ContactStoryCallbacks cb;
    cb.onSuccess = [name, finish = _d.finish, toast = _d.successToast] {
        // The toast comes before finish, which closes the flow's pages.
        if (toast) toast(qtTrId("contacts_added").arg(name));
        if (finish) finish();
    };
    cb.onError = [toast = _d.errorToast](StoryFailure) {
        if (toast) toast(genericErrorText());
    };
    auto run = _d.accept(_d.data, name, std::move(cb));
    co_await std::move(run);
}

}  // namespace kelvaro
