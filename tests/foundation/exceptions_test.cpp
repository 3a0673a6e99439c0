/*
 * Checks the kind, family, name and diagnostic text of every exception class in
 * KELVARO_EXCEPTION_TABLE. The table is expanded into one Sample per class, whose error comes from
 * sample<T>(), and the tests pass those pointers to the functions that classify and describe a
 * std::exception_ptr. The arguments given in the sample specialisations reappear in the texts
 * expected by DiagnosticTexts, so the two must change together. The remaining tests look at
 * behaviour of single classes that the table cannot express.
 */
#include "foundation/exceptions/exceptions.h"
#include "foundation/error_reporting.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

#include <set>

using namespace kelvaro;

namespace {
// Serves the classes that can be built without arguments. Any other class in the table needs a
// specialisation, declared before everyException uses it, or the expansion does not compile.
template <class T>
std::exception_ptr sample() {
    return std::make_exception_ptr(T());
}
template <>
std::exception_ptr sample<UnknownError>() {
    // UnknownError wraps another failure, and the text of that inner failure is what its own
    // description shows.
    return std::make_exception_ptr(UnknownError(std::make_exception_ptr(std::runtime_error("disk full"))));
}
template <>
std::exception_ptr sample<BiometricOtherException>() {
    return std::make_exception_ptr(BiometricOtherException("platform says no"));
}
template <>
std::exception_ptr sample<CannotOpenBrowser>() {
    return std::make_exception_ptr(CannotOpenBrowser("Firefox", 1, "not found"));
}
template <>
std::exception_ptr sample<UnreadableVaultFileException>() {
    return std::make_exception_ptr(UnreadableVaultFileException(FileProblem::folder));
}
template <>
std::exception_ptr sample<ConnectorAccountConnectionRefusedException>() {
    return std::make_exception_ptr(ConnectorAccountConnectionRefusedException(403));
}
template <>
std::exception_ptr sample<ConnectorForbiddenException>() {
    // The description gives only the length of this message: "quota" becomes "message of 5
    // characters".
    return std::make_exception_ptr(ConnectorForbiddenException("quota"));
}
template <>
std::exception_ptr sample<UnableToDecryptProSharedVaultException>() {
    return std::make_exception_ptr(UnableToDecryptProSharedVaultException(12, "Team"));
}
template <>
std::exception_ptr sample<CSVWrongFormatException>() {
    return std::make_exception_ptr(CSVWrongFormatException("unterminated quote"));
}
template <>
std::exception_ptr sample<ExportCellTooLongException>() {
    // The entry's name, its number, the column and the length; all but the name appear in the
    // description.
    return std::make_exception_ptr(ExportCellTooLongException("Bank of Mars", 12, "note", 40000));
}
template <>
std::exception_ptr sample<ElementValueTooLargeException>() {
    // Two names, which the description reports as "2 entries" without naming them.
    return std::make_exception_ptr(ElementValueTooLargeException({"Bank of Mars", "Door"}, 262144));
}
template <>
std::exception_ptr sample<PairingDataTooLargeException>() {
    return std::make_exception_ptr(PairingDataTooLargeException(49380440, 12582912));
}
template <>
std::exception_ptr sample<ImportFolderTooDeepException>() {
    return std::make_exception_ptr(ImportFolderTooDeepException({"Bank of Mars", "Door", "Gate"}, 60));
}
template <>
std::exception_ptr sample<TooManyImportEntriesException>() {
    return std::make_exception_ptr(TooManyImportEntriesException(100000));
}
template <>
std::exception_ptr sample<ImportFileRefusedException>() {
    return std::make_exception_ptr(
        ImportFileRefusedException(ImportFileProblem::tooLarge, "part x inflates past 64 MB"));
}
template <>
std::exception_ptr sample<HttpTransportException>() {
    return std::make_exception_ptr(HttpTransportException("POST", "https://api.example/x", "timeout"));
}
template <>
std::exception_ptr sample<UnexpectedApiResult>() {
    // The braces hold the address, the body, the status and the reason. With no context given as a
    // second argument, the description ends in "-", and the body is left out.
    return std::make_exception_ptr(
        UnexpectedApiResult::fromResponse({"https://s/api2/x", "{\"secret\":1}", 418, "I'm a teapot"}));
}
template <>
std::exception_ptr sample<ServerInternalErrorException>() {
    // "bad gateway" is 11 characters long, the figure the description gives in place of the text.
    return std::make_exception_ptr(ServerInternalErrorException(502, "bad gateway", "https://s/api2/y"));
}
template <>
std::exception_ptr sample<AuthBlockedException>() {
    return std::make_exception_ptr(AuthBlockedException(DateTime::now()));
}
template <>
std::exception_ptr sample<NewEmailAddressException>() {
    return std::make_exception_ptr(NewEmailAddressException("new@example.com"));
}
template <>
std::exception_ptr sample<SharedVaultSecretKeyDecryptionError>() {
    return std::make_exception_ptr(SharedVaultSecretKeyDecryptionError("7"));
}
template <>
std::exception_ptr sample<ContactMessageDecryptionException>() {
    return std::make_exception_ptr(ContactMessageDecryptionException("Ann"));
}

// What the table says about a class, next to an instance to hold against it. The name points at a
// string literal made by the macro, so it needs no owner.
struct Sample {
    ExceptionKind kind;
    const char* name;
    bool user;
    std::exception_ptr error;
};

std::vector<Sample> everyException() {
    std::vector<Sample> all;
// The class name serves as enumerator, text and type at once, so the three must be spelled alike.
// The family is read from the first letter of the table's third column: U marks a user exception,
// anything else a programming error. A class added to the table is picked up here by itself.
#define KELVARO_X(cls, family, k, fields) all.push_back({ExceptionKind::cls, #cls, #k[0] == 'U', sample<cls>()});
    KELVARO_EXCEPTION_TABLE(KELVARO_X)
#undef KELVARO_X
    return all;
}
}  // namespace

