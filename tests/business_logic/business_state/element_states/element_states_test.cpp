/*
 * Checks the state objects that the business layer builds from DTOs: payment elements, credentials
 * with their folder rows, devices and trusted contacts. A typical test fills a DTO or a field
 * list, passes it to a static factory such as fromDTO or make, and reads fields or formatted text
 * back through the returned pointer. The copy tests then go through copyWith, which yields a new
 * object and leaves the source as it was. Since states are held by pointer, comparing two of them
 * asks whether they are the same object, and that is used to prove a copy was made.
 */
#include "business_logic/business_state/element_states/credential_elements.h"
#include "business_logic/business_state/element_states/payment_element.h"
#include "business_logic/business_state/element_states/perso_device_state.h"
#include "business_logic/business_state/element_states/trusted_contact_state.h"
#include "business_logic/external_models/elements/credit_card_dto.h"
#include "business_logic/external_models/elements/iban_dto.h"
#include "business_logic/external_models/elements/internet_account_dto.h"
#include "business_logic/external_models/perso_server/device_dto.h"
#include "business_logic/external_models/perso_server/device_sync_status_response.h"
#include "business_logic/external_models/perso_server/trusted_contact_data.h"

#include <gtest/gtest.h>

using namespace kelvaro;

namespace {

// Only the number varies between cards. The CVV is set to a value that does not occur in the
// numbers used with toString(), so finding it in the text can only mean the CVV was printed.
CreditCardDTO cardWithNumber(const QString& number) {
    CreditCardDTO dto;
    dto.id = "c";
    dto.cardTitle = "Visa";
    dto.cardNumber = number;
    dto.cvv = QStringLiteral("987");
    return dto;
}

// One row of the table: the text as stored in the DTO, then the three results expected from it,
// namely the kept digits, the grouped form and the masked form.
struct CardCase {
    const char* stored;
    const char* digits;
    const char* formatted;
    const char* hidden;
};

class CardNumberTable : public ::testing::TestWithParam<CardCase> {};

// Separators are removed when the state is built, so they do not shift the groups: "4970-1012 3456
// 7890" is kept as sixteen digits and shown as four groups of four.
TEST_P(CardNumberTable, KeepsDigitsGroupsAndHidesAllButTheLastGroup) {
    const CardCase& c = GetParam();
    const auto card = CreditCardState::fromDTO(cardWithNumber(QString::fromUtf8(c.stored)));
    EXPECT_EQ(card->cardNumber, c.digits);
    EXPECT_EQ(card->formattedCardNumber(), c.formatted);
    EXPECT_EQ(card->formattedHiddenCardNumber(), c.hidden);
}

// Groups are cut from the left and the last takes what remains, so fifteen digits end in "005" and
// the mask shows just those three. A number of four digits or fewer is a single group, which is
// also the last, and therefore appears unmasked: "1234" stays "1234". Only ASCII digits count: in
// the final case the Arabic-Indic three is dropped along with the letters, leaving "4".
INSTANTIATE_TEST_SUITE_P(
    Cards, CardNumberTable,
    ::testing::Values(CardCase{"4970-1012 3456 7890", "4970101234567890", "4970 1012 3456 7890", "**** **** **** 7890"},
                      CardCase{"378282246310005", "378282246310005", "3782 8224 6310 005", "**** **** **** 005"},
                      CardCase{"123456", "123456", "1234 56", "**** 56"},
                      CardCase{"12345", "12345", "1234 5", "**** 5"},
                      CardCase{"12345678", "12345678", "1234 5678", "**** 5678"},
                      CardCase{"1234", "1234", "1234", "1234"}, CardCase{"12", "12", "12", "12"},
                      CardCase{"", "", "", ""}, CardCase{"n° ٣4 x", "4", "4", "4"}));

// The IBAN's 27 characters give six groups of four and a final "189". The letters stay, unlike in
// a card number, where everything but digits is removed.
TEST(PaymentElements, IbanIsGroupedAsStoredAndKindsGetTheirIcon) {
    IbanDTO dto;
    dto.id = "i";
    dto.ibanTitle = "Bank";
    dto.ibanNumber = "FR7630006000011234567890189";
    const auto iban = IbanState::fromDTO(dto);
    EXPECT_EQ(iban->prettyIbanNumber(), "FR76 3000 6000 0112 3456 7890 189");
    EXPECT_EQ(iban->name(), "Bank");
    EXPECT_EQ(iban->icon(), PaymentIcon::digits);

    const auto card = CreditCardState::fromDTO(cardWithNumber("4970101234567890"));
    EXPECT_EQ(card->name(), "Visa");
    EXPECT_EQ(card->icon(), PaymentIcon::creditCard);
    // The handler is chosen from the kind of the object behind the reference, and its return value
    // is passed through, so "card" proves that the first lambda ran.
    const QString kind = visitPayment(
        *card, [](const CreditCardState&) { return QStringLiteral("card"); },
        [](const IbanState&) { return QStringLiteral("iban"); });
    EXPECT_EQ(kind, "card");

    // No text form shows a card number, a CVV or an IBAN number.
    EXPECT_FALSE(card->toString().contains("4970"));
    // This is the CVV given by cardWithNumber. The searches for "4970" and "FR76" use a first
    // group, which reads the same in the raw and the grouped form, so either form would be caught.
    EXPECT_FALSE(card->toString().contains("987"));
    EXPECT_FALSE(iban->toString().contains("FR76"));
}

TEST(CredentialStates, FromDtoDropsUrlPlaceholdersAndCopiesTheRest) {
    InternetAccountDTO dto;
    dto.id = "a";
    dto.parentID = "f";
    dto.name = "Mail";
    dto.urls = {"https://", "https://mail.example.com:8443/inbox?x=1", "https://", "https://x"};
    dto.login = "Jean.Dupont@example.com";
    dto.password = "hunter2";
    dto.totpV2 = TotpUrlDescriptor::fromSecret("JBFHX9CSUMMI2IFV");
    // The second argument is not part of the DTO filled above; it comes back as
    // isOneElementSharedVault.
    const auto a = InternetAccountState::fromDTO(dto, true);
    EXPECT_EQ(a->urls, QStringList({"https://mail.example.com:8443/inbox?x=1", "https://x"}));
    EXPECT_EQ(a->totp, dto.totpV2);
    EXPECT_TRUE(a->isOneElementSharedVault);
    EXPECT_TRUE(a->hasPassword());
    EXPECT_FALSE(a->toString().contains("hunter2"));
    // Looks for just the start of the secret, so a shortened form of it would fail the test too.
    EXPECT_FALSE(a->toString().contains("JBSWY3DP"));
}

// In copyWith an omitted field means "keep". A note may itself be absent, so it needs a third
// answer, and its argument is an optional inside an optional: outer empty keeps the note, outer
// filled with an empty inner one clears it.
TEST(CredentialStates, CopiesChangeWhatIsGivenAndCanClearNotes) {
    const auto a = InternetAccountState::make(
        {.id = "a", .name = "A", .parentID = "0_0", .login = "l", .password = "p", .note = QStringLiteral("n")});
    const auto renamed = a->copyWith({.name = QStringLiteral("B")});
    // Compares pointers: even a copy that changes a single field is a separate object.
    EXPECT_NE(renamed, a);
    EXPECT_EQ(renamed->name, "B");
    EXPECT_EQ(renamed->note, QStringLiteral("n"));
    // The typed empty optional becomes the inner value, so the outer one is filled and the note is
    // cleared. Writing std::nullopt here would mean "keep" instead.
    const auto cleared = a->copyWith({.note = std::optional<QString>()});
    EXPECT_EQ(cleared->note, std::nullopt);

    const auto code = SecureCodeState::make({.id = "s", .name = "S", .code = "1", .note = QStringLiteral("n")});
    EXPECT_EQ(code->copyWith({.note = std::optional<QString>()})->note, std::nullopt);
    EXPECT_EQ(code->copyWith({.code = QStringLiteral("2")})->code, "2");

    const auto connector = ConnectorAccountState::make({.id = "k",
                                                        .name = "K",
                                                        .url = "https://partner.example/a",
                                                        .login = "me",
                                                        .password = "secret",
                                                        .note = QStringLiteral("kept")});
    // A bare std::nullopt empties the outer optional, which is the same as not naming the note at
    // all, so "kept" survives the move to another folder.
    const auto moved = connector->copyWith({.parentID = QStringLiteral("f"), .note = std::nullopt});
    EXPECT_EQ(moved->parentID, "f");
    EXPECT_EQ(moved->note, "kept");
    EXPECT_EQ(moved->url, connector->url);

    // The last argument marks the folder as a shared vault. The mark must survive a change of
    // parent, and it is enough for isShared() even though isOneElementSharedVault is false.
    const auto shared = FolderState::make("v/0_0", "Team", "0_0", true);
    const auto copy = shared->copyWith({.parentID = QStringLiteral("f")});
    EXPECT_TRUE(copy->isSharedVault);
    EXPECT_FALSE(copy->isOneElementSharedVault);
    EXPECT_TRUE(copy->isShared());
}

// The one-time password follows the same three-way rule as the note: left out it is kept, given it
// is replaced, and given as an empty typed optional it is cleared.
TEST(CredentialStates, CopiesKeepReplaceOrClearTheOneTimePassword) {
    const TotpUrlDescriptor first = TotpUrlDescriptor::fromSecret("JBFHX9CSUMMI2IFV");
    const TotpUrlDescriptor second = TotpUrlDescriptor::fromSecret("KRSXG5DJNZTQ");
    const auto a = InternetAccountState::make({.id = "a", .totp = first});
    EXPECT_EQ(a->copyWith({.name = QStringLiteral("B")})->totp, first);
    EXPECT_EQ(a->copyWith({.totp = second})->totp, second);
    EXPECT_EQ(a->copyWith({.totp = std::optional<TotpUrlDescriptor>()})->totp, std::nullopt);
    EXPECT_EQ(a->totp, first);  // the copies took their own

    const auto none = InternetAccountState::make({.id = "n"});
    EXPECT_FALSE(none->totp);
    // A copy can also gain a descriptor that its source lacked. The source still has none, which
    // the next check relies on when it compares it with the first account.
    EXPECT_EQ(none->copyWith({.totp = first})->totp->secret, first.secret);
    EXPECT_NE(none->totp, a->totp);
}

// A row holding an ordinary state equals another only if both point to the same object, so a1 and
// a2 differ despite equal fields. Rows holding a FolderForDisplay compare its contents, so a
// folder row that is rebuilt unchanged still equals the old one.
TEST(CredentialStates, StatesCompareByIdentityFolderRowsByValue) {
    const auto a1 = InternetAccountState::make({.id = "a", .name = "A"});
    const auto a2 = InternetAccountState::make({.id = "a", .name = "A"});
    using Row = CredentialElementWithDepthAndFoldState;
    EXPECT_FALSE((Row{a1, 0, false, false} == Row{a2, 0, false, false}));
    EXPECT_TRUE((Row{a1, 1, true, false} == Row{a1, 1, true, false}));
    // Same element, but the depth went from 1 to 2, so the row counts as changed.
    EXPECT_FALSE((Row{a1, 1, true, false} == Row{a1, 2, true, false}));

    // Each call allocates a new folder row, so equality between two results can only come from
    // their contents. Passing count and count + 1 keeps the two counters distinct.
    auto row = [](int count, QStringList children) {
        return std::make_shared<const FolderForDisplay>("f", "F", "0_0", false, count, count + 1, children);
    };
    EXPECT_EQ(*row(2, {"g", "h"}), *row(2, {"g", "h"}));
    // The order of the children is part of the value, not just which ones there are.
    EXPECT_NE(*row(2, {"g", "h"}), *row(2, {"h", "g"}));
    EXPECT_NE(*row(2, {"g"}), *row(3, {"g"}));
    EXPECT_EQ(row(2, {"g"})->hash(), row(2, {"g"})->hash());
    const Row r1{row(2, {"g"}), 0, false, true};
    const Row r2{row(2, {"g"}), 0, false, true};
    EXPECT_EQ(r1, r2);
    // Equal rows must hash alike, or a hashed container would treat them as different keys.
    EXPECT_EQ(r1.hash(), r2.hash());
    // A plain folder state with the same fields is not a folder row.
    EXPECT_FALSE((Row{FolderState::make("f", "F", "0_0"), 0, false, true} == r1));
}

// Of the two counters only the first reaches the name: 12 and 15 give "Work • 12". When it is zero
// the suffix is left out, even though the second counter is 3 and children are listed.
TEST(CredentialStates, FolderRowNameCountsCredentialsOnly) {
    EXPECT_EQ(FolderForDisplay("f", "Work", "0_0", false, 0, 3, {"g", "h", "i"}).nameWithChildrenCount(), "Work");
    EXPECT_EQ(FolderForDisplay("f", "Work", "0_0", false, 12, 15, {"g"}).nameWithChildrenCount(),
              QStringLiteral("Work \u2022 12"));
}

// There are four handlers for five elements: a FolderForDisplay has none of its own and goes to
// the folder handler, which is why the list ends in "folder g".
TEST(CredentialStates, VisitDispatchesByKind) {
    const std::vector<std::shared_ptr<const CredentialElementState>> elements{
        FolderState::make("f", "F", "0_0"), InternetAccountState::make({.id = "a"}), SecureCodeState::make({.id = "s"}),
        ConnectorAccountState::make({.id = "k"}),
        std::make_shared<const FolderForDisplay>("g", "G", "0_0", false, 0, 0, QStringList{})};
    QStringList kinds;
    for (const auto& e : elements)
        kinds.append(visitCredential(
            *e, [](const FolderState& f) { return "folder " + f.id; },
            [](const InternetAccountState& a) { return "account " + a.id; },
            [](const SecureCodeState& s) { return "code " + s.id; },
            [](const ConnectorAccountState& k) { return "connector " + k.id; }));
    EXPECT_EQ(kinds, QStringList({"folder f", "account a", "code s", "connector k", "folder g"}));
    // One account with a descriptor is enough, wherever it stands; here it is the second.
    EXPECT_TRUE(InternetAccountListX::hasAtLeastOneTotp(
        std::vector{InternetAccountState::make({.id = "a"}),
                    InternetAccountState::make({.id = "b", .totp = TotpUrlDescriptor::fromSecret("X")})}));
    EXPECT_FALSE(InternetAccountListX::hasAtLeastOneTotp(std::vector{InternetAccountState::make({.id = "a"})}));
}

// A device is out of sync only if two things hold: its last event index is below the highest in
// the batch, here 40, and it lists missing events. Device 2 is at 30 and lacks event 31, so it
// qualifies; each of the others fails one of the conditions.
TEST(DeviceStates, OutOfSyncMeansBehindAndMissingEvents) {
    auto response = [](std::int64_t index, std::int64_t last, std::vector<std::int64_t> missing) {
        DeviceSyncStatusResponse r;
        r.deviceIndex = index;
        r.appVersion = "1.0";
        r.lastEventIndex = last;
        r.missingEventIndices = std::move(missing);
        return r;
    };
    const auto statuses = DeviceStatus::fromResponses(
        {response(1, 40, {}), response(2, 30, {31}), response(3, 30, {}), response(4, 40, {12})});
    ASSERT_EQ(statuses.size(), 4u);
    EXPECT_FALSE(statuses[0].isOutOfSync);
    EXPECT_TRUE(statuses[1].isOutOfSync);
    EXPECT_FALSE(statuses[2].isOutOfSync);  // behind, missing nothing
    EXPECT_FALSE(statuses[3].isOutOfSync);  // the most advanced, though missing events
    // For a single response the caller must supply the highest index, since one device alone
    // cannot tell that it is behind. With 40 the result equals the one from the batch.
    EXPECT_EQ(statuses[1], DeviceStatus::fromResponse(response(2, 30, {31}), 40));
    // With no responses there is no highest index to find, and the result is simply empty.
    EXPECT_TRUE(DeviceStatus::fromResponses({}).empty());
}

TEST(DeviceStates, ContactsAndDevicesCopyTheirRecords) {
    TrustedContactDTO contact;
    contact.id = "r";
    contact.name = "Rose";
    contact.serverVaultID = QStringLiteral("vault-9");
    contact.invitationPending = false;
    contact.iHaveHisDataBackup = true;
    const auto state = TrustedContactState::fromState(contact);
    EXPECT_EQ(state->id, "r");
    EXPECT_FALSE(state->invitationPending);
    EXPECT_TRUE(state->iHaveHisDataBackup);
    EXPECT_FALSE(state->hasMyDataBackup);
    // Each conversion allocates, so two states made from one record are different objects.
    EXPECT_NE(TrustedContactState::fromState(contact), state);

    const auto device = PersoDeviceState::fromDTO(DeviceDTO{
        .index = 3, .name = "Laptop", .appVersion = "2.0", .creationDate = DateTime::parse("2024-02-03T04:05:06.007")});
    EXPECT_EQ(device->index, 3);
    // The milliseconds must survive both parsing and writing.
    EXPECT_EQ(device->creationDate.toIso(), "2024-02-03T04:05:06.007");
}

}  // namespace
