// An "otpauth" link received by the program, on both engines over the fake servers: which
// accounts it matches, the dialogs in turn, the secret set and synchronised, and the failures.
#include "business_logic/stories/otp/totp_link_story.h"

#include "../elements/story_benches.h"

#include "business_logic/business_state/element_states/internet_account_state.h"
#include "business_logic/business_to_ui_model/tree/folder_tree_states.h"
#include "support/recording_error_reporter.h"

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

const QUrl kLink(QStringLiteral("otpauth://totp/Mail:me?secret=JBFHX9CSUMMI2IFV&digits=8"));
// The algorithm and the period stay unset because the link does not give them. The stored secret
// must keep them unset rather than filled with defaults.
const TotpUrlDescriptor kSecret{QStringLiteral("JBFHX9CSUMMI2IFV"), std::nullopt, 8, std::nullopt};

// Scripted answers to the dialogs, and what the story showed.
struct Dialogs {
    // An empty index stands for a vault choice that was cancelled.
    std::optional<std::int64_t> vaultIndex;
    bool isPro = false;
    bool editOne = true;
    bool createInstead = false;
    bool editAmongSeveral = true;
    // Left empty, it means that the list was shown and closed without a choice.
    std::optional<QString> pickedName;

    // Every question is noted in the order it was put, so comparing the whole list also proves
    // that no other dialog was opened.
    QStringList asked;
    QString candidatesText;
    std::vector<TotpInitialData> creations;
    QStringList edited;
    int updateErrors = 0;
    // What the screen shows when the edition is announced.
    std::function<QString()> screen;
    QStringList screenWhenEdited;

    // The callbacks hold a pointer to this object, so it must neither move nor be replaced until
    // the story has ended. The lookup by name is passed in because the accounts live in the
    // fixture's vault.
    TotpLinkCallbacks callbacks(std::function<std::optional<QString>(const QString&)> idOfName) {
        TotpLinkCallbacks cb;
        cb.requestChooseVault = [this]() -> QCoro::Task<ChosenVault> {
            asked << "vault";
            co_return ChosenVault{vaultIndex, isPro};
        };
        cb.requestConfirmationToEditAccount = [this](QString name, QString login) -> QCoro::Task<bool> {
            asked << "edit " + name + " " + login;
            co_return editOne;
        };
        cb.requestConfirmationToCreateAccount = [this]() -> QCoro::Task<bool> {
            asked << "create";
            co_return createInstead;
        };
        cb.onStartInternetAccountCreation = [this](TotpInitialData data) { creations.push_back(data); };
        cb.onRequestConfirmationToEditAnExistingAccount = [this](QString text) -> QCoro::Task<bool> {
            asked << "several";
            candidatesText = text;
            co_return editAmongSeveral;
        };
        // The number of candidates goes into the note, for example "pick 3". The scripted name is
        // turned into an id only now, from the state as it is at the moment of the question.
        cb.onRequestToPickAnAccount =
            [this, idOfName](
                std::vector<std::shared_ptr<const InternetAccountState>> list) -> QCoro::Task<std::optional<QString>> {
            asked << "pick " + QString::number(list.size());
            co_return pickedName ? idOfName(*pickedName) : std::nullopt;
        };
        // The screen is read inside the callback, because the loader and the indicator may have
        // changed by the time the story returns.
        cb.onAccountEdited = [this](QString name) {
            edited << name;
            if (screen) screenWhenEdited << screen();
        };
        cb.onAccountUpdateError = [this] { ++updateErrors; };
        return cb;
    }
};