TEST(Exceptions, EveryClassHasExactlyOneKindAndItsText) {
    const auto all = everyException();
    // Adding or removing a class changes this number, the constant checked next and the count of
    // names at the end.
    ASSERT_EQ(all.size(), 83u);
    ASSERT_EQ(kExceptionClassCount, 83);
    std::set<QString> names;
    for (const auto& s : all) {
        auto e = asKelvaroException(s.error);
        ASSERT_TRUE(e) << s.name;
        EXPECT_EQ(e->kind(), s.kind);
        EXPECT_STREQ(e->className(), s.name);
        // Unequal answers mean that exactly one of the two families claims the error, never both
        // and never neither.
        EXPECT_NE(isUserException(s.error), isProgrammingError(s.error)) << s.name;
        EXPECT_EQ(isUserException(s.error), s.user) << s.name;
        EXPECT_EQ(isUserExceptionKind(s.kind), s.user) << s.name;
        EXPECT_TRUE(isKelvaroException(s.error));
        EXPECT_TRUE(e->stackTrace().has_value()) << s.name;
        names.insert(QString::fromLatin1(s.name));
    }
    // The set merges equal names, so a full count proves that no two classes share one.
    EXPECT_EQ(names.size(), 83u);
    // A standard exception belongs to neither family, and a null pointer must give false rather
    // than fail.
    EXPECT_FALSE(isKelvaroException(std::make_exception_ptr(std::runtime_error("x"))));
    EXPECT_FALSE(isUserException(std::make_exception_ptr(std::runtime_error("x"))));
    EXPECT_FALSE(isProgrammingError(std::exception_ptr()));
}

