// The internet account form without widgets: what it shows first, how it validates, the
// address fields, the suggestions, the generator, the one-time-password key and the feedback.
#include "business_logic/stories/elements/element_value_limit.h"
#include "gui/pages/account_form/internet_account_form_view_model.h"

#include "business_logic/business_to_ui_model/tree/folder_tree.h"
#include "gui/gui_test_support.h"
#include "gui/values/strength_weigher.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace kelvaro {
namespace {
namespace internet_account_form_test {

using namespace testing;

// Runs the account form's view model with its dialogs, websites and submit handler replaced by
// scripted ones, and checks the state it exposes. A test loads the fixture's answer queues, calls
// make() for a form, drives it through its setters, then reads state() or the values collected in
// submitted. The form's callbacks hold a pointer to the fixture, so the fixture is declared first
// and must outlive the form without being moved. Dialogs are coroutines: a test starts one,
// settles the event loop and only then looks at the outcome.
struct FormFixture {
    // Filled by onSubmit alone, so its size counts the submits that passed validation, and an
    // empty list means the form held them back.
    std::vector<NewInternetAccount> submitted;
    std::vector<WebsiteConfig> websites{{QStringLiteral("Amazon"), QStringLiteral("https://www.amazon.com/login")},
                                        {QStringLiteral("Netflix"), QStringLiteral("https://www.netflix.com/login")},
                                        {QStringLiteral("Mon Amazon pro"), QStringLiteral("https://pro.amazon.fr")}};
    // The next answers of the dialogs and pages the form opens.
    std::deque<std::optional<QString>> generated;
    // One answer is taken from the front per deletion request: true drops the key, false keeps it.
    std::deque<bool> confirmations;
    // A nullopt entry stands for a set-up page closed without a key.
    std::deque<std::optional<TotpUrlDescriptor>> setUps;
    // Read while make() runs, so changing it affects only forms made afterwards.
    bool withTotpSetUp = true;