// The tests are written once against the interface that both benches share. The base class depends
// on the bench type, which is why test bodies reach its members through "this->".
template <typename Bench>
class TotpLink : public ::testing::Test {
protected:
    void SetUp() override {
        reporter.shareWith(env()->reporter);
        this->env()->indicators->syncLoaderSuccess();
        env()->folderTreeStates->setSearch(QString());
        // For a link to "Mail:me" the first three accounts match, two by name and one by address.
        // The fourth has the right name and address but another login, so it must never be
        // offered.
        add("Mail", "me", {"https://mail.test"});
        add("Webmail", "me", {"https://web.test"});
        add("Other", "me", {"https://mail.test/login"});
        add("Mail", "someone else", {"https://mail.test"});
        resetDialogs();
    }
    // This also drops the records, the picked name and the screen function, so a test must set
    // those after the call. By default the bench's own vault is chosen and editions are accepted.
    void resetDialogs() {
        dialogs = Dialogs{};
        dialogs.vaultIndex = bench.vault->publicDescription().index;
        dialogs.isPro = Bench::isPro;
    }
    std::shared_ptr<DeviceEnvironment> env() { return bench.env(); }
    void add(const char* name, const char* login, QStringList urls) {
        runTask(
            elementsOf(*bench.vault).createInternetAccount(name, login, "pw", std::nullopt, urls, std::nullopt, "0_0"));
    }
    // The login is part of the search because two accounts are named "Mail". The result belongs to
    // the state at the time of the call, so ask again after a change; it is null when nothing
    // matches.
    std::shared_ptr<const InternetAccountState> named(const QString& name, const QString& login = "me") {
        for (const auto& a : bench.state()->internetAccounts)
            if (a->name == name && a->login == login) return a;
        return nullptr;
    }
    // The story and its callbacks are local, which holds because runTask returns only once the
    // task has ended.
    void handle(const QUrl& link = kLink) {
        TotpLinkStory story;
        story.callbacks = dialogs.callbacks([this](const QString& name) -> std::optional<QString> {
            const auto account = named(name);
            return account ? std::optional<QString>(account->id) : std::nullopt;
        });
        runTask(story.handleTotpLink(env(), link));
    }
    // Names come in the order of the state's accounts, not in the order the secrets were set.
    // Listing them all shows that no other account was touched.
    QStringList withSecret() {
        QStringList names;
        for (const auto& a : bench.state()->internetAccounts)
            if (a->totp) names << a->name + " " + a->login;
        return names;
    }

    // Members are destroyed in reverse order, so the reporter outlives the bench whose environment
    // it is shared with.
    ScopedRecordingReporter reporter;
    Bench bench;
    Dialogs dialogs;
};

using TotpLinkEngines = ::testing::Types<PersoBench, ProBench>;
TYPED_TEST_SUITE(TotpLink, TotpLinkEngines);

TYPED_TEST(TotpLink, SeveralMatchesAskThenSetTheSecretOnThePickedAccountAndSynchroniseIt) {
    // "mail" is in the names of Mail and Webmail and in the address of Other; the login must match too.
    this->dialogs.pickedName = QStringLiteral("Webmail");
    this->handle();
    EXPECT_EQ(this->dialogs.asked, (QStringList{"vault", "several", "pick 3"}));
    // The candidates are listed one per line, in the order SetUp added them, with the login
    // telling namesakes apart.
    EXPECT_EQ(this->dialogs.candidatesText, "Mail (me)\nWebmail (me)\nOther (me)");
    EXPECT_EQ(this->withSecret(), QStringList{"Webmail me"});
    EXPECT_EQ(this->named("Webmail")->totp, kSecret);
    // An empty queue shows that the change has left the device, not only that the local state
    // holds it.
    EXPECT_TRUE(this->bench.allSent());
    // The tree's search is set to the account's name, replacing the empty text left by SetUp.
    EXPECT_EQ(this->env()->folderTreeStates->searchState.value(), "Webmail");
    EXPECT_EQ(this->dialogs.edited, QStringList{"Webmail"});
    EXPECT_TRUE(idle(*this->env()));
    EXPECT_EQ(this->env()->indicators->synchronizationState().value(), SyncState::success);
    EXPECT_TRUE(this->reporter->reports.empty());
}