TEST(Exceptions, DiagnosticTexts) {
    // Lists only the classes whose text says more than their name.
    std::map<QString, QString> expected = {
        {"UnknownError", "UnknownError: disk full"},
        {"BiometrySetupException", "BiometrySetupException"},
        {"BiometricOtherException", "BiometricOtherException platform says no"},
        {"CannotOpenBrowser", "CannotOpenBrowser Firefox, exitCode: 1, stderr: not found"},
        {"UnreadableVaultFileException", "UnreadableVaultFileException: a folder"},
        {"ConnectorAccountConnectionRefusedException", "ConnectorAccountConnectionRefusedException 403"},
        {"ConnectorForbiddenException", "ConnectorForbiddenException (message of 5 characters)"},
        {"UnableToDecryptProSharedVaultException", "UnableToDecryptProSharedVaultException 12, Team"},
        {"CSVWrongFormatException", "CSVWrongFormatException unterminated quote"},
        // The entry's name stays out of the text: it is the user's data.
        {"ExportCellTooLongException", "ExportCellTooLongException: entry 12, column note, 40000 characters"},
        {"ElementValueTooLargeException", "ElementValueTooLargeException: 2 entries, a value over 262144 characters"},
        {"ImportFileRefusedException", "ImportFileRefusedException too large: part x inflates past 64 MB"},
        {"PairingDataTooLargeException",
         "PairingDataTooLargeException: 49380440 bytes needed, at most 12582912 in a transfer"},
        {"ImportFolderTooDeepException", "ImportFolderTooDeepException: 3 entries, a folder path over 60 levels"},
        {"TooManyImportEntriesException", "TooManyImportEntriesException: more than 100000 entries"},
        {"HttpTransportException", "HttpTransportException: POST request to https://api.example/x threw timeout"},
        {"UnexpectedApiResult", "UnexpectedApiResult: https://s/api2/x returned 418, I'm a teapot, -"},
        {"ServerInternalErrorException",
         "ServerInternalErrorException: https://s/api2/y returned 502, text of 11 characters"},
    };
    for (const auto& s : everyException()) {
        const QString name = QString::fromLatin1(s.name);
        // A class without an entry must describe itself by its bare name, so a new one that adds
        // details fails here until its text is listed.
        const QString want = expected.count(name) ? expected[name] : name;
        EXPECT_EQ(describeError(s.error), want) << s.name;
    }
    // The table's sample carries no message; this covers the form that has one.
    EXPECT_EQ(BiometrySetupException(QString("keychain locked")).toString(), "BiometrySetupException keychain locked");
}

TEST(Exceptions, UnexpectedApiResultKeepsTheBodyOutOfItsText) {
    auto e = UnexpectedApiResult::fromResponse({"https://s/a", "{\"token\":\"t0k\"}", 418, "Teapot"}, "when trying x");
    EXPECT_EQ(e.toString(), "UnexpectedApiResult: https://s/a returned 418, Teapot, when trying x");
    // The body stays available to code that asks for it, but neither toString nor what may show
    // it.
    EXPECT_EQ(e.body, "{\"token\":\"t0k\"}");
    EXPECT_EQ(std::string(e.what()).find("t0k"), std::string::npos);
}

TEST(Exceptions, AuthBlockedSecondsTruncatesTowardZero) {
    // A fixed clock makes the offsets exact, with no time passing between building the exception
    // and asking it.
    kelvaro::testing::FakeClock clock(DateTime::local(2026, 5, 1, 12, 0, 0));
    struct Case {
        std::int64_t offsetMicros;
        std::int64_t seconds;
    } cases[] = {{90'900'000, 90}, {-500'000, 0}, {-1'000'000, -1}, {0, 0}, {-1'900'000, -1}};
    for (const auto& c : cases) {
        AuthBlockedException e(clock.now().addMicros(c.offsetMicros));
        EXPECT_EQ(e.seconds(clock), c.seconds) << c.offsetMicros;
    }
}

TEST(Exceptions, UnknownErrorWrapsTheFailureWithItsTrace) {
    std::exception_ptr inner = std::make_exception_ptr(VaultLockedException());
    UnknownError wrapped(std::make_exception_ptr(std::logic_error("bad state")));
    EXPECT_EQ(wrapped.message(), QString("bad state"));
    EXPECT_FALSE(wrapped.isUserException());
    UnknownError ofOwn(inner);
    // When the wrapped failure is one of our own exceptions, its trace is kept instead of a new
    // one, so it still tells where the failure began.
    EXPECT_EQ(ofOwn.stackTrace(), asKelvaroException(inner)->stackTrace());
}