    // With no arguments it gives a blank creation form. An account with isCreation left true gives
    // a prefilled creation form, as a one-time-password link does; passing false gives the edition
    // form, which also turns website suggestions off.
    std::unique_ptr<InternetAccountFormViewModel> make(std::shared_ptr<const InternetAccountState> account = nullptr,
                                                       bool isCreation = true) {
        InternetAccountFormViewModel::Inputs inputs;
        inputs.initialAccount = std::move(account);
        inputs.isCreation = isCreation;
        inputs.showWebsiteSuggestions = isCreation;
        inputs.onSubmit = [this](NewInternetAccount values) { submitted.push_back(std::move(values)); };
        InternetAccountFormViewModel::Dependencies deps;
        // Hands out a copy of the list at each call, so a change to the fixture's websites would
        // be seen by the next call.
        deps.websites = [this] { return websites; };
        deps.loginSuggestions = [](const QString& typed) { return QStringList{typed + QStringLiteral("@mail.test")}; };
        // The queue must hold an answer before the form opens the generator: front() on an empty
        // deque is undefined behaviour. An entry is consumed per call, so answers are listed in
        // the order the test opens the dialog.
        deps.openGenerator = [this]() -> QCoro::Task<std::optional<QString>> {
            auto next = generated.front();
            generated.pop_front();
            co_return next;
        };
        deps.confirmTotpDeletion = [this]() -> QCoro::Task<bool> {
            const bool next = confirmations.front();
            confirmations.pop_front();
            co_return next;
        };
        // Without a set-up page the callback stays unset, and the form reads that as a reason not
        // to offer the key entry in addEntries().
        if (withTotpSetUp)
            deps.openTotpSetup = [this]() -> QCoro::Task<std::optional<TotpUrlDescriptor>> {
                auto next = setUps.front();
                setUps.pop_front();
                co_return next;
            };
        return std::make_unique<InternetAccountFormViewModel>(std::move(inputs), std::move(deps));
    }
};

// Fixes the fields the tests do not vary. An empty urls list means an account without any address
// row, which differs from a list holding one empty string; likewise a nullopt note differs from a
// present but empty one.
std::shared_ptr<const InternetAccountState> account(QStringList urls, std::optional<QString> note = std::nullopt,
                                                    std::optional<TotpUrlDescriptor> totp = std::nullopt) {
    return InternetAccountState::make({.id = QStringLiteral("acc-1"),
                                       .name = QStringLiteral("Bank"),
                                       .parentID = QStringLiteral("folder-1"),
                                       .urls = std::move(urls),
                                       .login = QStringLiteral("me@bank.test"),
                                       .password = QStringLiteral("hunter2"),
                                       .note = std::move(note),
                                       .totp = std::move(totp)});
}

// Keeps the rows in form order and includes blank ones, so a form with a single blank row gives a
// list of one empty string, not an empty list.
QStringList urlTexts(const InternetAccountFormViewModel& form) {
    QStringList texts;
    for (const auto& url : form.state().urls) texts << url.text;
    return texts;
}

TEST(InternetAccountForm, FirstDisplayFollowsTheAccount) {
    FormFixture f;
    auto empty = f.make();
    // A new form starts with one blank address row, ready to type in.
    EXPECT_EQ(urlTexts(*empty), QStringList{QString()});
    EXPECT_EQ(empty->state().parentID, kRootFolderIdText);
    EXPECT_FALSE(empty->state().noteShown);
    EXPECT_TRUE(empty->state().obscured);
    EXPECT_FALSE(empty->state().totp);

    const auto key = TotpUrlDescriptor::fromSecret(QStringLiteral("JBFHX9CSUMMI2IFV"));
    // Passing false makes it an edition form; the account supplies both a note and a key, so that
    // neither is left to add.
    auto full = f.make(
        account({QStringLiteral("https://a.test"), QStringLiteral("b.test")}, QStringLiteral("pin 12"), key), false);
    EXPECT_EQ(full->state().name, QStringLiteral("Bank"));
    EXPECT_EQ(full->state().password, QStringLiteral("hunter2"));
    EXPECT_EQ(urlTexts(*full), (QStringList{QStringLiteral("https://a.test"), QStringLiteral("b.test")}));
    EXPECT_TRUE(full->state().noteShown);
    EXPECT_EQ(full->state().totp, key);
    EXPECT_EQ(full->state().parentID, QStringLiteral("folder-1"));
    // The note and the key are already there: only an address can be added.
    EXPECT_EQ(full->addEntries(), std::vector<AccountFormAddEntry>{AccountFormAddEntry::url});

    // An account from a one-time-password link has no address: no field, and an empty note is hidden.
    auto fromLink = f.make(account({}, QString()));
    EXPECT_TRUE(fromLink->state().urls.empty());
    EXPECT_FALSE(fromLink->state().noteShown);
}

TEST(InternetAccountForm, ValidationBlocksTheSubmitAndNamesEachFaultyField) {
    struct Case {
        const char* name;
        QString title;
        QStringList urls;
        bool titleError;
        // One entry per address row, in row order, with nullopt for a row that is accepted.
        // Comparing whole vectors therefore also checks the number of rows.
        std::vector<std::optional<AccountFormError>> urlErrors;
    };
    using E = AccountFormError;
    // Two rules are pinned here. A blank address is accepted only when it is the sole row; beside
    // others, the blank rows are flagged and the filled ones are not. Parsing is lenient about a
    // missing scheme and about spaces in the path or query, but refuses a space in the host, a
    // port that is not a number and an unclosed IPv6 bracket.
    const std::vector<Case> cases{
        {"one empty address is fine", QStringLiteral("Bank"), {QString()}, false, {std::nullopt}},
        {"no title", QString(), {QString()}, true, {std::nullopt}},
        {"two empty addresses",
         QStringLiteral("Bank"),
         {QString(), QString()},
         false,
         {E::severalEmptyUrls, E::severalEmptyUrls}},
        {"an empty one beside a filled one",
         QStringLiteral("Bank"),
         {QStringLiteral("bank.test"), QString()},
         false,
         {std::nullopt, E::severalEmptyUrls}},
        {"addresses without scheme and with path",
         QStringLiteral("Bank"),
         {QStringLiteral("bank.test"), QStringLiteral("https://bank.test/login?next=1"),
          QStringLiteral("https://bank.test/my page"), QStringLiteral("bank.test/?q=a b")},
         false,
         {std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
        {"unparsable addresses",
         QStringLiteral("Bank"),
         {QStringLiteral("https://bank test"), QStringLiteral("http://bank.test:port"), QStringLiteral("http://[::1")},
         false,
         {E::invalidUrl, E::invalidUrl, E::invalidUrl}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FormFixture f;
        auto form = f.make();
        form->setName(c.title);
        // The form already has its first row, so counting starts at 1: four addresses take three
        // calls to addUrl().
        for (int i = 1; i < c.urls.size(); ++i) form->addUrl();
        // Rows are addressed by their key, not by their position, hence the lookup in the state
        // before each call.
        for (int i = 0; i < c.urls.size(); ++i) form->setUrl(form->state().urls[i].key, c.urls[i]);
        form->submit();
        EXPECT_EQ(form->state().nameError.has_value(), c.titleError);
        std::vector<std::optional<AccountFormError>> errors;
        for (const auto& url : form->state().urls) errors.push_back(url.error);
        EXPECT_EQ(errors, c.urlErrors);
        const bool valid = !c.titleError && std::all_of(errors.begin(), errors.end(), [](auto& e) { return !e; });
        // An assertion rather than an expectation, because front() below needs the submitted entry
        // to exist.
        ASSERT_EQ(f.submitted.size(), valid ? 1u : 0u);
        if (valid) {
            EXPECT_EQ(f.submitted.front().urls, c.urls);  // as typed, empty ones included
        }
    }
}

TEST(InternetAccountForm, ANoteTooLongToSynchroniseIsRefusedWithTheLimit) {
    FormFixture f;
    auto form = f.make();
    form->setName(QStringLiteral("Mail"));
    // One character over the limit, the smallest length that must be refused; the second half of
    // the test uses the limit itself, which must pass.
    form->setNote(QString(kMaxElementValueLength + 1, QChar('n')));
    form->submit();
    EXPECT_EQ(form->state().noteError, AccountFormError::tooLong);
    EXPECT_TRUE(f.submitted.empty());
    EXPECT_EQ(accountFormErrorText(AccountFormError::tooLong),
              "At most 262,144 characters: a longer value cannot be synchronised.");
    form->setNote(QString(kMaxElementValueLength, QChar('n')));
    form->submit();
    EXPECT_FALSE(form->state().noteError);
    EXPECT_EQ(f.submitted.size(), 1u);
}

TEST(InternetAccountForm, ErrorsFollowTheTypingOnceShownAndADisabledSubmitDoesNothing) {
    FormFixture f;
    auto form = f.make();
    form->setName(QString());
    EXPECT_FALSE(form->state().nameError);  // nothing said before a submit
    form->submit();
    EXPECT_EQ(form->state().nameError, AccountFormError::required);
    // The error goes away on the keystroke itself, with no second submit.
    form->setName(QStringLiteral("B"));
    EXPECT_FALSE(form->state().nameError);
    form->setSubmitEnabled(false);
    // The title is valid by now, so only the disabled flag can hold this submit back.
    form->submit();
    EXPECT_TRUE(f.submitted.empty());
    form->setSubmitEnabled(true);
    form->setNote(QString());
    form->submit();
    ASSERT_EQ(f.submitted.size(), 1u);
    EXPECT_EQ(f.submitted.front().note, std::nullopt);  // an empty note is none
    EXPECT_EQ(f.submitted.front().parentID, kRootFolderIdText);
}

TEST(InternetAccountForm, AddressFieldsAreNumberedAndTheFirstCannotBeRemoved) {
    // The labels below are compared in English, and the language belongs to a shared instance that
    // another test may have changed.
    Localization::instance().setLanguage(Language::en);
    FormFixture f;
    auto form = f.make();
    form->addUrl();
    form->addUrl();
    const auto keys = [&] {
        std::vector<int> k;
        for (const auto& url : form->state().urls) k.push_back(url.key);
        return k;
    };
    // Snapshot of the three keys, kept to show that removals leave the remaining rows' keys
    // usable.
    auto before = keys();
    form->setUrl(before[0], QStringLiteral("one.test"));
    form->setUrl(before[2], QStringLiteral("three.test"));
    // Asking to remove the first row is ignored, so the key list stays equal to the snapshot.
    form->removeUrl(before[0]);
    EXPECT_EQ(keys(), before);
    form->removeUrl(before[1]);
    EXPECT_EQ(urlTexts(*form), (QStringList{QStringLiteral("one.test"), QStringLiteral("three.test")}));
    // Arguments are the row's position from zero and the number of rows. The number shown is
    // position plus one, and appears only when there are several rows: (0, 2) ends in 1, while (0,
    // 1) has no number.
    EXPECT_EQ(urlFieldLabel(0, 2), QStringLiteral("Website address (URL) 1"));
    EXPECT_EQ(urlFieldLabel(1, 2), QStringLiteral("Website address (URL) 2"));
    // Keys are read afresh: after the middle row went, position 1 is the row holding three.test.
    form->removeUrl(keys()[1]);
    EXPECT_EQ(urlFieldLabel(0, 1), QStringLiteral("Website address (URL)"));
    EXPECT_EQ(urlTexts(*form), QStringList{QStringLiteral("one.test")});
}

TEST(InternetAccountForm, WebsiteSuggestionsMatchTheTitleAnywhereInAnyCaseAndFillTitleAndFirstAddress) {
    FormFixture f;
    auto form = f.make();
    const auto names = [&] {
        QStringList n;
        for (const auto& site : form->websiteSuggestions()) n << site.name;
        return n;
    };
    // An untouched, empty title filters nothing, so all three websites are offered.
    EXPECT_EQ(names().size(), 3);
    form->setName(QStringLiteral("aMAz"));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Amazon"), QStringLiteral("Mon Amazon pro")}));
    form->setName(QStringLiteral("nothing like it"));
    EXPECT_TRUE(names().isEmpty());

    // Typed beforehand to show that choosing a website overwrites the first address, while the
    // blank second row is left alone.
    form->setUrl(form->state().urls[0].key, QStringLiteral("typed.test"));
    form->addUrl();
    form->selectWebsite(f.websites[1]);
    EXPECT_EQ(form->state().name, QStringLiteral("Netflix"));
    EXPECT_EQ(urlTexts(*form), (QStringList{QStringLiteral("https://www.netflix.com/login"), QString()}));

    // Without an address field only the title changes.
    auto fromLink = f.make(account({}));
    fromLink->selectWebsite(f.websites[0]);
    EXPECT_EQ(fromLink->state().name, QStringLiteral("Amazon"));
    EXPECT_TRUE(fromLink->state().urls.empty());
    // The edition form offers no websites.
    EXPECT_TRUE(f.make(account({}), false)->websiteSuggestions().empty());
}

TEST(InternetAccountForm, AGeneratedPasswordShowsInClearWithItsFeedbackAndALongTextIsWeighedAtEachChange) {
    Localization::instance().setLanguage(Language::en);
    FormFixture f;
    auto form = f.make();
    // The empty password is weighed as a single space at first display.
    EXPECT_FALSE(form->state().suggestions.isEmpty());

    // A password of a usual length is weighed as each key lands.
    form->setPassword(QStringLiteral("Xk9#mQ2$vL7!pR4@"));
    EXPECT_TRUE(form->state().warning.isEmpty());
    form->setPassword(QStringLiteral("qwerty"));
    const QString commonWarning = form->state().warning;
    EXPECT_FALSE(commonWarning.isEmpty());

    // A longer text is weighed on the worker at each change, with no pause and whether or not
    // the field keeps the keyboard; the feedback comes a moment later.
    const auto weighed = [] {
        // Both steps are needed: the first waits until the worker has finished its estimate, the
        // second runs the event loop so that the result reaches the form.
        StrengthWeigher::waitForTheWorker();
        settle();
    };
    // 6 characters times 8 gives 48, and the sequence below has 46. The two assertions after them
    // stop the test if the threshold ever rises past either length, since the texts would then no
    // longer go through the worker.
    const QString passage = QStringLiteral("abcabc").repeated(8);
    const QString sequence = QStringLiteral("abcdefghijklmnopqrstuvwxyz9876543210zyxwvutsrq");
    ASSERT_GT(passage.size(), InternetAccountFormViewModel::kWeighedAtOnce);
    ASSERT_GT(sequence.size(), InternetAccountFormViewModel::kWeighedAtOnce);
    form->setPasswordFocused(true);
    form->setPassword(passage);
    // Until the estimate comes back, the form goes on showing the warning of the previous text.
    EXPECT_EQ(form->state().warning, commonWarning);
    weighed();
    const QString passageWarning = form->state().warning;
    EXPECT_NE(passageWarning, commonWarning);
    form->setPassword(sequence);
    weighed();
    const QString sequenceWarning = form->state().warning;
    // The three warnings must differ from one another, otherwise the checks below could not tell a
    // stale estimate from the current one.
    EXPECT_NE(sequenceWarning, passageWarning);
    EXPECT_NE(sequenceWarning, commonWarning);

    // Only the text standing is shown: an estimate that comes back once the text has changed
    // again is dropped, and of texts typed in one go only the last is shown.
    form->setPassword(QStringLiteral("qwerty"));
    QStringList shown;
    // Records the warning at each change signal, so a stale one that appeared only briefly would
    // be caught too, not just the final state.
    QObject::connect(form.get(), &InternetAccountFormViewModel::changed, [&] { shown << form->state().warning; });
    form->setPassword(sequence);
    StrengthWeigher::waitForTheWorker();  // its estimate waits to be handed back
    form->setPassword(passage);
    weighed();
    EXPECT_EQ(form->state().warning, passageWarning);
    // Forty long texts in a row without running the event loop, so their estimates are overtaken
    // before any can be handed back.
    for (int i = 0; i < 20; ++i) {
        form->setPassword(sequence + QString::number(i));
        form->setPassword(passage + QString::number(i));
    }
    form->setPassword(passage);
    weighed();
    EXPECT_EQ(form->state().warning, passageWarning);
    EXPECT_FALSE(shown.contains(sequenceWarning));
    // A short text typed after a long one stays, whatever the worker hands back after it.
    form->setPassword(sequence);
    StrengthWeigher::waitForTheWorker();
    form->setPassword(QStringLiteral("qwerty"));
    // Checked before waiting: a short text is weighed inside setPassword(), so its warning is
    // already there.
    EXPECT_EQ(form->state().warning, commonWarning);
    weighed();
    EXPECT_EQ(form->state().warning, commonWarning);
    // Drops every connection to this signal, ending the recording before the generator part
    // changes the form.
    QObject::disconnect(form.get(), &InternetAccountFormViewModel::changed, nullptr, nullptr);

    // The first opening is closed without a choice and must change neither the password nor its
    // masking; the second returns a password.
    f.generated = {std::nullopt, QStringLiteral("password")};
    auto closed = start(form->openGenerator());
    settle();
    ASSERT_TRUE(closed->done);
    EXPECT_EQ(form->state().password, QStringLiteral("qwerty"));
    EXPECT_TRUE(form->state().obscured);

    // Leaves a long text's weighing under way as the generator opens, so that its late result
    // competes with the feedback on the generated password.
    form->setPassword(passage);
    auto picked = start(form->openGenerator());
    settle();
    ASSERT_TRUE(picked->done);
    EXPECT_EQ(form->state().password, QStringLiteral("password"));
    EXPECT_FALSE(form->state().obscured);
    EXPECT_EQ(form->state().warning, QStringLiteral("This is a very common password."));
    // The weighing of the text typed before is dropped.
    weighed();
    EXPECT_EQ(form->state().warning, QStringLiteral("This is a very common password."));

    // Suggestions are listed once each.
    const QStringList suggestions = form->state().suggestions;
    EXPECT_EQ(QStringList(suggestions).size(), [&] {
        QStringList unique = suggestions;
        unique.removeDuplicates();
        return unique.size();
    }());
}

TEST(InternetAccountForm, TheKeyIsDroppedOnlyOnConfirmationAndItsEntryShowsOnlyWithoutKeyAndWithASetUpPage) {
    FormFixture f;
    const auto key = TotpUrlDescriptor::fromSecret(QStringLiteral("JBFHX9CSUMMI2IFV"));
    auto form = f.make(account({}, std::nullopt, key), false);
    EXPECT_EQ(form->addEntries(),
              (std::vector<AccountFormAddEntry>{AccountFormAddEntry::url, AccountFormAddEntry::note}));

    // Answers for the two deletions below: refused first, when the key must survive, then
    // confirmed.
    f.confirmations = {false, true};
    auto kept = start(form->deleteTotp());
    settle();
    ASSERT_TRUE(kept->done);
    EXPECT_EQ(form->state().totp, key);
    auto dropped = start(form->deleteTotp());
    settle();
    ASSERT_TRUE(dropped->done);
    EXPECT_FALSE(form->state().totp);
    // Once the key is gone its entry comes back, placed last in the list.
    EXPECT_EQ(form->addEntries().back(), AccountFormAddEntry::totp);

    // The set-up page: nothing back changes nothing, a key becomes the form's.
    f.setUps = {std::nullopt, key};
    auto none = start(form->addTotp());
    settle();
    EXPECT_FALSE(form->state().totp);
    auto added = start(form->addTotp());
    settle();
    ASSERT_TRUE(none->done && added->done);
    EXPECT_EQ(form->state().totp, key);
    form->showNote();
    // With the note shown and a key set, only the address entry remains, since addresses can be
    // added repeatedly.
    EXPECT_EQ(form->addEntries(), std::vector<AccountFormAddEntry>{AccountFormAddEntry::url});

    form->setName(QStringLiteral("Bank"));
    // Passes validation although the form has no address row at all, and the key added through the
    // set-up page goes out with the values.
    form->submit();
    ASSERT_EQ(f.submitted.size(), 1u);
    EXPECT_EQ(f.submitted.front().totp, key);

    // Set before make(), which decides there whether the form gets a set-up page; the key entry is
    // then missing even though this form has no key.
    f.withTotpSetUp = false;
    auto withoutPage = f.make();
    EXPECT_EQ(withoutPage->addEntries(),
              (std::vector<AccountFormAddEntry>{AccountFormAddEntry::url, AccountFormAddEntry::note}));
}

}  // namespace internet_account_form_test
}  // namespace
}  // namespace kelvaro