TYPED_TEST(TotpLink, TheConfirmedAccountIsAnnouncedUnderTheLoaderAndThePickedOneAfterIt) {
    struct Case {
        const char* what;
        const char* link;
        const char* screen;  // loader, synchronisation indicator and search text at the announcement
    };
    // "Other" is found in one account only, so that case goes through the single confirmation.
    // "mail" is found in three whatever its case, so that one goes through the list.
    const Case cases[] = {
        {"the only match, confirmed", "otpauth://totp/Other:me?secret=ABC", "loader syncing Other"},
        {"picked among several", "otpauth://totp/mail:me?secret=ABC", "no loader success Webmail"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The reset has to come first, as it would wipe the picked name and the screen function
        // set just below.
        this->resetDialogs();
        this->dialogs.pickedName = QStringLiteral("Webmail");
        this->dialogs.screen = [this] {
            auto& indicators = *this->env()->indicators;
            return QString::fromLatin1(indicators.loadingStateNotifier().value().loading ? "loader " : "no loader ") +
                   QString::fromLatin1(toName(indicators.synchronizationState().value())) + " " +
                   this->env()->folderTreeStates->searchState.value();
        };
        this->handle(QUrl(QString::fromLatin1(c.link)));
        EXPECT_EQ(this->dialogs.screenWhenEdited, QStringList{QString::fromLatin1(c.screen)});
        // Whatever the screen showed at the announcement, both ways must end with the loader gone
        // and the synchronisation successful.
        EXPECT_TRUE(idle(*this->env()));
        EXPECT_EQ(this->env()->indicators->synchronizationState().value(), SyncState::success);
    }
    // Both cases work on the same vault, so the secrets add up. "Other" received its secret first
    // but is listed second, following the order of the accounts.
    EXPECT_EQ(this->withSecret(), (QStringList{"Webmail me", "Other me"}));
    EXPECT_TRUE(this->reporter->reports.empty());
}

TYPED_TEST(TotpLink, EachAnswerOfTheDialogsEndsItsOwnWay) {
    struct Case {
        const char* what;
        const char* link;
        std::function<void(Dialogs&)> answers;
        QStringList asked;
        int creations;
    };
    // The link decides the branch: "Webmail" fits one account, "mail" fits three and "Bank" none.
    // Each row then changes only the answers that differ from the defaults.
    const Case cases[] = {
        {"cancelled vault choice",
         "otpauth://totp/Mail:me?secret=ABC",
         [](Dialogs& d) { d.vaultIndex.reset(); },
         {"vault"},
         0},
        {"no login: straight to a new account", "otpauth://totp/Mail?secret=ABC", [](Dialogs&) {}, {"vault"}, 1},
        {"no match", "otpauth://totp/Bank:me?secret=ABC", [](Dialogs&) {}, {"vault"}, 1},
        {"one match refused, creation accepted",
         "otpauth://totp/Webmail:me?secret=ABC",
         [](Dialogs& d) {
             d.editOne = false;
             d.createInstead = true;
         },
         {"vault", "edit Webmail me", "create"},
         1},
        {"one match refused, creation refused",
         "otpauth://totp/Webmail:me?secret=ABC",
         [](Dialogs& d) { d.editOne = false; },
         {"vault", "edit Webmail me", "create"},
         0},
        {"several refused: no creation offered",
         "otpauth://totp/mail:me?secret=ABC",
         [](Dialogs& d) { d.editAmongSeveral = false; },
         {"vault", "several"},
         0},
        {"several, none picked",
         "otpauth://totp/mail:me?secret=ABC",
         [](Dialogs&) {},
         {"vault", "several", "pick 3"},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        this->dialogs.asked.clear();
        this->dialogs.creations.clear();
        c.answers(this->dialogs);
        this->handle(QUrl(QString::fromLatin1(c.link)));
        EXPECT_EQ(this->dialogs.asked, c.asked);
        // This check stops the test when the count is wrong, so the access to the first creation
        // below cannot run past the end.
        ASSERT_EQ(int(this->dialogs.creations.size()), c.creations);
        if (c.creations) {
            // The creation page must receive just what the link reader gives for the same link.
            EXPECT_EQ(this->dialogs.creations[0], TotpStories::extractDataFromUri(QUrl(c.link)));
        }
        // The answers of one case must not leak into the next, which relies on the defaults.
        this->resetDialogs();
    }
    // Each row ends in a refusal, a cancellation or a new account, so no existing account may have
    // received a secret.
    EXPECT_TRUE(this->withSecret().isEmpty());
    EXPECT_TRUE(this->reporter->reports.empty());
}

TYPED_TEST(TotpLink, AFailedEditionCallsItsCallbackAndOtherFailuresAreOnlyReported) {
    // The server is gone: the secret cannot be synchronised.
    this->bench.offline();
    // One account matches and the default answer accepts the edition, so the story gets as far as
    // synchronising before it fails.
    this->handle(QUrl("otpauth://totp/Other:me?secret=ABC"));
    EXPECT_EQ(this->dialogs.updateErrors, 1);
    EXPECT_TRUE(this->dialogs.edited.isEmpty());
    // The loader must be taken down on failure too, or the screen would stay blocked behind it.
    EXPECT_TRUE(idle(*this->env()));
    EXPECT_EQ(this->env()->indicators->synchronizationState().value(), SyncState::failure);
    ASSERT_FALSE(this->reporter->reports.empty());
    // The two failures are told apart by their story name: this shorter one for the edition, the
    // one with the class name for what fails outside it.
    EXPECT_EQ(this->reporter->reports.back().storyName, "handleTotpLink");

    // A locked vault: reported, no dialog beyond the vault choice, no callback.
    this->bench.online();
    // The network was restored just before, so the lock alone can cause the next failure.
    this->bench.lock();
    // The error count goes back to zero here; without that, the check that no callback ran would
    // see the first failure.
    this->resetDialogs();
    this->handle();
    EXPECT_EQ(this->dialogs.asked, QStringList{"vault"});
    EXPECT_EQ(this->dialogs.updateErrors, 0);
    EXPECT_TRUE(this->dialogs.creations.empty());
    EXPECT_EQ(this->reporter->reports.back().storyName, "TotpLinkStory.handleTotpLink");
}

}  // namespace
}  // namespace kelvaro::testing
