/*
 * Holds what the user has entered in the account form and turns it into a value for a submit
 * callback. Edits arrive through the setters and actions, which change the one state struct and
 * then emit a single argument-free signal, so a listener reads the state again as a whole.
 * Password changes also pass through a strength estimator, whose advice lands in the same state.
 * Errors stay blank until the first submit; after it, edits of the title and the addresses check
 * the fields again. The generator and the one-time-password steps are coroutines that may outlive
 * this object, so they hold it weakly.
 */
#include "gui/pages/account_form/internet_account_form_view_model.h"

#include "business_logic/business_to_ui_model/tree/folder_tree.h"
#include "business_logic/business_to_ui_model/websites/perso_websites.h"
#include "business_logic/stories/elements/element_value_limit.h"

#include <QLocale>

#include <QUrl>

namespace kelvaro {

// The invalid-address case leaves the switch and shares the final return, so a value outside the
// enum still gets a text. The length limit is written with the digit grouping of the default
// locale.
QString accountFormErrorText(AccountFormError error) {
    switch (error) {
        case AccountFormError::required:
            return qtTrId("dialog_field_required");
        case AccountFormError::severalEmptyUrls:
            return qtTrId("account_form_several_empty_urls");
        case AccountFormError::tooLong:
            return qtTrId("element_value_too_long").arg(QLocale().toString(qlonglong(kMaxElementValueLength)));
        case AccountFormError::invalidUrl:
            break;
    }
    return qtTrId("account_form_invalid_url");
}

// The program's own reading of an address: a space or a stray "%" in a path or query is
// encoded, a malformed host or port is refused.
bool isAcceptedUrl(const QString& text) {
    // An empty text makes an invalid QUrl, so _validate() deals with empty addresses before it
    // asks here.
    return QUrl(text, QUrl::TolerantMode).isValid();
}

// The index counts from 0 and the label from 1: index 1 of 3 fields ends in " 2", while a single
// field has no number at all.
QString urlFieldLabel(int index, int count) {
    const QString label = qtTrId("account_form_url_label");
    return count == 1 ? label : label + QLatin1Char(' ') + QString::number(index + 1);
}

InternetAccountFormViewModel::InternetAccountFormViewModel(Inputs inputs, Dependencies dependencies, QObject* parent)
    : QObject(parent), _inputs(std::move(inputs)), _dependencies(std::move(dependencies)) {
    // The root folder is the default and stays so for an empty form; an initial account overwrites
    // it with its own folder.
    _state.parentID = kRootFolderIdText;
    if (const auto& account = _inputs.initialAccount) {
        _state.name = account->name;
        _state.login = account->login;
        _state.password = account->password;
        _state.note = account->note.value_or(QString());
        _state.noteShown = !_state.note.isEmpty();
        _state.totp = account->totp;
        _state.parentID = account->parentID;
        // An account without address (one made from a one-time-password link) shows no field.
        for (const auto& url : account->urls) _state.urls.push_back(_newUrl(url));
    } else {
        _state.urls.push_back(_newUrl(QString()));
    }
    // The estimator must exist before the first weighing, which dereferences it.
    _buildEstimator();
    _weigh();
    // The website list is not part of the state, so its arrival changes no field; the bare signal
    // makes listeners call websiteSuggestions() again.
    if (_inputs.showWebsiteSuggestions && _dependencies.followWebsites)
        _websitesFollowed = _dependencies.followWebsites([this] { emit changed(); });
}

InternetAccountFormViewModel::~InternetAccountFormViewModel() = default;

// Keys come from a counter that only grows, so a removed field's key is not given out again: with
// keys 0, 1, 2, removing 1 leaves 0 and 2, and the next field gets 3.
AccountUrlField InternetAccountFormViewModel::_newUrl(QString text) {
    return AccountUrlField{_nextUrlKey++, std::move(text), std::nullopt};
}

// Makes a fresh estimator instead of changing the current one, which a worker may still share
// through its pointer. The texts are set before it is stored as const.
void InternetAccountFormViewModel::_buildEstimator() {
    auto estimator = std::make_shared<KelvaroZxcvbn>(false);
    estimator->setKelvaroZxcvbnTranslations(_dependencies.feedback);
    _estimator = std::move(estimator);
}

// Emits nothing itself for short texts, so callers emit after it and listeners get the password
// and its advice together. For a longer text the state keeps the earlier advice until the worker's
// result arrives, which then needs a signal of its own.
void InternetAccountFormViewModel::_weigh() {
    // An empty password is weighed as one space, so the estimator is not handed an empty text. At
    // length 1 it takes the immediate path.
    const QString text = _state.password.isEmpty() ? QStringLiteral(" ") : _state.password;
    if (text.size() <= kWeighedAtOnce) {
        // The feedback under the field is final when the key lands: nothing under the pointer
        // moves a moment later, when the user may already be clicking the next field.
        _weigher.drop();
        _show(_estimator->estimate(text));
        return;
    }
    // Longer texts take the estimator a while: the keystroke does not wait for them.
    _weigher.weigh(_estimator, text, [this](const zxcvbn::Result& result) {
        _show(result);
        emit changed();
    });
}

void InternetAccountFormViewModel::_show(const zxcvbn::Result& result) {
    _state.warning = result.feedback.warning;
    QStringList suggestions = result.feedback.suggestions;
    // removeDuplicates() keeps the first occurrence, so A, B, A becomes A, B.
    suggestions.removeDuplicates();
    _state.suggestions = suggestions;
}

// Computed at each call from the current list and title, not stored, so the answer follows both
// without any cache to refresh.
std::vector<WebsiteConfig> InternetAccountFormViewModel::websiteSuggestions() const {
    if (!_inputs.showWebsiteSuggestions || !_dependencies.websites) return {};
    return matchingWebsites(_dependencies.websites(), _state.name);
}

QStringList InternetAccountFormViewModel::loginSuggestions() const {
    return _dependencies.loginSuggestions ? _dependencies.loginSuggestions(_state.login) : QStringList();
}

// The order of the pushes is the order of the entries. An address can be added at any time, a note
// only while its field is hidden, a key only while there is none.
std::vector<AccountFormAddEntry> InternetAccountFormViewModel::addEntries() const {
    std::vector<AccountFormAddEntry> entries{AccountFormAddEntry::url};
    if (!_state.noteShown) entries.push_back(AccountFormAddEntry::note);
    // The key's set-up page is the only way to add one: no page, no entry.
    if (!_state.totp && _dependencies.openTotpSetup) entries.push_back(AccountFormAddEntry::totp);
    return entries;
}

// Without a naming function only the root folder can be named; another folder gives an empty text.
QString InternetAccountFormViewModel::folderName() const {
    if (_dependencies.folderName) return _dependencies.folderName(_state.parentID);
    return _state.parentID == kRootFolderIdText ? rootFolderName() : QString();
}

// Performs no validation. An empty note becomes no note, the reverse of what the constructor does,
// while empty addresses are passed on: a form with one blank address gives a list holding one
// empty text.
NewInternetAccount InternetAccountFormViewModel::values() const {
    NewInternetAccount values;
    values.name = _state.name;
    values.login = _state.login;
    values.password = _state.password;
    values.note = _state.note.isEmpty() ? std::nullopt : std::optional<QString>(_state.note);
    values.parentID = _state.parentID;
    values.totp = _state.totp;
    for (const auto& url : _state.urls) values.urls.append(url.text);
    return values;
}

void InternetAccountFormViewModel::setName(const QString& text) {
    if (text == _state.name) return;
    _state.name = text;
    _revalidateIfShown();
    emit changed();
}

// No new validation here: the login has no rule in _validate().
void InternetAccountFormViewModel::setLogin(const QString& text) {
    if (text == _state.login) return;
    _state.login = text;
    emit changed();
}

void InternetAccountFormViewModel::setPassword(const QString& text) {
    if (text == _state.password) return;
    _state.password = text;
    _weigh();
    emit changed();
}

void InternetAccountFormViewModel::setNote(const QString& text) {
    if (text == _state.note) return;
    _state.note = text;
    emit changed();
}

// Finds the field by key, not by position. An unknown key or an unchanged text runs through the
// loop and emits nothing, so setting the same text again cannot cause a cycle of signals.
void InternetAccountFormViewModel::setUrl(int key, const QString& text) {
    for (auto& url : _state.urls) {
        if (url.key != key || url.text == text) continue;
        url.text = text;
        _revalidateIfShown();
        emit changed();
        return;
    }
}

void InternetAccountFormViewModel::setObscured(bool obscured) {
    if (obscured == _state.obscured) return;
    _state.obscured = obscured;
    emit changed();
}

void InternetAccountFormViewModel::setPasswordFocused(bool focused) {
    if (focused == _state.passwordFocused) return;
    _state.passwordFocused = focused;
    emit changed();
}

void InternetAccountFormViewModel::setParentID(const QString& folderId) {
    if (folderId == _state.parentID) return;
    _state.parentID = folderId;
    emit changed();
}

void InternetAccountFormViewModel::setSubmitEnabled(bool enabled) {
    if (enabled == _state.submitEnabled) return;
    _state.submitEnabled = enabled;
    emit changed();
}

void InternetAccountFormViewModel::setFeedbackTexts(zxcvbn::FeedbackTranslation feedback) {
    _dependencies.feedback = std::move(feedback);
    _buildEstimator();
    _weigh();  // again, in the new language
    emit changed();
}

// With no address field, as for an account made from a one-time-password link, only the title
// changes. Otherwise the first field gets a new key, and an edit that still carries the old key no
// longer matches.
void InternetAccountFormViewModel::selectWebsite(const WebsiteConfig& website) {
    _state.name = website.name;
    // A new field, not an edited one: the site's address replaces what was typed there.
    if (!_state.urls.empty()) _state.urls.front() = _newUrl(website.url);
    _revalidateIfShown();
    emit changed();
}

void InternetAccountFormViewModel::selectLogin(const QString& login) {
    setLogin(login);
}

void InternetAccountFormViewModel::addUrl() {
    _state.urls.push_back(_newUrl(QString()));
    _revalidateIfShown();
    emit changed();
}

void InternetAccountFormViewModel::removeUrl(int key) {
    // The first field stays: it has no remove icon.
    for (std::size_t i = 1; i < _state.urls.size(); ++i) {
        if (_state.urls[i].key != key) continue;
        _state.urls.erase(_state.urls.begin() + static_cast<std::ptrdiff_t>(i));
        _revalidateIfShown();
        emit changed();
        return;
    }
}

void InternetAccountFormViewModel::showNote() {
    if (_state.noteShown) return;
    _state.noteShown = true;
    emit changed();
}

QCoro::Task<void> InternetAccountFormViewModel::openGenerator() {
    return _openGenerator(this);
}

// Static with a QPointer parameter, which is copied into the coroutine's frame: a member coroutine
// would resume on a dangling "this" if the object were deleted while waiting.
QCoro::Task<void> InternetAccountFormViewModel::_openGenerator(QPointer<InternetAccountFormViewModel> self) {
    if (!self || !self->_dependencies.openGenerator) co_return;
    auto open = self->_dependencies.openGenerator();
    const std::optional<QString> generated = co_await std::move(open);
    // The page may have gone while the sheet was open.
    if (!self || !generated) co_return;
    // Written directly and not through setPassword(), so that the new password, its visibility and
    // its advice go out in one signal.
    self->_state.password = *generated;
    self->_state.obscured = false;
    self->_weigh();
    emit self->changed();
}

QCoro::Task<void> InternetAccountFormViewModel::deleteTotp() {
    return _deleteTotp(this);
}

// Asks only when there is a key to drop. Without a confirmation function the key stays. Once it is
// gone, addEntries() can offer the key again.
QCoro::Task<void> InternetAccountFormViewModel::_deleteTotp(QPointer<InternetAccountFormViewModel> self) {
    if (!self || !self->_state.totp || !self->_dependencies.confirmTotpDeletion) co_return;
    auto ask = self->_dependencies.confirmTotpDeletion();
    const bool confirmed = co_await std::move(ask);
    if (!self || !confirmed) co_return;
    self->_state.totp.reset();
    emit self->changed();
}

QCoro::Task<void> InternetAccountFormViewModel::addTotp() {
    return _addTotp(this);
}

// A cancelled set-up returns nothing and leaves the state untouched, without a signal.
QCoro::Task<void> InternetAccountFormViewModel::_addTotp(QPointer<InternetAccountFormViewModel> self) {
    if (!self || !self->_dependencies.openTotpSetup) co_return;
    auto open = self->_dependencies.openTotpSetup();
    const std::optional<TotpUrlDescriptor> descriptor = co_await std::move(open);
    if (!self || !descriptor) co_return;
    self->_state.totp = *descriptor;
    emit self->changed();
}

// Goes through all the fields instead of stopping at the first error, so each one shows its own.
// Every error is rewritten, which also clears those that no longer apply.
bool InternetAccountFormViewModel::_validate() {
    bool valid = true;
    _state.nameError = _state.name.isEmpty() ? std::optional(AccountFormError::required) : std::nullopt;
    if (!_state.nameError && !fitsElementValueLimit(_state.name)) _state.nameError = AccountFormError::tooLong;
    if (_state.nameError) valid = false;
    _state.noteError = fitsElementValueLimit(_state.note) ? std::nullopt : std::optional(AccountFormError::tooLong);
    if (_state.noteError) valid = false;
    // A single empty address is valid, but with two or more fields each empty one is an error: ""
    // beside "example.com" blocks the submit, and removing the second field makes the remaining ""
    // valid again.
    const bool several = _state.urls.size() >= 2;
    for (auto& url : _state.urls) {
        url.error.reset();
        if (url.text.isEmpty()) {
            if (several) url.error = AccountFormError::severalEmptyUrls;
        } else if (!fitsElementValueLimit(url.text)) {
            url.error = AccountFormError::tooLong;
        } else if (!isAcceptedUrl(url.text)) {
            url.error = AccountFormError::invalidUrl;
        }
        if (url.error) valid = false;
    }
    return valid;
}

// Does not emit; callers do so afterwards, so the edit and its errors are drawn together.
void InternetAccountFormViewModel::_revalidateIfShown() {
    if (_errorsShown) _validate();
}

void InternetAccountFormViewModel::submit() {
    if (!_state.submitEnabled) return;
    _errorsShown = true;
    const bool valid = _validate();
    // Emitted for a valid form too, to clear old errors, and before the callback, which may
    // disable submitting and emit again.
    emit changed();
    if (valid && _inputs.onSubmit) _inputs.onSubmit(values());
}

}  // namespace kelvaro
