// The contents' direct writer against the tree it replaces: the same bytes for every element
// kind, awkward strings, unknown keys kept in place and known keys missing from the document.

#include "business_logic/external_models/pro_vault/raw_pro_shared_vault_content.h"
#include "business_logic/external_models/pro_vault/raw_pro_vault_content.h"
#include "pro_content_test_support.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

namespace kelvaro {
namespace {

using testing::doc;

// Passing the size explicitly keeps a zero byte from cutting the text short, so a comparison
// covers the whole output.
std::string text(const QByteArray& bytes) {
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

// Quotes, backslashes, control characters, non-ASCII, emoji and a lone surrogate.
QString awkward(int i) {
    // QString() is a null string, and the last kind holds a high surrogate with no low one after
    // it, which has no valid UTF-8 form.
    static const QString kinds[] = {
        QStringLiteral("plain"),
        QStringLiteral("say \"hi\" \\ back\\slash"),
        QStringLiteral("tab\tnew\nline\r\x01\x1f\x7f"),
        QStringLiteral("caf\u00e9 \u20ac \u4e2d\u6587"),
        QStringLiteral("key \U0001F511 lock \U0001F512"),
        QString(),
        QStringLiteral("lone ") + QChar(0xd83d) + QStringLiteral(" high"),
    };
    // The number makes values differ even when the kind repeats: awkward(2) and awkward(9) share
    // the control character text but end in 2 and 9. The null kind therefore yields "5", not an
    // empty string. The argument must not be negative, or the index would be too.
    return kinds[i % int(std::size(kinds))] + QString::number(i);
}

ImmutableJsonObject partnerData(int i) {
    boost::json::object o;
    o["type"] = "email";
    o["value"] = json::fromQString(awkward(i));
    // Odd numbers give a fraction and even ones a null, so nested partner values exercise more
    // than strings.
    o["n"] = i % 2 ? boost::json::value(1.5) : boost::json::value(nullptr);
    return o;
}

// A few of every kind, each field taking its turn with the awkward strings.
template <class Content>
void fillCommonLists(Content& content) {
    // The step of 9 has no common factor with the 7 kinds, so awkward(i) meets kinds 0, 2, 4, 6,
    // 1, 3, 5 over the seven rounds. The fixed offsets below shift that cycle from field to field.
    // A step of 7 would give a field the same kind each round.
    int i = 0;
    for (int k = 0; k < 7; ++k, i += 9) {
        const QString id = QString::number(100 + k);
        content.folderList.push_back(FolderDTO{id, awkward(i), k ? "100" : "0_0", k % 2 == 1});
        content.secureCodeList.push_back(
            SecureCodeDTO{id, awkward(i + 1), awkward(i + 2), awkward(i + 3),
                          k % 2 ? std::optional<QString>() : std::optional<QString>(awkward(i + 4))});
        // Rounds 0, 3 and 6 have no descriptor, 1 and 4 one with two empty optionals, 2 and 5 a
        // complete one, so the writer meets present, partial and absent values.
        std::optional<TotpUrlDescriptor> totp;
        if (k % 3 == 1) totp = TotpUrlDescriptor{awkward(i), std::nullopt, 8, std::nullopt};
        if (k % 3 == 2) totp = TotpUrlDescriptor{"JBSWY3DPEHPK3PXP", QStringLiteral("SHA256"), 6, 30};
        content.internetAccountList.push_back(InternetAccountDTO{
            id, "100", awkward(i + 5), k % 2 ? QStringList{} : QStringList{awkward(i + 6), "https://x.test"},
            awkward(i + 7), awkward(i + 8), k % 2 ? std::optional<QString>(awkward(i)) : std::nullopt, totp});
        // Partner data is empty in rounds 0, 3 and 6 and holds two objects otherwise, which needs
        // a separator between them.
        content.connectorAccountList.push_back(
            ConnectorAccountDTO{id, "0_0", awkward(i + 1), awkward(i + 2), awkward(i + 3), awkward(i + 4),
                                k % 2 ? std::optional<QString>(awkward(i + 5)) : std::nullopt,
                                k % 3 ? std::vector<ImmutableJsonObject>{partnerData(i), partnerData(i + 1)}
                                      : std::vector<ImmutableJsonObject>{}});
        // Odd rounds use a UTC leap day, even rounds a non-UTC time with 456 microseconds below
        // the millisecond, so both date forms and the finer digits are written.
        content.passwordHistory.push_back(PasswordHistoryEntry{
            id, awkward(i + 6),
            k % 2 ? DateTime::utc(2024, 2, 29, 23, 59, 59) : DateTime::fromWallMicros(1'700'000'000'123'456, false)});
    }
}

RawProVaultContent generatedVault() {
    RawProVaultContent content =
        RawProVaultContent::empty(awkward(4), awkward(3), Base64KeyPair{awkward(1), awkward(2)});
    // The value is 2^53 + 1; passing through a double would round it to 9007199254740992 and
    // change the text.
    content.lastElementIndex = 9'007'199'254'740'993;  // beyond what a double holds exactly
    fillCommonLists(content);
    // Ids start at 200 to stay clear of the 100 to 106 that the common lists use.
    for (int k = 0; k < 5; ++k) {
        const QString id = QString::number(200 + k);
        content.devicePasswordBackupPublicKeyList.push_back(DevicePasswordBackupPublicKey{awkward(k), awkward(k + 1)});
        content.creditCardList.push_back(CreditCardDTO{id, awkward(k), awkward(k + 1), awkward(k + 2),
                                                       DateTime::local(2029, 12, 31), awkward(k + 3),
                                                       k % 2 ? std::optional<QString>(awkward(k + 4)) : std::nullopt});
        content.ibanList.push_back(IbanDTO{id, awkward(k + 1), awkward(k + 2), awkward(k + 3), awkward(k + 4)});
    }
    // 101 and 103 are folders that fillCommonLists marked as shared vaults. The second parent
    // contains the lone surrogate, so map values are tested with it as well.
    content.sharedVaultParentMap->set("101", "0_0");
    content.sharedVaultParentMap->set("103", awkward(6));
    return content;
}

RawProSharedVaultContent generatedSharedVault() {
    RawProSharedVaultContent content = RawProSharedVaultContent::empty(false);
    content.lastElementID = 107;
    fillCommonLists(content);
    return content;
}

// The document the writer starts from, with the known keys shuffled, one missing and unknown
// keys (one of them holding awkward text) among them.
template <class Content>
boost::json::object shuffledSource(const Content& content, std::string_view dropped) {
    const boost::json::object fresh = content.toJson();
    boost::json::object source;
    source["newerKey"] = boost::json::object{{"n", 2.5}, {"l", boost::json::array{1, nullptr}}};
    // Walks backwards, and since a new key is appended to the object, the known keys end up in
    // reverse order after newerKey. The iterator is decremented before use because end() must not
    // be dereferenced.
    for (auto it = fresh.end(); it != fresh.begin();) {
        --it;
        if (it->key() != dropped) source[it->key()] = it->value();
        // Placed outside the dropped-key check, so the unknown key with a quote and a newline in
        // its name is added even when folderList itself is the one left out.
        if (it->key() == "folderList") source["other \"key\"\n"] = json::fromQString(awkward(3));
    }
    return source;
}

TEST(ProContentWriter, VaultTextIsTheSerialisedTreeByteForByte) {
    RawProVaultContent content = generatedVault();
    EXPECT_EQ(text(content.toJsonText()), boost::json::serialize(content.toJson()));

    // The source is taken before the next two changes, so it still holds the parent map and a
    // seventh account that the fields no longer have. A writer that copied known values from the
    // source would give outdated text.
    content.sourceJson = shuffledSource(content, "passwordHistory");
    content.sharedVaultParentMap.reset();
    content.internetAccountList.pop_back();
    const std::string written = text(content.toJsonText());
    EXPECT_EQ(written, boost::json::serialize(content.toJson()));
    // What is written reads back to the same text.
    EXPECT_EQ(text(RawProVaultContent::fromJson(doc(written)).toJsonText()), written);
}

TEST(ProContentWriter, SharedVaultTextIsTheSerialisedTreeByteForByte) {
    RawProSharedVaultContent content = generatedSharedVault();
    EXPECT_EQ(text(content.toJsonText()), boost::json::serialize(content.toJson()));

    // Dropping folderList makes the writer supply a known key the source lacks, and the reset flag
    // makes it write a value for an empty optional.
    content.sourceJson = shuffledSource(content, "folderList");
    content.isOneElementVault.reset();
    EXPECT_EQ(text(content.toJsonText()), boost::json::serialize(content.toJson()));
}

TEST(ProContentWriter, EmptyVaultText) {
    const RawProVaultContent content = RawProVaultContent::empty("d", "k", Base64KeyPair{"p", "s"});
    // With the lists empty there are no elements to separate, which checks brackets and commas on
    // their own.
    EXPECT_EQ(text(content.toJsonText()), boost::json::serialize(content.toJson()));
}

}  // namespace
}  // namespace kelvaro
