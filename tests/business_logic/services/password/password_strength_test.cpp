// The strength wrapper of the screens and the strength of stored passwords.

#include "business_logic/services/password/password_strength.h"
#include "business_logic/services/password/kelvaro_zxcvbn.h"
#include "business_logic/services/password/passphrase.h"
#include "support/recording_error_reporter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace kelvaro {
namespace {

using zxcvbn::Pattern;

// A password the estimator finds no pattern in: 10^13 guesses, "strong" by itself.
const QString strongPassword = QStringLiteral("Qm7vXk2pLw9zR");

// The address, login and name have nothing in common with the passwords these tests pass in, so
// the account's own words do not affect the estimate.
AccountPasswordFields account(const QString& password) {
    return {password,
            {QStringLiteral("https://www.example.com/login")},
            QStringLiteral("jean.dupont@example.com"),
            QStringLiteral("My bank")};
}

TEST(StoredPasswordStrength, EmptyAndLongPasswordsAreStrongWithoutAnEstimate) {
    testing::RecordingErrorReporter reporter;
    // With no duplicate count given, the result reports 0 duplicates.
    EXPECT_EQ(getAccountPasswordStrength(account(QString()), reporter),
              (DetailedStrength{AggStrength::green, 0, EntropicStrength::strong}));
    // Reuse still counts for an empty password: one duplicate lowers the aggregate to orange while
    // the entropic level stays strong.
    EXPECT_EQ(getAccountPasswordStrength(account(QString()), reporter, 1),
              (DetailedStrength{AggStrength::orange, 1, EntropicStrength::strong}));
    // 49 repeated letters are estimated (and weak); 50 are not.
    EXPECT_EQ(getAccountPasswordStrength(account(QString(49, u'a')), reporter).entropicStrength,
              EntropicStrength::weak);
    // From 50 characters on, the length alone decides, so even one letter repeated is called
    // strong.
    EXPECT_EQ(getAccountPasswordStrength(account(QString(50, u'a')), reporter).entropicStrength,
              EntropicStrength::strong);
}

TEST(StoredPasswordStrength, LevelsFromTheRoundedLogarithm) {
    // The logarithm is rounded to the nearest whole number before the level is chosen: up to 7 is
    // weak, 8 to 12 is medium, 13 and above is strong. So 7.49 becomes 7 and stays weak, while 7.5
    // becomes 8 and is medium.
    struct Case {
        double log10;
        EntropicStrength level;
    } cases[] = {{0, EntropicStrength::weak},    {7.49, EntropicStrength::weak},    {7.5, EntropicStrength::medium},
                 {8, EntropicStrength::medium},  {12.49, EntropicStrength::medium}, {12.5, EntropicStrength::strong},
                 {13, EntropicStrength::strong}, {1e6, EntropicStrength::strong}};
    for (const Case& c : cases) EXPECT_EQ(entropicStrengthOfGuessesLog10(c.log10), c.level) << c.log10;
    // Infinity and NaN have no whole number to round to, so they throw instead of falling into
    // some level.
    EXPECT_THROW(entropicStrengthOfGuessesLog10(std::numeric_limits<double>::infinity()), std::range_error);
    EXPECT_THROW(entropicStrengthOfGuessesLog10(std::nan("")), std::range_error);
}

TEST(StoredPasswordStrength, ReuseLowersTheAggregateLevel) {
    // For a strong password, one or two duplicates give orange and three give red. A medium one is
    // orange even without reuse, and a weak one is red even when the duplicate count is absent.
    struct Case {
        EntropicStrength entropic;
        std::optional<int> duplicates;
        AggStrength aggregate;
    } cases[] = {
        {EntropicStrength::strong, std::nullopt, AggStrength::green},
        {EntropicStrength::strong, 0, AggStrength::green},
        {EntropicStrength::strong, 1, AggStrength::orange},
        {EntropicStrength::strong, 2, AggStrength::orange},
        {EntropicStrength::strong, 3, AggStrength::red},
        {EntropicStrength::medium, 0, AggStrength::orange},
        {EntropicStrength::weak, std::nullopt, AggStrength::red},
    };
    for (const Case& c : cases) EXPECT_EQ(aggregateStrength(c.entropic, c.duplicates), c.aggregate);
    testing::RecordingErrorReporter reporter;
    // The same rule through the whole path: the estimate says strong, and three duplicates alone
    // turn the aggregate red.
    EXPECT_EQ(getAccountPasswordStrength(account(strongPassword), reporter, 3),
              (DetailedStrength{AggStrength::red, 3, EntropicStrength::strong}));
}

TEST(StoredPasswordStrength, TheAccountsOwnWordsAreKnownToTheEstimator) {
    testing::RecordingErrorReporter reporter;
    const QString secret = strongPassword;
    // This is the baseline: with no address, login or name the password is strong. Each account
    // below adds one field, so a drop to weak can only come from that field.
    EXPECT_EQ(getAccountPasswordStrength({secret, {}, QString(), QString()}, reporter).entropicStrength,
              EntropicStrength::strong);
    const AccountPasswordFields users[] = {
        {secret, {}, QString(), secret},                                   // the name
        {secret, {}, secret + QStringLiteral("@example.com"), QString()},  // the login's local part
        {secret, {}, secret, QString()},                                   // a login without "@"
    };
    for (const auto& fields : users)
        EXPECT_EQ(getAccountPasswordStrength(fields, reporter).entropicStrength, EntropicStrength::weak);
    // The strong password in small letters, made into a host name, so that the host of an address
    // can be the known word.
    const QString host = QStringLiteral("qm7vxk2plw9zr.example");
    // An unrelated address leaves the password strong, which shows that the host text is not weak
    // by itself.
    EXPECT_EQ(getAccountPasswordStrength({host, {QStringLiteral("accounts.example")}, QString(), QString()}, reporter)
                  .entropicStrength,
              EntropicStrength::strong);
    // The host is recognised both inside a full address and when the stored text is a bare host.
    // It comes second in the list, so reading only the first address would miss it.
    for (const QString& url : {QStringLiteral("https://") + host + QStringLiteral("/x"), host}) {
        EXPECT_EQ(
            getAccountPasswordStrength({host, {QStringLiteral("other.example"), url}, QString(), QString()}, reporter)
                .entropicStrength,
            EntropicStrength::weak)
            << url.toStdString();
    }
}

TEST(StoredPasswordStrength, RecordsAndStatesGiveTheSameStrength) {
    const auto device = std::make_shared<testing::RecordingErrorReporter>();
    ErrorReporter& reporter = *device;
    InternetAccountDTO dto;
    dto.name = QStringLiteral("Bank");
    dto.password = QStringLiteral("soleil");
    dto.login = QStringLiteral("jean");
    // A type local to this test can be passed in only because getAccountStatePasswordStrength is a
    // template that reads the fields by name; renaming one here stops the test from compiling.
    struct State {  // the fields a screen state carries
        QString password;
        QStringList urls;
        QString login;
        QString name;
    } state{dto.password, dto.urls, dto.login, dto.name};
    const DetailedStrength fromDto = getAccountDTOPasswordStrength(dto, reporter, 1);
    // One duplicate alone would give orange, but the weak estimate has already put the aggregate
    // at red.
    EXPECT_EQ(fromDto, (DetailedStrength{AggStrength::red, 1, EntropicStrength::weak}));
    EXPECT_EQ(getAccountStatePasswordStrength(state, reporter, 1), fromDto);
    // This takes the reporter as a shared pointer, unlike the direct calls above, and returns a
    // function of the record and its duplicate count. The result has enums of its own, so both
    // levels are checked one by one against the expected ones.
    const AccountStrengthFunction strength = accountStrengthLevels(device);  // what the vault statistics take
    const AccountStrengthLevels levels = strength(dto, 1);
    EXPECT_EQ(levels.aggregate, AccountStrengthLevels::Aggregate::red);
    EXPECT_EQ(levels.entropic, AccountStrengthLevels::Entropic::weak);
    EXPECT_EQ(DetailedStrength::unknown(), (DetailedStrength{AggStrength::unknown, 0, EntropicStrength::unknown}));
    EXPECT_EQ(fromDto.toString(), QStringLiteral("DetailedStrength(red, 1, weak)"));
}

TEST(KelvaroZxcvbn, KnownWordsAccumulateInOrder) {
    KelvaroZxcvbn wrapper(false);
    // A word's rank is its position, from 1, over all lists added so far. If the second call
    // replaced the first list, the words below would rank 1 and 2 instead of 2 and 3, and
    // "kelvaro" would not be found.
    wrapper.addKnownWordList({QStringLiteral("Kelvaro")});
    wrapper.addKnownWordList({QStringLiteral("qzvbnkw"), QStringLiteral("jxqwvpz")});
    // Gives the rank only when one known word covers the whole password, and 0 otherwise, so a
    // partial match or a match in another dictionary fails the test.
    const auto rankOf = [&](const QString& password) {
        const zxcvbn::Result result = wrapper.estimate(password);
        return result.sequence.size() == 1 && result.sequence[0].dictionary_name == u"user_inputs"
                   ? result.sequence[0].rank
                   : 0;
    };
    // The word was added with a capital K; matching ignores case.
    EXPECT_EQ(rankOf(QStringLiteral("kelvaro")), 1);
    EXPECT_EQ(rankOf(QStringLiteral("qzvbnkw")), 2);
    EXPECT_EQ(rankOf(QStringLiteral("jxqwvpz")), 3);
}

TEST(KelvaroZxcvbn, UsesItsTextsAndRequirement) {
    KelvaroZxcvbn master(true);
    zxcvbn::Result result = master.estimate(QStringLiteral(" "));  // before anything is typed
    EXPECT_EQ(result.score, 0);
    EXPECT_EQ(result.feedback.suggestions, QStringList({KelvaroZxcvbn::englishTranslations().addAnotherWord,
                                                        KelvaroZxcvbn::englishTranslations().useAFewWords}));

    // The second wrapper exists alongside the first and gets French texts. Texts kept in a shared
    // place would leak into the English wrapper, which is asked again at the end.
    KelvaroZxcvbn form(false);
    form.setKelvaroZxcvbnTranslations(KelvaroZxcvbn::frenchTranslations());
    result = form.estimate(QStringLiteral("password"));
    EXPECT_EQ(result.feedback.warning, QStringLiteral("Ceci est un mot de passe très classique."));
    EXPECT_EQ(result.feedback.suggestions,
              QStringList({QStringLiteral("Ajoutez un mot ou deux. De préférence peu communs.")}));
    // Each wrapper passes its own texts: the English one is English again.
    EXPECT_EQ(master.estimate(QStringLiteral("password")).feedback.warning,
              QStringLiteral("This is a very common password."));
}

TEST(KelvaroZxcvbn, OfferedPassphrasesAreJudgedAsKnownWords) {
    KelvaroZxcvbn master(true);
    // Kelvaro takes rank 1, so the French words start at rank 2. Changing the order of these two
    // calls would break the rank check in the loop.
    master.addKnownWordList({QStringLiteral("Kelvaro")});
    master.addKnownWordList(Passphrase::wordList(QStringLiteral("fr_FR")));
    KelvaroZxcvbn unaware(true);
    std::uint32_t next = 100;
    // Length 5 makes three words, and the draw ignores its bound and returns 197, 294 and 391, all
    // below 2048. The passphrase is therefore the same on every run.
    const QString passphrase =
        Passphrase::generate(QStringLiteral("fr_FR"), 5, [&](std::uint32_t) { return next += 97; });
    const zxcvbn::Result known = master.estimate(passphrase);
    int words = 0;
    for (const auto& match : known.sequence) {
        // The hyphens and any stretch matched in another way are skipped; only words found in the
        // added lists are checked.
        if (match.pattern != Pattern::dictionary || match.dictionary_name != u"user_inputs") continue;
        // The list index counts from 0 and ranks from 1, with one word ahead: index 197 has rank
        // 199.
        EXPECT_EQ(Passphrase::wordList(QStringLiteral("fr")).indexOf(match.token) + 2, match.rank);  // after "kelvaro"
        ++words;
    }
    EXPECT_GE(words, 2);  // a short word may cost less inside a bruteforce stretch
    // The margin of 2 is in powers of ten: knowing the words must cut the guesses by a factor of
    // more than 100.
    EXPECT_LT(known.guesses_log10 + 2, unaware.estimate(passphrase).guesses_log10);
}

}  // namespace
}  // namespace kelvaro
